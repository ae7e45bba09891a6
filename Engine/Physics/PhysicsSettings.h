// Solver settings of a physics world: the [Physics] section of "Resources\Config\engine.ini",
// read every time a world is built, and the two sleep thresholds, which the file does not hold.
// Each world keeps its own copy, so a world built on the loader thread does not change the
// settings of the world being stepped.
#pragma once

#include <string>

class teIniReader;

struct tePhysicsSettings
{
    float Slop = 0.1f;                ///< metres of penetration allowed before correction starts
    float CoplanarThreshold = 0.01f;  ///< read and kept; nothing uses it
    float VelocityThreshold = -0.5f;  ///< m/s; approach speeds below this get restitution
    float VelocityBias = 0.2f;        ///< fraction of the penetration corrected per step
    unsigned Iterations = 10;         ///< impulse iterations per step
    float MaximumDT = 0.05f;          ///< seconds; longer frame times are cut to this
    float StepTime = 0.016666668f;    ///< seconds; the fixed step
    float SleepSpeed = 0.015f;        ///< m/s; a body may sleep below this speed
    float SleepAngularVelocity = 0.034906585f; ///< rad/s (2 degrees per second)

    /// Accepted ranges: values outside them (or no number) fall back to the default, so the
    /// step loop always ends and always responds.
    static constexpr float MinStepTime = 0.0001f;
    static constexpr float MaxStepTime = 1.0f;
    static constexpr float MaxMaximumDT = 1.0f;
    static constexpr unsigned MaxIterations = 1000;

    /// Reads the [Physics] keys; a missing file or key gives the defaults. Each value out of range
    /// keeps its default and prints a console warning.
    static tePhysicsSettings Read(const teIniReader& ini);
    /// Read on the settings file "Resources\Config\engine.ini".
    static tePhysicsSettings ReadEngineIni();
};
