// The sphere-grid bonus level: the green ball runs over the four quadrants of spheres under a
// night sky; every blue sphere touched turns red, and when none is left the music and the
// picture fade out and the game returns to the main menu. The city level changes to it when won.
//
// One static object in the game's state table. The world owns the spheres, the ball and its
// camera; the state owns its BlueSphereLevel (deleted after the world at Unload). Leaving the
// level gives back the master volume and brightness that it found at Load, so a finished fade
// does not leave the game silent and black.
#pragma once

#include "Engine/Frame/GameState.h"

class BlueSphereLevel;

class vxGSLevelBlueSphere : public GameState
{
public:
    static vxGSLevelBlueSphere& Get();

    /// A world and GUI container of its own, night sky, one directional light, the level with
    /// level number 1, the HUD reset for 120 s; gravity (0, -20), air drag 0.00015.
    void Load() override;
    /// "GenesisLoop" looped from 13.5 s to 49 s.
    void Init() override;
    /// Frame-clock reset, deferred shading, the ball's camera on screen, motion blur on; the HUD
    /// frozen and hidden; the controller without camera, in free-camera mode.
    void Resume() override;
    /// The controller's debug keys, the level's keys; 1 switches to the "blueSphere" track.
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override {}
    /// LevelPause.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world, deletes the level, gives back volume and brightness.
    void Unload() override;

    BlueSphereLevel* GetLevel() const { return m_level; }
    int GetStatus() const { return m_status; }

private:
    BlueSphereLevel* m_level = nullptr; ///< owned
    int m_status = 2;
    float m_savedVolume = 1.f;
    float m_savedBrightness = 1.f;
};
