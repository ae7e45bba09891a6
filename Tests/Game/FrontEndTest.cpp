// The front end of the whole program, headless and in this process: the game set up and handed
// to the frame shell as the entry point does it, GameCore initialised from the repository root,
// the frames run on a fake clock of 1/10 s per frame with input from the input layer's test
// devices and the window's messages, and every state change recorded through the state
// manager's trace hook. Covers the road from the boot state through the logos to the main menu,
// skipping, the menu's focus ring, the settings sliders reaching the mixer, the pause menu over a
// level, and a frame of each screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiFocusNavigator.h"
#include "Engine/Gui/GuiSlider.h"
#include "App/GameHandOver.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Primitives.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/OwnNetwork.h"
#include "Vexil/GameSetup.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/GameStates.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/PellamLogo.h"
#include "Vexil/States/SettingsMenu.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/VarivozeLogo.h"
#include "Vexil/States/VivovuruzoLogo.h"

namespace
{
/// Frames of a tenth of a second keep the runs short; every transition still takes frames.
constexpr double kFrameSeconds = 1.0 / 10.0;

// One entry per call of the state manager's trace hook. The tests read the list in order, so an
// entry's index is its place in the run and the difference between two neighbours' times is how
// long the earlier state was on top.
struct Change
{
    // 'c' when a state replaces what was there, 'u' when one comes up over another (settings,
    // pause), 'o' when the state underneath comes back.
    char request;
    GameState* top;
    double seconds; ///< fake seconds since the program started
};
// At file scope because the trace hook is a plain function with no fixture to write into; SetUp
// empties it for each test.
std::vector<Change> g_changes;

// Installed before Initialize, so the boot state's own entry is recorded too. A change that comes
// while there is no run timer gets the time 0.
void RecordChange(char request, GameState* top)
{
    teTimer* clock = teGetRunTimer();
    g_changes.push_back({request, top, clock ? clock->GetElapsedSeconds() : 0.0});
}

/// GameCore whose frames each take exactly one fake frame time.
class FrontEndCore : public GameCore
{
public:
    // The clock moves before the base class updates, so whatever reads the time during this frame
    // already sees the new tenth of a second.
    void UpdateSystems() override
    {
        WinAdvanceFakeClockSeconds(kFrameSeconds);
        GameCore::UpdateSystems();
    }
};

/// A playing level of the test's own: a world and a GUI container, and Escape pauses through the
/// shared operation the game's levels use.
class TestLevel : public GameState
{
public:
    // Takes its own world and GUI rather than drawing on the menu's; Unload is the other half of
    // this pair. The camera is kept because Resume has to make it current again when the pause
    // menu has gone.
    void Load() override
    {
        vxPushWorldAndGui();
        m_ownCamera = vxCreateFrontEndCamera();
    }
    void Init() override {}
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override { LevelEscapeToPause(); }
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override { StateUnloadWorld(); }

private:
    teBasicCamera* m_ownCamera = nullptr;
};
// Static, because the state manager is given its address: the level has to outlive the core, which
// is shut down only in TearDown.
TestLevel g_level;

// Starts the whole program for each test and shuts it down again. Input goes in by two roads:
// keys, mouse buttons and the pad through the input layer's test devices, the mouse position
// through window messages. Neither has an effect until a frame runs, so the helpers below pair
// each input with the frames it needs.
class FrontEndTest : public ::testing::Test
{
protected:
    // The order matters: clock, input and mixing are switched to their test forms before
    // Initialize, so the program starts up on them, and the trace hook is in place before the
    // first state can come in.
    void SetUp() override
    {
        EnterOwnNetwork(nullptr); // the tuning server's port is then this test's alone
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_oldDir = cwd;
        ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
        WinUseFakeClock(true);
        InputUseTestDevices(true);
        // The test then asks for the samples itself, which lets MixLevel measure an exact stretch
        // of the mix.
        AudioSetManualMixing(true);
        // Entries of an earlier test would shift the indices and counts the tests check.
        g_changes.clear();
        // The last run's window left its WM_QUIT behind.
        MSG stale;
        // Left in the queue, it would set m_quit in the first Frame, and no frame of this test
        // would ever run.
        while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE))
        {
        }
        vxRegisterGame();
        HandOverGameToFrame();
        GameStateManager::SetTraceHook(&RecordChange);
        m_core = new FrontEndCore;
        m_core->Initialize();
    }
    // Runs even when SetUp stopped at a failed assertion, so the core may still be null. Quit
    // comes first, while the fake clock and test devices it ran on are still in place; the
    // process-wide switches are put back after it for the next test.
    void TearDown() override
    {
        if (m_core)
        {
            m_core->Quit();
            delete m_core;
        }
        GameStateManager::SetTraceHook(nullptr);
        // Fresh hooks drop what HandOverGameToFrame put in, so the next SetUp starts from an empty
        // set.
        teGetFrameHooks() = teFrameHooks();
        AudioSetManualMixing(false);
        InputUseTestDevices(false);
        WinUseFakeClock(false);
        ASSERT_EQ(chdir(m_oldDir.c_str()), 0);
    }

    /// One frame as GameCore::Run runs it: every waiting message first.
    void Frame()
    {
        MSG message;
        // Drains the queue completely, even past a WM_QUIT, and only then decides whether a frame
        // runs. Mouse moves posted since the last call are therefore delivered before the frame
        // that should see them.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            // Stays set for the rest of the test: from here on Frame only empties the queue, and
            // Frames and RunUntil stop early.
            if (message.message == WM_QUIT)
                m_quit = true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!m_quit)
            m_core->RunFrame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count && !m_quit; ++i)
            Frame();
    }
    // Null when there is no state manager, so it can be compared with a state at any time.
    GameState* Top() const
    {
        GameStateManager* states = teGetGameStateManager();
        return states ? states->GetCurrentState() : nullptr;
    }
    /// Frames until the state is on top; false after maxFrames.
    bool RunUntil(GameState* state, int maxFrames = 600)
    {
        // The state is checked before each frame, so one that is already on top costs no fake
        // time. The default of 600 frames is 60 fake seconds.
        for (int i = 0; i < maxFrames && !m_quit; ++i)
        {
            if (Top() == state)
                return true;
            Frame();
        }
        // Catches a state that came up in the very last frame, and gives the answer when a quit
        // ended the loop.
        return Top() == state;
    }
    /// The key down for one frame, then up for one.
    void Press(int key)
    {
        // The frame with the key up makes the next Press of the same key a new press. The two
        // frames also move the clock on by 0.2 s, which counts where a test measures time.
        InputTestSetKey(key, true);
        Frame();
        InputTestSetKey(key, false);
        Frame();
    }
    void MoveMouse(int x, int y)
    {
        WindowManager* window = teGetWindowManager();
        ASSERT_NE(window, nullptr);
        // Posted, not sent: the position arrives with the next Frame. The low word holds x and the
        // high word y, so (2, 2) becomes 0x00020002. The mask keeps a negative x, as a drag past
        // the left edge can give, from spreading its sign bits over y.
        PostMessageW(window->GetHWND(), WM_MOUSEMOVE, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
    }
    /// Mouse to the point, left button down for a frame, up for a frame.
    void Click(int x, int y)
    {
        // The move gets a frame of its own, so the control is already under the pointer when the
        // button goes down. A click takes three frames, 0.3 s.
        MoveMouse(x, y);
        Frame();
        InputTestSetMouseButton(0, true);
        Frame();
        InputTestSetMouseButton(0, false);
        Frame();
    }
    void ClickButton(teGuiButton* button)
    {
        ASSERT_NE(button, nullptr);
        const D3DXVECTOR2* bounds = button->GetBounds();
        // The centre, halfway between corners 0 and 3: x values of 100 and 300 give 200.
        Click(static_cast<int>((bounds[0].x + bounds[3].x) / 2), static_cast<int>((bounds[0].y + bounds[3].y) / 2));
    }
    std::vector<const char*> ChangeNames() const
    {
        std::vector<const char*> names;
        for (const Change& change : g_changes)
            names.push_back(vxGameStateName(change.top));
        return names;
    }
    /// The back buffer as BGRA rows, top-down (empty when it cannot be read).
    std::vector<uint8_t> ReadFrame(unsigned* width, unsigned* height)
    {
        // Returned empty on any failure. Without a back buffer, width and height are left as they
        // were, so callers check the pixels before using the sizes.
        std::vector<uint8_t> pixels;
        IDirect3DDevice9* device = teGetDevice();
        IDirect3DSurface9* back = nullptr;
        if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return pixels;
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // The back buffer is not read directly: GetRenderTargetData needs a system memory surface
        // of the same size and format to copy into.
        if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                pixels.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
                // Row by row, because the locked surface's pitch may be larger than width * 4; the
                // result has no padding, so pixel (x, y) starts at byte (y * width + x) * 4.
                for (unsigned y = 0; y < desc.Height; ++y)
                    std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width * 4],
                                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
                copy->UnlockRect();
            }
        }
        // Still null when the surface could not be created. The back buffer is released on both
        // paths, since GetBackBuffer added a reference.
        if (copy)
            copy->Release();
        back->Release();
        *width = desc.Width;
        *height = desc.Height;
        // For looking at the screens: TE_SCREENSHOT_DIR keeps each frame read as raw BGRA.
        if (const char* dir = std::getenv("TE_SCREENSHOT_DIR"); dir && !pixels.empty())
        {
            // The counter keeps several reads in one test apart, and the size is in the name
            // because raw pixels carry none: "<test>_0_1280x720.bgra", then "_1_" and so on.
            const std::string name = std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                     "_" + std::to_string(m_shots++) + "_" + std::to_string(desc.Width) + "x" +
                                     std::to_string(desc.Height) + ".bgra";
            if (FILE* out = std::fopen(name.c_str(), "wb"))
            {
                std::fwrite(pixels.data(), 1, pixels.size(), out);
                std::fclose(out);
            }
        }
        return pixels;
    }
    /// RMS of the next seconds of the mix.
    static double MixLevel(double seconds)
    {
        // 48000 sample frames a second, two floats each: 0.5 s is 24000 frames in 48000 floats.
        // AudioMix takes the frame count, hence the half below. The length has to be above zero,
        // or the mean would divide by zero.
        std::vector<float> buffer(static_cast<size_t>(seconds * 48000) * 2);
        // Moves the mix forward, so two calls in a row measure two successive stretches; a first
        // call can be used just to get past a fade.
        AudioMix(buffer.data(), static_cast<unsigned>(buffer.size() / 2));
        double sum = 0.0;
        for (float v : buffer)
            sum += static_cast<double>(v) * v;
        return std::sqrt(sum / buffer.size());
    }

    FrontEndCore* m_core = nullptr;
    bool m_quit = false;
    int m_shots = 0;
    std::string m_oldDir;
};

