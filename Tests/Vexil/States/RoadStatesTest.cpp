// The road states in the running frame shell: the intro's fade, start key, run and darkening; the
// credits' stages; the Darkness level and the city finale winning through their own closing fade
// and losing to the main menu. The frames each state draws are read back and must show a scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/LevelIntro.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
/// Stands in for the main menu.
class MenuStub : public GameStateTemplate
{
};

float Brightness()
{
    teRenderer* renderer = teGetRenderer();
    return renderer && renderer->GetPostprocessing() ? renderer->GetPostprocessing()->GetBrightness() : 1.f;
}

class RoadStatesTest : public ::testing::Test
{
protected:
    void TearDown() override { vxRegisterRoadLinks(); }

    /// The game set up with its first state; the main menu then stands in by the stub. False
    /// without a device.
    bool Start(teGameRun& run, GameState* first)
    {
        const bool started = run.Start([first] { return first; });
        vxGetRoadLinks().mainMenu = [this] { return &menu; };
        return started;
    }

    /// The frame in the back buffer shows more than a handful of colours.
    void ExpectScene(teGameRun& run, const char* name)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.Grab(&w, &h);
        ASSERT_FALSE(pixels.empty()) << name;
        EXPECT_GT(teGameRun::Colours(pixels), 8u) << name << " is (nearly) one flat colour";
        run.Save(name);
    }

    MenuStub menu;
};

TEST_F(RoadStatesTest, IntroFadesInWaitsForStartRunsAndChangesToDarkness)
{
    teGameRun run;
    if (!Start(run, &vxGSLevelIntro::Get()))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelIntro& intro = vxGSLevelIntro::Get();
    run.core.frameSeconds = 1.0 / 15.0;
    // Start keys during the 2-second fade-in are ignored.
    run.Frame();
    run.Frame({}, {TEK_RETURN});
    EXPECT_EQ(intro.GetPhase(), 0);
    EXPECT_FALSE(intro.MayStart());
    for (int i = 0; i < 40 && !intro.MayStart(); ++i)
        run.Frame();
    ASSERT_TRUE(intro.MayStart());
    EXPECT_EQ(intro.GetCorridor().cover, nullptr);
    run.Frame();
    ExpectScene(run, "intro_card");
    // A long wait loops the corridor: the camera never runs past the third segment.
    for (int i = 0; i < 200; ++i)
        run.Frame();
    EXPECT_EQ(intro.GetPhase(), 0);
    EXPECT_LE(intro.GetCorridor().camera->GetPosition()->x, 900.f + 80.f);

    run.Frame({}, {TEK_RETURN});
    EXPECT_EQ(intro.GetPhase(), 1);
    bool sawTurns = false;
    float lowest = 1.f;
    for (int i = 0; i < 200 && run.Current() == &intro; ++i)
    {
        run.Frame();
        if (run.Current() != &intro)
            break;
        sawTurns = sawTurns || intro.GetPhase() == 3;
        if (intro.GetPhase() == 4)
            lowest = std::min(lowest, Brightness());
        if (intro.GetPhase() == 2 && i == 40)
            ExpectScene(run, "intro_run");
    }
    EXPECT_TRUE(sawTurns);
    // The darkening ends at black, never below.
    EXPECT_GE(lowest, 0.f);
    EXPECT_LE(lowest, 0.01f);
    EXPECT_EQ(run.Current(), &vxGSLevelDarkness::Get());
}

TEST_F(RoadStatesTest, HowToPlayLeavesWithReturnOnceTheFadeHasCleared)
{
    teGameRun run;
    if (!Start(run, &menu))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 15.0;
    vxGSLevelIntro::Get().SetHowToPlay(true);
    teGetGameStateManager()->PushState(&vxGSLevelIntro::Get());
    run.Frame();
    ASSERT_EQ(run.Current(), &vxGSLevelIntro::Get());
    for (int i = 0; i < 40 && !vxGSLevelIntro::Get().MayStart(); ++i)
        run.Frame();
    run.Frame({}, {TEK_SPACE});
    EXPECT_EQ(run.Current(), &menu);
    vxGSLevelIntro::Get().SetHowToPlay(false);
}

