// The renderer's debug views in the running program: with the tab key held, F3/F4 show and hide
// the G-buffer's tiles, F5/F6 the light buffer's, and L saves the G-buffer's targets. In-process,
// started as main starts it, on a clock that stands still (so two frames differ only by what the
// keys switched), the keys come in through the input layer's test devices and each frame is read
// back from the back buffer after it was drawn.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "App/GameHandOver.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Render/GBuffer.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Console.h"
#include "Platform/Win32/Time.h"
#include "Tests/Support/OwnNetwork.h"
#include "Vexil/GameSetup.h"

namespace
{

struct Frame
{
    std::vector<uint8_t> bgra;
    unsigned width = 0;
    unsigned height = 0;
};

/// The ".tga" files in the folder.
std::set<std::string> TgaFiles(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0)
                names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

class DebugViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnterOwnNetwork(nullptr); // the tuning server's port is then this test's alone
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDir = cwd;
        ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
        WinUseFakeClock(true);
        InputUseTestDevices(true);
        WinConsoleReadStdin(false);
        teConsoleCapture(true);
        vxRegisterGame();
        HandOverGameToFrame();
        m_core.Initialize();
        ASSERT_NE(teGetDevice(), nullptr);
        ASSERT_NE(teGetRenderer(), nullptr);
    }
    void TearDown() override
    {
        m_core.Quit();
        teGetFrameHooks() = teFrameHooks();
        teConsoleCapture(false);
        WinConsoleReadStdin(true);
        InputUseTestDevices(false);
        WinUseFakeClock(false);
        EXPECT_EQ(chdir(m_previousDir.c_str()), 0);
    }

    /// Tab held, the key pressed for one frame and let go in the next.
    void Press(int key)
    {
        InputTestSetKey(TEK_TAB, true);
        InputTestSetKey(key, true);
        m_core.RunFrame();
        InputTestSetKey(key, false);
        InputTestSetKey(TEK_TAB, false);
        m_core.RunFrame();
    }

    /// One frame, then the back buffer it drew.
    Frame DrawAndRead()
    {
        m_core.RunFrame();
        Frame frame;
        IDirect3DDevice9* device = teGetDevice();
        IDirect3DSurface9* back = nullptr;
        if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return frame;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                frame.width = desc.Width;
                frame.height = desc.Height;
                frame.bgra.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
                for (unsigned y = 0; y < desc.Height; ++y)
                    std::memcpy(&frame.bgra[static_cast<size_t>(y) * desc.Width * 4],
                                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return frame;
    }

    /// Pixels that differ between the two frames inside the rectangle (left, top, right, bottom).
    static int Differing(const Frame& a, const Frame& b, int left, int top, int right, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
                if (std::memcmp(&a.bgra[at], &b.bgra[at], 3) != 0)
                    ++count;
            }
        return count;
    }

    GameCore m_core;
    std::string m_previousDir;
};

} // namespace

TEST_F(DebugViews, TabAndFunctionKeysSwitchTheScreenViewportsTiles)
{
    teScreenViewport* screen = teGetRenderer()->GetScreenViewport();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetGBuffer(), nullptr) << "the screen viewport builds its deferred targets";
    // The first states have come in (the logo switches deferred shading off as it starts); the
    // tiles are the deferred frame's: switch it on the way the program's own key does.
    for (int frame = 0; frame < 5; ++frame)
        m_core.RunFrame();
    Press(TEK_U);
    ASSERT_TRUE(teGetRenderer()->IsDeferredShading());

    for (int frame = 0; frame < 3; ++frame)
        m_core.RunFrame();
    const Frame plain = DrawAndRead();
    ASSERT_FALSE(plain.bgra.empty());
    const int w = static_cast<int>(plain.width);
    const int h = static_cast<int>(plain.height);
    const int tile = static_cast<int>(static_cast<float>(h) * 0.22222222f);
    ASSERT_EQ(Differing(plain, DrawAndRead(), 0, 0, w, h), 0) << "on a clock that stands still frames repeat";

    // F3 without tab does nothing.
    InputTestSetKey(TEK_F3, true);
    m_core.RunFrame();
    InputTestSetKey(TEK_F3, false);
    EXPECT_FALSE(screen->IsShowingGBuffer());
    EXPECT_EQ(Differing(plain, DrawAndRead(), 0, 0, w, h), 0);

    // Tab + F3: the G-buffer's tiles along the bottom edge, nothing else changed.
    Press(TEK_F3);
    EXPECT_TRUE(screen->IsShowingGBuffer());
    const Frame gbuffer = DrawAndRead();
    EXPECT_GT(Differing(plain, gbuffer, 0, h - tile, w, h), w * tile / 4) << "the bottom row shows the targets";
    EXPECT_EQ(Differing(plain, gbuffer, 0, tile, w, h - tile), 0) << "the middle of the screen is untouched";

    // Tab + F4: gone again.
    Press(TEK_F4);
    EXPECT_FALSE(screen->IsShowingGBuffer());
    EXPECT_EQ(Differing(plain, DrawAndRead(), 0, 0, w, h), 0);

    // Tab + F5: the light buffer's two tiles along the top left (black: the logo's world has no
    // light); tab + F6 hides them.
    Press(TEK_F5);
    EXPECT_TRUE(screen->IsShowingLightBuffer());
    const Frame light = DrawAndRead();
    EXPECT_EQ(Differing(plain, light, 0, tile, w, h), 0) << "only the top row can change";
    EXPECT_EQ(Differing(plain, light, w / 2, 0, w, tile), 0) << "the tiles take the left half";
    Press(TEK_F6);
    EXPECT_FALSE(screen->IsShowingLightBuffer());
    EXPECT_EQ(Differing(plain, DrawAndRead(), 0, 0, w, h), 0);
}

TEST_F(DebugViews, TabAndLSavesTheGBuffersTargets)
{
    const std::set<std::string> before = TgaFiles(TE_SOURCE_DIR);
    for (int frame = 0; frame < 5; ++frame)
        m_core.RunFrame();
    Press(TEK_U);
    m_core.RunFrame();
    Press(TEK_L);
    std::set<std::string> saved;
    for (const std::string& name : TgaFiles(TE_SOURCE_DIR))
        if (!before.count(name))
            saved.insert(name);
    for (const std::string& name : saved)
        unlink((std::string(TE_SOURCE_DIR) + "/" + name).c_str());
    EXPECT_EQ(saved.size(), 4u) << "one picture per G-buffer target";
    for (const std::string& name : saved)
        EXPECT_NE(name.find('_'), std::string::npos) << name << ": the target's name, then the run time";
}
