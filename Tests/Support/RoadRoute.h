// The scripted way through the two levels of a new game, as a player plays it: D held from the
// moment the level appears, Space tapped at these times (seconds since the level became the
// top state). The route tests of the level content and the whole-program run share it, so a
// change to a level that breaks its route fails both.
#pragma once

#include <vector>

namespace road
{
/// The Darkness level: the three low walls at x -2000, -1700 and -1400.
inline const std::vector<float>& DarknessJumps()
{
    static const std::vector<float> times = {10.4f, 16.4f, 22.4f};
    return times;
}
/// The city finale (pushed to 40 units per second at once): the low walls at x -2000 and -1600.
inline const std::vector<float>& CityJumps()
{
    static const std::vector<float> times = {11.5f, 22.1f};
    return times;
}
/// Longest time either level may take along its route.
constexpr float kLevelTimeLimit = 120.f;
} // namespace road
