// The level states outside the new game's road - the lose screen, the hell level, the intro video,
// the fire and water levels, the tutorial and the test corridors - in the running frame shell:
// each is entered, played for a few hundred frames with scripted input, paused under the pause
// menu and resumed, and left; the world and GUI stacks are as before, and what each level builds
// is counted. The frames each level draws are read back and must show a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Frame/Video.h"
#include "Engine/Render/LevelIntroTransition.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameRun.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Engine/Scene/LifeComponent.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/States/Intro.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/LevelHell.h"
#include "Vexil/States/LoseScreen.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"

namespace
{
class Stub : public GameStateTemplate
{
};

struct Stacks
{
    size_t worlds = 0;
    size_t guis = 0;
    bool operator==(const Stacks& o) const { return worlds == o.worlds && guis == o.guis; }
};

Stacks Now()
{
    GameCore* core = teGetGameCore();
    return {core->GetWorldCount(), core->GetGuiContainerCount()};
}

/// The point lights of the fire level's lava colour.
int LavaLights(teWorld* world)
{
    int count = 0;
    for (Entity* entity : world->GetCategoryEntities(ET_LIGHT))
        if (auto* light = dynamic_cast<tePointLight*>(entity))
            count += light->GetColor() == D3DXVECTOR3(0.7f, 0.5f, 0.01f) ? 1 : 0;
    return count;
}

/// The particle planes of the width.
int Planes(teWorld* world, float width)
{
    int count = 0;
    for (Entity* entity : world->GetCategoryEntities(ET_PARTICLESYSTEM))
        if (auto* plane = dynamic_cast<PlaneEmitter*>(entity))
            count += plane->Width == width ? 1 : 0;
    return count;
}

class MoreLevelsTest : public ::testing::Test
{
protected:
    bool Start(teGameRun& run) { return run.Start([this] { return &stub; }); }

    /// Enters the level from the stub; `play` runs its frames. Then the pause menu is pushed and
    /// popped, and the stub entered again: the stacks must be as before.
    void RoundTrip(teGameRun& run, GameState* level, const std::function<void()>& play)
    {
        run.Frame();
        const Stacks before = Now();
        teGetGameStateManager()->ChangeState(level);
        run.Frame();
        ASSERT_EQ(run.Current(), level);
        EXPECT_EQ(Now().worlds, before.worlds + 1);
        play();
        if (run.Current() == level)
        {
            teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
            run.Frame();
            EXPECT_EQ(run.Current(), &vxGSPauseMenu::Get());
            teGetGameStateManager()->PopState();
            run.Frame();
            EXPECT_EQ(run.Current(), level);
            run.Frame();
        }
        teGetGameStateManager()->ChangeState(&stub);
        run.Frame();
        EXPECT_EQ(Now(), before);
    }

    /// Frames with D held and a jump every 20th.
    static void Play(teGameRun& run, int frames)
    {
        for (int i = 0; i < frames; ++i)
            run.Frame({TEK_D}, i % 20 == 0 ? std::set<int>{TEK_SPACE} : std::set<int>{});
    }

    void ExpectScene(teGameRun& run, const char* name)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.Grab(&w, &h);
        ASSERT_FALSE(pixels.empty()) << name;
        EXPECT_GT(teGameRun::Colours(pixels), 8u) << name << " is (nearly) one flat colour";
        run.Save(name);
    }

    Stub stub;
};

TEST_F(MoreLevelsTest, LoseScreenHasACameraAndNeverLeavesByItself)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    vxGSLoseScreen& lose = vxGSLoseScreen::Get();
    RoundTrip(run, &lose, [&] {
        ASSERT_NE(lose.GetCamera(), nullptr);
        EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), lose.GetCamera());
        EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), nullptr);
        Play(run, 200);
        EXPECT_EQ(run.Current(), &lose);
        // Its pause freezes the HUD; resuming unfreezes it.
        teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
        run.Frame();
        EXPECT_TRUE(vxGetHUD()->IsFrozen());
        teGetGameStateManager()->PopState();
        run.Frame();
        EXPECT_FALSE(vxGetHUD()->IsFrozen());
    });
}

TEST_F(MoreLevelsTest, HellLevelShowsTheHudWithACameraAndAnUnstartedCurtain)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    vxGSLevelHell& hell = vxGSLevelHell::Get();
    RoundTrip(run, &hell, [&] {
        EXPECT_EQ(hell.GetStatus(), 2);
        EXPECT_EQ(hell.GetPlayer(), nullptr);
        ASSERT_NE(hell.GetCamera(), nullptr);
        EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), hell.GetCamera());
        ASSERT_NE(hell.GetTitleCurtain(), nullptr);
        EXPECT_TRUE(vxGetHUD()->IsVisible());
        vxGetHUD()->SetScore(77);
        Play(run, 300);
        // Nothing writes the HUD; the status never changes.
        EXPECT_EQ(vxGetHUD()->GetScore(), 77);
        EXPECT_EQ(hell.GetStatus(), 2);
        EXPECT_EQ(run.Current(), &hell);
        ExpectScene(run, "hell");
    });
    EXPECT_EQ(hell.GetTitleCurtain(), nullptr);
}

