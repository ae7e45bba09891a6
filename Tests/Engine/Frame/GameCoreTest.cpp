// The frame loop with fakes for what is not linked in: state changes after Present, the lost
// device's short frames, the window-mode debug key ending its frame, the time scale reaching only
// the world, loading states, missing stacks, and the debug message keys.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"

namespace
{
// The states and TestCore append to this one log, so a single comparison checks the order across
// several objects. Take empties it between steps.
std::vector<std::string> g_log;


// A state that logs each call as "name.Operation". Its onInput and onUpdate hooks let a test ask
// for a state change from inside a running frame, where the timing of the change matters.
class FrameState : public GameState
{
public:
    explicit FrameState(std::string name) : m_name(std::move(name)) {}
    // StartLoading gives a state a loading world, which is freed here at the latest.
    ~FrameState() override { FreeLoadingWorld(); }
    void Load() override { Log("Load"); }
    void Init() override { Log("Init"); }
    void Resume() override { Log("Resume"); }
    void HandleInput() override
    {
        Log("HandleInput");
        if (onInput)
            onInput();
    }
    void Update(float dt) override
    {
        Log("Update");
        lastDt = dt;
        if (onUpdate)
            onUpdate();
        // A finished load is noticed here, on the frame's own thread. Without this call the tests
        // that wait for IsLoading to turn false would run out of tries.
        UpdateLoading(dt);
    }
    void Draw() override { Log("Draw"); }
    void Pause() override { Log("Pause"); }
    void Free() override { Log("Free"); }
    void Unload() override { Log("Unload"); }

