#include "Vexil/BlueSphere/BlueSphereLevel.h"

#include "Engine/Core/AssertDialog.h"

BlueSphereLevel::BlueSphereLevel()
{
    for (BlueSphereSection& section : m_sections)
        section.SetLevel(this);
}

std::array<uint32_t, 4> BlueSphereLevel::SectionNumbers(uint32_t n)
{
    return {(n - 1u) % 128u, (3u * n - 2u) % 127u, (5u * n - 3u) % 126u, (7u * n - 4u) % 125u};
}

void BlueSphereLevel::GenerateLevel(uint32_t levelNumber)
{
    teAssertSite(__FILE__, __LINE__, "BlueSphereLevel::GenerateLevel", levelNumber > 0, "levelNumber > 0",
                 "Level number cannot be 0");
    const std::array<uint32_t, 4> numbers = SectionNumbers(levelNumber);
    for (int quadrant = 0; quadrant < 4; ++quadrant)
    {
        m_sections[quadrant].Clear();
        m_sections[quadrant].Load(static_cast<int>(numbers[quadrant]), quadrant);
    }
    m_paused = 0;
    m_started = 0;
}

int BlueSphereLevel::GetBlueLeft() const
{
    int left = 0;
    for (const BlueSphereSection& section : m_sections)
        left += section.GetBlueLeft();
    return left;
}

bool BlueSphereLevel::IsBallAirborne() const
{
    return false;
}

void BlueSphereLevel::SpringBall(float) {}

void BlueSphereLevel::ReverseBall() {}
