/*
 * Fills a settings record from the [Physics] section of an ini file, replacing unusable numbers by
 * the built-in defaults with a console warning. The range checks matter to the world's step loop,
 * which divides frame time into steps and relies on these limits.
 */
#include "Engine/Physics/PhysicsSettings.h"

#include <cmath>

#include "Engine/Core/IniReader.h"
#include "Engine/Core/WindowManager.h"

namespace
{
const wchar_t* const kSection = L"Physics";

void WarnOutOfRange(const wchar_t* key, double value, double fallback)
{
    WindowManager::ConsolePrint(
        L"{f=14;}Warning:{end} engine.ini [Physics] %s=%f is out of range, using %f", key, value,
        fallback);
}

/// The value when it lies in [low, high] (low excluded when lowOpen), else the default.
float Checked(const wchar_t* key, float value, float fallback, float low, bool lowOpen, float high)
{
    const bool aboveLow = lowOpen ? value > low : value >= low;
    // The finite test is needed besides the bounds: infinity would pass a limit of HUGE_VALF, and
    // it is what refuses infinite values for the keys whose range is otherwise open.
    if (std::isfinite(value) && aboveLow && value <= high)
        return value;
    WarnOutOfRange(key, value, fallback);
    return fallback;
}
} // namespace

tePhysicsSettings tePhysicsSettings::Read(const teIniReader& ini)
{
    const tePhysicsSettings defaults;
    tePhysicsSettings s;
    s.Slop = ini.ReadFloat(kSection, L"Slop", defaults.Slop);
    s.CoplanarThreshold = ini.ReadFloat(kSection, L"CoplanarThreshold", defaults.CoplanarThreshold);
    s.VelocityThreshold = ini.ReadFloat(kSection, L"VelocityThreshold", defaults.VelocityThreshold);
    s.VelocityBias = ini.ReadFloat(kSection, L"VelocityBias", defaults.VelocityBias);

    const int iterations = ini.ReadInt(kSection, L"Iterations", int(defaults.Iterations));
    // The lower bound is tested while the value is still signed, so a negative count never reaches
    // the unsigned conversion.
    if (iterations >= 1 && unsigned(iterations) <= MaxIterations)
        s.Iterations = unsigned(iterations);
    else
    {
        WarnOutOfRange(L"Iterations", iterations, defaults.Iterations);
        s.Iterations = defaults.Iterations;
    }

    // Zero is excluded, since a frame time cut to 0 would stop the world.
    s.MaximumDT = Checked(L"MaximumDT", ini.ReadFloat(kSection, L"MaximumDT", defaults.MaximumDT),
                          defaults.MaximumDT, 0.0f, true, MaxMaximumDT);
    // With a frame cut to at most 1 s and a step of at least 0.0001 s, one update runs about 10000
    // steps at worst.
    s.StepTime = Checked(L"StepTime", ini.ReadFloat(kSection, L"StepTime", defaults.StepTime),
                         defaults.StepTime, MinStepTime, false, MaxStepTime);
    // Slop and bias only need to be numbers; a NaN would poison every contact.
    s.Slop = Checked(L"Slop", s.Slop, defaults.Slop, -HUGE_VALF, false, HUGE_VALF);
    s.VelocityThreshold = Checked(L"VelocityThreshold", s.VelocityThreshold,
                                  defaults.VelocityThreshold, -HUGE_VALF, false, HUGE_VALF);
    s.VelocityBias = Checked(L"VelocityBias", s.VelocityBias, defaults.VelocityBias, -HUGE_VALF,
                             false, HUGE_VALF);
    return s;
}

tePhysicsSettings tePhysicsSettings::ReadEngineIni()
{
    const teIniReader ini(L"Resources\\Config\\engine.ini");
    return Read(ini);
}
