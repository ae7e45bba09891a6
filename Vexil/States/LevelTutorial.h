// The practice corridor: the plain corridor seen by a fixed camera at (-2460, 5, 30), with a pair
// of energy arrows shot across the scene every 5 seconds and the goal at (-1800, 50); won, it
// changes to the water level. Nothing in the game's chain enters it. One static object; the world
// owns every entity.
#pragma once

#include "Engine/Frame/GameState.h"
#include "Vexil/States/TestLevelSlots.h"

class WinTrigger;

class vxGSLevelTutorial : public GameState
{
public:
    static vxGSLevelTutorial& Get();

    /// World, GUI container, physics world; status 2; the builder; the HUD reset for 120 s;
    /// gravity (0, -20), air drag 0.00015.
    void Load() override;
    /// TestLevelInitialize.
    void Init() override;
    /// TestLevelResume.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// Playing: ShootArrows; won: change to the water level. Life and score into the HUD.
    void Update(float dt) override;
    void Draw() override {}
    /// LevelPause.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;

    /// clock += dt; past 5 s: clock := 0 and two arrows (see the source for the draws).
    void ShootArrows(float dt);

    const vxTestLevelScene& GetScene() const { return m_scene; }
    int* GetStatusWord() { return &m_scene.status; }
    WinTrigger* GetWinTrigger() const { return m_winTrigger; }
    float GetArrowClock() const { return m_arrowClock; }
    int GetArrowsShot() const { return m_arrowsShot; }

private:
    vxTestLevelScene m_scene;
    WinTrigger* m_winTrigger = nullptr; ///< owned by the world
    float m_arrowClock = 0.f;
    int m_arrowsShot = 0;
};
