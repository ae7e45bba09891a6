// The test screen: pushed on the demo menu it draws its effect quad, ball, label and button, its
// time runs on across visits, no key takes it off (Escape does nothing there), and each visit
// deletes what only the state held once it is popped.
#include "Tests/Demos/DemosFixture.h"

#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Render/Effect.h"

namespace
{

using TestScreenTest = DemosFixture;

TEST_F(TestScreenTest, TheScreenDrawsItsOwnPiecesIgnoresEscapeAndLeavesClean)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    const float timeBefore = GameStateTupaOK::GetTime();
    for (int visit = 0; visit < 2; ++visit)
    {
        States().PushState(&GameStateTupaOK::Get());
        States().ApplyPendingChanges();
        ASSERT_EQ(Top(), &GameStateTupaOK::Get());
        ASSERT_NE(GameStateTupaOK::Get().GetLabel(), nullptr);
        EXPECT_EQ(GameStateTupaOK::Get().GetLabel()->GetText(), L"Testing...");
        ASSERT_NE(GameStateTupaOK::Get().GetEffect(), nullptr);
        EXPECT_TRUE(GameStateTupaOK::Get().GetEffect()->IsLoaded());
        EXPECT_EQ(teGetActiveGuiContainer()->GetWidgetCount(), 1u) << "the button";
        Frames(10);
        EXPECT_SCENE(ReadFrame(), "test screen");
        EXPECT_FALSE(LeaveByEscape()) << "visit " << visit;
        EXPECT_EQ(Top(), &GameStateTupaOK::Get()) << "Escape does nothing here";
        ASSERT_NE(GameStateTupaOK::Get().GetLabel(), nullptr);
        States().PopState();
        States().ApplyPendingChanges();
        ASSERT_EQ(Top(), &GameStateMainMenu::Get());
        EXPECT_EQ(GameStateTupaOK::Get().GetLabel(), nullptr);
        EXPECT_EQ(GameStateTupaOK::Get().GetEffect(), nullptr);
        EXPECT_EQ(Worlds(), worlds);
        EXPECT_EQ(Containers(), containers);
    }
    EXPECT_NEAR(GameStateTupaOK::GetTime() - timeBefore, 24.f / 60.f, 0.05f) << "the time runs on across visits";
}

} // namespace
