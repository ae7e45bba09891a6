/*
 * Turns performance-counter readings into seconds for a stopwatch and a frame clock. Both subtract
 * raw 64-bit counts first and convert only the difference, with a factor worked out once at
 * construction. The frame clock needs a BeginFrame before each EndFrame, because EndFrame measures
 * from the last mark.
 */
#include "Engine/Core/Timer.h"

#include "Platform/Win32/Time.h"

namespace
{
uint64_t QueryFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // A frequency of zero becomes 1, so that SecondsPerCount never divides by zero.
    return frequency.QuadPart > 0 ? static_cast<uint64_t>(frequency.QuadPart) : 1;
}

float SecondsPerCount(uint64_t frequency)
{
    return static_cast<float>(1.0L / static_cast<long double>(frequency));
}

float CountsToSeconds(uint64_t counts, float secondsPerCount)
{
    // The product is formed in double, so a large count is not rounded to float before it is
    // scaled.
    return static_cast<float>(static_cast<double>(counts) * static_cast<double>(secondsPerCount));
}
} // namespace

teTimerBaseClass::teTimerBaseClass() : m_frequency(QueryFrequency()), m_secondsPerCount(SecondsPerCount(m_frequency))
{
}

uint64_t teTimerBaseClass::Now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart);
}

teTimer::teTimer() = default;

int teTimer::Start()
{
    if (m_running)
        return 0;
    m_startCount = Now();
    m_running = true;
    return 1;
}

void teTimer::Stop()
{
    if (!m_running)
        return;
    const uint64_t now = Now();
    m_accumulated += now - m_startCount;
    m_stopCount = now;
    m_startCount = now;
    m_running = false;
}

void teTimer::Reset()
{
    m_accumulated = 0;
    // Moving the start discards the part of the current run that has already passed; clearing the
    // total alone would leave it in.
    if (m_running)
        m_startCount = Now();
}

float teTimer::GetElapsedSeconds() const
{
    uint64_t counts = m_accumulated;
    if (m_running)
        counts += Now() - m_startCount;
    return CountsToSeconds(counts, m_secondsPerCount);
}

teFrameTimer::teFrameTimer()
    : m_frequency(QueryFrequency()), m_secondsPerCount(SecondsPerCount(m_frequency)), m_frameStart(0)
{
}

void teFrameTimer::BeginFrame()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    m_frameStart = static_cast<uint64_t>(counter.QuadPart);
}

float teFrameTimer::EndFrame()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const uint64_t now = static_cast<uint64_t>(counter.QuadPart);

    if (m_resetRequest)
    {
        // The frame held a long load: it is not measured, so the next frame does not step the
        // world by the whole load time. It does not count towards the frame rate either.
        m_resetRequest = false;
        m_frameTime = 0.f;
        return m_frameTime;
    }

    ++m_frameCount;
    m_frameTime = CountsToSeconds(now - m_frameStart, m_secondsPerCount);
    m_summedTime += m_frameTime;
    if (m_frameCount >= 10)
    {
        // Ten frames of 0.02 s sum to 0.2 s, which gives 10 / 0.2 = 50; a zero sum gives 0 instead
        // of a division by zero.
        m_fps = m_summedTime > 0.f ? 10.f / m_summedTime : 0.f;
        m_summedTime = 0.f;
        m_frameCount = 0;
    }
    return m_frameTime;
}
