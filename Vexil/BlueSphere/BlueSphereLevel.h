// The sphere-grid bonus level's floor and rules: four sections (quadrants 0 to 3), the start
// delay, pause and the closing fade.
//
// A level number picks the four sections by fixed formulas (unsigned 32-bit arithmetic):
//   quadrant 0: (n - 1) mod 128     quadrant 1: (3 n - 2) mod 127
//   quadrant 2: (5 n - 3) mod 126   quadrant 3: (7 n - 4) mod 125
// so level 1 shows sections 0, 1, 2 and 3 and level 129 the same quadrant 0 as level 1.
#pragma once

#include <array>
#include <cstdint>

#include "Vexil/BlueSphere/BlueSphereSection.h"

class BlueSphereLevel
{
public:
    /// The four sections with this level as their owner; paused, not started, fade 1.
    BlueSphereLevel();

    /// The section numbers of the four quadrants for the level number.
    static std::array<uint32_t, 4> SectionNumbers(uint32_t levelNumber);

    /// Level 0 is reported through the assertion box and generated all the same. Each quadrant
    /// is cleared and loaded with its section; then unpaused and not started.
    void GenerateLevel(uint32_t levelNumber);

    /// The blue spheres still to collect in all four quadrants.
    int GetBlueLeft() const;
    /// True when the ball is in the air.
    bool IsBallAirborne() const;
    /// The touches of springs and bumpers, passed to the ball.
    void SpringBall(float speed);
    void ReverseBall();

    BlueSphereSection& GetSection(int quadrant) { return m_sections[quadrant & 3]; }
    bool IsPaused() const { return m_paused != 0; }
    bool IsStarted() const { return m_started != 0; }
    float GetFade() const { return m_fade; }

private:
    std::array<BlueSphereSection, 4> m_sections;
    float m_startClock = 0.f;
    uint8_t m_started = 0;
    uint8_t m_paused = 1;
    float m_fade = 1.f;
};