// A picture, not a cleared screen: the band of rows holds many colours and is not all black.
struct BandStats
{
    size_t distinct = 0;
    double brightness = 0.0;
};
// Samples every third pixel of the rows from y0 up to but not including y1.
BandStats Band(const std::vector<uint8_t>& pixels, unsigned width, unsigned y0, unsigned y1)
{
    std::vector<uint32_t> seen;
    BandStats stats;
    size_t count = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = 0; x < width; x += 3)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Keeps the top five bits of each channel, so shades within the same step of eight
            // count as one colour: 8 and 15 both become 1, while white becomes 32767. Faint noise
            // on a cleared screen then adds few colours.
            const uint32_t colour = (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3);
            // The cap bounds the linear search on a rich picture; the tests only ask for more than
            // 10 or 20 colours.
            if (std::find(seen.begin(), seen.end(), colour) == seen.end() && seen.size() < 4096)
                seen.push_back(colour);
            stats.brightness += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    stats.distinct = seen.size();
    // A band without rows gives brightness 0 instead of a division by zero.
    stats.brightness /= count ? count : 1;
    return stats;
}

TEST_F(FrontEndTest, WithoutInputTheLogosLeadToTheMenuTwoSecondsApart)
{
    // 80 frames are 8 fake seconds, enough for the boot frame and three logos of less than 2.3 s
    // each.
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 10 * 8));
    const std::vector<const char*> expected = {"vxGSInit", "vxGSPellamLogo", "vxGSVarivozeLogo", "vxGSVivovuruzoLogo",
                                               "vxGSMainMenu"};
    // Has to stop the test on a mismatch, because the loops below index the list by the expected
    // length.
    ASSERT_EQ(ChangeNames().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(ChangeNames()[i], expected[i]) << i;
    // The boot state lasts one frame; each logo a little over two seconds (the first frame past).
    EXPECT_NEAR(g_changes[1].seconds - g_changes[0].seconds, kFrameSeconds, 1e-3);
    // Starts at 2 because the first gap is the boot state's. Entry i arrives when state i - 1
    // leaves, so the gap is the time that logo was shown.
    for (size_t i = 2; i < g_changes.size(); ++i)
    {
        const double shown = g_changes[i].seconds - g_changes[i - 1].seconds;
        EXPECT_GT(shown, 2.0) << i;
        EXPECT_LT(shown, 2.0 + 3 * kFrameSeconds) << i;
    }
    // No state was stacked on another on the way: each one replaced the last.
    for (const Change& change : g_changes)
        EXPECT_EQ(change.request, 'c');
}

