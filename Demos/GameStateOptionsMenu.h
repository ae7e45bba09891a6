// The demo chain's options menu: four volume sliders with their captions. Nothing reads the
// sliders, so dragging them changes no volume; Escape pops back to the demo menu.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teGuiSlider;

class GameStateOptionsMenu : public GameStateBaseMenu
{
public:
    static constexpr int kRows = 4;

    static GameStateOptionsMenu& Get();

    /// Common world (no physics) and camera, the four sliders and labels.
    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { MenuStateResume(m_ownCamera); }
    void HandleInput() override { MenuStateEscape(); }
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

    teGuiSlider* GetSlider(int row) const { return (row >= 0 && row < kRows) ? m_sliders[row] : nullptr; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
    teGuiSlider* m_sliders[kRows] = {};   ///< owned by the GUI container
};
