// The city level and the loading screen in the running frame shell. The city is built on its
// loader thread while the loading world is on screen (the HUD held, input ignored); a step hook
// holds the loader where a case needs it. Then it plays with the light show moving, pauses and
// resumes, and is left with the stacks as before. Leaving or quitting while the loader runs
// cancels and joins it; a loader that throws, or a thread that cannot start, still ends the load;
// the goal on the boss platform leads to the blue-sphere level. The loading screen counts its
// dots on the frame clock, wraps its camera and changes to the state it was given.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Thread.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Vexil/States/LevelsFixture.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/States/LevelBlueSphere.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/Loading.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
// The loader's hold: the hook waits at the held step until released or cancelled, and may throw
// at another.
std::atomic<int> g_holdAt{0};
std::atomic<bool> g_release{false};
std::atomic<int> g_reached{0};
std::atomic<int> g_throwAt{0};

void HoldingHook(int step)
{
    g_reached = step;
    if (step == g_throwAt)
        throw std::runtime_error("a broken city");
    if (step != g_holdAt)
        return;
    while (!g_release && !vxGSLevelCity::Get().IsLoadingCancelled())
        std::this_thread::yield();
}

class CityLevelTest : public LevelsFixture
{
protected:
    void SetUp() override
    {
        g_holdAt = 0;
        g_release = false;
        g_reached = 0;
        g_throwAt = 0;
        vxGSLevelCity::SetStepHook(&HoldingHook);
    }
    void TearDown() override { vxGSLevelCity::SetStepHook(nullptr); }

    /// Frames until the city has loaded (at most `frames`).
    static bool WaitForLoad(teGameRun& run, int frames = 2000)
    {
        vxGSLevelCity& city = vxGSLevelCity::Get();
        for (int i = 0; i < frames && city.IsLoading(); ++i)
        {
            run.Frame();
            std::this_thread::yield();
        }
        return !city.IsLoading();
    }

    /// The city entered from the stub and loaded; false (with a failure) when it did not.
    bool EnterLoaded(teGameRun& run)
    {
        run.Frame();
        teGetGameStateManager()->ChangeState(&vxGSLevelCity::Get());
        run.Frame();
        EXPECT_EQ(run.Current(), &vxGSLevelCity::Get());
        const bool loaded = WaitForLoad(run);
        EXPECT_TRUE(loaded);
        return loaded && run.Current() == &vxGSLevelCity::Get();
    }
};

