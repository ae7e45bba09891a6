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
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Vexil/States/LevelsFixture.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Engine/Scene/LifeComponent.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/States/GameStates.h"
#include "Vexil/States/Intro.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/LevelWater.h"
#include "Vexil/States/LevelT02.h"
#include "Editor/Editor.h"
#include "Vexil/States/LevelT05.h"
#include "Vexil/States/LevelT07.h"
#include "Vexil/States/LevelT08.h"
#include "Vexil/States/LevelT09.h"
#include "Vexil/States/LevelT10.h"
#include "Vexil/States/LevelTutorial.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Resource.h"
#include "Engine/Render/VectorArrow.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/States/LevelHell.h"
#include "Vexil/States/LoseScreen.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/StateOperations.h"

namespace
{
/// The point lights of the fire level's lava colour.
int LavaLights(teWorld* world) { return LightsOf(world, D3DXVECTOR3(0.7f, 0.5f, 0.01f)); }

uint32_t g_next = 0;
uint32_t Counting() { return g_next++; }
uint32_t Sevens() { return 7u * g_next++; }

/// The name of the card's picture.
std::wstring Picture(teInstructionBoard* card)
{
    Resource* texture = card && card->GetQuad() ? card->GetQuad()->GetTexture() : nullptr;
    const wchar_t* name = texture ? texture->GetName() : nullptr;
    return name ? name : L"";
}

template <typename T> int CountOf(teWorld* world, int category)
{
    int count = 0;
    for (Entity* entity : world->GetCategoryEntities(category))
        count += dynamic_cast<T*>(entity) ? 1 : 0;
    return count;
}

class MoreLevelsTest : public LevelsFixture
{
};

TEST_F(MoreLevelsTest, LoseScreenHasACameraAndNeverLeavesByItself)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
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
        TE_SKIP_WITHOUT_DEVICE() << "no device";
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
        TE_SKIP_WITHOUT_DEVICE() << "no device";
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
            TE_SKIP_WITHOUT_DEVICE() << "no device";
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
        TE_SKIP_WITHOUT_DEVICE() << "no device";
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
        TE_SKIP_WITHOUT_DEVICE() << "no device";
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
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelFire& fire = vxGSLevelFire::Get();
    teGetGameStateManager()->ChangeState(&fire);
    run.Frame();
    ASSERT_EQ(run.Current(), &fire);
    *fire.GetStatusWord() = 4;
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSMainMenu::Get());
}

TEST_F(MoreLevelsTest, WaterLevelBuildsItsNightCorridorAndRestartsItsTrackOnEveryResume)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevelWater& water = vxGSLevelWater::Get();
    g_next = 0;
    vxGSLevelWater::SetDraw(&Counting);
    RoundTrip(run, &water, [&] {
        teWorld* world = water.GetWorld();
        EXPECT_EQ(water.GetStatus(), 2);
        ASSERT_NE(water.GetPlayer(), nullptr);
        ASSERT_NE(water.GetWinTrigger(), nullptr);
        EXPECT_EQ(water.GetWalls()->GetBricks().size(), 2u * 49u);
        EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.2f, 0.5f, 1.f)), 600);
        EXPECT_EQ(Planes(world, 5000.f), 2); // the blue plane and the ground band
        EXPECT_TRUE(water.HasSky());
        // Draws 0, 1, 2, ...: r = 1..4 of the first twenty, r = 1..3 of the next fifty.
        EXPECT_EQ(water.GetNearProps(), 12);
        EXPECT_EQ(water.GetFarProps(), 21);
        EXPECT_TRUE(teGetAudioManager()->IsMusicSlotInUse(0));
        Play(run, 200);
        EXPECT_GT(water.GetPlayer()->GetPosition()->x, -2450.f);
        ExpectScene(run, "water");
        // Paused and resumed: the HUD shows again.
        teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
        run.Frame();
        EXPECT_FALSE(vxGetHUD()->IsVisible());
        teGetGameStateManager()->PopState();
        run.Frame();
        EXPECT_TRUE(vxGetHUD()->IsVisible());
        EXPECT_TRUE(teGetAudioManager()->IsMusicSlotInUse(0));
    });
    vxGSLevelWater::SetDraw(nullptr);
}

TEST_F(MoreLevelsTest, WaterLevelWithDrawsOfSevensPlacesNoPropsAndWithoutItsSkyGoesOn)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    std::error_code ignored;
    std::filesystem::remove("Resources/Skyboxes", ignored);
    g_next = 0;
    vxGSLevelWater::SetDraw(&Sevens);
    vxGSLevelWater& water = vxGSLevelWater::Get();
    RoundTrip(run, &water, [&] {
        EXPECT_EQ(water.GetNearProps(), 0);
        EXPECT_EQ(water.GetFarProps(), 0);
        EXPECT_FALSE(water.HasSky());
        Play(run, 30);
        EXPECT_EQ(run.Current(), &water);
    });
    vxGSLevelWater::SetDraw(nullptr);
}

