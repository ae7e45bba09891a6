// The two race levels in the running frame shell: each is entered, raced for a few hundred frames
// with scripted input, paused under the pause menu and resumed, and left with the world and GUI
// stacks as before; what each builds is counted and a frame of each is read back. The long race
// is won past x 2200 (then the pausing keys lead to the main menu), its clock runs below 0 without
// consequence, its pick-up takes the player's life without ending the race, and its introduction
// and countdown run when entered, and it runs without its player; the night race's goal leads on
// to the fire level, with or without its sky.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Resource.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/SnowComponent.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Vexil/States/LevelsFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/States/Level0.h"
#include "Vexil/States/Level1.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/RaceClock.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
teSnowComponent* SnowOf(Entity* entity)
{
    for (unsigned i = 0; Component* component = entity->GetComponentAt(i); ++i)
        if (auto* snow = dynamic_cast<teSnowComponent*>(component))
            return snow;
    return nullptr;
}

template <typename T> T* FirstOf(teWorld* world, int category)
{
    for (Entity* entity : world->GetCategoryEntities(category))
        if (auto* found = dynamic_cast<T*>(entity))
            return found;
    return nullptr;
}

bool InList(teWorld* world, int category, const Entity* entity)
{
    for (Entity* listed : world->GetCategoryEntities(category))
        if (listed == entity)
            return true;
    return false;
}

std::wstring TextureName(teSSQuad* quad)
{
    Resource* texture = quad ? quad->GetTexture() : nullptr;
    const wchar_t* name = texture ? texture->GetName() : nullptr;
    return name ? name : L"";
}

float Life(Entity* player)
{
    auto* life = player ? static_cast<teLifeComponent*>(player->GetComponent(CT_LIFE)) : nullptr;
    return life ? life->GetHealth() : -1.f;
}

/// Pad 0 connected with the buttons held (0: a pad at rest).
void SetPad(WORD buttons)
{
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof pad);
    pad.wButtons = buttons;
    InputTestSetPad(0, &pad);
}

/// The red of the frame's top-left corner region (average over a small block).
double CornerRed(const std::vector<uint32_t>& pixels, unsigned width)
{
    double sum = 0.0;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            sum += (pixels[y * width + x] >> 16) & 0xFF;
    return sum / 64.0;
}

class RaceLevelsTest : public LevelsFixture
{
protected:
    void TearDown() override
    {
        InputTestSetPad(0, nullptr);
        vxGameplayController::GetInstance().SetPadCamera(false);
    }

    /// Escape tapped in the level: the pause menu on top, the HUD frozen; popped, the level back
    /// with the HUD running.
    void PauseByEscape(teGameRun& run, GameState* level)
    {
        run.Frame({}, {TEK_ESCAPE});
        ASSERT_EQ(run.Current(), &vxGSPauseMenu::Get());
        EXPECT_TRUE(vxGetHUD()->IsFrozen());
        teGetGameStateManager()->PopState();
        run.Frame();
        ASSERT_EQ(run.Current(), level);
        EXPECT_FALSE(vxGetHUD()->IsFrozen());
        EXPECT_TRUE(vxGetHUD()->IsVisible());
    }
};

