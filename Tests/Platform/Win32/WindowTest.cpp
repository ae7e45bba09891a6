// Windows over SDL: exact client sizes and positions, the message queue and its quit path
// (WM_CLOSE -> WM_DESTROY -> WM_QUIT, also from SIGTERM), and the event observers.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <vector>

#include "Platform/Win32/Window.h"

namespace
{
// Messages in the order RecordingProc got them; SetUp empties it, so a test sees only those since
// its own start.
std::vector<UINT> g_received;

// Answers WM_DESTROY by posting WM_QUIT with code 7, a value the tests can recognise in Pump.
// Everything else goes to DefWindowProcW, which destroys the window on WM_CLOSE.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back(message);
    if (message == WM_DESTROY)
    {
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class stays registered from one test to the next and a second registration of the
        // same name fails, so it is done once per program.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = RecordingProc;
            wc.lpszClassName = L"Window Test";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        g_received.clear();
        MSG msg;
        // Messages left by an earlier test, a WM_QUIT among them, are thrown away undispatched, so
        // they reach neither g_received nor this test's Pump.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    HWND Create(DWORD style, DWORD exStyle, int x, int y, int clientW, int clientH)
    {
        // CreateWindowExW takes the outer size, so the wanted client rectangle is first grown by
        // the frame. Its left and top may turn negative, which is why the size is taken as right
        // minus left and bottom minus top.
        RECT r = {0, 0, clientW, clientH};
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
        // The class was registered as "Window Test"; the lower-case name here also relies on names
        // matching without case.
        return CreateWindowExW(exStyle, L"window test", L"Title", style, x, y, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    /// Takes and dispatches every waiting message; true when WM_QUIT came (its code in *code).
    static bool Pump(int* code = nullptr)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // Returns at once on WM_QUIT, so messages queued behind it wait for the next call.
            if (msg.message == WM_QUIT)
            {
                if (code)
                    *code = static_cast<int>(msg.wParam);
                return true;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return false;
    }
};
} // namespace

TEST_F(WindowTest, ClientAreaHasTheExactSizeAndTheFrameSitsWhereAsked)
{
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, 100, 100, 800, 600);
    ASSERT_NE(hwnd, nullptr);
    RECT client, outer;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    ASSERT_TRUE(GetWindowRect(hwnd, &outer));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 100);

    // A popup has no frame: outer and client agree.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    SetWindowLongW(hwnd, GWL_EXSTYLE, 0);
    // With the frame styles gone, the 1280 x 1024 asked for is both the outer and the client size.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 1280, 1024, SWP_SHOWWINDOW | SWP_NOZORDER);
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.right, 1280);

    // SWP_NOMOVE keeps the position and takes the size.
    SetWindowPos(hwnd, nullptr, 5, 5, 640, 480, SWP_NOMOVE);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.right, 640);
    wchar_t title[16];
    // The returned length leaves out the terminator: 5 for "Title".
    EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 5);
    EXPECT_STREQ(title, L"Title");
    DestroyWindow(hwnd);
}

TEST_F(WindowTest, ClosingDestroysTheWindowAndPostsQuit)
{
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 10, 10, 64, 48);
    ASSERT_NE(hwnd, nullptr);
    // Posting only queues the message. Pump dispatches it, DefWindowProcW destroys the window,
    // WM_DESTROY reaches RecordingProc during that call, and the WM_QUIT it posts ends Pump.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    int code = 0;
    EXPECT_TRUE(Pump(&code));
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(IsWindow(hwnd));
    // Only the last two messages are checked, since creating the window may have recorded others
    // before them.
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(g_received[g_received.size() - 2], WM_CLOSE);
    EXPECT_EQ(g_received.back(), WM_DESTROY);
}

TEST_F(WindowTest, SendMessageCallbackRunsTheProcedureAtOnce)
{
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 10, 10, 64, 48);
    // Sends the message without destroying the window. It must be in g_received before any Pump,
    // which shows that it was not queued.
    ASSERT_TRUE(SendMessageCallbackW(hwnd, WM_DESTROY, 0, 0, nullptr, 0));
    EXPECT_EQ(g_received.back(), WM_DESTROY);
    int code = 0;
    EXPECT_TRUE(Pump(&code));
    // Now the window really goes, and RecordingProc posts a second WM_QUIT, which the next Pump
    // takes off the queue.
    DestroyWindow(hwnd);
    Pump();
    EXPECT_FALSE(SendMessageCallbackW(hwnd, WM_DESTROY, 0, 0, nullptr, 0)) << "a destroyed window gets nothing";
}

TEST_F(WindowTest, TerminationSignalTakesTheQuitPathAndObserversSeeEvents)
{
    HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 10, 10, 64, 48);
    ASSERT_NE(hwnd, nullptr);
    std::atomic<int> seen{0};
    // The observer holds a reference to the local counter, so it has to be removed before the test
    // returns.
    int id = WinAddEventObserver([&](const SDL_Event&) { ++seen; });
    raise(SIGTERM);
    int code = 0;
    bool quit = false;
    // The signal need not show up in the queue at the first look, so the pump is tried up to 100
    // times before the test gives up.
    for (int i = 0; i < 100 && !quit; ++i)
        quit = Pump(&code);
    EXPECT_TRUE(quit);
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_GT(seen.load(), 0);
    WinRemoveEventObserver(id);
}

TEST_F(WindowTest, RegistrationAndCreationFailuresReturnNothing)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"WINDOW TEST";
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "names match without case";
    // An unused name, so that only the requested failure can explain the zero.
    wc.lpszClassName = L"Another";
    WinFailNextRegisterClass();
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(CreateWindowExW(0, L"No Such Class", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // The class exists and the arguments are good, so the null handle comes from the requested
    // failure.
    WinFailNextCreateWindow();
    EXPECT_EQ(Create(WS_POPUP, 0, 0, 0, 10, 10), nullptr);
}

TEST(Monitors, EachPointFindsItsDisplayAndItsUsableArea)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // One pixel in from the corner of the work area, which lies on the primary display.
    const POINT inside = {work.left + 1, work.top + 1};
    const POINT far = {-100000, 100000};
    HMONITOR display = MonitorFromPoint(inside, MONITOR_DEFAULTTONULL);
    ASSERT_NE(display, nullptr);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(display, &info));
    EXPECT_EQ(info.rcWork.left, work.left);
    EXPECT_EQ(info.rcWork.right, work.right);
    EXPECT_EQ(info.rcWork.bottom, work.bottom);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONULL), nullptr) << "off every display";
    // For a point off every display the flag decides: null, the nearest display or the primary
    // one. The last two agree here when there is a single display.
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONEAREST), display);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTOPRIMARY), display);
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(99)), &info));
    // Holds with one display, whose width is then that of the whole virtual screen.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), info.rcMonitor.right - info.rcMonitor.left);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}