TEST_F(MoreLevelsTest, WaterLevelWonGoesToTheCity)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    vxGSLevelWater& water = vxGSLevelWater::Get();
    teGetGameStateManager()->ChangeState(&water);
    run.Frame();
    ASSERT_EQ(run.Current(), &water);
    *water.GetStatusWord() = 4;
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSLevelCity::Get());
}

TEST_F(MoreLevelsTest, TestCorridorsMakeTheirPlayerFollowWithTheSecondCameraAndNeverEnd)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSTestCorridor* corridors[] = {&vxGSLevelT05::Get(), &vxGSLevelT07::Get(), &vxGSLevelT08::Get(),
                                     &vxGSLevelT09::Get(), &vxGSLevelT10::Get()};
    for (vxGSTestCorridor* level : corridors)
        RoundTrip(run, level, [&] {
            const vxTestLevelScene& scene = level->GetScene();
            ASSERT_NE(scene.player, nullptr);
            ASSERT_NE(scene.camera, nullptr);
            ASSERT_NE(scene.secondCamera, nullptr);
            EXPECT_EQ(vxGameplayController::GetInstance().GetCamera(), scene.secondCamera);
            EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), scene.player);
            EXPECT_TRUE(teGetAudioManager()->IsMusicSlotInUse(0));
            Play(run, level == corridors[0] ? 200 : 40);
            EXPECT_EQ(run.Current(), level);
            EXPECT_EQ(scene.status, 2);
            EXPECT_GT(scene.player->GetPosition()->x, -2450.f);
            // The second camera keeps to the first (which its component moves later in the frame).
            const D3DXVECTOR3 gap = *scene.secondCamera->GetPosition() - *scene.camera->GetPosition();
            EXPECT_LT(D3DXVec3Length(&gap), 5.f);
            EXPECT_GT(scene.secondCamera->GetPosition()->x, -2450.f);
            if (level == corridors[0])
                ExpectScene(run, "t05");
        });
}

// The corridor's floor below the player is lit in the drawn frame: the map makes no lights, so
// without the corridor's own light (or with boxes that show their inner faces) it is black.
TEST_F(MoreLevelsTest, TestCorridorShowsItsFloorLit)
{
    teGameRun run(640, 360);
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    RoundTrip(run, &vxGSLevelT05::Get(), [&] {
        Play(run, 40);
        // The HUD's panel covers the bottom of the screen: the floor is looked at without it.
        vxGetHUD()->Hide();
        run.Frame({TEK_D});
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.Grab(&w, &h);
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        size_t lit = 0, counted = 0;
        for (unsigned y = h * 3 / 4; y < h; ++y)
            for (unsigned x = 0; x < w; x += 2, ++counted)
            {
                const uint32_t p = pixels[size_t(y) * w + x];
                lit += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 60 ? 1 : 0;
            }
        EXPECT_GT(lit, counted / 4) << "the bottom quarter of the corridor frame is dark";
        run.Save("t05_floor");
        vxGetHUD()->Show();
    });
}

// The guided tutorial's course, with the older editor's objects from "tutorial" on it (marbles,
// pick-ups, a brick wall to crush), is played as a player runs it: D held and a jump every
// second reach the goal at x -400 within the level's time, and the level changes to the water.
TEST_F(MoreLevelsTest, GuidedTutorialIsWonByRunningAndJumpingAlongItsCourse)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    run.Frame();
    teGetGameStateManager()->ChangeState(&vxGSLevelT02::Get());
    bool won = false;
    for (int i = 0; i < 20 * 80 && !won; ++i)
        won = run.Frame({TEK_D}, i % 20 == 0 ? std::set<int>{TEK_SPACE} : std::set<int>{}) == &vxGSLevelWater::Get();
    EXPECT_TRUE(won) << "stopped in " << vxGameStateName(run.Current());
    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
}

TEST_F(MoreLevelsTest, TutorialShootsArrowPairsEveryFiveSecondsAndWonGoesToTheWater)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 0.25;
    vxGSLevelTutorial& tutorial = vxGSLevelTutorial::Get();
    RoundTrip(run, &tutorial, [&] {
        const vxTestLevelScene& scene = tutorial.GetScene();
        ASSERT_NE(scene.player, nullptr);
        ASSERT_NE(tutorial.GetWinTrigger(), nullptr);
        // The fixed camera does not follow the player.
        EXPECT_EQ(*scene.camera->GetPosition(), D3DXVECTOR3(-2460.f, 5.f, 30.f));
        Play(run, 200); // 50 s: a pair every 5 s
        EXPECT_EQ(*scene.camera->GetPosition(), D3DXVECTOR3(-2460.f, 5.f, 30.f));
        EXPECT_GE(tutorial.GetArrowsShot(), 18);
        EXPECT_LE(tutorial.GetArrowsShot(), 20);
        EXPECT_EQ(tutorial.GetArrowsShot() % 2, 0);
        EXPECT_EQ(CountOf<teVectorArrow>(tutorial.GetWorld(), ET_FORDWARDPP), tutorial.GetArrowsShot());
        ExpectScene(run, "tutorial");
        // A frame longer than 5 s makes one pair.
        const int before = tutorial.GetArrowsShot();
        tutorial.ShootArrows(12.f);
        EXPECT_EQ(tutorial.GetArrowsShot(), before + 2);
    });
    teGetGameStateManager()->ChangeState(&tutorial);
    run.Frame();
    *tutorial.GetStatusWord() = 4;
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSLevelWater::Get());
}

