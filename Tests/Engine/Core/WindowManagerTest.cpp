// The window manager on the offscreen driver: the window from engine.ini or its defaults, values
// the desktop cannot show and the placement inside its usable area, the device test with a
// failing reset, the full-screen round trip, the 16:9 sizing, the quit path and the fatal
// start-up failures.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/TweakBar/AntTweakBar.h"

#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TempDir.h"

namespace
{
class WindowManagerTest : public ::testing::Test
{
protected:
    // State outside the fixture is put back here: the global manager, the static listeners, which
    // may hold references to a test's locals, and the thread's message queue, where a leftover
    // WM_QUIT would reach the next test.
    void TearDown() override
    {
        teSetWindowManager(nullptr);
        WindowManager::SetDeviceResetListeners(nullptr, nullptr);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    static std::wstring Title(HWND hwnd)
    {
        wchar_t title[256];
        GetWindowTextW(hwnd, title, 256);
        return title;
    }

    // Ends a manager in two steps, Release and then delete. Tests call it last, as the device is
    // gone afterwards.
    static void Close(WindowManager* manager)
    {
        manager->Release();
        delete manager;
    }
};
} // namespace

TEST_F(WindowManagerTest, WithoutSettingsTheWindowIsTheDefaultOne)
{
    // Entering an empty folder matters: the settings are looked up relative to the current folder,
    // and an engine.ini found there would replace the defaults.
    TempDir dir;
    dir.Enter();
    auto* manager = new WindowManager;
    EXPECT_EQ(Title(manager->GetHWND()), L"VivoVuruzo");
    RECT outer, client;
    GetWindowRect(manager->GetHWND(), &outer);
    GetClientRect(manager->GetHWND(), &client);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 100);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    RECT screen = manager->GetScreenRect();
    EXPECT_EQ(screen.right, 800);
    EXPECT_EQ(screen.bottom, 600);
    EXPECT_FLOAT_EQ(manager->GetHalfPixelOffset()[0], 0.5f / 800);
    ASSERT_NE(teGetDevice(), nullptr);
    DWORD value = 0;
    teGetDevice()->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 4u);
    teGetDevice()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    // CheckDevice answers whether the frame must be skipped, so false means the device can draw.
    EXPECT_FALSE(manager->CheckDevice());
    Close(manager);
    EXPECT_EQ(teGetDevice(), nullptr);
}

TEST_F(WindowManagerTest, SettingsFileNamesTitlePositionAndResolution)
{
    TempDir dir;
    dir.Write("Resources/Config/engine.ini", "[Global]\r\nWindowName=Test Run\r\n[Graphics]\r\nWindowPosition_X=20\r\n"
                                             "WindowPosition_Y=30\r\nResolution_X=640\r\nResolution_Y=360\r\n");
    // The constructor reads the settings, so the file has to be written and the folder entered
    // before the manager is made.
    dir.Enter();
    auto* manager = new WindowManager;
    EXPECT_EQ(Title(manager->GetHWND()), L"Test Run");
    RECT outer, client;
    GetWindowRect(manager->GetHWND(), &outer);
    GetClientRect(manager->GetHWND(), &client);
    EXPECT_EQ(outer.left, 20);
    EXPECT_EQ(outer.top, 30);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 360);
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference to the surface, which has to be released before the manager
    // lets the device go.
    teGetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 640u);
    back->Release();
    Close(manager);
}

TEST_F(WindowManagerTest, FailedResetKeepsTheDeviceUnusableUntilOneSucceeds)
{
    TempDir dir;
    dir.Enter();
    auto* manager = new WindowManager;
    int lost = 0, reset = 0;
    // Both lambdas count in locals by reference, so they must not be called after this test;
    // TearDown removes them.
    WindowManager::SetDeviceResetListeners([&] { ++lost; }, [&] { ++reset; });
    TeD3DForceDeviceLost(teGetDevice());
    // A lost device takes several calls to come back: this one reports it lost, the next fails its
    // reset, the third resets and still returns true, and the fourth returns false.
    EXPECT_TRUE(manager->CheckDevice()) << "lost";
    TeD3DFailNextReset(teGetDevice());
    EXPECT_TRUE(manager->CheckDevice()) << "reset failed";
    // The lost listener runs for an attempt even when the reset then fails, so it can run more
    // often than the reset listener: 2 against 1 in the end.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(reset, 0);
    EXPECT_TRUE(manager->CheckDevice()) << "the frame that resets draws nothing";
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(reset, 1);
    EXPECT_FALSE(manager->CheckDevice());
    Close(manager);
}

