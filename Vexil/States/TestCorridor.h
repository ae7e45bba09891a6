// The test corridors' common state: the plain corridor "zizizid" with the player (made at
// (-2450, 10) when the fresh world has none), a level camera following it and a second camera
// that keeps to the first, which the gameplay controller steers with. No goal: a test corridor
// never ends. Its music is the looped "Perfect" track, started on entry. vxGSLevelT05 and
// vxGSLevelT07 to vxGSLevelT10 are this state under their own names; each has one static object
// in the game's state table, and the world owns every entity.
#pragma once

#include "Engine/Frame/GameState.h"
#include "Vexil/States/TestLevelSlots.h"

class vxGSTestCorridor : public GameState
{
public:
    /// World, GUI container, physics world; status 2; BuildTestLevel; the HUD reset for 120 s;
    /// gravity (0, -20), air drag 0.00015.
    void Load() override;
    /// TestLevelInitialize.
    void Init() override;
    /// TestLevelResume.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// TestLevelUpdate.
    void Update(float dt) override;
    void Draw() override {}
    /// LevelPause.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;

    const vxTestLevelScene& GetScene() const { return m_scene; }

protected:
    vxTestLevelScene m_scene;
};