TEST_F(MoreLevelsTest, GuidedTutorialBuildsItsCourseAndTicksEachFormOnce)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevelT02& t02 = vxGSLevelT02::Get();
    RoundTrip(run, &t02, [&] {
        teWorld* world = t02.GetWorld();
        auto* player = dynamic_cast<tePlayer*>(t02.GetScene().player);
        ASSERT_NE(player, nullptr);
        // Eleven cards and eleven voices, the dropper's two triggers, the checklist's flag.
        EXPECT_EQ(CountOf<teIBCreateAndShowTrigger>(world, ET_GENERAL), 11);
        EXPECT_EQ(CountOf<teSoundTrigger>(world, ET_GENERAL), 11);
        EXPECT_EQ(CountOf<teBombTriggerStart>(world, ET_GENERAL), 1);
        EXPECT_EQ(CountOf<teBombTriggerEnd>(world, ET_GENERAL), 1);
        EXPECT_EQ(CountOf<teFlagTrigger>(world, ET_GENERAL), 1);
        // The old editor's file "tutorial" placed its objects beside the course.
        EXPECT_EQ(teEditor::Get().GetCurrentPath(), L"tutorial");
        EXPECT_FALSE(teEditor::Get().GetPlaced().empty());
        for (int form = 0; form < 3; ++form)
            EXPECT_EQ(Picture(t02.GetCard(form)), L"Resources\\Textures\\Brannok\\alpha.png");
        Play(run, 100);

        // The checklist switched on (as its flag trigger does): the boxes appear unticked, and
        // staying in the light sphere ticks nothing.
        *t02.GetChecklistFlag() = true;
        for (int i = 0; i < 10; ++i)
            run.Frame();
        EXPECT_EQ(Picture(t02.GetCard(0)), L"Resources\\Textures\\Brannok\\lightSphere_unchecked.png");
        EXPECT_EQ(Picture(t02.GetCard(1)), L"Resources\\Textures\\Brannok\\tankBall_unchecked.png");
        EXPECT_EQ(t02.GetFormsCounted(), 0);
        // Tank ball for many frames: ticked once; back to the light sphere: ticked second.
        player->MorphToTankBall();
        for (int i = 0; i < 30; ++i)
            run.Frame();
        EXPECT_TRUE(t02.IsFormDone(1));
        EXPECT_EQ(t02.GetFormsCounted(), 1);
        EXPECT_EQ(Picture(t02.GetCard(1)), L"Resources\\Textures\\Brannok\\tankBall_checked.png");
        EXPECT_GE(t02.GetFramesOutOfLightSphere(), 29);
        player->MorphToLightSphere();
        run.Frame();
        EXPECT_TRUE(t02.IsFormDone(0));
        EXPECT_EQ(t02.GetFormsCounted(), 2);
        EXPECT_EQ(t02.GetPraise(), nullptr);
        player->MorphToBlastOrb();
        run.Frame();
        EXPECT_EQ(t02.GetFormsCounted(), 3);
        EXPECT_EQ(Picture(t02.GetCard(2)), L"Resources\\Textures\\Brannok\\blastOrb_checked.png");
        // The praise card after a quarter second; the checklist is done for this visit.
        for (int i = 0; i < 8 && !t02.GetPraise(); ++i)
            run.Frame();
        ASSERT_NE(t02.GetPraise(), nullptr);
        EXPECT_EQ(Picture(t02.GetPraise()), L"Resources\\Textures\\Brannok\\greatJob.png");
        EXPECT_TRUE(t02.GetPraise()->IsStarted());
        EXPECT_FALSE(t02.IsChecklistActive());
        EXPECT_EQ(Picture(t02.GetCard(1)), L"Resources\\Textures\\Brannok\\alpha.png");
        // The chimes were fetched for the three ticks.
        ResourceManager* resources = teGetResourceManager();
        for (const wchar_t* chime : {L"Resources\\Sound\\SoundEffects\\morphed1.ogg",
                                     L"Resources\\Sound\\SoundEffects\\morphed2.ogg",
                                     L"Resources\\Sound\\SoundEffects\\morphed3.ogg"})
            EXPECT_NE(resources->Find(RPT_SOUNDS, chime), nullptr);
        ExpectScene(run, "t02");
    });
    teGetGameStateManager()->ChangeState(&t02);
    run.Frame();
    *t02.GetStatusWord() = 4;
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSLevelWater::Get());
}
} // namespace
