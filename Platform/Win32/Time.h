// The performance counter, sleeping and wall-clock time. Tests can replace the counter with a
// fake clock that only moves when told to.
#pragma once

#include <ctime>

#include "Platform/Win32/Types.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
/// Seconds since 1970 (the argument, when not null, receives it too).
int64_t _time64(int64_t* out);

/// Test seam: while enabled, QueryPerformanceCounter returns the fake count, QueryPerformanceFrequency
/// the fake frequency, and Sleep advances the fake count instead of sleeping.
void WinUseFakeClock(bool enabled, uint64_t frequency = 1000000);
void WinAdvanceFakeClock(uint64_t counts);
void WinAdvanceFakeClockSeconds(double seconds);
