// The sphere-grid bonus level's floor and rules: four sections (quadrants 0 to 3), the green
// ball, the start delay, pause and the closing fade.
//
// A level number picks the four sections by fixed formulas (unsigned 32-bit arithmetic):
//   quadrant 0: (n - 1) mod 128     quadrant 1: (3 n - 2) mod 127
//   quadrant 2: (5 n - 3) mod 126   quadrant 3: (7 n - 4) mod 125
// so level 1 shows sections 0, 1, 2 and 3 and level 129 the same quadrant 0 as level 1.
//
// Made paused; GenerateLevel unpauses it; after a start delay of 0.5 s the ball runs. P pauses
// and resumes, R rebuilds the four quadrants and starts over (the delay again). When no blue
// sphere is left the music and the picture fade out over 2.5 s and the game changes to the main
// menu. The world owns the ball and the spheres; the level owns only itself (its state deletes
// it after the world).
#pragma once

#include <array>
#include <cstdint>

#include "Vexil/BlueSphere/BlueSphereSection.h"

class PlayerSphere;

class BlueSphereLevel
{
public:
    static constexpr float StartDelay = 0.5f;
    static constexpr float FadeRate = 0.4f;

    /// The four sections with this level as their owner; paused, not started, fade 1; the ball
    /// made, loaded and added to the active world; its camera to the screen viewport.
    BlueSphereLevel();

    /// The section numbers of the four quadrants for the level number.
    static std::array<uint32_t, 4> SectionNumbers(uint32_t levelNumber);

    /// Level 0 is reported through the assertion box and generated all the same. Each quadrant
    /// is cleared and loaded with its section; then unpaused and not started.
    void GenerateLevel(uint32_t levelNumber);
    /// After the start: P toggles pause (and the ball's running); unpaused, the ball's input,
    /// then R restarts.
    void HandleInput();
    /// Paused: nothing. Not started: the delay. Started: the ball's update, and once no blue
    /// sphere is left the fade (master volume and brightness), then the main menu.
    void Update(float dt);
    /// Every quadrant rebuilt as the file gave it; unpaused, not started. The ball goes on.
    void Restart();
    /// The screen viewport uses the ball's camera.
    void SetViewportCamera();

    /// The blue spheres still to collect in all four quadrants.
    int GetBlueLeft() const;
    /// True when the ball is in the air.
    bool IsBallAirborne() const;
    /// The touches of springs and bumpers, passed to the ball.
    void SpringBall(float speed);
    void ReverseBall();

    BlueSphereSection& GetSection(int quadrant) { return m_sections[quadrant & 3]; }
    PlayerSphere* GetPlayer() const { return m_player; }
    bool IsPaused() const { return m_paused != 0; }
    bool IsStarted() const { return m_started != 0; }
    float GetFade() const { return m_fade; }
    float GetStartClock() const { return m_startClock; }

private:
    std::array<BlueSphereSection, 4> m_sections;
    PlayerSphere* m_player = nullptr; ///< owned by the world
    float m_startClock = 0.f;
    uint8_t m_started = 0;
    uint8_t m_paused = 1;
    float m_fade = 1.f;
    bool m_menuAsked = false;
};