TEST_F(RaceLevelsTest, LongRaceBuildsItsCourseRacesAndComesBackAfterAPause)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    RoundTrip(run, &race, [&] {
        teWorld* world = race.GetWorld();
        EXPECT_EQ(race.GetPhase(), 2);
        ASSERT_NE(race.GetPlayer(), nullptr);
        EXPECT_FLOAT_EQ(Life(race.GetPlayer()), 150.f);
        // 400 front lights, two backdrop rows of 100, 50 over the raised section; the level's
        // green glow beside the player's own light of its form, and the blue light of the
        // second ramp.
        EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.7f, 0.5f, 0.01f)), 650);
        for (int i = 0; i < vxGSLevel1::kLights; ++i)
            ASSERT_NE(race.GetLight(i), nullptr) << i;
        EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.f, 1.f, 0.5f), 8.f), 2);
        EXPECT_EQ(LightsOf(world, D3DXVECTOR3(-0.3f, 0.2f, 1.f)), 1);
        EXPECT_EQ(Planes(world, 1000.f), 4);
        // The trigger made by name has no spawn mode: it makes no enemies.
        ASSERT_NE(race.GetSpawnTrigger(), nullptr);
        EXPECT_EQ(race.GetSpawnTrigger()->GetSpawnMode(), VX_SPAWN_NONE);
        EXPECT_EQ(race.GetSpawnTrigger()->GetSpawner()->GetSpawnBudget(), 20);
        ASSERT_NE(FirstOf<HealthItem>(world, ET_GENERAL), nullptr);
        EXPECT_FLOAT_EQ(FirstOf<HealthItem>(world, ET_GENERAL)->GetHealAmount(), -1000.f);
        // The title waits hidden in the world; the hit glow shows, the health bar waits hidden.
        ASSERT_NE(race.GetTitleQuad(), nullptr);
        EXPECT_TRUE(InList(world, ET_FORDWARDPP, race.GetTitleQuad()));
        EXPECT_FALSE(race.GetTitleQuad()->IsShown());
        EXPECT_EQ(TextureName(race.GetTitleQuad()), L"Resources\\Textures\\Titles\\n3.png");
        EXPECT_TRUE(InList(world, teCategoryOverlay, race.GetHitQuad()));
        // Both hand-written effects compile.
        ASSERT_NE(race.GetHitEffect(), nullptr);
        EXPECT_NE(race.GetHitEffect()->GetEffect(), nullptr) << race.GetHitEffect()->GetErrors();
        ASSERT_NE(race.GetHealthEffect(), nullptr);
        EXPECT_NE(race.GetHealthEffect()->GetEffect(), nullptr) << race.GetHealthEffect()->GetErrors();
        EXPECT_TRUE(InList(world, teCategoryOverlay, race.GetHealthBarQuad()));
        EXPECT_FALSE(race.GetHealthBarQuad()->IsShown());
        ASSERT_NE(race.GetScoreLabel(), nullptr);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetMaxHealth(), 100.f);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetBulletTimeMax(), 5.f);
        EXPECT_TRUE(teGetAudioManager()->IsMusicSlotInUse(0));
        // No pad: the player aims at the mouse.
        EXPECT_FALSE(race.IsPadControl());
        EXPECT_EQ(teGetAction(race.GetPlayer())->GetAim(), &teAimAtMouse);
        // The level takes its own input: the controller drives nothing here.
        EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), nullptr);

        Play(run, 200);
        EXPECT_EQ(run.Current(), &race);
        EXPECT_EQ(race.GetPhase(), 2);
        EXPECT_GT(race.GetPlayer()->GetPosition()->x, -50.f);
        EXPECT_NEAR(race.GetRaceClock(), vxGSLevel1::kRaceSeconds - 201.f / 20.f, 0.2f);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetHealth(), 100.f); // 150 of life, shown against 100
        ExpectScene(run, "race_lava");

        // The mouse turns the camera; the debug keys move the player and switch the arrows off.
        const float yaw = race.GetCamera()->GetRotation()->y;
        InputTestMoveMouse(40, 0, 0);
        run.Frame();
        EXPECT_NE(race.GetCamera()->GetRotation()->y, yaw);
        // (The player keeps its speed: two frames carry it a few units on.)
        run.Frame({}, {TEK_L});
        run.Frame();
        EXPECT_NEAR(race.GetPlayer()->GetPosition()->x, -1450.f, 8.f);
        run.Frame({}, {TEK_O});
        run.Frame();
        EXPECT_NEAR(race.GetPlayer()->GetPosition()->x, -50.f, 8.f);
        EXPECT_TRUE(race.IsDebugCamera());
        run.Frame({}, {TEK_PERIOD});
        EXPECT_FALSE(race.IsDebugCamera());

        PauseByEscape(run, &race);
    });
    EXPECT_EQ(race.GetPlayer(), nullptr);
}

