// What a state of the game's table is until its own work fills it: a world, a GUI container and
// a camera of its own, handed to the renderer, and nothing to see. A playing level's placeholder
// already answers Escape with the pause menu (LevelEscapeToPause), as the real levels do through
// the gameplay controller. A state class that is built derives from GameState (or
// GameStateBaseMenu) instead and drops this base.
#pragma once

#include "Vexil/States/StateOperations.h"

class vxGSPlaceholder : public GameState
{
public:
    /// playing: Escape pushes the pause menu.
    explicit vxGSPlaceholder(bool playing) : m_playing(playing) {}

    /// World and GUI container pushed, a front-end camera.
    void Load() override;
    void Init() override { teNoOp(); }
    /// The renderer's camera and world.
    void Resume() override { StateResumeCamera(m_ownCamera); }
    /// A playing level: LevelEscapeToPause.
    void HandleInput() override;
    void Update(float) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

private:
    bool m_playing;
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
};
