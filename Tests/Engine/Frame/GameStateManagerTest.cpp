// The state stack: immediate and queued changes, the order of the state operations, requests
// made while requests are carried out, and background loading with and without a thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Scene/World.h"
#include "Engine/Frame/FrameHooks.h"
#include "Vexil/HUD.h"

namespace
{
// Shared by the whole file and not cleared between tests. A manager destroyed at the end of a test
// still logs the states it pops, so a test that expects silence has to call Take first.
std::vector<std::string> g_log;

// Logs each operation under the state's name. The tests call the manager or the state directly,
// with no frame loop around them, so the log holds just what those calls caused.
class LoggingState : public GameState
{
public:
    explicit LoggingState(std::string name) : m_name(std::move(name)) {}
    ~LoggingState() override { FreeLoadingWorld(); }
    void Load() override
    {
        Log("Load");
        // Runs in the middle of Load, while the manager is still carrying out the request that led
        // here.
        if (onLoad)
            onLoad();
    }
    void Init() override { Log("Init"); }
    void Resume() override { Log("Resume"); }
    void HandleInput() override { Log("HandleInput"); }
    void Update(float dt) override
    {
        Log("Update");
        UpdateLoading(dt);
    }
    void Draw() override { Log("Draw"); }
    void Pause() override { Log("Pause"); }
    void Free() override { Log("Free"); }
    void Unload() override { Log("Unload"); }

    std::function<void()> onLoad;

private:
    void Log(const char* what) { g_log.push_back(m_name + "." + what); }
    std::string m_name;
};

std::vector<std::string> Take()
{
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}

using Log = std::vector<std::string>;
} // namespace

TEST(GameStateManagerTest, ChangeOnAnEmptyStackHappensAtOnceOtherwiseAtTheEndOfTheFrame)
{
    LoggingState a("a"), b("b");
    // Declared after the states and so destroyed before them: its destructor pops what is left and
    // calls into those states.
    GameStateManager manager;
    manager.ChangeState(&a);
    EXPECT_EQ(Take(), (Log{"a.Load", "a.Init", "a.Resume"}));
    // With a on the stack the request only goes into the queue, so the log stays empty until
    // ApplyPendingChanges.
    manager.ChangeState(&b);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(manager.GetCurrentState(), &a);
    manager.ApplyPendingChanges();
    EXPECT_EQ(Take(), (Log{"a.Pause", "a.Free", "a.Unload", "b.Load", "b.Init", "b.Resume"}));
    EXPECT_EQ(manager.GetCurrentState(), &b);
    EXPECT_EQ(manager.GetPendingCount(), 0u);
}

TEST(GameStateManagerTest, ChangeUnwindsEveryStateFromTheTopResumingEachOnTheWay)
{
    LoggingState bottom("bottom"), middle("middle"), top("top"), next("next");
    GameStateManager manager;
    // PushStateNow bypasses the queue, which builds the three-deep stack without a pass of
    // ApplyPendingChanges.
    manager.PushStateNow(&bottom);
    manager.PushStateNow(&middle);
    manager.PushStateNow(&top);
    Take();
    // One queued change empties the whole stack. Each pop resumes the state beneath it, which is
    // why middle and bottom get a Resume directly before their own Pause.
    manager.ChangeState(&next);
    manager.ApplyPendingChanges();
    EXPECT_EQ(Take(), (Log{"top.Pause", "top.Free", "top.Unload", "middle.Resume", "middle.Pause", "middle.Free",
                           "middle.Unload", "bottom.Resume", "bottom.Pause", "bottom.Free", "bottom.Unload",
                           "next.Load", "next.Init", "next.Resume"}));
    EXPECT_EQ(manager.GetStateCount(), 1u);
}

TEST(GameStateManagerTest, PushPausesTheOldTopAndPushThenPopRestoresTheStack)
{
    LoggingState base("base"), over("over");
    GameStateManager manager;
    manager.ChangeState(&base);
    Take();
    // Both requests are queued and carried out in order, so the pop removes over and not base. The
    // base is paused and resumed but never freed or reloaded.
    manager.PushState(&over);
    manager.PopState();
    manager.ApplyPendingChanges();
    EXPECT_EQ(Take(), (Log{"base.Pause", "over.Load", "over.Init", "over.Resume", "over.Pause", "over.Free",
                           "over.Unload", "base.Resume"}));
    EXPECT_EQ(manager.GetCurrentState(), &base);
    EXPECT_EQ(manager.GetStateCount(), 1u);
}

TEST(GameStateManagerTest, RequestMadeInsideLoadIsCarriedOutInTheSamePass)
{
    LoggingState base("base"), loader("loader"), follower("follower");
    GameStateManager manager;
    manager.ChangeState(&base);
    // The request arrives while loader is being pushed. It waits until loader has had its Init and
    // Resume, then runs in the same ApplyPendingChanges call.
    loader.onLoad = [&] { manager.PushState(&follower); };
    Take();
    manager.PushState(&loader);
    manager.ApplyPendingChanges();
    EXPECT_EQ(Take(), (Log{"base.Pause", "loader.Load", "loader.Init", "loader.Resume", "loader.Pause",
                           "follower.Load", "follower.Init", "follower.Resume"}));
    EXPECT_EQ(manager.GetCurrentState(), &follower);
    EXPECT_EQ(manager.GetPendingCount(), 0u);
}

TEST(GameStateManagerTest, EmptyStackIgnoresPopsAndFrameCalls)
{
    Take(); // what the tests before left (their managers pop their states as they go)
    GameStateManager manager;
    // The queued and the immediate pop are both tried, then the three frame calls, all with no
    // state to pass them to.
    manager.PopState();
    manager.ApplyPendingChanges();
    manager.PopStateNow();
    manager.HandleInput();
    manager.Update(0.1f);
    manager.Draw();
    EXPECT_EQ(manager.GetCurrentState(), nullptr);
    EXPECT_TRUE(Take().empty());
}

