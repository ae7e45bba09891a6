/*
 * Formats a failed check into a fixed buffer, shows it in a message box whose buttons a hook
 * relabels, and turns the answer into a break, a silenced site or a plain continue.
 */
#include "Engine/Core/AssertDialog.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex g_dialogLock; // the dialog text and the hook are one at a time
}

LRESULT teAssertHookProc(int code, WPARAM wParam, LPARAM)
{
    // At activation the box's buttons already exist, so their texts can be replaced; wParam is its
    // window handle.
    if (code == HCBT_ACTIVATE)
    {
        HWND box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDIGNORE, L"Ignore");
        SetDlgItemTextW(box, IDABORT, L"Break");
        SetDlgItemTextW(box, IDRETRY, L"Continue");
    }
    return 0;
}

bool teAssertDialog(const char* file, int line, const char* function, const char* condition, const char* message,
                    bool* enabled)
{
    std::lock_guard<std::mutex> hold(g_dialogLock);
    char text[300];
    // Text beyond 299 characters is cut off, still null-terminated.
    if (message)
        std::snprintf(text, sizeof text, "%s\n\n\nFile: %s\n\nLine: %i\n\nFunction: %s\n\nCondition: %s\n\n", message,
                      file ? file : "", line, function ? function : "", condition ? condition : "");
    else
        std::snprintf(text, sizeof text, "%s\n\n\nFile: %s\nLine: %i\nFunction: %s\n", condition ? condition : "",
                      file ? file : "", line, function ? function : "");

    // The hook covers this thread only and is removed once the box closes.
    HHOOK hook = SetWindowsHookExW(WH_CBT, teAssertHookProc, nullptr, GetCurrentThreadId());
    int answer = MessageBoxA(nullptr, text, "Tupa is Angry", MB_ICONWARNING | MB_ABORTRETRYIGNORE);
    UnhookWindowsHookEx(hook);

    switch (answer)
    {
    case IDABORT:
        return true;
    case IDIGNORE:
        if (enabled)
            *enabled = false;
        return false;
    // "Continue" arrives here as IDRETRY.
    default:
        return false;
    }
}
