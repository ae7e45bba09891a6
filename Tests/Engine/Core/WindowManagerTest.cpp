// The window manager on the offscreen driver: the window from engine.ini or its defaults, the
// device test with a failing reset, the full-screen round trip, the 16:9 sizing, the quit path
// and the fatal start-up failures.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/TweakBar/AntTweakBar.h"

#include <string>

#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Support/TempDir.h"

namespace
{
class WindowManagerTest : public ::testing::Test
{
protected:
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

    static void Close(WindowManager* manager)
    {
        manager->Release();
        delete manager;
    }
};
} // namespace

TEST_F(WindowManagerTest, WithoutSettingsTheWindowIsTheDefaultOne)
{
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
    EXPECT_FALSE(manager->CheckDevice());
    Close(manager);
    EXPECT_EQ(teGetDevice(), nullptr);
}

TEST_F(WindowManagerTest, SettingsFileNamesTitlePositionAndResolution)
{
    TempDir dir;
    dir.Write("Resources/Config/engine.ini", "[Global]\r\nWindowName=Test Run\r\n[Graphics]\r\nWindowPosition_X=20\r\n"
                                             "WindowPosition_Y=30\r\nResolution_X=640\r\nResolution_Y=360\r\n");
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
    WindowManager::SetDeviceResetListeners([&] { ++lost; }, [&] { ++reset; });
    TeD3DForceDeviceLost(teGetDevice());
    EXPECT_TRUE(manager->CheckDevice()) << "lost";
    TeD3DFailNextReset(teGetDevice());
    EXPECT_TRUE(manager->CheckDevice()) << "reset failed";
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
    teSetWindowManager(manager);
    HWND hwnd = manager->GetHWND();
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    WindowManager::WindowProc(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    RECT dragged = outer;
    dragged.right += 100;
    WinCaptureDebugOutput(true);
    EXPECT_EQ(WindowManager::WindowProc(hwnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&dragged)), TRUE);
    std::string line = WinTakeCapturedDebugOutput();
    WinCaptureDebugOutput(false);
    // 800 wide at 16:9 is 450 high, although the configured 800 x 600 is 4:3.
    EXPECT_EQ(dragged.bottom, outer.bottom - client.bottom + 450);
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
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    Close(manager);
}

TEST_F(WindowManagerTest, FatalStartFailuresEndTheProcessAfterTheirMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
