// Windows and the one message queue of the process, over SDL (see Window.h).
#include "Platform/Win32/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cwctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Win32/WideFormat.h"

// Emulates the Win32 window, message and monitor calls on SDL. PeekMessageW pumps SDL, Translate
// turns events into queued messages, and DispatchMessageW hands them to the window's procedure;
// SendMessageW and user resizes call the procedure at once and bypass the queue. The state sits in
// one WindowSystem, whose window list decides which handles are live. Each handle stores its outer
// rectangle, frame included, while SDL is given just the client area, so geometry passes through
// Margins in both directions. A class must be registered before a window of it can be created, and
// an SDL window outlives its handle while it is retained.
struct HWND__
{
    SDL_Window* sdl = nullptr;
    // Copied from the class at creation, so unregistering the class leaves existing windows
    // working.
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // The authoritative geometry: the client rectangle is derived from it and the styles on demand
    // and is not stored.
    RECT outer = {0, 0, 0, 0}; ///< screen coordinates
    // Set by ShowWindow and SetWindowPos; minimizing leaves it true.
    bool visible = false;
    std::wstring title;
};

namespace
{
// Frame margins of a decorated window, in pixels (a Windows 7 era frame).
constexpr LONG kFrame = 8;
// Added to the top margin on top of kFrame, so a captioned window has 8 + 23 = 31 pixels above its
// client area.
constexpr LONG kCaption = 23;
constexpr LONG kClientEdge = 2;

struct WindowClass
{
    WNDPROC proc;
};

struct Observer
{
    int id;
    std::function<void(const SDL_Event&)> call;
};

struct WindowSystem
{
    std::mutex queueLock; ///< PostQuitMessage / PostMessageW may come from another thread
    std::deque<MSG> queue;
    // Keyed by the lowercased name, which makes class lookup case-insensitive.
    std::map<std::wstring, WindowClass> classes;
    std::vector<HWND> windows;
    std::vector<Observer> observers;
    // Starts at 1 and only grows, so 0 is not handed out as an id and a removed id is not reused.
    int nextObserverId = 1;
    // One-shot switches set by the WinFailNext functions; the call that sees one clears it and
    // fails.
    bool failRegister = false;
    bool failCreate = false;
    // ShowCursor's balance; the pointer shows while it is 0 or more.
    int cursorCount = 0;
    HCURSOR cursor = nullptr;
    // The first window created takes this role, and when the active window is destroyed the oldest
    // one left inherits it.
    HWND active = nullptr;
    std::map<SDL_Window*, int> retained;   ///< retain counts of SDL windows
    // The HWND of such a window is already deleted; the last WinReleaseSDLWindow destroys the SDL
    // window.
    std::vector<SDL_Window*> destroyLater; ///< destroyed windows still retained
};

// Built on first use, so it is ready even for calls made during static initialization.
WindowSystem& System()
{
    static WindowSystem system;
    return system;
}

// Null becomes the empty string. RegisterClassExW refuses empty names, so a null class name is not
// found later.
std::wstring Lower(const wchar_t* text)
{
    std::wstring out = text ? text : L"";
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

// Starts SDL video on first need, so callers need no setup call. A failed GL load does not fail
// this function; the load is tried again at the next call.
bool VideoReady()
{
    static bool glLoaded = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    // One extra reference keeps the GL driver loaded when the last window goes, so a new window
    // does not reload it (and the driver's own allocations stay attributable).
    if (!glLoaded)
        glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    return true;
}

// The frame thickness on each side, held in a RECT as four widths rather than as a position.
// Creation, hit-free geometry and AdjustWindowRectEx share it, so a size computed by the caller
// matches the client area it gets.
RECT Margins(DWORD style, DWORD exStyle)
{
    RECT m = {0, 0, 0, 0};
    if (style & (WS_CAPTION | WS_THICKFRAME))
    {
        m = {kFrame, kFrame, kFrame, kFrame};
        // WS_CAPTION consists of two style bits. Either one brings the frame, but only both
        // together bring the title bar.
        if ((style & WS_CAPTION) == WS_CAPTION)
            m.top += kCaption;
    }
    if (exStyle & WS_EX_CLIENTEDGE)
    {
        m.left += kClientEdge;
        m.top += kClientEdge;
        m.right += kClientEdge;
        m.bottom += kClientEdge;
    }
    return m;
}

// Outer rectangle minus margins. A captioned 800x600 window at (100, 100) gets its client area at
// (108, 131), sized 784x561. A window smaller than its frame yields an empty rectangle, not a
// negative one.
RECT ClientScreenRect(HWND hwnd)
{
    RECT m = Margins(hwnd->style, hwnd->exStyle);
    RECT r = {hwnd->outer.left + m.left, hwnd->outer.top + m.top, hwnd->outer.right - m.right,
              hwnd->outer.bottom - m.bottom};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Pushes the client rectangle to SDL.
void ApplyGeometry(HWND hwnd)
{
    RECT c = ClientScreenRect(hwnd);
    // SDL requires a positive size, so an empty client area is still given as 1x1.
    int w = std::max<LONG>(1, c.right - c.left);
    int h = std::max<LONG>(1, c.bottom - c.top);
    SDL_SetWindowSize(hwnd->sdl, w, h);
    SDL_SetWindowPosition(hwnd->sdl, c.left, c.top);
}

HWND FindWindow(SDL_Window* sdl)
{
    for (HWND w : System().windows)
        if (w->sdl == sdl)
            return w;
    return nullptr;
}

// An id SDL no longer knows gives a null SDL window, which matches no handle because every listed
// window has a real one.
HWND FindWindow(Uint32 windowId)
{
    return FindWindow(SDL_GetWindowFromID(windowId));
}

// Takes queueLock itself, and the mutex is not recursive: a caller already holding the lock would
// deadlock.
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    std::lock_guard<std::mutex> lock(System().queueLock);
    System().queue.push_back(msg);
}

// The user resized the window: WM_SIZING lets the procedure adjust the new outer rectangle.
void UserResized(HWND hwnd, int clientW, int clientH)
{
    RECT c = ClientScreenRect(hwnd);
    // SDL reports size changes made by the program as well. ApplyGeometry's callers store the new
    // rectangle before pushing it, so an equal size means there is nothing to tell the procedure.
    if (c.right - c.left == clientW && c.bottom - c.top == clientH)
        return; // our own SetWindowPos
    RECT m = Margins(hwnd->style, hwnd->exStyle);
    // Left and top stay put and the new client size grows the frame: 640x480 with a caption gives
    // an outer size of 656x519.
    RECT proposed = {hwnd->outer.left, hwnd->outer.top, hwnd->outer.left + m.left + clientW + m.right,
                     hwnd->outer.top + m.top + clientH + m.bottom};
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // The procedure may destroy the window in any of these messages, which deletes hwnd, so it is
    // checked again after each one before its fields are touched.
    if (!IsWindow(hwnd))
        return;
    SendMessageW(hwnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
    if (!IsWindow(hwnd))
        return;
    // Stored before the push, so that the size event caused by ApplyGeometry compares equal and
    // does not start another round.
    hwnd->outer = proposed;
    ApplyGeometry(hwnd);
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
    if (!IsWindow(hwnd))
        return;
    // Read again, because the procedure may have changed the proposed rectangle; WM_SIZE reports
    // the size that was applied.
    RECT nc = ClientScreenRect(hwnd);
    SendMessageW(hwnd, WM_SIZE, 0, MAKELONG(nc.right - nc.left, nc.bottom - nc.top));
}

void Translate(const SDL_Event& e)
{
    WindowSystem& s = System();
    // Observers get every event first, including those that belong to no window or produce no
    // message.
    for (size_t i = 0; i < s.observers.size(); ++i)
        s.observers[i].call(e);
    switch (e.type)
    {
    case SDL_QUIT:
        // A quit request asks each window to close instead of posting WM_QUIT, so the procedures
        // decide whether the program ends.
        for (HWND w : s.windows)
            Post(w, WM_CLOSE, 0, 0);
        break;
    case SDL_MOUSEMOTION:
        if (HWND w = FindWindow(e.motion.windowID))
        {
            // Queued ahead of the move, so the procedure can choose the cursor before it handles
            // the new position.
            Post(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELONG(1, WM_MOUSEMOVE));
            Post(w, WM_MOUSEMOVE, 0, MAKELONG(e.motion.x, e.motion.y));
        }
        break;
    case SDL_WINDOWEVENT:
    {
        HWND w = FindWindow(e.window.windowID);
        if (!w)
            break;
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            Post(w, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            Post(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Handled at once and not queued, so the procedure runs inside PeekMessageW here.
            UserResized(w, e.window.data1, e.window.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Post(w, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Post(w, WM_KILLFOCUS, 0, 0);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

// Drains all waiting SDL events, so one call may queue many messages or none.
void Pump()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
}

// A null hwnd accepts messages of all windows, and 0, 0 accepts all message numbers; otherwise
// both ends of the range are included.
bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && msg.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

/// The RECT (left, top, right, bottom; right and bottom exclusive) of an SDL rectangle.
RECT RectFrom(const SDL_Rect& r)
{
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}
} // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    WindowSystem& s = System();
    // The environment variable makes every registration fail while it is set, whereas failRegister
    // affects a single call.
    if (s.failRegister || getenv("TE_FAIL_WINDOW_CLASS"))
    {
        s.failRegister = false;
        return 0;
    }
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName || !*windowClass->lpszClassName)
        return 0;
    std::wstring name = Lower(windowClass->lpszClassName);
    // A second registration under the same name, in whatever case, fails and keeps the first
    // procedure.
    if (s.classes.count(name))
        return 0;
    s.classes[name] = WindowClass{windowClass->lpfnWndProc};
    // The first class gets 0xC001; success is never 0, the failure value.
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    return System().classes.erase(Lower(className)) ? TRUE : FALSE;
}

// Parent, menu, instance and creation parameter are ignored. The new window stays hidden until
// ShowWindow or SetWindowPos shows it.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    WindowSystem& s = System();
    if (s.failCreate)
    {
        s.failCreate = false;
        return nullptr;
    }
    auto found = s.classes.find(Lower(className));
    if (found == s.classes.end() || !VideoReady())
        return nullptr;
    // A default x sets y too, and a default width sets the height too, whatever was passed for the
    // second value.
    if (x == CW_USEDEFAULT)
        x = y = 100;
    if (width == CW_USEDEFAULT)
        width = 800, height = 600;

    HWND hwnd = new HWND__;
    hwnd->proc = found->second.proc;
    hwnd->style = style;
    hwnd->exStyle = exStyle;
    hwnd->outer = {x, y, x + width, y + height};
    hwnd->title = windowName ? windowName : L"";
    RECT c = ClientScreenRect(hwnd);

    // The device draws with OpenGL 3.3 core into an offscreen back buffer, so the window itself
    // needs no depth buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    // SDL_WINDOW_OPENGL makes SDL choose the pixel format here, so the attributes above must be
    // set before the window is created.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!(style & (WS_CAPTION | WS_THICKFRAME)))
        flags |= SDL_WINDOW_BORDERLESS;
    hwnd->sdl = SDL_CreateWindow(WinWideToUtf8(hwnd->title).c_str(), c.left, c.top,
                                 std::max<LONG>(1, c.right - c.left), std::max<LONG>(1, c.bottom - c.top), flags);
    if (!hwnd->sdl)
    {
        fprintf(stderr, "CreateWindowExW: %s\n", SDL_GetError());
        delete hwnd;
        return nullptr;
    }
    // The window must be listed before WM_CREATE goes out, since SendMessageW ignores unlisted
    // handles.
    s.windows.push_back(hwnd);
    if (!s.active)
        s.active = hwnd;
    SendMessageW(hwnd, WM_CREATE, 0, 0);
    return hwnd;
}

// Compares the pointer with the live list without dereferencing it, so a handle that was already
// deleted can be passed.
BOOL IsWindow(HWND hwnd)
{
    if (!hwnd)
        return FALSE;
    const auto& w = System().windows;
    return std::find(w.begin(), w.end(), hwnd) != w.end() ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    WindowSystem& s = System();
    // Sent while the window is still listed and its SDL window exists, so the procedure can use
    // both for its cleanup.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    s.windows.erase(std::find(s.windows.begin(), s.windows.end(), hwnd));
    {
        std::lock_guard<std::mutex> lock(s.queueLock);
        // Drops the window's queued messages so none refers to the deleted handle. WM_QUIT has a
        // null window and survives.
        s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                      s.queue.end());
    }
    if (s.active == hwnd)
        s.active = s.windows.empty() ? nullptr : s.windows.front();
    // The lookup adds a zero entry for a window that was not retained; the other branch erases it
    // again.
    if (s.retained[hwnd->sdl] > 0)
    {
        SDL_HideWindow(hwnd->sdl);
        s.destroyLater.push_back(hwnd->sdl);
    }
    else
    {
        s.retained.erase(hwnd->sdl);
        SDL_DestroyWindow(hwnd->sdl);
    }
    delete hwnd;
    return TRUE;
}

// Default handling: WM_CLOSE destroys the window, system commands go to SDL and everything else
// returns 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (!IsWindow(hwnd))
        return 0;
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing, as Windows
        // reserves them.
        switch (wParam & 0xFFF0u)
        {
        case SC_MAXIMIZE:
            SDL_MaximizeWindow(hwnd->sdl);
            break;
        case SC_MINIMIZE:
            SDL_MinimizeWindow(hwnd->sdl);
            break;
        case SC_RESTORE:
            SDL_RestoreWindow(hwnd->sdl);
            break;
        case SC_CLOSE:
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!msg)
        return FALSE;
    // Must run before the lock is taken, because translating events posts messages and Post locks
    // the same mutex.
    Pump();
    WindowSystem& s = System();
    std::lock_guard<std::mutex> lock(s.queueLock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it)
    {
        // WM_QUIT belongs to no window and is seen by every filter.
        if (it->message != WM_QUIT && !Matches(*it, hwnd, filterMin, filterMax))
            continue;
        *msg = *it;
        // Without PM_REMOVE the message stays, and the next matching peek returns it again.
        if (removeMessage & PM_REMOVE)
            s.queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// Only reports whether this is a key-down message; it queues nothing.
BOOL TranslateMessage(const MSG* msg)
{
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    // Also covers WM_QUIT and other messages posted without a window, which have no procedure to
    // call.
    if (!msg || !IsWindow(msg->hwnd))
        return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

// Runs the procedure and then the callback before returning, so the caller must expect the
// callback during this call.
BOOL SendMessageCallbackW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data)
{
    if (!IsWindow(hwnd))
        return FALSE;
    LRESULT result = hwnd->proc(hwnd, message, wParam, lParam);
    if (callback)
        callback(hwnd, message, data, result);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    RECT c = ClientScreenRect(hwnd);
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!IsWindow(hwnd) || !rect)
        return FALSE;
    *rect = hwnd->outer;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// The reverse of ClientScreenRect: a client area of (0, 0, 800, 600) with a caption becomes (-8,
// -31, 808, 608).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    RECT m = Margins(style, exStyle);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Both notifications carry 0 where Windows passes a WINDOWPOS, so a procedure must not read a
    // structure from lParam.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, 0);
    RECT r = hwnd->outer;
    if (!(flags & SWP_NOMOVE))
    {
        // Right and bottom shift first, while left and top still hold the old position: with left
        // 100 and right 900, moving to x = 250 gives right 1050.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE))
    {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    hwnd->outer = r;
    ApplyGeometry(hwnd);
    if (flags & SWP_SHOWWINDOW)
    {
        SDL_ShowWindow(hwnd->sdl);
        hwnd->visible = true;
    }
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd))
        return FALSE;
    BOOL was = hwnd->visible ? TRUE : FALSE;
    switch (command)
    {
    case SW_HIDE:
        SDL_HideWindow(hwnd->sdl);
        hwnd->visible = false;
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(hwnd->sdl);
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(hwnd->sdl);
        SDL_MaximizeWindow(hwnd->sdl);
        hwnd->visible = true;
        break;
    default:
        SDL_ShowWindow(hwnd->sdl);
        hwnd->visible = true;
        break;
    }
    return was;
}

BOOL UpdateWindow(HWND hwnd)
{
    return IsWindow(hwnd);
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (!IsWindow(hwnd))
        return 0;
    // Only the two style words can be changed; any other index returns 0 and changes nothing.
    DWORD* field = index == GWL_STYLE ? &hwnd->style : index == GWL_EXSTYLE ? &hwnd->exStyle : nullptr;
    if (!field)
        return 0;
    LONG previous = static_cast<LONG>(*field);
    *field = static_cast<DWORD>(value);
    SDL_SetWindowBordered(hwnd->sdl, (hwnd->style & (WS_CAPTION | WS_THICKFRAME)) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(hwnd->sdl, (hwnd->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    // The outer rectangle stays and the margins change, so the client area moves and resizes:
    // dropping the caption and frame of an 800x600 window takes it from 784x561 to 800x600.
    ApplyGeometry(hwnd);
    return previous;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    return static_cast<LONG>(index == GWL_STYLE ? hwnd->style : index == GWL_EXSTYLE ? hwnd->exStyle : 0);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    hwnd->title = text ? text : L"";
    SDL_SetWindowTitle(hwnd->sdl, WinWideToUtf8(hwnd->title).c_str());
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount)
{
    if (!IsWindow(hwnd) || !text || maxCount <= 0)
        return 0;
    // One place is kept for the terminator: with maxCount 5, "Editor" is copied as "Edit" and 4 is
    // returned.
    int n = std::min<int>(maxCount - 1, static_cast<int>(hwnd->title.size()));
    std::copy(hwnd->title.begin(), hwnd->title.begin() + n, text);
    text[n] = 0;
    return n;
}

// Returns the previous window even when hwnd is not valid and nothing changes. Focus messages come
// from SDL's own events, not from here.
HWND SetActiveWindow(HWND hwnd)
{
    HWND previous = System().active;
    if (IsWindow(hwnd))
    {
        System().active = hwnd;
        if (hwnd->visible)
            SDL_RaiseWindow(hwnd->sdl);
    }
    return previous;
}

HWND SetFocus(HWND hwnd)
{
    return SetActiveWindow(hwnd);
}

HWND GetActiveWindow()
{
    return System().active;
}

HMODULE GetModuleHandleW(LPCWSTR)
{
    // The address of a static serves as a stable, non-null handle; there is no object behind it.
    static char module;
    return reinterpret_cast<HMODULE>(&module);
}

HICON LoadIconW(HINSTANCE, LPCWSTR)
{
    static char icon;
    return reinterpret_cast<HICON>(&icon);
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR)
{
    static char arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

// Only remembers the handle so the previous one can be returned; SDL's pointer image is untouched.
HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = System().cursor;
    System().cursor = cursor;
    return previous;
}

int ShowCursor(BOOL show)
{
    WindowSystem& s = System();
    // Calls nest: two hides take the count from 0 to -2, and two shows are needed before the
    // pointer returns.
    s.cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorCount;
}

SDL_Window* WinGetSDLWindow(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->sdl : nullptr;
}

// Keeps the SDL window alive past DestroyWindow, for users such as a GL context; each call needs
// one WinReleaseSDLWindow.
void WinRetainSDLWindow(SDL_Window* window)
{
    if (window)
        ++System().retained[window];
}

void WinReleaseSDLWindow(SDL_Window* window)
{
    WindowSystem& s = System();
    auto found = s.retained.find(window);
    // The count drops inside this condition; a window that was not retained is ignored.
    if (found == s.retained.end() || --found->second > 0)
        return;
    s.retained.erase(found);
    auto later = std::find(s.destroyLater.begin(), s.destroyLater.end(), window);
    // Only a window whose handle is already gone is destroyed here; otherwise DestroyWindow does
    // it later.
    if (later != s.destroyLater.end())
    {
        s.destroyLater.erase(later);
        SDL_DestroyWindow(window);
    }
}

int WinAddEventObserver(std::function<void(const SDL_Event&)> observer)
{
    WindowSystem& s = System();
    s.observers.push_back(Observer{s.nextObserverId, std::move(observer)});
    return s.nextObserverId++;
}

void WinRemoveEventObserver(int id)
{
    auto& o = System().observers;
    o.erase(std::remove_if(o.begin(), o.end(), [id](const Observer& x) { return x.id == id; }), o.end());
}

void WinFailNextRegisterClass()
{
    System().failRegister = true;
}

void WinFailNextCreateWindow()
{
    System().failCreate = true;
}

// Answers only the work area query, and for display 0 alone.
BOOL SystemParametersInfoW(UINT action, UINT, void* data, UINT)
{
    SDL_Rect usable;
    if (action != SPI_GETWORKAREA || !data || !VideoReady() || SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return FALSE;
    *static_cast<RECT*>(data) = RectFrom(usable);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    // The four virtual screen indices are consecutive, so this range check admits just those and
    // the default case below can only be the height.
    if (index < SM_XVIRTUALSCREEN || index > SM_CYVIRTUALSCREEN || !VideoReady())
        return 0;
    const int displays = SDL_GetNumVideoDisplays();
    RECT all = {0, 0, 0, 0};
    bool any = false;
    for (int i = 0; i < displays; ++i)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        const RECT r = RectFrom(bounds);
        // The first display replaces the zero rectangle instead of joining it, or the origin would
        // always count as covered. Displays of 1920x1080 at x = 0 and 1280x1024 at x = -1280 give
        // left -1280 and width 3200.
        all = any ? RECT{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                         std::max(all.bottom, r.bottom)}
                  : r;
        any = true;
    }
    switch (index)
    {
    case SM_XVIRTUALSCREEN:
        return all.left;
    case SM_YVIRTUALSCREEN:
        return all.top;
    case SM_CXVIRTUALSCREEN:
        return all.right - all.left;
    default:
        return all.bottom - all.top;
    }
}

namespace
{
/// Squared distance from the point to the rectangle (0 inside it).
long long DistanceSquared(const SDL_Rect& r, int x, int y)
{
    // Measured to the last pixel inside, as the right edge is exclusive: on a display 1920 wide at
    // 0, x = 1920 is at distance 1, not 0.
    const long long dx = x < r.x ? r.x - x : (x >= r.x + r.w ? x - (r.x + r.w - 1) : 0);
    const long long dy = y < r.y ? r.y - y : (y >= r.y + r.h ? y - (r.y + r.h - 1) : 0);
    return dx * dx + dy * dy;
}
} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    if (!VideoReady())
        return nullptr;
    const int displays = SDL_GetNumVideoDisplays();
    int nearest = -1;
    long long best = 0;
    for (int i = 0; i < displays; ++i)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        const long long distance = DistanceSquared(bounds, point.x, point.y);
        // The strict comparison gives ties to the lower display index.
        if (nearest < 0 || distance < best)
        {
            nearest = i;
            best = distance;
        }
    }
    if (nearest < 0)
        return nullptr;
    // A distance above 0 means the point is on no display, and only then do the flags matter; any
    // other flag keeps the nearest.
    if (best > 0)
    {
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        if (flags == MONITOR_DEFAULTTOPRIMARY)
            nearest = 0;
    }
    // Handles are the display index plus 1, so display 0 does not look like a null handle;
    // GetMonitorInfoW subtracts it again.
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(nearest + 1));
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    const int index = static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    SDL_Rect bounds, usable;
    // All checks and queries come before the first write, so info is unchanged on failure. The
    // index is tested against the current display count because a display may have gone since the
    // handle was made.
    if (!info || index < 0 || !VideoReady() || index >= SDL_GetNumVideoDisplays() ||
        SDL_GetDisplayBounds(index, &bounds) != 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0)
        return FALSE;
    info->rcMonitor = RectFrom(bounds);
    info->rcWork = RectFrom(usable);
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0u;
    return TRUE;
}

// Counts what is queued without pumping, so events still waiting in SDL are not included.
int WinPendingMessageCount()
{
    std::lock_guard<std::mutex> lock(System().queueLock);
    return static_cast<int>(System().queue.size());
}