TEST_F(CityLevelTest, LoadsOnItsThreadBehindTheLoadingWorldThenPlaysPausesAndLeaves)
{
    teGameRun run(getenv("CITY_TOUR") ? 960 : 480, getenv("CITY_TOUR") ? 540 : 270);
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelCity& city = vxGSLevelCity::Get();
    run.Frame();
    const Stacks before = Now();
    g_holdAt = 1;
    teGetGameStateManager()->ChangeState(&city);
    run.Frame();
    ASSERT_EQ(run.Current(), &city);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(teGetGameCore()->GetActiveWorld(), city.GetWorld());

    // While the loader is held: the loading world and its camera on screen, the HUD hidden and
    // frozen, and keys (Escape, the pause menu's key, among them) ignored.
    ASSERT_TRUE(city.IsLoading());
    ASSERT_NE(city.GetLoadingWorld(), nullptr);
    EXPECT_NE(city.GetLoadingWorld(), city.GetWorld());
    EXPECT_EQ(teGetRenderer()->GetScreenViewport()->GetWorld(), city.GetLoadingWorld());
    EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), city.GetLoadingCamera());
    for (int i = 0; i < 10; ++i)
        run.Frame({TEK_D}, i % 2 ? std::set<int>{TEK_ESCAPE} : std::set<int>{TEK_SPACE});
    EXPECT_EQ(run.Current(), &city) << "input during the load is ignored";
    EXPECT_FALSE(vxGetHUD()->IsVisible());
    EXPECT_TRUE(vxGetHUD()->IsFrozen());
    EXPECT_TRUE(city.IsLoading());
    EXPECT_EQ(city.GetPlayer(), nullptr);

    g_release = true;
    ASSERT_TRUE(WaitForLoad(run));
    EXPECT_TRUE(city.IsLoadComplete());
    EXPECT_EQ(g_reached.load(), vxGSLevelCity::kLoaderSteps);

    // Resumed: the level's camera and world, the HUD shown, the controller driving the player.
    ASSERT_NE(city.GetPlayer(), nullptr);
    ASSERT_NE(city.GetCamera(), nullptr);
    EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), city.GetCamera());
    EXPECT_EQ(teGetRenderer()->GetScreenViewport()->GetWorld(), city.GetWorld());
    EXPECT_TRUE(vxGetHUD()->IsVisible());
    EXPECT_FALSE(vxGetHUD()->IsFrozen());
    EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), city.GetPlayer());
    EXPECT_TRUE(city.HasSky());

    // What the loader built: 80 post lights, 4 windows for each of 10 + 5 + 2 buildings, the
    // 70 lights of the show, the two markers, the rain and the goal.
    teWorld* world = city.GetWorld();
    EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.7f, 0.85f, 0.4f)), 80);
    EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.4f, 0.5f, 0.7f)), 68);
    for (int i = 0; i < vxGSLevelCity::kShowLights; ++i)
        ASSERT_NE(city.GetShowLight(i), nullptr) << i;
    EXPECT_EQ(world->GetCategoryEntities(ET_FORDWARDPP).size(), 2u);
    int rain = 0;
    for (Entity* entity : world->GetCategoryEntities(ET_PARTICLESYSTEM))
        if (auto* plane = dynamic_cast<PlaneEmitter*>(entity))
            rain += plane->Width == 200.f && plane->Height == 100.f ? 1 : 0;
    EXPECT_EQ(rain, 1);
    ASSERT_NE(city.GetWinTrigger(), nullptr);

    // Play: the show circles, the player walks the street.
    const D3DXVECTOR3 first = *city.GetShowLight(0)->GetPosition();
    for (int i = 0; i < 60; ++i)
        run.Frame({TEK_D});
    EXPECT_GT(city.GetShowClock(), 0.f);
    EXPECT_NE(*city.GetShowLight(0)->GetPosition(), first) << "the light show moves";
    EXPECT_NEAR(city.GetShowLight(0)->GetPosition()->x, -2300.f, 41.f) << "group 1 circles the start";
    EXPECT_GT(city.GetPlayer()->GetPosition()->x, -2450.f) << "the player walks to the right";
    EXPECT_GT(city.GetPlayer()->GetPosition()->y, -5.f) << "the street carries the player";
    EXPECT_EQ(city.GetStatus(), 2);
    ExpectScene(run, "city_level");

    // Pause and resume under the pause menu: the HUD is left as it is by the city's pause.
    teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSPauseMenu::Get());
    EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), nullptr);
    teGetGameStateManager()->PopState();
    run.Frame();
    EXPECT_EQ(run.Current(), &city);
    EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), city.GetPlayer());
    const float clock = city.GetShowClock();
    run.Frame();
    run.Frame();
    EXPECT_GT(city.GetShowClock(), clock) << "the show goes on after the pause";
    // CITY_TOUR (with ROAD_FRAMES) also saves large frames along the street, to look at the city.
    if (getenv("CITY_TOUR"))
        for (float x : {-2300.f, -1000.f, 0.f, 1500.f, 2150.f})
        {
            vxPlacePlayerBody(city.GetPlayer(), x, x > 900.f ? (x - 900.f) * 0.29f + 20.f : 10.f);
            for (int i = 0; i < 30; ++i)
                run.Frame();
            run.Save("tour" + std::to_string(int(x)));
        }
    if (getenv("CITY_TOUR"))
    {
        // A wide view from far in front of the street.
        teBasicCamera* wide = new teBasicCamera(CT_BASIC);
        wide->SetAspectRatio(CAR_16_TO_9, 0.f);
        wide->SetFarPlane(2000.f);
        wide->SetNearPlane(0.5f);
        city.GetWorld()->AddCamera(wide);
        for (float x : {-2000.f, 0.f, 2000.f})
        {
            wide->SetPosition(x, 60.f, 350.f);
            teGetRenderer()->SetCamera(wide);
            run.Frame();
            teGetRenderer()->SetCamera(wide);
            run.Frame();
            run.Save("wide" + std::to_string(int(x)));
        }
        teGetRenderer()->SetCamera(city.GetCamera());
    }

    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
    EXPECT_EQ(run.Current(), &stub);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(city.GetLoadingWorld(), nullptr) << "the loading world goes with the level";
}

