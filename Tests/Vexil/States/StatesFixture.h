// The game's states on a running GameCore without a first state: the fixture initialises the
// frame shell (window, device, audio on manual mixing, input on the test devices, the HUD) from
// the repository root, then a test enters states through the state manager and runs frames of a
// fixed fake duration.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Window.h"
#include "Vexil/GameSetup.h"
#include "Vexil/HUD.h"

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
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_oldDir = cwd;
        ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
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
        ASSERT_EQ(chdir(m_oldDir.c_str()), 0);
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
    std::string m_oldDir;
};
