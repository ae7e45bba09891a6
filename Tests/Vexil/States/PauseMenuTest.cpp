// The pause menu over a playing level: its first opening frame moves nothing however long it was,
// the bars slide in and out at eight screen widths a second, its buttons' callback drives the
// modes, and the master volume the player set comes back when it leaves or when the settings
// menu is pushed over it.
#include "Tests/Vexil/States/StatesFixture.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Primitives.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/SettingsMenu.h"

namespace
{

class PauseMenuTest : public StatesFixture
{
protected:
    void Pause()
    {
        Enter(&g_testLevel);
        States().PushState(&vxGSPauseMenu::Get());
        States().ApplyPendingChanges();
        ASSERT_EQ(Top(), &vxGSPauseMenu::Get());
    }
    float Width() { return static_cast<float>(teGetWindowManager()->GetScreenRect().right); }
};

TEST_F(PauseMenuTest, TheFirstOpeningFrameMovesNothingHoweverLongItWas)
{
    Pause();
    vxGSPauseMenu& pause = vxGSPauseMenu::Get();
    core->frameSeconds = 1.0; // a slow first frame
    Frame();
    EXPECT_FLOAT_EQ(pause.GetTopBar()->GetPosition()->x, -Width());
    EXPECT_FLOAT_EQ(pause.GetBottomBar()->GetPosition()->x, Width());
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeOpening);
    core->frameSeconds = 1.0 / 64.0;
    Frame(); // this frame's dt is the slow frame's second: the bars meet at once
    Frame();
    EXPECT_FLOAT_EQ(pause.GetTopBar()->GetPosition()->x, 0.f);
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeMenu);
    EXPECT_TRUE(pause.GetButton(vxGSPauseMenu::ButtonBackToGame)->IsVisible());
    EXPECT_TRUE(pause.GetTitle()->IsShown());
    EXPECT_FALSE(pause.GetButton(vxGSPauseMenu::ButtonYes)->IsVisible());
}

TEST_F(PauseMenuTest, TheButtonsDriveTheModes)
{
    Pause();
    vxGSPauseMenu& pause = vxGSPauseMenu::Get();
    Frames(10);
    ASSERT_EQ(pause.GetMode(), vxGSPauseMenu::ModeMenu);
    PauseMenuButtonCallback(vxGSPauseMenu::ButtonBackToMenu);
    Frame();
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeConfirm);
    EXPECT_TRUE(pause.GetAreYouSure()->IsShown());
    EXPECT_FALSE(pause.GetTitle()->IsShown());
    PauseMenuButtonCallback(vxGSPauseMenu::ButtonNo);
    Frame();
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeMenu);
    EXPECT_FALSE(pause.GetAreYouSure()->IsShown());
    // Escape during the question closes the menu and returns to the game.
    PauseMenuButtonCallback(vxGSPauseMenu::ButtonBackToMenu);
    Frame();
    Press(TEK_ESCAPE);
    EXPECT_EQ(pause.GetMode(), vxGSPauseMenu::ModeClosing);
    Frames(12);
    EXPECT_EQ(Top(), &g_testLevel);
}

TEST_F(PauseMenuTest, YesChangesToTheMainMenuAtOnce)
{
    Pause();
    Frames(10);
    PauseMenuButtonCallback(vxGSPauseMenu::ButtonYes);
    States().ApplyPendingChanges();
    EXPECT_EQ(Top(), &vxGSMainMenu::Get());
    EXPECT_EQ(States().GetStateCount(), 1u);
}

TEST_F(PauseMenuTest, TheMasterVolumeOfTheSliderComesBackAroundTheSettingsMenuAndOnLeaving)
{
    teAudioManager* audio = teGetAudioManager();
    ASSERT_NE(audio, nullptr);
    audio->SetMasterVolume(0.8f, true);
    Pause();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.f);
    Frames(10);
    PauseMenuButtonCallback(vxGSPauseMenu::ButtonSettings);
    States().ApplyPendingChanges();
    ASSERT_EQ(Top(), &vxGSSettingsMenu::Get());
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.8f) << "heard while the sliders move";
    teGuiSlider* master = vxGSSettingsMenu::Get().GetSlider(vxGSSettingsMenu::SliderMaster);
    EXPECT_FLOAT_EQ(master->GetCurrent(), 0.8f);
    master->SetCurrent(0.5f);
    Frame();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.5f);
    Press(TEK_ESCAPE);
    Frame();
    ASSERT_EQ(Top(), &vxGSPauseMenu::Get());
    EXPECT_EQ(vxGSPauseMenu::Get().GetMode(), vxGSPauseMenu::ModeMenu);
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.f) << "muted again";
    Press(TEK_RETURN);
    Frames(12);
    EXPECT_EQ(Top(), &g_testLevel);
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.5f);
}

TEST_F(PauseMenuTest, EachPauseCountsItsLoadSoItsBarsGetVertexDataOfTheirOwn)
{
    Pause();
    const int first = vxGSPauseMenu::Get().GetLoadCount();
    Frames(10);
    Press(TEK_ESCAPE);
    Frames(12);
    ASSERT_EQ(Top(), &g_testLevel);
    States().PushState(&vxGSPauseMenu::Get());
    States().ApplyPendingChanges();
    EXPECT_EQ(vxGSPauseMenu::Get().GetLoadCount(), first + 1);
    Frame();
    EXPECT_FLOAT_EQ(vxGSPauseMenu::Get().GetTopBar()->GetPosition()->x, -Width()) << "the new bars start outside";
}

} // namespace
