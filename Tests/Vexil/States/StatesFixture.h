// The game's states on a running GameCore without a first state: the fixture initialises the
// frame shell (window, device, audio on manual mixing, input on the test devices, the HUD) in a
// folder that holds the repository's content and a small window (320 x 180, so frames are
// cheap), then a test enters states through the state manager and runs frames of a fixed fake
// duration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/TempDir.h"
#include "Vexil/GameSetup.h"
#include "Vexil/HUD.h"
#include "Vexil/States/StateOperations.h"

/// A screen of the tests' own, as the game's levels and screens begin: a world, a GUI container
/// and a camera of its own; a playing one pauses on Escape through the shared operation.
class TestScreen : public GameState
{
public:
    explicit TestScreen(bool playing) : m_playing(playing) {}
    void Load() override
    {
        vxPushWorldAndGui();
        m_ownCamera = vxCreateFrontEndCamera();
    }
    void Init() override {}
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override
    {
        if (m_playing)
            LevelEscapeToPause();
    }
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override { StateUnloadWorld(); }

private:
    bool m_playing;
    teBasicCamera* m_ownCamera = nullptr;
};

/// A playing level and a screen that is not one.
inline TestScreen g_testLevel(true);
inline TestScreen g_testScreen(false);

class StatesCore : public GameCore
{
public:
    double frameSeconds = 1.0 / 60.0;
    /// No tuning server: the states do not need it, and the port may be taken.
    void StartPostprocessServer() override {}
    void UpdateSystems() override
    {
        WinAdvanceFakeClockSeconds(frameSeconds);
        GameCore::UpdateSystems();
    }
};

class StatesFixture : public ::testing::Test
{
protected:
    StatesFixture() = default;
    /// A fixture on a window of its own size; updateHUD: the frame also updates the HUD.
    StatesFixture(int width, int height, bool updateHUD) : m_width(width), m_height(height), m_updateHUD(updateHUD) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_dir = std::make_unique<TempDir>();
        fs::create_directories(m_dir->File("Resources"));
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TE_SOURCE_DIR) / "Resources"))
            if (entry.path().filename() != "Config")
                fs::create_directory_symlink(entry.path(), m_dir->File("Resources/" + entry.path().filename().string()));
        m_dir->Write("Resources/Config/engine.ini", "[Graphics]\r\nResolution_X=" + std::to_string(m_width) +
                                                        "\r\nResolution_Y=" + std::to_string(m_height) + "\r\n");
        m_dir->Enter();
        WinUseFakeClock(true);
        InputUseTestDevices(true);
        AudioSetManualMixing(true);
        MSG stale;
        while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE))
        {
        }
        vxRegisterGame();
        teFrameHooks& hooks = teGetFrameHooks();
        hooks.createHUD = [] { vxSetHUD(new vxHUD); };
        if (m_updateHUD)
            hooks.updateHUD = [](float dt) {
                if (vxHUD* hud = vxGetHUD())
                    hud->Update(dt);
            };
        hooks.destroyHUD = [] {
            delete vxGetHUD();
            vxSetHUD(nullptr);
        };
        core = new StatesCore;
        core->Initialize();
    }
    void TearDown() override
    {
        core->Quit();
        delete core;
        teGetFrameHooks() = teFrameHooks();
        AudioSetManualMixing(false);
        InputUseTestDevices(false);
        WinUseFakeClock(false);
        m_dir.reset();
    }

    GameStateManager& States() { return *teGetGameStateManager(); }
    GameState* Top() { return States().GetCurrentState(); }
    /// Changes to the state and carries the change out at once.
    void Enter(GameState* state)
    {
        States().ChangeState(state);
        States().ApplyPendingChanges();
    }
    void Frame()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        core->RunFrame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// Frames until the state is on top, at most limit; the number of frames run.
    int FramesUntil(GameState* state, int limit)
    {
        int frames = 0;
        for (; Top() != state && frames < limit; ++frames)
            Frame();
        return frames;
    }
    void Press(int key)
    {
        InputTestSetKey(key, true);
        Frame();
        InputTestSetKey(key, false);
    }

    StatesCore* core = nullptr;

private:
    int m_width = 320;
    int m_height = 180;
    bool m_updateHUD = false;
    std::unique_ptr<TempDir> m_dir;
};
