// The demonstration states on the running frame shell, set up as the game's state fixture does
// (Tests/Vexil/States/StatesFixture.h: a headless window over the repository's content, fake
// clock, test input devices, manual sound mixing) but on a 640 x 360 window, large enough for the
// menus' fixed pixel layouts to show; plus what every demo test needs: entering a demonstration from the demo menu by its key, leaving it by Escape, the
// world and GUI-container counts that show a state cleaned up after itself, and the frame read
// back from the device, summed up so that a picture can be told from a flat screen.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <set>
#include <vector>

#include "Demos/DemoStates.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Render/RenderDevice.h"
#include "Platform/Audio/FMOD.h"
#include "Tests/Vexil/States/StatesFixture.h"

/// The state fixture's frame shell on a 640 x 360 window, updating the HUD every frame.
class DemosCoreFixture : public StatesFixture
{
protected:
    DemosCoreFixture() : StatesFixture(640, 360, true) {}
};

struct FrameSummary
{
    size_t distinct = 0; ///< distinct colours (quantised to 5 bits a channel)
    double brightness = 0.0;
    bool read = false;
};

class DemosFixture : public DemosCoreFixture
{
protected:
    /// The back buffer, summed up.
    FrameSummary ReadFrame()
    {
        FrameSummary summary;
        IDirect3DDevice9* device = teGetDevice();
        IDirect3DSurface9* back = nullptr;
        if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return summary;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        std::set<uint32_t> colours;
        double sum = 0.0;
        if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                          nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                // For looking at the demos: TE_SCREENSHOT_DIR keeps each frame read as raw BGRA.
                if (const char* dir = std::getenv("TE_SCREENSHOT_DIR"))
                {
                    const std::string name = std::string(dir) + "/" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                             std::to_string(m_shots++) + "_" + std::to_string(desc.Width) + "x" +
                                             std::to_string(desc.Height) + ".bgra";
                    if (FILE* out = std::fopen(name.c_str(), "wb"))
                    {
                        for (unsigned y = 0; y < desc.Height; ++y)
                            std::fwrite(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, 1, desc.Width * 4, out);
                        std::fclose(out);
                    }
                }
                for (unsigned y = 0; y < desc.Height; ++y)
                {
                    const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
                    for (unsigned x = 0; x < desc.Width; ++x)
                    {
                        const uint8_t* p = row + x * 4;
                        colours.insert((p[0] >> 3) | ((p[1] >> 3) << 5) | ((p[2] >> 3) << 10));
                        sum += (p[0] + p[1] + p[2]) / 3.0;
                    }
                }
                copy->UnlockRect();
                summary.read = true;
                summary.brightness = sum / (static_cast<double>(desc.Width) * desc.Height);
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        summary.distinct = colours.size();
        return summary;
    }

    /// The demo menu alone on the stack, one frame run.
    void EnterMenu()
    {
        Enter(&GameStateMainMenu::Get());
        Frame();
    }
    /// From the menu: the key pushes the state; true when it is on top with the menu beneath.
    bool OpenByKey(int key, GameState* state)
    {
        Press(key);
        return Top() == state && States().GetStateCount() == 2;
    }
    /// Escape pressed (and released) until the menu is back on top, at most a few frames.
    bool LeaveByEscape()
    {
        InputTestSetKey(TEK_ESCAPE, true);
        Frame();
        InputTestSetKey(TEK_ESCAPE, false);
        Frame();
        return Top() == &GameStateMainMenu::Get() && States().GetStateCount() == 1;
    }
    /// Frames in which the sound device also mixes a frame's worth (a video's picture follows its
    /// sound).
    void FramesWithSound(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::vector<float> mixed(2 * static_cast<size_t>(FMOD_MIX_RATE * core->frameSeconds) + 2, 0.f);
            AudioMix(mixed.data(), static_cast<unsigned>(mixed.size() / 2));
            Frame();
        }
    }
    int m_shots = 0;
    size_t Worlds() const { return core->GetWorldCount(); }
    size_t Containers() const { return core->GetGuiContainerCount(); }
};

/// The picture shows a scene: more than a handful of colours, not black.
#define EXPECT_SCENE(summary, what)                                                                 \
    do                                                                                              \
    {                                                                                               \
        const FrameSummary s_ = (summary);                                                          \
        ASSERT_TRUE(s_.read) << what;                                                               \
        EXPECT_GT(s_.distinct, 8u) << what << ": more than a flat screen";                          \
        EXPECT_GT(s_.brightness, 2.0) << what;                                                      \
    } while (0)
