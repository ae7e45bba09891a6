// The demo chain: the build option's hand-over starts at the logo, the logo leaves for the intro
// after 3.5 s or on a key, the intro leaves for the menu on a key, the menu lays out its rows of
// buttons and pushes by keys (several in one frame), the options menu returns on Escape, no
// screen of the chain shows the game's HUD, and Escape in the menu ends the program.
#include "Tests/Demos/DemosFixture.h"

#include "Demos/DemoCommon.h"
#include "Editor/GuiLayoutEditor.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/Video.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Scene/World.h"
#include "Vexil/HUD.h"

namespace
{

using ChainTest = DemosFixture;

// Takes the first state from the frame hook instead of naming it, then leaves the logo by its
// time-out and the intro by a key. The other way out of the logo, by a key, has its own test
// below.
TEST_F(ChainTest, TheDemoHandOverMakesTheLogoTheFirstStateAndTheChainReachesTheMenu)
{
    teHandOverDemosFirst();
    ASSERT_TRUE(teGetFrameHooks().firstState);
    EXPECT_EQ(teGetFrameHooks().firstState(), &GameStateLogo::Get());
    Enter(teGetFrameHooks().firstState());
    Frames(2);
    EXPECT_EQ(Top(), &GameStateLogo::Get());
    EXPECT_SCENE(ReadFrame(), "logo");
    // With one-second steps the logo's clock stands just over 3 s after three frames, short of its
    // 3.5 s limit, and the fourth frame carries it past.
    core->frameSeconds = 1.0;
    Frames(3); // 3 s and a bit: still the logo
    EXPECT_EQ(Top(), &GameStateLogo::Get());
    Frame();
    ASSERT_EQ(Top(), &GameStateIntro::Get());
    EXPECT_EQ(GameStateLogo::Get().GetTimer(), nullptr) << "the logo's timer goes with it";
    // The step must be short again before the video runs, since FramesWithSound sizes each mix
    // from frameSeconds: 100 frames of 0.1 s advance picture and sound together by 10 s.
    core->frameSeconds = 1.0 / 10.0;
    FramesWithSound(100);
    ASSERT_NE(GameStateIntro::Get().GetVideo(), nullptr);
    EXPECT_TRUE(GameStateIntro::Get().GetVideo()->IsOpened());
    EXPECT_SCENE(ReadFrame(), "intro video");
    Press(TEK_RETURN);
    EXPECT_EQ(Top(), &GameStateMainMenu::Get());
    EXPECT_EQ(GameStateIntro::Get().GetVideo(), nullptr);
    EXPECT_EQ(States().GetStateCount(), 1u) << "changes all the way: the menu is alone";
    EXPECT_EQ(Worlds(), 1u);
    Frame();
    EXPECT_SCENE(ReadFrame(), "demo menu");
}

TEST_F(ChainTest, ASkipKeyLeavesTheLogoAtOnceAndTogetherWithTheTimeOutReloadsTheIntro)
{
    Enter(&GameStateLogo::Get());
    Frame();
    Press(TEK_SPACE);
    EXPECT_EQ(Top(), &GameStateIntro::Get());

    Enter(&GameStateLogo::Get());
    Frame();
    // A single 4 s step is longer than the logo's 3.5 s, so the frame that sees Escape also sees
    // the time-out.
    core->frameSeconds = 4.0;
    Press(TEK_ESCAPE); // key and time out in one frame: two changes to the intro
    EXPECT_EQ(Top(), &GameStateIntro::Get());
    EXPECT_EQ(States().GetStateCount(), 1u);
    EXPECT_EQ(Worlds(), 1u) << "the first intro was unloaded by the second change";
}

TEST_F(ChainTest, TheMenuButtonsStandInRowsAtTheScreensMiddle)
{
    EnterMenu();
    teGuiContainer* gui = teGetActiveGuiContainer();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->GetWidgetCount(), static_cast<size_t>(GameStateMainMenu::kButtonCount));
    // 640 x 360: first row at trunc(360 x 0.18) = 64, rows trunc(360 x 0.12) = 43 apart.
    EXPECT_EQ(GameStateMainMenu::Get().GetRowSpacing(), 43);
    // Six spacings below the first row: 64 + 258 = 322, still inside the 360-pixel height.
    EXPECT_EQ(GameStateMainMenu::Get().GetNextRowY(), 64 + 6 * 43);
    EXPECT_NE(teWorld::GetActive(), nullptr);
}

TEST_F(ChainTest, KeysPressedInOneFrameEachPushTheirStateInTableOrder)
{
    EnterMenu();
    // Both keys go down before the one Frame call. Two Press calls would run a frame each and so
    // test the pushes separately.
    InputTestSetKey(TEK_A, true);
    InputTestSetKey(TEK_1, true);
    Frame();
    InputTestSetKey(TEK_A, false);
    InputTestSetKey(TEK_1, false);
    // The menu, the options menu pushed by 1 and the physics demo pushed by A.
    ASSERT_EQ(States().GetStateCount(), 3u);
    EXPECT_EQ(Top(), &GameStatePhysicsDemo1::Get()) << "1 is tested before A: A's push ends on top";
    EXPECT_EQ(Worlds(), 3u);
    // With both keys up again, a further frame must leave the same state on top.
    Frame();
    EXPECT_EQ(Top(), &GameStatePhysicsDemo1::Get());
}

