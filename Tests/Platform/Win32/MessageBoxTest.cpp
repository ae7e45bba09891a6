/*
 * Checks message boxes answered without a user, a hook that relabels their buttons, and a clock
 * moved by hand. The answer policy, the record of the last box, the hook and the clock are shared
 * by the process, so each test undoes what it set.
 */
#include <gtest/gtest.h>

#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/Time.h"

namespace
{

TEST(MessageBoxHeadless, AnswersAtOnceByPolicy)
{
    ASSERT_TRUE(WinIsHeadless());
    // Zero means no chosen answer, so each set of buttons gives its own default: OK, Yes or
    // Ignore.
    WinSetHeadlessMessageBoxAnswer(0);
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"Fatal Error", MB_OK), IDOK);
    EXPECT_EQ(WinLastMessageBox().caption, L"Fatal Error");
    EXPECT_EQ(WinLastMessageBox().text, L"text");
    EXPECT_EQ(MessageBoxW(nullptr, L"q", L"t", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "q", "t", MB_ABORTRETRYIGNORE), IDIGNORE);

    WinSetHeadlessMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"q", L"t", MB_YESNO), IDNO);
    // An answer the box has no button for falls back to the default.
    EXPECT_EQ(MessageBoxW(nullptr, L"q", L"t", MB_OK), IDOK);
    WinSetHeadlessMessageBoxAnswer(0);
}

LRESULT Relabel(int code, WPARAM wParam, LPARAM)
{
    // On activation wParam carries the box's window handle, and its buttons already exist to be
    // renamed.
    if (code == HCBT_ACTIVATE)
        SetDlgItemTextW(reinterpret_cast<HWND>(wParam), IDRETRY, L"Again");
    return 0;
}

TEST(MessageBoxHook, RenamesButtonsOnlyWhileInstalled)
{
    HHOOK hook = SetWindowsHookExW(WH_CBT, Relabel, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    MessageBoxW(nullptr, L"x", L"y", MB_ABORTRETRYIGNORE);
    EXPECT_EQ(WinLastMessageBox().buttons[0], L"Abort");
    // Buttons are recorded from left to right, so index 1 is Retry, the one the hook relabels.
    EXPECT_EQ(WinLastMessageBox().buttons[1], L"Again");
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    MessageBoxW(nullptr, L"x", L"y", MB_ABORTRETRYIGNORE);
    EXPECT_EQ(WinLastMessageBox().buttons[1], L"Retry");
    EXPECT_FALSE(SetDlgItemTextW(nullptr, IDOK, L"no box"));
}

TEST(FakeClock, CountsOnlyWhenAdvanced)
{
    WinUseFakeClock(true, 1000);
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    EXPECT_EQ(f.QuadPart, 1000);
    QueryPerformanceCounter(&a);
    Sleep(250);
    WinAdvanceFakeClockSeconds(0.5);
    QueryPerformanceCounter(&b);
    // At 1000 ticks a second, Sleep adds 250 and the half second 500, which makes 750.
    EXPECT_EQ(b.QuadPart - a.QuadPart, 750);
    WinUseFakeClock(false);
    QueryPerformanceFrequency(&f);
    EXPECT_EQ(f.QuadPart, 1000000000);
}

} // namespace
