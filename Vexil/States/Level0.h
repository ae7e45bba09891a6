// The night race: the long course over the water under rows of blue lights, with falling
// shooting stars, snow around the camera, two brick walls to break, the night sky and the goal at
// x 500. Touching the goal leads on to the fire level. A race cannot be lost.
//
// Its phase is the status word its goal writes 4 ("won") into; Load starts it at 2 (racing). The
// gameplay controller drives the player. When the map brings no player, the level makes one at
// the start; a night sky that cannot be loaded as a cube is reported and the race goes on
// without it.
//
// One static object in the game's state table; its world owns every entity it builds. Nothing in
// the game changes to it.
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class PlaneEmitter;
class WinTrigger;
class teBreak;
class tePointLight;
template <typename T> class FlamesFromSkies;
class SparkingStar;

class vxGSLevel0 : public GameState
{
public:
    static constexpr int kLights = 400;

    static vxGSLevel0& Get();

    /// Phase 2; the goal, the shooting stars, the map, the player, the ground, two brick walls,
    /// the camera with its snow, the sparks, the light rows, the blue particle plane, the water,
    /// the sky; the HUD (the player's life as its maximum, 5 s of bullet time, 0.4 regeneration,
    /// 120 s, frozen); gravity (0, -10), air drag 0.00015.
    void Load() override;
    /// The weapon aimed by pad or mouse (with a pad the controller's pad camera on); the track
    /// "bloodyTears" from its start.
    void Init() override;
    /// Motion blur, frame-clock reset, deferred shading, camera and world to the renderer, the
    /// HUD unfrozen and shown, the controller given player and camera.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// Racing: life and score into the HUD. Won: the change to the fire level, asked for on
    /// every frame until it happens. Then the life into the HUD.
    void Update(float dt) override;
    void Draw() override {}
    /// The controller lets go of player and camera; the HUD frozen, the frame clock's reset
    /// request cleared, motion blur off.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;

    int GetPhase() const { return m_phase; }
    int* GetPhaseWord() { return &m_phase; }
    bool IsPadControl() const { return m_padControl; }
    bool HasSky() const { return m_sky; }
    Entity* GetPlayer() const { return m_player; }
    WinTrigger* GetGoal() const { return m_goal; }
    teBreak* GetWalls() const { return m_walls; }
    PlaneEmitter* GetPlaneEmitter() const { return m_plane; }
    FlamesFromSkies<SparkingStar>* GetStars() const { return m_stars; }
    tePointLight* GetLight(int i) const { return i >= 0 && i < kLights ? m_lights[i] : nullptr; }

private:
    void BuildScene();

    bool m_padControl = false;
    Entity* m_player = nullptr;                    ///< owned by the world
    WinTrigger* m_goal = nullptr;                  ///< owned by the world
    teBreak* m_walls = nullptr;                    ///< owned by the world
    FlamesFromSkies<SparkingStar>* m_stars = nullptr; ///< owned by the world
    PlaneEmitter* m_plane = nullptr;               ///< owned by the world
    tePointLight* m_lights[kLights] = {};          ///< owned by the world
    int m_phase = 2;
    bool m_sky = false;
};
