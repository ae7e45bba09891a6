// The demo menu: six rows of "accept" buttons (no callbacks) over a world with a physics world,
// operated by keys alone. Escape ends the program; Return or Space, 1, D, A, Z, N, M and Numpad 0
// push a demonstration (or the options menu) on top of the menu, which resumes when it is popped.
// Every key pressed in a frame acts, in the table's order, so one frame may queue several pushes.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;

class GameStateMainMenu : public GameStateBaseMenu
{
public:
    static constexpr int kButtonWidth = 198;
    static constexpr int kButtonHeight = 60;
    static constexpr int kButtonCount = 6;

    /// One key of the menu: it ends the program or pushes the state.
    struct DemoKey
    {
        int key;
        bool quit;
        GameState* (*state)();
    };
    /// The keys in the order they are tested.
    static const DemoKey* Keys(int* count);

    static GameStateMainMenu& Get();

    /// Common world with a physics world (gravity (0, -10)), the camera, the rows of buttons.
    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { MenuStateResume(m_ownCamera); }
    /// The demo keys.
    void HandleInput() override;
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override { StateUnloadWorld(); }

    int GetNextRowY() const { return m_nextRowY; }
    int GetRowSpacing() const { return m_rowSpacing; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
};
