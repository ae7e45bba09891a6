// The fire level: a long corridor of lava light between x -2500 and 2500 - rows of warm point
// lights, glowing particle planes, two backdrop floors on columns, a raised floor hung on chains,
// eighteen brick walls to break, burning rocks falling from the sky and the goal at x 1000. The
// race level changes to it when won; winning it changes to the main menu. It has no defeat: the
// player's life reaching 0 only shows on the HUD.
//
// One static object in the game's state table; the world owns every entity (the state keeps
// borrowed pointers until Unload).
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class WinTrigger;
class teBreak;
class tePointLight;
template <typename T> class FlamesFromSkies;
class AsteroidFire;

class vxGSLevelFire : public GameState
{
public:
    static constexpr int kFrontLights = 400;
    static constexpr int kBackdropLights = 100;
    static constexpr int kRaisedFloorLights = 50;
    static constexpr int kChains = 13;
    static constexpr int kColumns = 20;

    static vxGSLevelFire& Get();

    /// Status 2; the scene, the raised floor and its bridge, the goal, the brick walls; the HUD
    /// (150 health, 5 s of bullet time, 0.4 regeneration, 120 s, frozen, shown); gravity
    /// (0, -10), air drag 0.00015.
    void Load() override;
    /// The player's weapon; the track "bloodyTears" from its start, without loop points.
    void Init() override;
    /// Motion blur, frame-clock reset, deferred shading, camera and world to the renderer, the
    /// HUD unfrozen and shown, the controller given player and camera.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// Won (status 4): change to the main menu. Every frame the player's life and the run's
    /// score into the HUD.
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
    FlamesFromSkies<AsteroidFire>* GetRocks() const { return m_rocks; }
    tePointLight* GetFrontLight(int i) const { return i >= 0 && i < kFrontLights ? m_lights[i] : nullptr; }

private:
    void BuildScene();
    void BuildRaisedFloor();
    void BuildWalls();

    Entity* m_player = nullptr;                     ///< owned by the world
    WinTrigger* m_winTrigger = nullptr;             ///< owned by the world
    teBreak* m_walls = nullptr;                     ///< owned by the world
    FlamesFromSkies<AsteroidFire>* m_rocks = nullptr; ///< owned by the world
    tePointLight* m_lights[kFrontLights] = {};      ///< owned by the world
    int m_status = 2;
};