// Leaving at each kind of step - before anything, inside the map, inside the long loops, at the
// last - cancels the loader and waits for it: the level world is deleted only after it.
TEST_F(CityLevelTest, LeavingWhileTheLoaderRunsCancelsAndJoinsIt)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelCity& city = vxGSLevelCity::Get();
    for (int step : {1, 3, 4, 8, 11})
    {
        SCOPED_TRACE(step);
        g_holdAt = step;
        g_release = false;
        g_reached = 0;
        run.Frame();
        const Stacks before = Now();
        teGetGameStateManager()->ChangeState(&city);
        run.Frame();
        ASSERT_EQ(run.Current(), &city);
        while (g_reached < step)
        {
            run.Frame();
            std::this_thread::yield();
        }
        EXPECT_TRUE(city.IsLoading());
        teGetGameStateManager()->ChangeState(&stub);
        run.Frame();
        EXPECT_EQ(run.Current(), &stub);
        EXPECT_FALSE(city.IsLoading());
        EXPECT_FALSE(city.IsLoadComplete());
        EXPECT_EQ(g_reached.load(), step) << "the loader stopped at the held step";
        EXPECT_EQ(Now(), before);
        run.Frame();
    }
}

// Quitting the program while the loader is held: the shut-down stops it before anything it uses
// goes (the run's end quits the core).
TEST_F(CityLevelTest, QuittingWhileTheLoaderRunsStopsItFirst)
{
    {
        teGameRun run;
        if (!Start(run))
            TE_SKIP_WITHOUT_DEVICE() << "no device";
        g_holdAt = 6;
        run.Frame();
        teGetGameStateManager()->ChangeState(&vxGSLevelCity::Get());
        run.Frame();
        while (g_reached < 6)
            std::this_thread::yield();
        EXPECT_TRUE(vxGSLevelCity::Get().IsLoading());
    }
    EXPECT_FALSE(vxGSLevelCity::Get().IsLoading());
    EXPECT_FALSE(vxGSLevelCity::Get().IsLoadComplete());
}

// A thread that cannot start loads the city in place; a loader that throws ends the load with
// what it has made. Either way the level resumes and plays.
TEST_F(CityLevelTest, NoThreadOrAThrowingLoaderStillEndsTheLoad)
{
    struct Case
    {
        const char* name;
        bool failThread;
        int throwAt;
        bool complete;
    };
    const Case cases[] = {
        {"no thread", true, 0, true},
        {"throws at the buildings", false, 8, false},
        {"throws at once", false, 1, false},
    };
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelCity& city = vxGSLevelCity::Get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_throwAt = c.throwAt;
        run.Frame();
        const Stacks before = Now();
        if (c.failThread)
            WinFailNextCreateThread();
        teGetGameStateManager()->ChangeState(&city);
        run.Frame();
        ASSERT_EQ(run.Current(), &city);
        ASSERT_TRUE(WaitForLoad(run));
        EXPECT_EQ(city.IsLoadComplete(), c.complete);
        EXPECT_EQ(teGetRenderer()->GetScreenViewport()->GetWorld(), city.GetWorld());
        EXPECT_EQ(city.GetPlayer() != nullptr, c.throwAt != 1);
        for (int i = 0; i < 20; ++i)
            run.Frame({TEK_D});
        EXPECT_EQ(run.Current(), &city);
        teGetGameStateManager()->ChangeState(&stub);
        run.Frame();
        EXPECT_EQ(Now(), before);
    }
}

// The summit of the boss platform is reached with the player's own speed and jump, from the
// slope's upper part, and its goal leads to the blue-sphere level.
TEST_F(CityLevelTest, TheGoalOnTheBossPlatformLeadsToTheBlueSphereLevel)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelCity& city = vxGSLevelCity::Get();
    ASSERT_TRUE(EnterLoaded(run));
    // On the slope, 180 units before the summit (the slope climbs 400 over 1380).
    vxPlacePlayerBody(city.GetPlayer(), 2100.f, 365.f);
    bool won = false;
    for (int i = 0; i < 600 && !won; ++i)
    {
        run.Frame({TEK_D}, i % 15 == 0 ? std::set<int>{TEK_SPACE} : std::set<int>{});
        won = city.GetStatus() == 4 || run.Current() != &city;
    }
    EXPECT_TRUE(won) << "the player ended at x " << city.GetPlayer()->GetPosition()->x;
    EXPECT_TRUE(run.RunUntil(&vxGSLevelBlueSphere::Get(), 5));
    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
}

