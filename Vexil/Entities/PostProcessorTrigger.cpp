/*
 * Fades the screen's brightness and saturation as two separate blends under one running flag. A
 * contact rewinds both and shows their start values; Update pushes the current pair before
 * advancing it, so the screen runs one step behind until the closing Apply. The shorter blend
 * waits at its end value for the longer one.
 */
#include "Vexil/Entities/PostProcessorTrigger.h"

#include <algorithm>

#include "Engine/Render/Postprocessing.h"
#include "Vexil/Entities/TriggerLinks.h"

void vxBlend::Advance(float dt)
{
    if (!(duration > 0.f))
    {
        // No time to blend over: the end value at once (and no division by the duration).
        elapsed = duration;
        current = end;
        return;
    }
    // The clamp stops a long frame from overshooting. From 0.2 to 1 over 4 seconds, an elapsed
    // time of 1 gives 0.2 + 0.8 * 1 / 4 = 0.4.
    elapsed = std::min(elapsed + dt, duration);
    current = start + (end - start) * elapsed / duration;
}

void tePostProcessorTrigger::OnCollision(const teCollisionInfo& info)
{
    if (m_triggered)
        return;
    Start();
    baseTrigger::OnCollision(info);
}

void tePostProcessorTrigger::Start()
{
    m_brightness.current = m_brightness.start;
    m_brightness.elapsed = 0.f;
    m_saturation.current = m_saturation.start;
    m_saturation.elapsed = 0.f;
    m_running = true;
    // A blend without a duration is done already, so the first Apply has to show its end value.
    if (m_brightness.Done())
        m_brightness.current = m_brightness.end;
    if (m_saturation.Done())
        m_saturation.current = m_saturation.end;
    Apply(m_brightness.current, m_saturation.current);
}

void tePostProcessorTrigger::Update(float dt)
{
    baseTrigger::Update(dt);
    if (!m_running)
        return;
    Apply(m_brightness.current, m_saturation.current);
    m_brightness.Advance(dt);
    m_saturation.Advance(dt);
    if (m_brightness.Done() && m_saturation.Done())
    {
        m_running = false;
        Apply(m_brightness.end, m_saturation.end);
    }
}

void tePostProcessorTrigger::Apply(float brightness, float saturation) const
{
    tePostprocessing* post = vxTriggerPostprocessing();
    if (!post)
        return;
    post->SetBrightness(brightness);
    post->SetSaturation(saturation);
}
