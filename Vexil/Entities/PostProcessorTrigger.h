// tePostProcessorTrigger: on its first contact blends the brightness and the saturation of the
// screen's colour grading from their start values to their end values, each over its own
// duration. Levels start dark and grey and these triggers bring the picture up.
//
// A duration of 0 or less (the default of a level record) applies the end value at once.
#pragma once

#include "Vexil/Entities/BaseTrigger.h"

class tePostprocessing;

/// One value going from start to end over a duration.
struct vxBlend
{
    float start = 1.f;
    float end = 1.f;
    float duration = 1.f;
    float current = 1.f;
    float elapsed = 0.f;

    void Set(float from, float to, float seconds)
    {
        start = from;
        end = to;
        duration = seconds;
    }
    bool Done() const { return !(duration > 0.f) || elapsed >= duration; }
    /// elapsed += dt, clamped to the duration; current follows.
    void Advance(float dt);
};

class tePostProcessorTrigger : public baseTrigger
{
public:
    /// Once: starts the blends.
    void OnCollision(const teCollisionInfo& info) override;
    /// While running: applies the current values, advances both blends; when both are done the
    /// end values are applied and the blending stops.
    void Update(float dt) override;

    vxBlend& Brightness() { return m_brightness; }
    vxBlend& Saturation() { return m_saturation; }
    bool IsRunning() const { return m_running; }
    /// Both current values := start values, elapsed := 0, running, applied.
    void Start();

private:
    void Apply(float brightness, float saturation) const;

    vxBlend m_brightness;
    vxBlend m_saturation;
    bool m_running = false;
};