TEST_F(RaceLevelsTest, LongRacePastTheFinishIsWonThatFrameAndThePausingKeysThenLeadToTheMainMenu)
{
    // Each key (or pad button) pauses while racing; once won the same input ends the race.
    struct Case
    {
        int key;       ///< a key tapped, or 0
        WORD buttons;  ///< pad buttons pressed for a frame, or 0
        const char* name;
    };
    const Case cases[] = {
        {TEK_RETURN, 0, "Return"},
        {TEK_ESCAPE, 0, "Escape"},
        {0, XINPUT_GAMEPAD_START, "Start"},
        {0, XINPUT_GAMEPAD_BACK, "Back"},
    };
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    SetPad(0);
    auto press = [&](const Case& c) {
        if (c.key)
            run.Frame({}, {c.key});
        else
        {
            SetPad(c.buttons);
            run.Frame();
            SetPad(0);
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        teGetGameStateManager()->ChangeState(&race);
        run.Frame();
        ASSERT_EQ(run.Current(), &race);
        // A pad connected at the start: the player aims with its right stick.
        EXPECT_TRUE(race.IsPadControl());
        EXPECT_EQ(teGetAction(race.GetPlayer())->GetAim(), &teAimWithPad);

        press(c);
        ASSERT_EQ(run.Current(), &vxGSPauseMenu::Get());
        teGetGameStateManager()->PopState();
        run.Frame();
        ASSERT_EQ(run.Current(), &race);

        // Short of the line the race goes on. The level looks at the player before the world
        // moves it: the frame that carries the player past the line still races, and the next
        // frame's look wins, before the result shows in the frame after.
        vxPlacePlayerBody(race.GetPlayer(), 2190.f, 4.f);
        run.Frame();
        run.Frame();
        EXPECT_EQ(race.GetPhase(), 2);
        vxPlacePlayerBody(race.GetPlayer(), 2210.f, 4.f);
        run.Frame();
        EXPECT_GT(race.GetPlayer()->GetPosition()->x, vxGSLevel1::kFinishX);
        EXPECT_EQ(race.GetPhase(), 2);
        run.Frame();
        EXPECT_EQ(race.GetPhase(), 4);
        EXPECT_FALSE(race.GetTitleQuad()->IsShown());
        run.Frame();
        // The result: the winner's title shown in the world, the score in white.
        EXPECT_TRUE(race.GetTitleQuad()->IsShown());
        EXPECT_EQ(TextureName(race.GetTitleQuad()), L"Resources\\Textures\\Titles\\winrar.png");
        EXPECT_EQ(race.GetScoreLabel()->GetText().rfind(L"Score: ", 0), 0u);
        EXPECT_EQ(race.GetScoreLabel()->GetColor(), 0xFFFFFFFFu);

        press(c);
        EXPECT_EQ(run.Current(), &vxGSMainMenu::Get());
    }
}

TEST_F(RaceLevelsTest, LongRaceClockRunsPastZeroWithNothingHappening)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    // Long frames (the physics keeps to its own step): two minutes pass in about sixty.
    run.core.frameSeconds = 2.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    teGetGameStateManager()->ChangeState(&race);
    run.Frame();
    ASSERT_EQ(run.Current(), &race);
    for (int i = 0; i < 70; ++i)
        run.Frame();
    EXPECT_LT(race.GetRaceClock(), -10.f);
    EXPECT_EQ(race.GetPhase(), 2);
    EXPECT_EQ(run.Current(), &race);
    const float clock = race.GetRaceClock();
    run.Frame();
    EXPECT_FLOAT_EQ(race.GetRaceClock(), clock - 2.f);
}

TEST_F(RaceLevelsTest, LongRacePickUpTakesAllLifeButTheRaceGoesOnWithTheHudAtZeroAndTheGlowUp)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    RoundTrip(run, &race, [&] {
        HealthItem* pickup = FirstOf<HealthItem>(race.GetWorld(), ET_GENERAL);
        ASSERT_NE(pickup, nullptr);
        for (int i = 0; i < 10; ++i)
            run.Frame();
        unsigned w = 0, h = 0;
        const double redBefore = CornerRed(run.Grab(&w, &h), w);

        // Onto the pick-up at the origin.
        vxPlacePlayerBody(race.GetPlayer(), 0.f, 0.5f);
        for (int i = 0; i < 5 && Life(race.GetPlayer()) > 0.f; ++i)
            run.Frame();
        EXPECT_LE(Life(race.GetPlayer()), 0.f);
        EXPECT_EQ(FirstOf<HealthItem>(race.GetWorld(), ET_GENERAL), nullptr); // taken once, gone
        Play(run, 20);
        EXPECT_EQ(run.Current(), &race);
        EXPECT_EQ(race.GetPhase(), 2);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetHealth(), 0.f);
        // The hit glow is at full strength: the screen's rim turns red.
        const std::vector<uint32_t> after = run.Grab(&w, &h);
        ASSERT_FALSE(after.empty());
        EXPECT_GT(CornerRed(after, w), redBefore + 40.0);
        run.Save("race_lava_hit");
    });
}