TEST_F(RoadStatesTest, CreditsShowPicturesThenRollThenWaitThenReturnToTheMenu)
{
    teGameRun run;
    if (!Start(run, &vxGSCredits::Get()))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSCredits& credits = vxGSCredits::Get();
    run.core.frameSeconds = 0.25;
    std::vector<int> stages;
    bool savedPicture = false, savedRoll = false;
    for (int i = 0; i < 600 && run.Current() == &credits; ++i)
    {
        run.Frame();
        if (run.Current() != &credits)
            break;
        if (stages.empty() || stages.back() != credits.GetStage())
            stages.push_back(credits.GetStage());
        if (!savedPicture && credits.GetStage() == 1 && credits.GetPictureIndex() == 3)
        {
            ExpectScene(run, "credits_picture");
            savedPicture = true;
        }
        if (!savedRoll && credits.GetStage() == 2 && credits.GetRoll(0)->GetPosition()->y < 300.f)
        {
            ExpectScene(run, "credits_roll");
            savedRoll = true;
        }
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(run.Current(), &menu);
}

TEST_F(RoadStatesTest, CreditsLeaveWithEscapeAtOnce)
{
    teGameRun run;
    if (!Start(run, &vxGSCredits::Get()))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.Frame();
    run.Frame({}, {TEK_ESCAPE});
    EXPECT_EQ(run.Current(), &menu);
}

TEST_F(RoadStatesTest, WonLevelsFadeByThemselvesAndLeadToTheNext)
{
    teGameRun run(640, 360);
    if (!Start(run, &vxGSLevelDarkness::Get()))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 0.05;
    vxGSLevelDarkness& darkness = vxGSLevelDarkness::Get();
    // The picture starts black; the first trigger at the player's start opens it over 4 s, and
    // the title card has opened again after its 5 s.
    EXPECT_LT(Brightness(), 0.5f);
    for (int i = 0; i < 130; ++i)
        run.Frame();
    EXPECT_EQ(darkness.GetStatus(), 2);
    EXPECT_GT(Brightness(), 0.9f);
    ExpectScene(run, "darkness");
    // The win box touched away from the closing trigger's column: the level fades on its own.
    *darkness.GetStatusWord() = 4;
    EXPECT_TRUE(run.RunUntil(&vxGSCityF::Get(), 60));
    EXPECT_FLOAT_EQ(Brightness(), 0.f);

    vxGSCityF& city = vxGSCityF::Get();
    for (int i = 0; i < 130; ++i)
        run.Frame();
    EXPECT_EQ(city.GetStatus(), 2);
    EXPECT_GT(Brightness(), 0.9f);
    ExpectScene(run, "city");
    *city.GetStatusWord() = 4;
    EXPECT_TRUE(run.RunUntil(&vxGSCredits::Get(), 60));
}

TEST_F(RoadStatesTest, LosingAllLifeInEitherLevelReturnsToTheMainMenu)
{
    // A player whose life is spent.
    auto spent = [](float x, float y) -> Entity* {
        auto* player = new Entity();
        player->SetPosition(x, y, 0.f);
        auto* life = new teLifeComponent(player);
        life->SetHealth(0.f, 150.f, 0.f, 0);
        life->SetRemoveOwner(false);
        player->AddComponent(life);
        teWorld::GetActive()->AddEntity(player, 9);
        return player;
    };
    for (GameState* level : {static_cast<GameState*>(&vxGSLevelDarkness::Get()), static_cast<GameState*>(&vxGSCityF::Get())})
    {
        teGameRun run;
        if (!Start(run, &menu))
            TE_SKIP_WITHOUT_DEVICE() << "no device";
        vxGetRoadLinks().createPlayer = spent;
        run.core.frameSeconds = 0.05;
        teGetGameStateManager()->ChangeState(level);
        run.Frame();
        ASSERT_EQ(run.Current(), level);
        EXPECT_TRUE(run.RunUntil(&menu, 20));
    }
}
} // namespace