TEST_F(FrontEndTest, SpaceDuringTheFirstLogoGoesStraightToTheMenu)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Frames(5);
    Press(TEK_SPACE);
    EXPECT_EQ(Top(), &vxGSMainMenu::Get());
    // Boot state, first logo, menu: the other two logos never came up, not even for a frame.
    ASSERT_EQ(g_changes.size(), 3u);
    EXPECT_STREQ(vxGameStateName(g_changes[2].top), "vxGSMainMenu");
    EXPECT_LT(g_changes[2].seconds, 1.0);
}

TEST_F(FrontEndTest, TheThirdLogoIgnoresThePadButNotTheMouse)
{
    XINPUT_GAMEPAD pad = {};
    // The pad is there with nothing pressed from the start, so A and Start below are fresh
    // presses.
    InputTestSetPad(0, &pad);
    ASSERT_TRUE(RunUntil(&vxGSVivovuruzoLogo::Get(), 10 * 6));
    // With the pad frames that follow, this is 9 frames, 0.9 s, well inside the logo's two
    // seconds. The logo cannot have ended by itself, so still being on it, and later leaving it,
    // are both due to the input.
    Frames(5);
    pad.wButtons = XINPUT_GAMEPAD_A;
    InputTestSetPad(0, &pad);
    Frame();
    pad.wButtons = XINPUT_GAMEPAD_START;
    InputTestSetPad(0, &pad);
    Frame();
    pad.wButtons = 0;
    InputTestSetPad(0, &pad);
    Frames(2);
    EXPECT_EQ(Top(), &vxGSVivovuruzoLogo::Get()) << "the third logo ignores the pad";
    InputTestSetMouseButton(1, true);
    Frames(2);
    InputTestSetMouseButton(1, false);
    EXPECT_EQ(Top(), &vxGSMainMenu::Get()) << "a mouse button skips it";
}