TEST_F(WindowManagerTest, FullScreenRoundTripKeeps1280By1024)
{
    TempDir dir;
    dir.Enter();
    auto* manager = new WindowManager;
    // SetFullscreen returns whether it changed the mode, so asking for the current mode gives
    // false.
    EXPECT_FALSE(manager->SetFullscreen(false)) << "already windowed: nothing happens";
    EXPECT_TRUE(manager->SetFullscreen(true));
    EXPECT_TRUE(manager->IsFullscreen());
    EXPECT_FALSE(manager->SetFullscreen(true));
    EXPECT_TRUE(manager->CheckDevice() == false);
    EXPECT_TRUE(manager->SetFullscreen(false));
    EXPECT_FALSE(manager->IsFullscreen());
    RECT client, outer;
    GetClientRect(manager->GetHWND(), &client);
    GetWindowRect(manager->GetHWND(), &outer);
    // The window does not go back to the 800 x 600 it started with: client area, screen rectangle
    // and back buffer stay at 1280 x 1024, while the left edge is at 100 again.
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(manager->GetScreenRect().right, 1280);
    IDirect3DSurface9* back = nullptr;
    teGetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1280u);
    EXPECT_EQ(desc.Height, 1024u);
    back->Release();
    Close(manager);
}

TEST_F(WindowManagerTest, DraggingTheRightEdgeKeepsSixteenByNine)
{
    TempDir dir;
    dir.Enter();
    auto* manager = new WindowManager;
    // WindowProc is static and finds its manager through this global, so it has to be set before
    // the messages below.
    teSetWindowManager(manager);
    HWND hwnd = manager->GetHWND();
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    WindowManager::WindowProc(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    RECT dragged = outer;
    dragged.right += 100;
    WinCaptureDebugOutput(true);
    // WM_SIZING passes the proposed rectangle by pointer and the handler changes it in place; TRUE
    // tells Windows it was processed. The height follows the client width from before the drag,
    // 800 x 9 / 16 = 450, not the 900 the dragged edge asks for.
    EXPECT_EQ(WindowManager::WindowProc(hwnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&dragged)), TRUE);
    std::string line = WinTakeCapturedDebugOutput();
    WinCaptureDebugOutput(false);
    // 800 wide at 16:9 is 450 high, although the configured 800 x 600 is 4:3.
    EXPECT_EQ(dragged.bottom, outer.bottom - client.bottom + 450);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the coordinates after it open.
    EXPECT_EQ(line.rfind("Width: 800 -- Height: 450 -- XY(", 0), 0u) << line;
    RECT left = outer;
    WindowManager::WindowProc(hwnd, WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&left));
    EXPECT_EQ(left.bottom, outer.bottom) << "other edges are left alone";
    WindowManager::WindowProc(hwnd, WM_EXITSIZEMOVE, 0, 0);

    TwTestTakeEvents();
    WindowManager::WindowProc(hwnd, WM_MOUSEMOVE, 0, MAKELONG(12, 34));
    EXPECT_EQ(TwTestTakeEvents(), std::vector<UINT>{WM_MOUSEMOVE}) << "the tweak bars see the message first";
    EXPECT_EQ(manager->GetMousePosition().X, 12);
    EXPECT_EQ(manager->GetMousePosition().Y, 34);
    teSetWindowManager(nullptr);
    Close(manager);
}

TEST_F(WindowManagerTest, QuitPostsTheQuitMessage)
{
    TempDir dir;
    dir.Enter();
    auto* manager = new WindowManager;
    manager->Quit();
    MSG msg;
    bool quit = false;
    // The whole queue is emptied, as other window messages may stand before WM_QUIT and must not
    // remain for later tests.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    Close(manager);
}

