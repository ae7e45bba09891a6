// Assertions that stay active in every build. A failed check at a site whose enabled flag is set
// shows the "Tupa is Angry" box (buttons "Ignore", "Break", "Continue"): Break stops in the
// debugger, Continue goes on, Ignore goes on and silences that site for the rest of the run.
// Headless, the box answers by the message-box policy (Ignore by default) and nothing blocks.
#pragma once

#include "Platform/Win32/MessageBox.h"

/// Shows the box for a failed check. message may be null. Returns true when the user chose Break;
/// Ignore clears *enabled.
bool teAssertDialog(const char* file, int line, const char* function, const char* condition,
                    const char* message, bool* enabled);

/// The CBT hook that renames the box's buttons to "Ignore", "Break" and "Continue".
LRESULT teAssertHookProc(int code, WPARAM wParam, LPARAM lParam);

/// teAssert(condition, message): the engine's assertion. The site carries on after Continue or
/// Ignore exactly as if the check had passed; callers back out safely themselves.
#define teAssert(condition, message)                                                          \
    do                                                                                        \
    {                                                                                         \
        static bool teAssertEnabled_ = true;                                                  \
        if (!(condition) && teAssertEnabled_ &&                                               \
            teAssertDialog(__FILE__, __LINE__, __func__, #condition, (message), &teAssertEnabled_)) \
            DebugBreak();                                                                     \
    } while (0)

void DebugBreak();

/// The same, for sites that report a fixed file, line and function of their own.
#define teAssertSite(file, line, function, condition, conditionText, message)                 \
    do                                                                                        \
    {                                                                                         \
        static bool teAssertEnabled_ = true;                                                  \
        if (!(condition) && teAssertEnabled_ &&                                               \
            teAssertDialog((file), (line), (function), (conditionText), (message), &teAssertEnabled_)) \
            DebugBreak();                                                                     \
    } while (0)