TEST_F(FrontEndTest, PadAOrStartSkipsTheFirstTwoLogos)
{
    XINPUT_GAMEPAD pad = {};
    InputTestSetPad(0, &pad);
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    // Five frames in all, half a second, so only the pad can have ended the logo.
    Frames(3);
    pad.wButtons = XINPUT_GAMEPAD_A;
    InputTestSetPad(0, &pad);
    Frames(2);
    EXPECT_EQ(Top(), &vxGSMainMenu::Get());
}

TEST_F(FrontEndTest, AKeyHeldSinceBeforeALogoDoesNotSkipIt)
{
    InputTestSetKey(TEK_SPACE, true);
    InputTestSetMouseButton(0, true);
    // Had the held key skipped the first logo, the menu would be on top and this state would never
    // come. 30 frames, 3 s, cover the boot frame and one full logo.
    ASSERT_TRUE(RunUntil(&vxGSVarivozeLogo::Get(), 10 * 3));
    ASSERT_TRUE(RunUntil(&vxGSVivovuruzoLogo::Get(), 10 * 3)) << "held from the boot state on: no skip";
    InputTestSetKey(TEK_SPACE, false);
    InputTestSetMouseButton(0, false);
    // Letting go must not count as a press either.
    Frame();
    EXPECT_EQ(Top(), &vxGSVivovuruzoLogo::Get());
    InputTestSetKey(TEK_RETURN, true);
    Frame();
    EXPECT_EQ(Top(), &vxGSMainMenu::Get()) << "a fresh press still skips";
    InputTestSetKey(TEK_RETURN, false);
}

