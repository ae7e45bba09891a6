/*
 * Shows a message box and returns the id of the chosen button: through SDL when there is a
 * display, otherwise, or when SDL gives no answer, by a preset reply with the text on standard
 * error. The buttons are laid out in a local record first, which a hook set for the showing thread
 * may relabel before anything is drawn. One lock guards the hook slot and the writing of the
 * last-box record; the headless settings and the box counter are atomics.
 */
#include "Platform/Win32/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Win32/WideFormat.h"

namespace
{

struct Hook
{
    HOOKPROC proc = nullptr;
    DWORD thread = 0;
};

std::mutex g_lock;
Hook g_hook;
WinMessageBoxRecord g_last{};
std::atomic<int> g_count{0};
std::atomic<int> g_headlessAnswer{0};
std::atomic<int> g_headless{-1}; // -1: decide from the environment

// The box being shown on this thread, which SetDlgItemTextW renames buttons of.
struct ActiveBox
{
    int ids[3] = {0, 0, 0};
    std::wstring labels[3];
    int count = 0;
};
// Points into the stack frame of MessageBoxW and is set only around the hook call, so a rename at
// another time or from another thread finds no box and returns FALSE.
thread_local ActiveBox* t_activeBox = nullptr;
HWND const kBoxWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xB0C5));

void FillButtons(UINT type, ActiveBox& box)
{
    struct Set
    {
        int ids[3];
        const wchar_t* labels[3];
        int count;
    };
    // Indexed by the low four bits of the type, so the order must follow the MB_ values 0 to 5:
    // MB_YESNO | MB_ICONERROR is 0x14, which gives row 4, Yes and No. Kinds beyond the table get a
    // lone OK.
    static const Set sets[] = {
        {{IDOK}, {L"OK"}, 1},
        {{IDOK, IDCANCEL}, {L"OK", L"Cancel"}, 2},
        {{IDABORT, IDRETRY, IDIGNORE}, {L"Abort", L"Retry", L"Ignore"}, 3},
        {{IDYES, IDNO, IDCANCEL}, {L"Yes", L"No", L"Cancel"}, 3},
        {{IDYES, IDNO}, {L"Yes", L"No"}, 2},
        {{IDRETRY, IDCANCEL}, {L"Retry", L"Cancel"}, 2},
    };
    UINT kind = type & 0xF;
    const Set& set = sets[kind < sizeof sets / sizeof sets[0] ? kind : 0];
    box.count = set.count;
    for (int i = 0; i < set.count; ++i)
    {
        box.ids[i] = set.ids[i];
        box.labels[i] = set.labels[i];
    }
}

// The environment value overrides the one set in code. Either counts only if the box has a button
// with that id: a wanted IDYES (6) on an OK/Cancel box matches nothing and gives IDOK.
int HeadlessAnswer(UINT type, const ActiveBox& box)
{
    int wanted = g_headlessAnswer.load();
    if (const char* env = std::getenv("TE_MESSAGEBOX_ANSWER"))
        wanted = std::atoi(env);
    for (int i = 0; i < box.count; ++i)
        if (box.ids[i] == wanted)
            return wanted;
    if ((type & 0xF) == MB_ABORTRETRYIGNORE)
        return IDIGNORE;
    return box.ids[0];
}

int ShowWithSdl(const std::wstring& caption, const std::wstring& text, UINT type, const ActiveBox& box)
{
    std::string title = WinWideToUtf8(caption);
    std::string message = WinWideToUtf8(text);
    // The button data keeps bare pointers into these strings, so they must live until
    // SDL_ShowMessageBox returns.
    std::string labels[3];
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < box.count; ++i)
    {
        labels[i] = WinWideToUtf8(box.labels[i]);
        buttons[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        buttons[i].buttonid = box.ids[i];
        buttons[i].text = labels[i].c_str();
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    UINT icon = type & 0xF0;
    if (icon == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = box.count;
    data.buttons = buttons;
    int answer = -1;
    // A failed call and a box closed without a button both give -1, which makes MessageBoxW fall
    // back to the headless answer.
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0)
        return -1;
    return answer;
}

} // namespace

bool WinIsHeadless()
{
    // A choice made through WinSetHeadless wins over the whole environment. TE_HEADLESS=0 does not
    // force a display; it only lets the checks below decide.
    int headless = g_headless.load();
    if (headless >= 0)
        return headless != 0;
    const char* flag = std::getenv("TE_HEADLESS");
    if (flag && std::strcmp(flag, "0") != 0 && *flag)
        return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

void WinSetHeadless(bool headless)
{
    g_headless = headless ? 1 : 0;
}

void WinSetHeadlessMessageBoxAnswer(int answer)
{
    g_headlessAnswer = answer;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::wstring body = text ? text : L"";
    const std::wstring title = caption ? caption : L"Error";

    ActiveBox box;
    FillButtons(type, box);
    // The hook is copied out and called after the lock is released, because it may itself call
    // UnhookWindowsHookEx, which takes the same non-recursive lock.
    HOOKPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_hook.proc && g_hook.thread == GetCurrentThreadId())
            proc = g_hook.proc;
    }
    if (proc)
    {
        t_activeBox = &box;
        proc(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(kBoxWindow), 0);
        t_activeBox = nullptr;
    }

    int answer = -1;
    if (!WinIsHeadless())
        answer = ShowWithSdl(title, body, type, box);
    if (answer < 0)
    {
        answer = HeadlessAnswer(type, box);
        std::fprintf(stderr, "[%s] %s\n", WinWideToUtf8(title).c_str(), WinWideToUtf8(body).c_str());
        std::fflush(stderr);
    }

    std::lock_guard<std::mutex> hold(g_lock);
    g_last.caption = title;
    g_last.text = body;
    g_last.buttonCount = box.count;
    for (int i = 0; i < 3; ++i)
        g_last.buttons[i] = i < box.count ? box.labels[i] : std::wstring();
    g_last.answer = answer;
    ++g_count;
    return answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::wstring wideText;
    std::wstring wideCaption;
    // Each byte becomes the code point of the same value. The step through unsigned char keeps
    // bytes from 0x80 up from turning negative where char is signed: 0xE9 becomes U+00E9.
    for (const char* p = text ? text : ""; *p; ++p)
        wideText.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    for (const char* p = caption ? caption : "Error"; *p; ++p)
        wideCaption.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
}

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (idHook != WH_CBT || !proc)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    // There is one slot, so a new hook replaces the previous one. The procedure's address doubles
    // as the handle, which is what UnhookWindowsHookEx compares.
    g_hook.proc = proc;
    g_hook.thread = threadId ? threadId : GetCurrentThreadId();
    return reinterpret_cast<HHOOK>(proc);
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!hook || reinterpret_cast<HHOOK>(g_hook.proc) != hook)
        return FALSE;
    g_hook = Hook();
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    return 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    if (dialog != kBoxWindow || !t_activeBox || !text)
        return FALSE;
    for (int i = 0; i < t_activeBox->count; ++i)
    {
        if (t_activeBox->ids[i] == id)
        {
            t_activeBox->labels[i] = text;
            return TRUE;
        }
    }
    return FALSE;
}

DWORD GetCurrentThreadId()
{
    // Ids start at 1, which leaves 0 free to mean the calling thread in SetWindowsHookExW.
    static std::atomic<DWORD> next{1};
    thread_local DWORD id = next++;
    return id;
}

const WinMessageBoxRecord& WinLastMessageBox()
{
    return g_last;
}

int WinMessageBoxCount()
{
    return g_count.load();
}
