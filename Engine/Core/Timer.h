// Timing on the performance counter: teTimer, a stopwatch that accumulates across runs, and
// teFrameTimer, GameCore's frame clock that measures each frame and averages the frame rate over
// ten frames.
#pragma once

#include <cstdint>

/// The counter frequency and its reciprocal, shared by both timers.
class teTimerBaseClass
{
public:
    teTimerBaseClass();
    virtual ~teTimerBaseClass() = default;

protected:
    static uint64_t Now();

    uint64_t m_frequency = 0;      ///< counts per second
    float m_secondsPerCount = 0.f; ///< 1 / frequency
};

class teTimer : public teTimerBaseClass
{
public:
    teTimer();
    ~teTimer() override = default;

    /// Starts the stopwatch; returns 0 (and changes nothing) when it already runs, nonzero otherwise.
    int Start();
    /// Adds the running time to the accumulated time; nothing when stopped.
    void Stop();
    /// Accumulated time := 0; a running stopwatch keeps running from zero.
    void Reset();
    /// Accumulated time plus the current run, in seconds.
    float GetElapsedSeconds() const;
    bool IsRunning() const { return m_running; }

private:
    uint64_t m_startCount = 0;
    uint64_t m_stopCount = 0;
    uint64_t m_accumulated = 0;
    bool m_running = false;
};

class teFrameTimer
{
public:
    teFrameTimer();

    /// Marks the start of a frame.
    void BeginFrame();
    /// Measures the frame that began at the last BeginFrame and returns its duration in seconds.
    /// After RequestReset the frame that ends is not measured: it counts as 0 s, so a long load
    /// is never handed to the next frame as its time step.
    float EndFrame();
    void RequestReset() { m_resetRequest = true; }
    void ClearResetRequest() { m_resetRequest = false; }
    bool IsResetRequested() const { return m_resetRequest; }

    float GetFrameTime() const { return m_frameTime; }
    /// The rate of the last ten frames; 0 until ten frames have ended.
    float GetFPS() const { return m_fps; }

private:
    uint64_t m_frequency = 0;
    float m_secondsPerCount = 0.f;
    uint64_t m_frameStart = 0;
    float m_frameTime = 0.f;
    float m_summedTime = 0.f;
    float m_fps = 0.f;
    int m_frameCount = 0;
    bool m_resetRequest = false;
};