TEST_F(FrontEndTest, RightAndLeftMoveTheMenuFocusAroundItsRing)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Press(TEK_ESCAPE);
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 5));
    // A button under the pointer could take the focus and disturb the keyboard's ring.
    MoveMouse(2, 2); // away from every button
    Frames(2);
    vxGSMainMenu& menu = vxGSMainMenu::Get();
    using C = vxGSMainMenu::Choice;
    EXPECT_EQ(menu.GetNavigator()->GetFocused(), menu.GetButton(C::ChoiceNewGame));
    // Five steps make the full round and end on New Game again, where the walk to the left starts.
    const C right[] = {C::ChoiceSettings, C::ChoiceHowToPlay, C::ChoiceQuit, C::ChoiceCredits, C::ChoiceNewGame};
    for (C next : right)
    {
        Press(TEK_RIGHT);
        EXPECT_EQ(menu.GetNavigator()->GetFocused(), menu.GetButton(next)) << next;
        EXPECT_EQ(menu.GetButton(next)->GetButtonState(), TEBS_OVER) << next;
    }
    const C left[] = {C::ChoiceCredits, C::ChoiceQuit, C::ChoiceHowToPlay};
    for (C next : left)
    {
        Press(TEK_LEFT);
        EXPECT_EQ(menu.GetNavigator()->GetFocused(), menu.GetButton(next)) << next;
    }
    // The focus has moved on, so the button it left has to be drawn as up again.
    EXPECT_EQ(menu.GetButton(C::ChoiceNewGame)->GetButtonState(), TEBS_UP);
}

TEST_F(FrontEndTest, TheMenuPlaysItsMusicAndTheSettingsSliderSetsTheVolumeTheMixerApplies)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Press(TEK_SPACE);
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 5));
    teAudioManager* audio = teGetAudioManager();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->GetSoundEffectsVolume(), 0.7f);
    // Only the advance matters here; the level it returns would include the quiet start.
    MixLevel(4.0); // past the music's fade-in
    const double menuLevel = MixLevel(0.5);
    EXPECT_GT(menuLevel, 0.005) << "the menu music plays";

    ClickButton(vxGSMainMenu::Get().GetButton(vxGSMainMenu::ChoiceSettings));
    // The waterfall scrolls from 0.3 past 0.68 (about 0.38 s) before the settings menu comes.
    ASSERT_TRUE(RunUntil(&vxGSSettingsMenu::Get(), 40));
    EXPECT_EQ(g_changes.back().request, 'u');
    vxGSSettingsMenu& settings = vxGSSettingsMenu::Get();
    teGuiSlider* music = settings.GetSlider(vxGSSettingsMenu::SliderMusic);
    ASSERT_NE(music, nullptr);
    // The slider opens at the volume the audio manager already has, not at a default of its own.
    EXPECT_FLOAT_EQ(music->GetCurrent(), 0.3f);
    EXPECT_FLOAT_EQ(settings.GetSlider(vxGSSettingsMenu::SliderMaster)->GetCurrent(), 1.f);

    // Drag the music knob to the bar's left end.
    const RECT knob = music->GetKnobRect();
    // Pointer on the knob first, then the button, then the move: the drag has to begin on the
    // knob.
    MoveMouse((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
    Frame();
    InputTestSetMouseButton(0, true);
    Frame();
    // 40 pixels beyond the end, so the value must stop at 0 and not go below.
    MoveMouse(music->GetBarRect().left - 40, (knob.top + knob.bottom) / 2);
    Frames(2);
    InputTestSetMouseButton(0, false);
    Frames(2);
    EXPECT_FLOAT_EQ(music->GetCurrent(), 0.f);
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.f);
    // Relative to the level measured before, so the check does not depend on how loud the track
    // is.
    EXPECT_LT(MixLevel(0.5), menuLevel * 0.05) << "the mixer plays the music at the slider's volume";

    // Escape leaves at once; the volume stays.
    Press(TEK_ESCAPE);
    EXPECT_EQ(Top(), &vxGSMainMenu::Get());
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.f);
    EXPECT_TRUE(vxGSMainMenu::Get().GetButton(vxGSMainMenu::ChoiceNewGame)->IsVisible());
}

