// The water level: the long corridor of the fire level at night - blue light rows, a blue
// particle plane, a wide water surface, the night sky, snow around the camera, random temple
// props in the background, shooting stars, two brick walls and the goal at x 500. The tutorial
// levels change to it when won; winning it changes to the city level. No defeat. Every Resume
// starts its track "CastleLoop" from the beginning.
//
// A night sky that cannot be loaded as a cube is reported on the console and the level goes on
// without a sky. One static object; the world owns every entity.
#pragma once

#include <cstdint>

#include "Engine/Frame/GameState.h"

class Entity;
class WinTrigger;
class teBreak;

class vxGSLevelWater : public GameState
{
public:
    /// Where the temple props' draws come from: the game's generator unless a test sets one.
    using PropDraw = uint32_t (*)();

    static vxGSLevelWater& Get();

    /// World, GUI container and physics world; status 2; the scene; two brick walls; the HUD
    /// reset for 120 s; gravity (0, -10), air drag 0.00015.
    void Load() override;
    /// The player's weapon.
    void Init() override;
    /// Frame-clock reset, deferred shading, camera and world to the renderer, motion blur, the
    /// HUD unfrozen and shown, the controller given player and camera; the track from its start.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// Won: change to the city level. Every frame life and score into the HUD.
    void Update(float dt) override;
    void Draw() override {}
    /// LevelPause.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;

    int GetStatus() const { return m_status; }
    int* GetStatusWord() { return &m_status; }
    Entity* GetPlayer() const { return m_player; }
    WinTrigger* GetWinTrigger() const { return m_winTrigger; }
    teBreak* GetWalls() const { return m_walls; }
    /// The temple props placed by the last Load (near, far).
    int GetNearProps() const { return m_nearProps; }
    int GetFarProps() const { return m_farProps; }
    bool HasSky() const { return m_sky; }
    /// Null restores the game's generator.
    static void SetDraw(PropDraw draw);

private:
    void BuildScene();

    WinTrigger* m_winTrigger = nullptr; ///< owned by the world
    Entity* m_player = nullptr;         ///< owned by the world
    teBreak* m_walls = nullptr;         ///< owned by the world
    int m_status = 2;
    int m_nearProps = 0;
    int m_farProps = 0;
    bool m_sky = false;
    static PropDraw s_draw;
};