TEST_F(WindowManagerTest, FatalStartFailuresEndTheProcessAfterTheirMessage)
{
    // In this style the child process is started afresh from the test binary and runs only this
    // test, so it inherits no threads from earlier ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each failure is armed inside the statement, which runs in the child alone, so the parent's
    // driver is not affected. A missing device or window class exits with 255, a missing window
    // with 254.
    EXPECT_EXIT(
        {
            TeD3DFailNextCreate();
            new WindowManager;
        },
        ::testing::ExitedWithCode(255), "Direct3DCreate9 FAILED");
    EXPECT_EXIT(
        {
            WinFailNextRegisterClass();
            new WindowManager;
        },
        ::testing::ExitedWithCode(255), "Window Registration Failed!");
    EXPECT_EXIT(
        {
            WinFailNextCreateWindow();
            new WindowManager;
        },
        ::testing::ExitedWithCode(254), "Window Creation Failed!");
}

namespace
{
// Copies of what a test compares, since the window itself is gone when OpenWith returns.
struct PlacedWindow
{
    RECT outer;
    RECT client;
    std::vector<std::wstring> warnings;
};

/// The window made from the [Graphics] lines, and the warnings printed on the way.
PlacedWindow OpenWith(const std::string& graphics)
{
    TempDir dir;
    dir.Write("Resources/Config/engine.ini", "[Graphics]\r\n" + graphics);
    dir.Enter();
    PlacedWindow placed;
    WindowManager* manager = nullptr;
    {
        // The capture has to begin before the constructor runs, because the warnings are printed
        // inside it.
        teCapturedConsole console;
        manager = new WindowManager;
        for (const std::wstring& line : console.Take())
            if (line.find(L"Warning:") != std::wstring::npos)
                placed.warnings.push_back(line);
    }
    GetWindowRect(manager->GetHWND(), &placed.outer);
    GetClientRect(manager->GetHWND(), &placed.client);
    manager->Release();
    delete manager;
    return placed;
}

/// The outer size of a window with the given client size.
SIZE OuterSize(int width, int height)
{
    // The rectangle grows outwards from the client area, so left and top turn negative and the
    // size is the difference. The styles have to match the manager's own window, or the expected
    // positions drift by the difference in the frames.
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}
} // namespace

TEST_F(WindowManagerTest, SettingsTheDesktopCannotShowFallBackWithAWarning)
{
    struct Case
    {
        const char* graphics;
        LONG width, height;     ///< the client size made
        LONG left, top;         ///< where the window starts
        const wchar_t* warning; ///< in the one warning printed; null: none
    };
    // A bad resolution on one axis drops both: 640 x -360 becomes 800 x 600, not 640 x 600. A bad
    // position drops to 100, and the resolution beside it is kept.
    const Case cases[] = {
        {"Resolution_X=640\r\nResolution_Y=360\r\n", 640, 360, 100, 100, nullptr},
        // Past 16 bits: once wrapped to 1280 x 720 and -31072.
        {"Resolution_X=66816\r\nResolution_Y=66256\r\n", 800, 600, 100, 100, L"Resolution_X/_Y 66816x66256"},
        {"Resolution_X=100000\r\nResolution_Y=600\r\n", 800, 600, 100, 100, L"100000x600 is out of range"},
        {"Resolution_X=0\r\nResolution_Y=600\r\n", 800, 600, 100, 100, L"0x600"},
        {"Resolution_X=640\r\nResolution_Y=-360\r\n", 800, 600, 100, 100, L"640x-360"},
        {"WindowPosition_X=5000\r\nResolution_X=640\r\nResolution_Y=360\r\n", 640, 360, 100, 100,
         L"WindowPosition_X=5000 is off the desktop"},
        {"WindowPosition_Y=-70000\r\nResolution_X=640\r\nResolution_Y=360\r\n", 640, 360, 100, 100,
         L"WindowPosition_Y=-70000 is off the desktop"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.graphics);
        const PlacedWindow placed = OpenWith(c.graphics);
        EXPECT_EQ(placed.client.right, c.width);
        EXPECT_EQ(placed.client.bottom, c.height);
        EXPECT_EQ(placed.outer.left, c.left);
        EXPECT_EQ(placed.outer.top, c.top);
        if (c.warning)
        {
            ASSERT_EQ(placed.warnings.size(), 1u);
            EXPECT_NE(placed.warnings[0].find(c.warning), std::wstring::npos) << placed.warnings[0];
        }
        else
        {
            EXPECT_TRUE(placed.warnings.empty());
        }
    }
}

