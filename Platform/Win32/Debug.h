// Debugger output (standard error here) and the breakpoint.
#pragma once

#include <string>

#include "Platform/Win32/Types.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
BOOL IsDebuggerPresent();
/// Stops in the debugger when one is attached; without one, ends the process with SIGTRAP as a
/// breakpoint exception would.
void DebugBreak();

/// Test seam: every debugger-output text is also appended here while capturing is on.
void WinCaptureDebugOutput(bool enabled);
std::string WinTakeCapturedDebugOutput();