// The street holds the player from one end to the boss platform's foot, and the slope holds it
// above (short of the goal): dropped anywhere, the player comes to rest on the ground line there.
TEST_F(CityLevelTest, TheStreetAndTheSlopeHoldThePlayerWhereverItIsDropped)
{
    struct Drop
    {
        float x;
        float ground; ///< the ground line's height there
    };
    const Drop drops[] = {{-2450.f, 0.f}, {-1300.f, 0.f}, {0.f, 0.f}, {850.f, 0.f},
                          {1590.f, 200.f}, {2176.f, 370.f}};
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelCity& city = vxGSLevelCity::Get();
    ASSERT_TRUE(EnterLoaded(run));
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.x);
        vxPlacePlayerBody(city.GetPlayer(), drop.x, drop.ground + 15.f);
        for (int i = 0; i < 45; ++i)
            run.Frame();
        const float y = city.GetPlayer()->GetPosition()->y;
        EXPECT_GT(y, drop.ground - 5.f) << "(a player on the slope slides a little)";
        EXPECT_LT(y, drop.ground + 8.f);
    }
    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
}

// A night sky that cannot be read: the city is built without one.
TEST_F(CityLevelTest, WithoutTheNightSkyTheCityStillLoads)
{
    teGameRun run;
    std::filesystem::remove(run.dir.File("Resources/Skyboxes"));
    std::filesystem::create_directories(run.dir.File("Resources/Skyboxes"));
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    ASSERT_TRUE(EnterLoaded(run));
    EXPECT_TRUE(vxGSLevelCity::Get().IsLoadComplete());
    EXPECT_FALSE(vxGSLevelCity::Get().HasSky());
    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
}

class LoadingScreenTest : public CityLevelTest
{
};

TEST_F(LoadingScreenTest, DotsCountOnTheFrameClockAndTheCameraWraps)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 0.1;
    vxGSLoading& loading = vxGSLoading::Get();
    run.Frame();
    const Stacks before = Now();
    teGetGameStateManager()->ChangeState(&loading);
    run.Frame();
    ASSERT_EQ(run.Current(), &loading);
    ASSERT_NE(loading.GetLabel(), nullptr);
    EXPECT_EQ(loading.GetLabel()->GetFace(), L"Papyrus");
    EXPECT_FALSE(vxGetHUD()->IsVisible());
    // Every half second (five frames of 0.1 s) one dot more, back to none after three.
    const wchar_t* const expected[] = {L"Loading.", L"Loading..", L"Loading...", L"Loading", L"Loading."};
    for (const wchar_t* text : expected)
    {
        for (int i = 0; i < 5; ++i)
            run.Frame();
        EXPECT_EQ(loading.GetLabel()->GetText(), text);
    }
    ExpectScene(run, "loading");

    teBasicCamera* camera = loading.GetCamera();
    ASSERT_NE(camera, nullptr);
    const float x = camera->GetPosition()->x;
    run.Frame();
    EXPECT_NEAR(camera->GetPosition()->x - x, 6.f, 0.01f) << "60 units a second";
    camera->SetPositionX(2097.f, true);
    run.Frame();
    EXPECT_EQ(camera->GetPosition()->x, -2500.f) << "past 2100 back to the start";

    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
    EXPECT_EQ(Now(), before);
    EXPECT_TRUE(vxGetHUD()->IsVisible());
}

// The screen leaves only for the state it was given, once told (from another thread) that the
// load has ended; without a state it stays.
TEST_F(LoadingScreenTest, ChangesToTheGivenStateWhenTheLoadHasEnded)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLoading& loading = vxGSLoading::Get();
    run.Frame();
    loading.SetNextState(&stub);
    teGetGameStateManager()->ChangeState(&loading);
    run.Frame();
    ASSERT_EQ(run.Current(), &loading);
    for (int i = 0; i < 5; ++i)
        run.Frame();
    EXPECT_EQ(run.Current(), &loading) << "the load has not ended";
    std::thread([&] { loading.LoadingEnded(); }).join();
    run.Frame();
    run.Frame();
    EXPECT_EQ(run.Current(), &stub);
    EXPECT_EQ(loading.GetNextState(), nullptr) << "the target is used once";

    teGetGameStateManager()->ChangeState(&loading);
    run.Frame();
    std::thread([&] { loading.LoadingEnded(); }).join();
    for (int i = 0; i < 5; ++i)
        run.Frame();
    EXPECT_EQ(run.Current(), &loading) << "ended, but nowhere to go: it stays";
    loading.SetNextState(&stub);
    run.Frame();
    run.Frame();
    EXPECT_EQ(run.Current(), &stub);
}

} // namespace