TEST_F(RaceLevelsTest, LongRaceIntroductionFadesInAndTheCountdownAnnouncesThreeTwoOneGo)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    teGetGameStateManager()->ChangeState(&race);
    run.Frame();
    ASSERT_EQ(run.Current(), &race);
    tePostprocessing* post = teGetRenderer()->GetPostprocessing();
    ASSERT_NE(post, nullptr);

    race.SetPhase(0);
    run.Frame();
    EXPECT_EQ(race.GetPhase(), 0);
    EXPECT_GT(post->GetBrightness(), 50.f); // from a white flash
    int frames = 0;
    for (; race.GetPhase() == 0 && frames < 60; ++frames)
        run.Frame();
    // The fade is below 1 after about 0.93 s.
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 20);
    EXPECT_FLOAT_EQ(post->GetBrightness(), 1.f);
    ASSERT_EQ(race.GetPhase(), 1);

    // The countdown: each number's title and voice in turn, a second apart, then the clock.
    struct Step
    {
        int countdown;
        const wchar_t* title;
        const wchar_t* voice;
    };
    const Step steps[] = {
        {3, L"Resources\\Textures\\Titles\\n3.png", L"Resources\\Sound\\Voice\\3.ogg"},
        {2, L"Resources\\Textures\\Titles\\n2.png", L"Resources\\Sound\\Voice\\2.ogg"},
        {1, L"Resources\\Textures\\Titles\\n1.png", L"Resources\\Sound\\Voice\\1.ogg"},
        {0, L"Resources\\Textures\\Titles\\go.png", L"Resources\\Sound\\Voice\\go.ogg"},
    };
    std::set<int> seen;
    bool clockShown = false;
    for (frames = 0; race.GetPhase() == 1 && frames < 200; ++frames)
    {
        run.Frame();
        if (race.GetPhase() != 1)
            break;
        for (const Step& step : steps)
            if (race.GetCountdown() == step.countdown && race.GetTitleQuad()->IsShown())
            {
                seen.insert(step.countdown);
                EXPECT_EQ(TextureName(race.GetTitleQuad()), step.title) << step.countdown;
                EXPECT_NE(teGetResourceManager()->Find(RPT_SOUNDS, step.voice), nullptr);
            }
        if (!race.GetTitleQuad()->IsShown() && race.GetCountdown() == 0)
            clockShown = race.GetScoreLabel()->GetText() == vxRaceClockText(vxGSLevel1::kRaceSeconds);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(clockShown);
    // 4.8 s after it began the race starts, with the health bar and the camera's pitch straight
    // (its yaw follows the player's speed).
    EXPECT_GE(frames, 95);
    EXPECT_LE(frames, 99);
    EXPECT_EQ(race.GetPhase(), 2);
    EXPECT_TRUE(race.GetHealthBarQuad()->IsShown());
    EXPECT_FALSE(race.GetTitleQuad()->IsShown());
    EXPECT_FLOAT_EQ(race.GetCamera()->GetRotation()->x, 0.f);
    run.Frame();
    EXPECT_LT(race.GetRaceClock(), vxGSLevel1::kRaceSeconds); // the clock now runs
    ExpectScene(run, "race_lava_bar");
}

TEST_F(RaceLevelsTest, LongRaceWithoutItsPlayerFileRunsWithItsCameraAndLeavesCleanly)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    // The run's folder mirrors the content through links: the entity descriptions go.
    std::error_code ignored;
    std::filesystem::remove("Resources/Entities", ignored);
    run.core.frameSeconds = 1.0 / 20.0;
    vxGSLevel1& race = vxGSLevel1::Get();
    RoundTrip(run, &race, [&] {
        EXPECT_EQ(race.GetPlayer(), nullptr);
        ASSERT_NE(race.GetCamera(), nullptr);
        EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), race.GetCamera());
        Play(run, 30);
        run.Frame({TEK_A, TEK_LSHIFT}, {TEK_O, TEK_L, TEK_SPACE});
        EXPECT_EQ(run.Current(), &race);
        EXPECT_EQ(race.GetPhase(), 2);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetHealth(), 0.f);
        PauseByEscape(run, &race);
    });
}

