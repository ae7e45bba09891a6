// Windows and the message queue over SDL.
//
// A window (HWND) is an SDL window whose client area has the exact size and position asked for;
// the outer rectangle that Win32 calls report adds fixed frame margins for the style, so
// AdjustWindowRect, GetWindowRect and SetWindowPos agree with each other as on Windows.
// The message queue is one per process (the engine has one window thread). PeekMessageW first
// turns the SDL events that are waiting into messages:
// - closing the window, or SIGTERM / SIGINT (SDL_QUIT), sends WM_CLOSE to every window, whose
//   default handling destroys the window (WM_DESTROY);
// - mouse motion gives WM_SETCURSOR and WM_MOUSEMOVE (client position in lParam);
// - a maximise gives WM_SYSCOMMAND with SC_MAXIMIZE;
// - a resize by the user runs WM_ENTERSIZEMOVE, WM_SIZING (WMSZ_BOTTOMRIGHT with the new outer
//   rectangle, which the procedure may change; the window takes the result), WM_EXITSIZEMOVE.
// Every SDL event the pump takes is also handed to the event observers first, which is how the
// input layer sees keys, mouse, wheel, focus and controllers.
#pragma once

#include <functional>

#include "Platform/Win32/Console.h"
#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/Types.h"

union SDL_Event;

typedef struct HICON__* HICON;
typedef struct HICON__* HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;
typedef WORD ATOM;
typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef void (*SENDASYNCPROC)(HWND hwnd, UINT message, ULONG_PTR data, LRESULT result);

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

#define MAKEINTRESOURCEW(i) ((LPCWSTR)(ULONG_PTR)((WORD)(i)))
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define COLOR_WINDOW 5

// Messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_SETCURSOR 0x0020u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCOMMAND 0x0112u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au
#define WM_SIZING 0x0214u
#define WM_CAPTURECHANGED 0x0215u
#define WM_ENTERSIZEMOVE 0x0231u
#define WM_EXITSIZEMOVE 0x0232u
#define WM_USER 0x0400u

#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_RESTORE 0xF120u

#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// Styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_CLIENTEDGE 0x00000200u
#define CW_USEDEFAULT ((int)0x80000000)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define HWND_TOP ((HWND)0)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

/// Registers the class by name; 0 (and nothing registered) for a missing name or procedure, a
/// name already registered, or TE_FAIL_WINDOW_CLASS / WinFailNextRegisterClass.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
/// Creates the window hidden (ShowWindow shows it). Null for an unknown class or when SDL cannot
/// make a window. The outer rectangle is (x, y, x + width, y + height); the client area is that
/// less the style's frame margins.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
/// Sends WM_DESTROY to the procedure, then frees the window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
/// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_MAXIMIZE/SC_MINIMIZE/SC_RESTORE act on it;
/// everything else gives 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/// Takes the next message (any window when hwnd is null) after pumping SDL; FALSE when none.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL TranslateMessage(const MSG* msg);
/// Calls the window's procedure with the message; 0 for a message without a window.
LRESULT DispatchMessageW(const MSG* msg);
/// Queues WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// Calls the procedure at once and returns its result.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// Calls the procedure at once (one thread owns every window), then the callback with the result.
BOOL SendMessageCallbackW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data);

/// (0, 0, client width, client height).
BOOL GetClientRect(HWND hwnd, LPRECT rect);
/// The outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
/// Grows a client rectangle to the outer rectangle of a window of the style (fixed margins:
/// caption 23 + frame 8 for WS_CAPTION/WS_THICKFRAME styles, none for WS_POPUP).
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
/// Moves and/or sizes the outer rectangle (SWP_NOMOVE, SWP_NOSIZE), SWP_SHOWWINDOW shows it.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
/// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
/// GWL_STYLE / GWL_EXSTYLE; a WS_POPUP style removes the frame. Returns the previous value.
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LONG GetWindowLongW(HWND hwnd, int index);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
/// The window's title.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
HWND SetActiveWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetActiveWindow();

#define SPI_GETWORKAREA 0x0030u
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79

/// SPI_GETWORKAREA only: the primary display's usable area (less panels and docks) into the RECT
/// at data, in screen coordinates. FALSE for another action or when no display can be asked.
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);
/// The virtual screen (SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN,
/// SM_CYVIRTUALSCREEN: the rectangle around every display); 0 for another index or when no display
/// can be asked.
int GetSystemMetrics(int index);

/// A display (its SDL index + 1); never dereferenced.
typedef struct HMONITOR__* HMONITOR;
#define MONITOR_DEFAULTTONULL 0x0u
#define MONITOR_DEFAULTTOPRIMARY 0x1u
#define MONITOR_DEFAULTTONEAREST 0x2u
struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor; ///< the display's bounds
    RECT rcWork;    ///< its usable area
    DWORD dwFlags;  ///< MONITORINFOF_PRIMARY for the first display
};
#define MONITORINFOF_PRIMARY 0x1u
/// The display that holds the point; otherwise, by the flags, none, the first or the nearest one.
/// Null when no display can be asked.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
/// The display's bounds and usable area; FALSE for a display that is not there.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

HMODULE GetModuleHandleW(LPCWSTR moduleName);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
/// Shows or hides the pointer; returns the display counter as Windows does (>= 0 shown).
int ShowCursor(BOOL show);

/// The SDL window behind an HWND (for the platform layers: the device, input). Null when none.
struct SDL_Window* WinGetSDLWindow(HWND hwnd);
/// Keeps the SDL window of a window alive past DestroyWindow (a GL context drawing into it must
/// be destroyed first, as the device is released after the window on shut-down). A window
/// destroyed while retained is hidden, and freed at the last release.
void WinRetainSDLWindow(struct SDL_Window* window);
void WinReleaseSDLWindow(struct SDL_Window* window);
/// Called with every SDL event the message pump takes, before it becomes a message. Returns an id
/// for WinRemoveEventObserver.
int WinAddEventObserver(std::function<void(const SDL_Event&)> observer);
void WinRemoveEventObserver(int id);
/// Test seam: the next RegisterClassExW / CreateWindowExW fails.
void WinFailNextRegisterClass();
void WinFailNextCreateWindow();
/// Test seam: the messages waiting in the queue (none taken).
int WinPendingMessageCount();