TEST_F(FrontEndTest, BackInTheSettingsMenuScrollsTheWaterfallBackThenPops)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Press(TEK_SPACE);
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 5));
    ClickButton(vxGSMainMenu::Get().GetButton(vxGSMainMenu::ChoiceSettings));
    ASSERT_TRUE(RunUntil(&vxGSSettingsMenu::Get(), 40));
    Frames(2);
    ClickButton(vxGSSettingsMenu::Get().GetBackButton());
    // The menu has decided to leave but is still the top state until the waterfall is back, unlike
    // Escape, which pops at once.
    EXPECT_EQ(vxGSSettingsMenu::Get().GetStaying(), 0);
    EXPECT_EQ(Top(), &vxGSSettingsMenu::Get()) << "the scroll-out runs first";
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 40));
    EXPECT_EQ(g_changes.back().request, 'o');
    // Where the scroll into the settings began, so the next visit starts from the same place.
    EXPECT_FLOAT_EQ(vxGSMainMenu::Get().GetWaterfallAOffset(), 0.3f);
}

TEST_F(FrontEndTest, EscapeInALevelPausesAndYesReturnsToTheMenuWithTheMasterVolumeKept)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Press(TEK_SPACE);
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 5));
    teAudioManager* audio = teGetAudioManager();
    // Neither 0 nor 1, so the end of the test can tell a restored volume from a muted or a full
    // one.
    audio->SetMasterVolume(0.6f, true);
    teGetGameStateManager()->ChangeState(&g_level);
    ASSERT_TRUE(RunUntil(&g_level, 3));

    Press(TEK_ESCAPE);
    ASSERT_EQ(Top(), &vxGSPauseMenu::Get());
    EXPECT_EQ(g_changes.back().request, 'u');
    vxGSPauseMenu& pause = vxGSPauseMenu::Get();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.f) << "muted while paused";
    // 0.3 s at a tenth of a second per frame, so the slide is over whichever frame it started in.
    Frames(3); // the bars slide in within an eighth of a second
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeMenu);
    EXPECT_FLOAT_EQ(pause.GetTopBar()->GetPosition()->x, 0.f);
    EXPECT_TRUE(pause.GetButton(vxGSPauseMenu::ButtonBackToMenu)->IsVisible());

    ClickButton(pause.GetButton(vxGSPauseMenu::ButtonBackToMenu));
    Frame();
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeConfirm);
    EXPECT_TRUE(pause.GetButton(vxGSPauseMenu::ButtonYes)->IsVisible());
    EXPECT_FALSE(pause.GetButton(vxGSPauseMenu::ButtonBackToMenu)->IsVisible());
    ClickButton(pause.GetButton(vxGSPauseMenu::ButtonYes));
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 3));
    EXPECT_EQ(g_changes.back().request, 'c');
    // The pause menu lay over the level, so two states were stacked; changing from the upper one
    // must remove both.
    EXPECT_EQ(teGetGameStateManager()->GetStateCount(), 1u) << "the level went with the change";
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.6f) << "the slider's master volume, not full volume";
}

TEST_F(FrontEndTest, EscapeInThePauseMenuSlidesTheBarsOutAndResumesTheLevel)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    // Straight from the first logo: the level needs a running program, not the menu before it.
    teGetGameStateManager()->ChangeState(&g_level);
    ASSERT_TRUE(RunUntil(&g_level, 3));
    // The second round shows that the pause menu, one object used again, starts properly after it
    // has closed once.
    for (int pauses = 1; pauses <= 2; ++pauses)
    {
        Press(TEK_ESCAPE);
        ASSERT_EQ(Top(), &vxGSPauseMenu::Get());
        Frames(3);
        ASSERT_EQ(vxGSPauseMenu::Get().GetMode(), vxGSPauseMenu::ModeMenu);
        Press(TEK_ESCAPE);
        // Still closing after the two frames of Press; the pop follows when the bars are out,
        // within the 15 frames allowed below.
        EXPECT_EQ(vxGSPauseMenu::Get().GetMode(), vxGSPauseMenu::ModeClosing);
        ASSERT_TRUE(RunUntil(&g_level, 15)) << pauses;
        EXPECT_EQ(g_changes.back().request, 'o');
        EXPECT_FLOAT_EQ(teGetAudioManager()->GetMasterVolume(), 1.f);
    }
    EXPECT_EQ(vxGSPauseMenu::Get().GetLoadCount() >= 2, true) << "each pause builds its bars afresh";
}