TEST_F(RaceLevelsTest, NightRaceBuildsItsCourseOverTheWaterRacesAndComesBackAfterAPause)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    SetPad(0);
    vxGSLevel0& race = vxGSLevel0::Get();
    RoundTrip(run, &race, [&] {
        teWorld* world = race.GetWorld();
        EXPECT_EQ(race.GetPhase(), 2);
        // The map brings no player: the level made one at the start.
        ASSERT_NE(race.GetPlayer(), nullptr);
        run.Frame();
        EXPECT_NEAR(race.GetPlayer()->GetPosition()->x, -2450.f, 1.f);
        ASSERT_NE(race.GetGoal(), nullptr);
        EXPECT_EQ(race.GetWalls()->GetBricks().size(), 2u * 49u);
        // 400 front lights and two rows of 100 behind, all blue.
        EXPECT_EQ(LightsOf(world, D3DXVECTOR3(0.2f, 0.5f, 1.f)), 600);
        for (int i = 0; i < vxGSLevel0::kLights; ++i)
            ASSERT_NE(race.GetLight(i), nullptr) << i;
        EXPECT_EQ(Planes(world, 5000.f), 2); // the blue plane and the ground sparks
        ASSERT_NE(race.GetPlaneEmitter(), nullptr);
        EXPECT_EQ(race.GetPlaneEmitter()->Width, 5000.f);
        EXPECT_TRUE(race.HasSky());
        ASSERT_NE(SnowOf(race.GetCamera()), nullptr);
        EXPECT_TRUE(SnowOf(race.GetCamera())->IsStarted());
        EXPECT_FLOAT_EQ(vxGetHUD()->GetMaxHealth(), 150.f);
        EXPECT_TRUE(teGetAudioManager()->IsMusicSlotInUse(0));
        // A pad at the start: aimed with the pad, and the controller's pad camera on.
        EXPECT_TRUE(race.IsPadControl());
        EXPECT_EQ(teGetAction(race.GetPlayer())->GetAim(), &teAimWithPad);
        EXPECT_TRUE(vxGameplayController::GetInstance().IsPadCamera());
        EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), race.GetPlayer());

        Play(run, 200);
        EXPECT_EQ(run.Current(), &race);
        EXPECT_EQ(race.GetPhase(), 2);
        EXPECT_GT(race.GetPlayer()->GetPosition()->x, -2450.f);
        EXPECT_GE(race.GetStars()->launched, 8u); // one a second for ten seconds
        EXPECT_LE(race.GetStars()->launched, 12u);
        EXPECT_FLOAT_EQ(vxGetHUD()->GetHealth(), Life(race.GetPlayer()));
        ExpectScene(run, "race_night");

        PauseByEscape(run, &race);
        EXPECT_EQ(vxGameplayController::GetInstance().GetPlayer(), race.GetPlayer());
    });
}

TEST_F(RaceLevelsTest, NightRaceGoalTouchedAsksForTheFireLevelEveryFrameUntilItComes)
{
    teGameRun run;
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    // Without its night sky the race goes on.
    std::error_code ignored;
    std::filesystem::remove("Resources/Skyboxes", ignored);
    vxGSLevel0& race = vxGSLevel0::Get();
    teGetGameStateManager()->ChangeState(&race);
    run.Frame();
    ASSERT_EQ(run.Current(), &race);
    EXPECT_FALSE(race.HasSky());
    // No pad: the player aims at the mouse.
    EXPECT_FALSE(race.IsPadControl());
    EXPECT_EQ(teGetAction(race.GetPlayer())->GetAim(), &teAimAtMouse);

    // The player inside the goal: the world's step brings the contact, which wins the race.
    vxPlacePlayerBody(race.GetPlayer(), 500.f, 5.f);
    race.GetWorld()->Update(1.f / 20.f);
    EXPECT_EQ(race.GetPhase(), 4);
    GameStateManager* states = teGetGameStateManager();
    const size_t pending = states->GetPendingCount();
    race.Update(1.f / 20.f);
    race.Update(1.f / 20.f);
    EXPECT_EQ(states->GetPendingCount(), pending + 2);
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSLevelFire::Get());
}
} // namespace