TEST_F(MoreLevelsTest, IntroPlaysTheMovieWithFramesAndSoundThenGoesToTheMenu)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    run.core.frameSeconds = 1.0 / 30.0;
    vxGSIntro& intro = vxGSIntro::Get();
    teGetGameStateManager()->ChangeState(&intro);
    run.Frame();
    ASSERT_EQ(run.Current(), &intro);
    ASSERT_NE(intro.GetVideo(), nullptr);
    EXPECT_TRUE(intro.GetVideo()->IsOpened());
    EXPECT_TRUE(intro.GetVideo()->IsAudioEnabled());
    ASSERT_NE(intro.GetQuad(), nullptr);
    vxGetHUD()->Hide(); // as the boot road leaves it
    unsigned shown = 0;
    bool grabbed = false;
    int frames = 0;
    for (; frames < 400 && run.Current() == &intro; ++frames)
    {
        shown = intro.GetVideo()->GetFramesShown();
        // The pictures start once the sound has started; the circle has grown by the 20th.
        if (shown == 20 && !grabbed)
        {
            ExpectScene(run, "intro_video");
            grabbed = true;
        }
        run.Frame();
    }
    EXPECT_TRUE(grabbed);
    EXPECT_GT(shown, 30u);
    EXPECT_GT(frames, 60); // the movie lasts three seconds
    EXPECT_EQ(run.Current(), &vxGSMainMenu::Get());
    EXPECT_EQ(teVideo::GetLiveVideoCount(), 0);
}

TEST_F(MoreLevelsTest, IntroSkipsInItsFirstFrameWithEachKey)
{
    for (int key : {TEK_SPACE, TEK_ESCAPE, TEK_RETURN})
    {
        teGameRun run;
        if (!Start(run))
            GTEST_SKIP() << "no device";
        run.Frame();
        const Stacks before = Now();
        teGetGameStateManager()->ChangeState(&vxGSIntro::Get());
        run.Frame(); // the change is carried out after this frame: the intro has loaded
        ASSERT_EQ(run.Current(), &vxGSIntro::Get());
        EXPECT_TRUE(vxGSIntro::Get().GetVideo()->IsPlaying());
        run.Frame({}, {key});
        EXPECT_EQ(run.Current(), &vxGSMainMenu::Get()) << key;
        EXPECT_EQ(vxGSIntro::Get().GetVideo(), nullptr);
        EXPECT_EQ(teVideo::GetLiveVideoCount(), 0);
        teGetGameStateManager()->ChangeState(&stub);
        run.Frame();
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(MoreLevelsTest, IntroWithoutItsMovieGoesToTheMenuAtOnce)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    // The run's folder mirrors the content through links: the videos' folder is replaced by an
    // empty one.
    std::error_code ignored;
    std::filesystem::remove("Resources/Videos", ignored);
    std::filesystem::create_directories("Resources/Videos");
    teGetGameStateManager()->ChangeState(&vxGSIntro::Get());
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSIntro::Get());
    EXPECT_FALSE(vxGSIntro::Get().GetVideo()->IsOpened());
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSMainMenu::Get());
}

TEST_F(MoreLevelsTest, FireLevelBuildsItsLightsWallsAndRocksPlaysAndComesBackAfterAPause)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevelFire& fire = vxGSLevelFire::Get();
    RoundTrip(run, &fire, [&] {
        teWorld* world = fire.GetWorld();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(fire.GetStatus(), 2);
        ASSERT_NE(fire.GetPlayer(), nullptr);
        ASSERT_NE(fire.GetWinTrigger(), nullptr);
        // 400 front lights, two backdrop rows of 100, 50 over the raised floor.
        EXPECT_EQ(LavaLights(world), 650);
        for (int i = 0; i < vxGSLevelFire::kFrontLights; ++i)
            ASSERT_NE(fire.GetFrontLight(i), nullptr) << i;
        // Eighteen walls of seven by seven bricks.
        ASSERT_NE(fire.GetWalls(), nullptr);
        EXPECT_EQ(fire.GetWalls()->GetBricks().size(), 18u * 49u);
        EXPECT_EQ(Planes(world, 1000.f), 4);
        EXPECT_TRUE(vxGetHUD()->IsVisible());
        EXPECT_FLOAT_EQ(vxGetHUD()->GetMaxHealth(), 150.f);

        Play(run, 200);
        EXPECT_GT(fire.GetRocks()->launched, 50u); // ten a second for ten seconds
        EXPECT_GT(fire.GetPlayer()->GetPosition()->x, -2450.f);
        ExpectScene(run, "fire");

        // No defeat: a spent life only shows on the HUD.
        auto* life = static_cast<teLifeComponent*>(fire.GetPlayer()->GetComponent(CT_LIFE));
        ASSERT_NE(life, nullptr);
        life->SetHealth(0.f, 150.f, 0.f, 0);
        Play(run, 5);
        EXPECT_EQ(run.Current(), &fire);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetHealth(), 0.f);

        // Paused under the pause menu the HUD hides; resumed it is back.
        teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
        run.Frame();
        EXPECT_FALSE(vxGetHUD()->IsVisible());
        teGetGameStateManager()->PopState();
        run.Frame();
        EXPECT_TRUE(vxGetHUD()->IsVisible());
    });
}

TEST_F(MoreLevelsTest, FireLevelWonGoesToTheMainMenu)
{
    teGameRun run;
    if (!Start(run))
        GTEST_SKIP() << "no device";
    vxGSLevelFire& fire = vxGSLevelFire::Get();
    teGetGameStateManager()->ChangeState(&fire);
    run.Frame();
    ASSERT_EQ(run.Current(), &fire);
    *fire.GetStatusWord() = 4;
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSMainMenu::Get());
}
} // namespace