    std::function<void()> onInput;
    std::function<void()> onUpdate;
    // -1 is no real frame time, so it stands for "not updated yet"; the probes' floats in the
    // tests start the same way.
    float lastDt = -1.f;

private:
    void Log(const char* what) { g_log.push_back(m_name + "." + what); }
    std::string m_name;
};

// Writes the dt it receives into a float of the test. The pointer is not owned, and the float must
// be alive whenever the world updates.
class ProbeEntity : public Entity
{
public:
    explicit ProbeEntity(float* lastDt) : m_lastDt(lastDt) {}
    void Update(float dt) override
    {
        *m_lastDt = dt;
        Entity::Update(dt);
    }

private:
    float* m_lastDt;
};

// The same probe for the GUI side, which shows whether containers get the scaled or the unscaled
// time.
class ProbeElement : public teGuiElement
{
public:
    explicit ProbeElement(float* lastDt) : m_lastDt(lastDt) {}
    void Update(float dt) override { *m_lastDt = dt; }

private:
    float* m_lastDt;
};

// A GameCore put together by hand with only the parts a test needs. Open must come before
// RunFrame, and Close takes the parts down again in an order that respects what they use.
class TestCore : public GameCore
{
public:
    /// With a window come the device and the input manager (on the input layer's test devices).
    void Open(bool window)
    {
        m_frameClock = new teFrameTimer;
        teSetGameStateManager(new GameStateManager);
        if (window)
        {
            m_windowManager = new WindowManager;
            teSetWindowManager(m_windowManager);
            // The window comes first because CreateDevice needs its handle.
            m_inputManager = new InputManager(GetModuleHandleW(nullptr));
            m_inputManager->CreateDevice(m_windowManager->GetHWND(), 0);
            m_inputManager->CreateDevice(m_windowManager->GetHWND(), 1);
        }
    }
    /// The renderer on the window's device (its screen viewport holds the debug views).
    void OpenRenderer() { m_renderer = new teRenderer(teGetDevice()); }
    teRenderer* Renderer() const { return m_renderer; }
    void Close()
    {
        // The renderer goes first, while the window manager it got its device from still exists.
        delete m_renderer;
        m_renderer = nullptr;
        // Deleting the manager pops the states still on it, which calls their Pause, Free and
        // Unload; they must therefore still be alive here.
        delete teGetGameStateManager();
        teSetGameStateManager(nullptr);
        while (GetGuiContainerCount())
            PopGuiContainer();
        while (GetWorldCount())
            PopWorld();
        if (m_inputManager)
        {
            // The input devices were created on the window's handle, so they are released before
            // the window goes.
            m_inputManager->ReleaseDevices();
            delete m_inputManager;
            m_inputManager = nullptr;
        }
        if (m_windowManager)
        {
            m_windowManager->Release();
            delete m_windowManager;
            m_windowManager = nullptr;
            teSetWindowManager(nullptr);
        }
        delete m_frameClock;
        m_frameClock = nullptr;
    }
    // Logged before the base call. Its place in the log, after Draw and ahead of the state
    // operations, shows that queued changes wait for the end of the frame.
    void PostUpdate() override
    {
        g_log.push_back("PostUpdate");
        GameCore::PostUpdate();
    }
    /// Fake time passes in the first step of every frame.
    void UpdateSystems() override
    {
        ++systemUpdates;
        // The clock moves inside the frame, so the step counts towards this frame's time, which
        // the next frame receives as dt. With frameSeconds left at 0 the clock stands still.
        WinAdvanceFakeClockSeconds(frameSeconds);
        GameCore::UpdateSystems();
    }
    double frameSeconds = 0.0;
    int systemUpdates = 0;
    WindowManager* Window() const { return m_windowManager; }
};

class GameCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WinUseFakeClock(true);
        InputUseTestDevices(true);
        g_log.clear();
    }
    void TearDown() override
    {
        // Close runs while the fake clock and the test devices are still on, as the parts it
        // deletes were made with them.
        m_core.Close();
        // The listeners capture locals of the test by reference, so they must not stay registered
        // for the next test.
        WindowManager::SetDeviceResetListeners(nullptr, nullptr);
        WinUseFakeClock(false);
        InputUseTestDevices(false);
        MSG msg;
        // Empties the thread's message queue, so that messages left by this test's window do not
        // reach the next test's frames.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }

    TestCore m_core;
    // The states outlive TearDown, whose state manager pops them.
    FrameState a{"a"}, b{"b"}, level{"level"};
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(GameCoreTest, StateChangeRequestedDuringAFrameAppliesAfterPresent)
{
    m_core.Open(true);
    teGetGameStateManager()->ChangeState(&a);
    // State a is on the stack by now, so this request is queued: a still draws its frame, and b is
    // loaded only after PostUpdate.
    a.onUpdate = [&] { teGetGameStateManager()->ChangeState(&b); };
    Take();
    m_core.RunFrame();
    EXPECT_EQ(Take(), (Log{"a.HandleInput", "a.Update", "a.Draw", "PostUpdate", "a.Pause", "a.Free", "a.Unload",
                           "b.Load", "b.Init", "b.Resume"}));
    EXPECT_EQ(teGetGameStateManager()->GetCurrentState(), &b);
}

TEST_F(GameCoreTest, LostDeviceFramesSkipToTheClockAndKeepTheChangesQueued)
{
    m_core.Open(true);
    int lost = 0, reset = 0;
    WindowManager::SetDeviceResetListeners([&] { ++lost; }, [&] { ++reset; });
    teGetGameStateManager()->ChangeState(&a);
    // HandleInput runs in the short frames too. Without the check for a pending change, each of
    // the three frames would queue another change to b.
    a.onInput = [&] {
        if (teGetGameStateManager()->GetPendingCount() == 0 && teGetGameStateManager()->GetCurrentState() == &a)
            teGetGameStateManager()->ChangeState(&b);
    };
    Take();
    // Three frames follow: the first finds the device lost, the second resets it, the third is
    // whole. The first two stop after HandleInput, so Update, Draw and PostUpdate are missing from
    // their logs.
    TeD3DForceDeviceLost(teGetDevice());
    m_core.RunFrame(); // lost
    EXPECT_EQ(Take(), (Log{"a.HandleInput"}));
    m_core.RunFrame(); // reset, nothing drawn
    EXPECT_EQ(Take(), (Log{"a.HandleInput"}));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(reset, 1);
    // Neither short frame reached the point where changes are applied, so the request waits and is
    // not dropped.
    EXPECT_EQ(teGetGameStateManager()->GetPendingCount(), 1u);
    EXPECT_EQ(teGetGameStateManager()->GetCurrentState(), &a);
    m_core.RunFrame(); // usable again: the queued change happens after this frame's Present
    EXPECT_EQ(Take(), (Log{"a.HandleInput", "a.Update", "a.Draw", "PostUpdate", "a.Pause", "a.Free", "a.Unload",
                           "b.Load", "b.Init", "b.Resume"}));
    EXPECT_EQ(m_core.systemUpdates, 3) << "input, audio, network and messages are serviced in every frame";
    EXPECT_EQ(m_core.GetFrameCount(), 3u);
}

TEST_F(GameCoreTest, TabAndNSwitchTheWindowModeAndEndTheFrame)
{
    m_core.Open(true);
    teGetGameStateManager()->ChangeState(&a);
    // This ordinary frame sets the frame time to 0.1, the value the switching frame must leave
    // alone.
    m_core.frameSeconds = 0.1;
    m_core.RunFrame();
    EXPECT_NEAR(m_core.GetFrameTime(), 0.1f, 1e-4f);
    Take();

    InputTestSetKey(TEK_TAB, true);
    InputTestSetKey(TEK_N, true);
    // A different step on purpose: had the switching frame marked its end, GetFrameTime would move
    // away from 0.1 and the count would be 2.
    m_core.frameSeconds = 0.5;
    m_core.RunFrame();
    EXPECT_TRUE(Take().empty()) << "no input, update or drawing after the switch";
    EXPECT_EQ(m_core.GetFrameCount(), 1u);
    EXPECT_NEAR(m_core.GetFrameTime(), 0.1f, 1e-4f) << "the frame clock's end is not marked";
    EXPECT_TRUE(m_core.Window()->IsFullscreen());
    RECT screen = m_core.Window()->GetScreenRect();
    EXPECT_EQ(screen.right, 1280);
    EXPECT_EQ(screen.bottom, 1024);

    // N is let go for one frame so that its next press is a new one, while Tab stays held
    // throughout.
    InputTestSetKey(TEK_N, false);
    m_core.RunFrame(); // tab alone: an ordinary frame
    EXPECT_EQ(m_core.GetFrameCount(), 2u);
    InputTestSetKey(TEK_N, true);
    m_core.RunFrame(); // back to windowed: the resolution stays 1280 x 1024
    EXPECT_EQ(m_core.GetFrameCount(), 2u);
    EXPECT_FALSE(m_core.Window()->IsFullscreen());
    RECT client;
    GetClientRect(m_core.Window()->GetHWND(), &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
}

TEST_F(GameCoreTest, TimeScaleSlowsOnlyTheWorld)
{
    m_core.Open(false);
    teGetGameStateManager()->ChangeState(&a);
    float entityDt = -1.f, elementDt = -1.f;
    auto* world = new teWorld;
    world->AddEntity(new ProbeEntity(&entityDt), ET_GENERAL);
    m_core.PushWorld(world);
    m_core.PushGuiContainer()->Add(new ProbeElement(&elementDt));
    // The scale shows in the entity only: 0.2 x 0.25 = 0.05, while the state and the GUI element
    // still get 0.2.
    m_core.SetTimeScale(0.25f);
    m_core.frameSeconds = 0.2;
    m_core.RunFrame();
    m_core.RunFrame(); // its dt is the 0.2 s the first frame took
    EXPECT_NEAR(a.lastDt, 0.2f, 1e-4f);
    EXPECT_NEAR(elementDt, 0.2f, 1e-4f);
    EXPECT_NEAR(entityDt, 0.05f, 1e-4f);
}

namespace
{
// Set by the test and read by the loader thread, hence atomic: with a plain bool the waiting loop
// need not ever see the change.
std::atomic<bool> g_releaseLoader{false};
// A load that lasts exactly as long as the test wants: it spins until released, so frames can be
// run while the state is surely still loading.
DWORD WaitForRelease(LPVOID)
{
    while (!g_releaseLoader)
    {
    }
    return 0;
}
} // namespace

TEST_F(GameCoreTest, LoadingTopStateSkipsGuiAndWorldButStillUpdates)
{
    m_core.Open(false);
    float entityDt = -1.f, elementDt = -1.f;
    auto* world = new teWorld;
    world->AddEntity(new ProbeEntity(&entityDt), ET_GENERAL);
    m_core.PushWorld(world);
    m_core.PushGuiContainer()->Add(new ProbeElement(&elementDt));
    // Cleared before the thread starts, because another test may have left it true and the load
    // would then end too early.
    g_releaseLoader = false;
    teGetGameStateManager()->ChangeState(&level);
    level.StartLoading(WaitForRelease);
    Take();
    m_core.RunFrame();
    // The floats still hold -1, so neither probe was updated. The log below also has no Draw for
    // the loading state.
    EXPECT_EQ(entityDt, -1.f);
    EXPECT_EQ(elementDt, -1.f);
    EXPECT_EQ(Take(), (Log{"level.HandleInput", "level.Update", "PostUpdate"}));
    g_releaseLoader = true;
    // The thread needs a moment to end after its release, and the state sees that only in an
    // Update. The cap turns a load that never ends into a failed check and not a hang.
    for (int i = 0; i < 1000 && level.IsLoading(); ++i)
        m_core.RunFrame();
    EXPECT_FALSE(level.IsLoading());
    // One more frame, because the frame in which the load ended had begun with the state loading
    // and so left the world out.
    m_core.RunFrame();
    EXPECT_NE(entityDt, -1.f) << "the world runs again once the load has ended";
}

// The editors work on the active world, which the loader is filling: their update does not run in
// a frame that began with the top state loading.
TEST_F(GameCoreTest, EditorsWaitWhileTheTopStateLoads)
{
    m_core.Open(false);
    int updates = 0;
    teGetFrameHooks().updateEditors = [&](float) { ++updates; };
    g_releaseLoader = false;
    teGetGameStateManager()->ChangeState(&level);
    level.StartLoading(WaitForRelease);
    m_core.RunFrame();
    m_core.RunFrame();
    EXPECT_EQ(updates, 0);
    g_releaseLoader = true;
    for (int i = 0; i < 1000 && level.IsLoading(); ++i)
        m_core.RunFrame();
    ASSERT_FALSE(level.IsLoading());
    // Only the difference is checked, so it does not matter whether the editors already ran in the
    // waiting loop.
    const int before = updates;
    m_core.RunFrame();
    EXPECT_EQ(updates, before + 1) << "the editors run again once the load has ended";
    // The hooks are global and this one captures a local counter, so it is taken out before the
    // test returns.
    teGetFrameHooks().updateEditors = nullptr;
}

TEST_F(GameCoreTest, FramesWithoutStateWorldOrContainerSkipThoseSteps)
{
    // With no state, world or container, both frames must still run to their end and be counted.
    m_core.Open(false);
    m_core.RunFrame();
    m_core.RunFrame();
    EXPECT_EQ(m_core.GetFrameCount(), 2u);
    // Popping an empty stack is allowed and leaves the active pointers null.
    m_core.PopWorld();
    m_core.PopGuiContainer();
    EXPECT_EQ(m_core.GetActiveWorld(), nullptr);
    EXPECT_EQ(teWorld::GetActive(), nullptr);
    EXPECT_EQ(teGetActiveGuiContainer(), nullptr);

    auto* lower = new teWorld;
    auto* upper = new teWorld;
    m_core.PushWorld(lower);
    m_core.PushWorld(upper);
    EXPECT_EQ(teWorld::GetActive(), upper);
    m_core.PopWorld();
    EXPECT_EQ(teWorld::GetActive(), lower);
}

TEST_F(GameCoreTest, DebugKeysActOnlyWithTabHeld)
{
    m_core.Open(true);
    m_core.OpenRenderer();
    teScreenViewport* screen = m_core.Renderer()->GetScreenViewport();
    ASSERT_NE(screen, nullptr);
    // The message system is a singleton that can already hold messages, so the checks compare with
    // this count and not with 0.
    size_t before = teMessageSystem::GetInstance().GetQueuedCount(1);
    InputTestSetKey(TEK_F5, true);
    m_core.RunFrame();
    EXPECT_FALSE(screen->IsShowingLightBuffer());
    EXPECT_EQ(teMessageSystem::GetInstance().GetQueuedCount(1), before);

    // F5 goes up for a frame so that it is newly pressed when Tab is held; a key that merely
    // stayed down would not test the combination.
    InputTestSetKey(TEK_F5, false);
    m_core.RunFrame();
    InputTestSetKey(TEK_TAB, true);
    InputTestSetKey(TEK_F5, true);
    m_core.RunFrame();
    EXPECT_TRUE(screen->IsShowingLightBuffer()) << "F5 switches the light buffer on as well as posting";
    EXPECT_EQ(teMessageSystem::GetInstance().GetQueuedCount(1), before + 1) << "the sleep message to entity 72";
    // Clears the queued message, which would otherwise stay in the singleton for later tests.
    teMessageSystem::GetInstance().DispatchAll();
}

TEST_F(GameCoreTest, StartLoadingHandsTheLoadingWorldToTheRendererWithMotionBlur)
{
    m_core.Open(true);
    m_core.OpenRenderer();
    teRenderer* renderer = m_core.Renderer();
    // Deferred shading and motion blur are switched off first, so finding them on afterwards can
    // only be the work of StartLoading.
    renderer->DisableDeferredShading();
    teScreenViewport* screen = renderer->GetScreenViewport();
    screen->DisableMotionBlur();
    // The loader may end at once. The checks below run before any frame, so they see what
    // StartLoading itself set up.
    g_releaseLoader = true;
    teGetGameStateManager()->ChangeState(&level);
    level.StartLoading(WaitForRelease);
    EXPECT_TRUE(renderer->IsDeferredShading());
    EXPECT_TRUE(screen->IsMotionBlur());
    EXPECT_EQ(screen->GetWorld(), level.GetLoadingWorld());
    EXPECT_NE(renderer->GetCurrentCamera(), nullptr);
    for (int i = 0; i < 1000 && level.IsLoading(); ++i)
        m_core.RunFrame();
    EXPECT_FALSE(level.IsLoading());
    // The renderer was handed the state's loading world and a camera; both are taken out again
    // before teardown begins.
    renderer->SetWorld(nullptr);
    renderer->SetCamera(nullptr);
}
