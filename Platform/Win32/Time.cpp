/*
 * Serves the performance counter and sleeping from one of two sources, chosen by a shared flag:
 * the steady clock in nanoseconds, with a frequency of 1000000000, or a count that moves only
 * through Sleep and the advance calls. Counts and frequency belong together, so code that spans a
 * switch must query both again. GetTickCount and _time64 stay on the real clocks in either mode.
 */
#include "Platform/Win32/Time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
std::atomic<bool> g_fake{false};
std::atomic<uint64_t> g_fakeFrequency{1000000};
std::atomic<uint64_t> g_fakeCount{0};

uint64_t MonotonicNanoseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = g_fake ? static_cast<LONGLONG>(g_fakeFrequency.load()) : 1000000000LL;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter)
        return FALSE;
    counter->QuadPart = static_cast<LONGLONG>(g_fake ? g_fakeCount.load() : MonotonicNanoseconds());
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (g_fake)
    {
        // Multiplying before dividing keeps short sleeps from vanishing: at frequency 1000000,
        // Sleep(16) adds 16000 counts.
        g_fakeCount += g_fakeFrequency.load() * milliseconds / 1000;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    // The 32-bit result wraps after about 49.7 days, so compare ticks by unsigned subtraction.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000);
}

int64_t _time64(int64_t* out)
{
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

void WinUseFakeClock(bool enabled, uint64_t frequency)
{
    // A zero frequency becomes 1 because callers divide by it. The flag is stored last, so
    // enabling the clock exposes a frequency and count that are already set.
    g_fakeFrequency = frequency ? frequency : 1;
    g_fakeCount = 0;
    g_fake = enabled;
}

void WinAdvanceFakeClock(uint64_t counts)
{
    g_fakeCount += counts;
}

void WinAdvanceFakeClockSeconds(double seconds)
{
    // Adding 0.5 rounds to the nearest count instead of cutting off the fraction.
    g_fakeCount += static_cast<uint64_t>(seconds * static_cast<double>(g_fakeFrequency.load()) + 0.5);
}
