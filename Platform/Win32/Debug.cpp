/*
 * Writes debugger text to standard error and, while capturing is on, keeps a copy for tests. Both
 * output functions pass through one helper. It holds one lock over the write and the copy, so
 * texts from several threads keep the same order in both.
 */
#include "Platform/Win32/Debug.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "Platform/Win32/WideFormat.h"

namespace
{
std::mutex g_lock;
bool g_capturing = false;
std::string g_captured;

void Emit(const std::string& text)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (g_capturing)
        g_captured += text;
}
} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (text)
        Emit(text);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        Emit(WinWideToUtf8(text));
}

BOOL IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number after the colon is the tracing process's id, 0 when there is none.
    while (std::getline(status, line))
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::stoi(line.substr(10)) != 0 ? TRUE : FALSE;
    return FALSE;
}

void DebugBreak()
{
    ::raise(SIGTRAP);
}

void WinCaptureDebugOutput(bool enabled)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_capturing = enabled;
    // Switching capture off also empties the buffer, so captured text must be taken first.
    g_captured.clear();
}

std::string WinTakeCapturedDebugOutput()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string out;
    out.swap(g_captured);
    return out;
}