TEST_F(WindowManagerTest, WindowStartsInsideTheUsableArea)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const LONG workWidth = work.right - work.left;
    const LONG workHeight = work.bottom - work.top;
    const SIZE small = OuterSize(320, 180);
    // The cases below need a window that fits with room to spare; on a desktop too small for that
    // the test ends here.
    ASSERT_LT(small.cx, workWidth / 2);
    ASSERT_LT(small.cy, workHeight / 2);

    // Running off the right and bottom edges: centred on both axes.
    const std::string offEdge = "WindowPosition_X=" + std::to_string(work.right - small.cx / 2) +
                                "\r\nWindowPosition_Y=" + std::to_string(work.bottom - small.cy / 2) +
                                "\r\nResolution_X=320\r\nResolution_Y=180\r\n";
    // For example, in an area from 0 to 1920 a 340 wide window asked for at 1750 would end at
    // 2090, so it moves to (1920 - 340) / 2 = 790.
    PlacedWindow placed = OpenWith(offEdge);
    EXPECT_TRUE(placed.warnings.empty()) << "a corner on the desktop is no bad value";
    EXPECT_EQ(placed.outer.left, work.left + (workWidth - small.cx) / 2);
    EXPECT_EQ(placed.outer.top, work.top + (workHeight - small.cy) / 2);

    // Off one axis only: the other keeps its value.
    placed = OpenWith("WindowPosition_X=" + std::to_string(work.right - 10) + "\r\nWindowPosition_Y=" +
                      std::to_string(work.top + 5) + "\r\nResolution_X=320\r\nResolution_Y=180\r\n");
    EXPECT_EQ(placed.outer.left, work.left + (workWidth - small.cx) / 2);
    EXPECT_EQ(placed.outer.top, work.top + 5);

    // A client area as wide as the usable area fills it, the side frames just off its edges.
    placed = OpenWith("Resolution_X=" + std::to_string(workWidth) + "\r\nResolution_Y=180\r\n");
    EXPECT_EQ(placed.outer.left, work.left - (OuterSize(workWidth, 180).cx - workWidth) / 2);
    EXPECT_EQ(placed.outer.top, 100) << "it fits down from 100";

    // A client area as tall as the usable area fills it too: the title bar goes off the top
    // rather than the client area's last rows off the bottom.
    placed = OpenWith("Resolution_X=320\r\nResolution_Y=" + std::to_string(workHeight) + "\r\n");
    EXPECT_EQ(placed.outer.left, 100) << "it fits across from 100";
    RECT frame = {0, 0, 320, workHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
    // frame.top is negative, the height above the client area, so subtracting it gives the
    // client's top row on the screen.
    EXPECT_EQ(placed.outer.top - frame.top, work.top) << "the client area's top row is the area's";

    // Larger than the area: centred across, its title bar at the top of the area.
    placed = OpenWith("Resolution_X=" + std::to_string(workWidth + 100) + "\r\nResolution_Y=" +
                      std::to_string(workHeight + 100) + "\r\n");
    const SIZE large = OuterSize(workWidth + 100, workHeight + 100);
    EXPECT_EQ(placed.client.right, workWidth + 100) << "the resolution stays what was asked";
    // The formula goes negative here: a 2040 wide window in a 1920 wide area starts at -60, 60 off
    // each side. Down, centring would hide the title bar, so the top is held instead.
    EXPECT_EQ(placed.outer.left, work.left + (workWidth - large.cx) / 2);
    EXPECT_EQ(placed.outer.top, work.top);
}
