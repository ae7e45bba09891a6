// Message boxes. With a display they are real SDL message boxes with the Windows button sets;
// headless (TE_HEADLESS=1 or no video device) the text goes to standard error and a configured
// answer is returned at once, so nothing ever blocks a test.
//
// The CBT hook is kept because the assertion dialog relabels its buttons through it: a hook set
// with SetWindowsHookExW(WH_CBT, ...) is called with HCBT_ACTIVATE before the box shows, and
// SetDlgItemTextW on the box's window during that call renames a button.
#pragma once

#include <string>

#include "Platform/Win32/Types.h"

typedef struct HWND__* HWND;
typedef struct HHOOK__* HHOOK;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONINFORMATION 0x00000040u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define WH_CBT 5
#define HCBT_ACTIVATE 5

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
/// On a message box being activated: renames the button with the given id (IDOK, IDABORT, ...).
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
DWORD GetCurrentThreadId();

/// Headless policy: the answer every box returns without showing. 0 (the default) means IDIGNORE
/// for MB_ABORTRETRYIGNORE (a test never aborts) and the first button (IDOK, IDYES, IDRETRY)
/// otherwise. TE_MESSAGEBOX_ANSWER in the environment sets it too.
void WinSetHeadlessMessageBoxAnswer(int answer);
/// True when boxes are not shown (TE_HEADLESS=1 or no display).
bool WinIsHeadless();
void WinSetHeadless(bool headless);

/// Test seam: what the last box showed (title, text, and the button labels after the hook).
struct WinMessageBoxRecord
{
    std::wstring caption;
    std::wstring text;
    std::wstring buttons[3];
    int buttonCount;
    int answer;
};
const WinMessageBoxRecord& WinLastMessageBox();
int WinMessageBoxCount();