TEST(GameStateManagerTest, DestructorPopsEveryState)
{
    LoggingState a("a"), b("b");
    {
        GameStateManager manager;
        manager.PushStateNow(&a);
        manager.PushStateNow(&b);
        // Drops the entries of the two pushes, so what remains after the scope comes from the
        // destructor alone.
        Take();
    }
    EXPECT_EQ(Take(), (Log{"b.Pause", "b.Free", "b.Unload", "a.Resume", "a.Pause", "a.Free", "a.Unload"}));
}

namespace
{
// Two signals between the test and the loader thread: the first lets the procedure finish, the
// second reports that it got that far.
std::atomic<bool> g_releaseLoader{false};
std::atomic<bool> g_loaderRan{false};

DWORD LoadLevel(LPVOID)
{
    while (!g_releaseLoader)
    {
    }
    // Set just before the return, so seeing it true does not yet mean the thread has ended.
    g_loaderRan = true;
    return 0;
}
} // namespace

TEST(GameStateTest, BackgroundLoadEndsOnTheFirstUpdateAfterTheThreadAndResumes)
{
    // The game holds its HUD while a state loads, through the frame's hook.
    vxHUD hud;
    teGetFrameHooks().holdHUD = [&hud] {
        hud.Hide();
        hud.Freeze();
    };
    LoggingState level("level");
    g_releaseLoader = false;
    g_loaderRan = false;
    level.StartLoading(LoadLevel);
    EXPECT_TRUE(level.IsLoading());
    EXPECT_NE(level.GetLoadingWorld(), nullptr) << "a loading world is made on the first load";
    EXPECT_FALSE(hud.IsVisible());
    EXPECT_TRUE(hud.IsFrozen());
    level.Update(0.016f);
    EXPECT_TRUE(level.IsLoading());
    // An Update during the load neither ends it nor resumes the state.
    EXPECT_EQ(Take(), (Log{"level.Update"}));
    g_releaseLoader = true;
    while (!g_loaderRan)
    {
    }
    // The thread may still be returning; a few frames at most.
    for (int i = 0; i < 1000 && level.IsLoading(); ++i)
        level.Update(0.016f);
    EXPECT_FALSE(level.IsLoading());
    Log log = Take();
    ASSERT_FALSE(log.empty());
    // Only the last entry is compared, because the number of Updates before it depends on how soon
    // the thread ended.
    EXPECT_EQ(log.back(), "level.Resume");
    // The hook refers to the local hud and has to go before it does.
    teGetFrameHooks().holdHUD = nullptr;
}

TEST(GameStateTest, WithoutAThreadTheLevelLoadsInPlaceAndTheLoadStillEnds)
{
    LoggingState level("level");
    // Must be true here: the procedure runs on the test's own thread, and with the flag false it
    // would spin forever inside StartLoading.
    g_releaseLoader = true;
    g_loaderRan = false;
    WinFailNextCreateThread();
    level.StartLoading(LoadLevel);
    EXPECT_TRUE(g_loaderRan) << "the procedure ran before StartLoading returned";
    // The procedure is done, but the load counts as running until an Update notices its end, just
    // as with a thread.
    EXPECT_TRUE(level.IsLoading());
    level.Update(0.016f);
    EXPECT_FALSE(level.IsLoading());
    EXPECT_EQ(Take(), (Log{"level.Update", "level.Resume"}));
}

namespace
{
// The route by which the procedure finds the state to ask; it has to be set before StartLoading.
LoggingState* g_cancellable = nullptr;
std::atomic<bool> g_gaveUp{false};

/// Runs until the state asks it to give up.
DWORD LoadUntilCancelled(LPVOID)
{
    // The procedure has to ask for itself whether to stop. One that never looked would keep
    // StopLoading waiting.
    while (!g_cancellable->IsLoadingCancelled())
    {
    }
    g_gaveUp = true;
    return 0;
}
} // namespace

// Stopping a running load asks the procedure to give up and returns only once it has ended, without
// a Resume; the loading world may then go. The manager stops every state's load the same way.
TEST(GameStateTest, StopLoadingCancelsTheProcedureAndWaitsForItsEnd)
{
    LoggingState level("level");
    g_cancellable = &level;
    // The same steps run once through the state and once through the manager, with one state
    // object reused for both.
    for (bool throughManager : {false, true})
    {
        SCOPED_TRACE(throughManager);
        g_gaveUp = false;
        // A new manager for each round; its destructor pops level at the round's end, and the Take
        // before the stop clears those entries in the next round.
        GameStateManager manager;
        manager.PushStateNow(&level);
        level.StartLoading(LoadUntilCancelled);
        ASSERT_TRUE(level.IsLoading());
        EXPECT_FALSE(level.IsLoadingCancelled());
        Take();
        if (throughManager)
            manager.StopLoadingAll();
        else
            level.StopLoading();
        // Checked without any waiting: the flag can be relied on here only because stopping
        // returns after the procedure has ended.
        EXPECT_TRUE(g_gaveUp) << "the procedure ended before StopLoading returned";
        EXPECT_FALSE(level.IsLoading());
        level.Update(0.016f);
        EXPECT_EQ(Take(), (Log{"level.Update"})) << "a stopped load does not resume the state";
        level.StopLoading(); // nothing to stop
        level.FreeLoadingWorld();
        EXPECT_EQ(level.GetLoadingWorld(), nullptr);
    }
}