TEST_F(FrontEndTest, QuitInTheMenuClosesTheWindowAndEndsTheLoop)
{
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Press(TEK_SPACE);
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 5));
    ClickButton(vxGSMainMenu::Get().GetButton(vxGSMainMenu::ChoiceQuit));
    // Stops at the frame that finds WM_QUIT, so the count is only an upper limit.
    Frames(3);
    EXPECT_TRUE(m_quit) << "WM_QUIT reached the message loop";
}

TEST_F(FrontEndTest, EachFrontEndScreenShowsItsPicture)
{
    unsigned width = 0, height = 0;
    // A failed assertion inside leaves only the lambda, so the screens after it are still visited.
    // It also fills width and height for the checks that follow.
    auto expectPicture = [&](const char* what) {
        const std::vector<uint8_t> pixels = ReadFrame(&width, &height);
        ASSERT_FALSE(pixels.empty()) << what;
        // The middle half of the rows, 180 to 539 at a height of 720.
        const BandStats band = Band(pixels, width, height / 4, height * 3 / 4);
        EXPECT_GT(band.distinct, 20u) << what << ": more than a cleared screen";
        EXPECT_GT(band.brightness, 8.0) << what;
    };
    ASSERT_TRUE(RunUntil(&vxGSPellamLogo::Get(), 60));
    Frames(2);
    expectPicture("first logo");
    ASSERT_TRUE(RunUntil(&vxGSVarivozeLogo::Get(), 200));
    Frames(2);
    expectPicture("second logo");
    {
        // The second logo is light: its middle is bright, unlike the first.
        const std::vector<uint8_t> pixels = ReadFrame(&width, &height);
        // Reads the rows from a tenth to a fifth of the height, 72 to 143 at 720.
        EXPECT_GT(Band(pixels, width, height / 10, height / 5).brightness, 150.0);
    }
    ASSERT_TRUE(RunUntil(&vxGSVivovuruzoLogo::Get(), 200));
    Frames(2);
    expectPicture("third logo");
    ASSERT_TRUE(RunUntil(&vxGSMainMenu::Get(), 200));
    Frames(2);
    expectPicture("main menu");
    {
        // The new game button's words: its rectangle holds light text pixels on a dark panel.
        const std::vector<uint8_t> pixels = ReadFrame(&width, &height);
        ASSERT_GE(width, 1280u);
        const BandStats button = Band(pixels, 420, 565, 600);
        EXPECT_GT(button.distinct, 10u);
    }
    ClickButton(vxGSMainMenu::Get().GetButton(vxGSMainMenu::ChoiceSettings));
    ASSERT_TRUE(RunUntil(&vxGSSettingsMenu::Get(), 40));
    Frames(2);
    expectPicture("settings menu");
    // Back to the main menu first, so the change below replaces a single state and not a stack.
    Press(TEK_ESCAPE);
    teGetGameStateManager()->ChangeState(&g_level);
    ASSERT_TRUE(RunUntil(&g_level, 3));
    Press(TEK_ESCAPE);
    Frames(3);
    {
        const std::vector<uint8_t> pixels = ReadFrame(&width, &height);
        ASSERT_FALSE(pixels.empty());
        // The bars cover the top and bottom hundred rows; "Paused" shows in the middle.
        EXPECT_LT(Band(pixels, width, 5, 20).brightness, 8.0) << "top bar";
        // 80 rows around the centre, enough to be brighter than the bar although most of the band
        // may be dark.
        EXPECT_GT(Band(pixels, width, height / 2 - 40, height / 2 + 40).brightness, 8.0) << "the title";
        EXPECT_GT(Band(pixels, width, 28, 74).distinct, 10u) << "the buttons on the top bar";
    }
}

} // namespace