TEST_F(ChainTest, EightOpensTheGuiLayoutEditorWhenOneIsHandedOver)
{
    EnterMenu();
    // The editor function is set through a static call and outlives a single test, so it is
    // cleared here for a known start and again at the end.
    GameStateMainMenu::SetGuiEditor(nullptr);
    Press(TEK_8);
    EXPECT_EQ(States().GetStateCount(), 1u) << "no editor handed over: the key does nothing";
    Frame(); // the key seen up again
    GameStateMainMenu::SetGuiEditor([]() -> GameState* { return &teGameStateGuiEditor::Get(); });
    Press(TEK_8);
    ASSERT_EQ(States().GetStateCount(), 2u);
    EXPECT_EQ(Top(), &teGameStateGuiEditor::Get());
    Frame();
    EXPECT_EQ(Top(), &teGameStateGuiEditor::Get());
    GameStateMainMenu::SetGuiEditor(nullptr);
}

TEST_F(ChainTest, TheOptionsMenuShowsFourSlidersThatChangeNoVolumeAndEscapeReturns)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_1, &GameStateOptionsMenu::Get()));
    for (int row = 0; row < GameStateOptionsMenu::kRows; ++row)
    {
        teGuiSlider* slider = GameStateOptionsMenu::Get().GetSlider(row);
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->GetCurrent(), 50.f);
    }
    teGuiContainer* gui = teGetActiveGuiContainer();
    ASSERT_NE(gui, nullptr);
    // Only the sum is checked, so how the eight items divide between widgets and labels is left
    // open.
    EXPECT_EQ(gui->GetWidgetCount() + gui->GetLabelCount(), 8u);
    Frame();
    EXPECT_SCENE(ReadFrame(), "options menu");
    EXPECT_TRUE(LeaveByEscape());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
    EXPECT_EQ(GameStateOptionsMenu::Get().GetSlider(0), nullptr);
}

TEST_F(ChainTest, NoScreenOfTheChainShowsTheGamesHUD)
{
    ASSERT_NE(vxGetHUD(), nullptr);
    // The HUD is made visible first. Otherwise the checks below could pass on a HUD that was
    // hidden all along.
    vxGetHUD()->Show();
    Enter(&GameStateLogo::Get());
    Frame();
    EXPECT_FALSE(vxGetHUD()->IsVisible()) << "logo";
    Press(TEK_SPACE);
    ASSERT_EQ(Top(), &GameStateIntro::Get());
    EXPECT_FALSE(vxGetHUD()->IsVisible()) << "intro video";
    Frame(); // Space seen up again
    Press(TEK_SPACE);
    ASSERT_EQ(Top(), &GameStateMainMenu::Get());
    EXPECT_FALSE(vxGetHUD()->IsVisible()) << "demo menu";

    // Without an editor handed over, 8 pushes nothing and OpenByKey would fail for that row of the
    // table.
    GameStateMainMenu::SetGuiEditor([]() -> GameState* { return &teGameStateGuiEditor::Get(); });
    const struct
    {
        int key;
        GameState* state;
    } demos[] = {
        {TEK_RETURN, &GameStateAsteroid::Get()},       {TEK_1, &GameStateOptionsMenu::Get()},
        {TEK_8, &teGameStateGuiEditor::Get()},         {TEK_D, &GameStateDeferredTest::Get()},
        {TEK_A, &GameStatePhysicsDemo1::Get()},        {TEK_Z, &GameStatePhysicsDemo2::Get()},
        {TEK_N, &ParticleLevel::Get()},                {TEK_M, &GameStateTechDemo::Get()},
        {TEK_NUMPAD0, &TestLevel::Get()},
    };
    for (const auto& demo : demos)
    {
        ASSERT_TRUE(OpenByKey(demo.key, demo.state)) << demo.key;
        // Gives the opened state one more frame, so a HUD shown by its update would be caught too.
        Frame();
        EXPECT_FALSE(vxGetHUD()->IsVisible()) << demo.key;
        // The next key only works from the menu, and OpenByKey expects exactly two states, so a
        // demo that stays on the stack stops the test here.
        ASSERT_TRUE(LeaveByEscape()) << demo.key;
        EXPECT_FALSE(vxGetHUD()->IsVisible()) << "back in the menu from " << demo.key;
    }
    GameStateMainMenu::SetGuiEditor(nullptr);
}

TEST_F(ChainTest, EscapeInTheMenuEndsTheProgram)
{
    EnterMenu();
    InputTestSetKey(TEK_ESCAPE, true);
    core->RunFrame();
    InputTestSetKey(TEK_ESCAPE, false);
    bool quit = false;
    MSG message;
    // The inner loop empties the queue even after WM_QUIT is seen. The outer loop allows up to ten
    // passes and stops once it was found.
    for (int i = 0; i < 10 && !quit; ++i)
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                quit = true;
            TranslateMessage(&message);
            // Dispatching matters because a window procedure may queue WM_QUIT only while handling
            // an earlier message. WM_QUIT itself has no window, so dispatching it does nothing.
            DispatchMessageW(&message);
        }
    EXPECT_TRUE(quit);
}

} // namespace
