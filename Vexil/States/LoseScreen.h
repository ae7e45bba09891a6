// The lose screen: an empty scene with a level camera, the place to show that a level was lost.
// Nothing in the game's chain enters it and it never leaves by itself: another state is requested
// from outside. Escape pauses it as in the playing levels (the gameplay controller's input slot).
// One static object in the game's state table; its world owns the camera.
#pragma once

#include "Engine/Frame/GameState.h"

class vxGSLoseScreen : public GameState
{
public:
    static vxGSLoseScreen& Get();

    /// World and GUI container pushed, the level camera.
    void Load() override;
    void Init() override {}
    /// Frame-clock reset, deferred shading, camera and world to the renderer, motion blur, the
    /// HUD unfrozen; the controller drives no player and no camera.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// The controller's (empty) update only.
    void Update(float dt) override;
    void Draw() override {}
    /// Controller player and camera none, the HUD frozen, the reset request cleared, motion blur
    /// off.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;
};
