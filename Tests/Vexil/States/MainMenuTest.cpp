// The main menu's transitions at 60 frames a second: the fade to black before the level intro
// takes about a second, the scroll to the settings menu about 0.38 s, both with the buttons
// hidden; how to play pushes the intro and its pop brings the menu back idle; every arrival by a
// change resets the music and effect volumes.
#include "Tests/Vexil/States/StatesFixture.h"

#include "Engine/Gui/GuiButton.h"
#include "Engine/Render/AudioManager.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/LevelIntro.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/SettingsMenu.h"

namespace
{

using MainMenuTest = StatesFixture;
using C = vxGSMainMenu::Choice;

TEST_F(MainMenuTest, NewGameFadesOutForAboutASecondThenChangesToTheIntro)
{
    Enter(&vxGSMainMenu::Get());
    vxGSLevelIntro::Get().SetHowToPlay(true);
    MainMenuButtonCallback(C::ChoiceNewGame);
    Frame();
    vxGSMainMenu& menu = vxGSMainMenu::Get();
    for (int choice : {C::ChoiceNewGame, C::ChoiceSettings, C::ChoiceQuit, C::ChoiceCredits, C::ChoiceHowToPlay})
        EXPECT_FALSE(menu.GetButton(choice)->IsVisible()) << choice;
    const int frames = FramesUntil(&vxGSLevelIntro::Get(), 200);
    EXPECT_GE(frames, 57);
    EXPECT_LE(frames, 62);
    EXPECT_FALSE(vxGSLevelIntro::Get().IsHowToPlay());
    EXPECT_EQ(States().GetStateCount(), 1u) << "a change";
}

TEST_F(MainMenuTest, HowToPlayPushesTheIntroAndItsPopBringsTheMenuBackIdle)
{
    Enter(&vxGSMainMenu::Get());
    MainMenuButtonCallback(C::ChoiceHowToPlay);
    FramesUntil(&vxGSLevelIntro::Get(), 200);
    ASSERT_EQ(Top(), &vxGSLevelIntro::Get());
    EXPECT_TRUE(vxGSLevelIntro::Get().IsHowToPlay());
    EXPECT_EQ(States().GetStateCount(), 2u);
    States().PopState();
    States().ApplyPendingChanges();
    vxGSMainMenu& menu = vxGSMainMenu::Get();
    EXPECT_EQ(Top(), &menu);
    EXPECT_FLOAT_EQ(menu.GetBlanking(), 0.f);
    EXPECT_FLOAT_EQ(menu.GetWaterfallAOffset(), 0.3f);
    EXPECT_FLOAT_EQ(menu.GetWaterfallBOffset(), 1.8f);
    EXPECT_EQ(menu.GetChoice(), C::ChoiceNone);
    EXPECT_FALSE(menu.IsChoiceMade());
    EXPECT_TRUE(menu.GetButton(C::ChoiceHowToPlay)->IsVisible());
}

TEST_F(MainMenuTest, CreditsArePushedAfterTheFade)
{
    Enter(&vxGSMainMenu::Get());
    MainMenuButtonCallback(C::ChoiceCredits);
    FramesUntil(&vxGSCredits::Get(), 200);
    EXPECT_EQ(Top(), &vxGSCredits::Get());
    EXPECT_EQ(States().GetStateCount(), 2u);
}

TEST_F(MainMenuTest, SettingsScrollsTheWaterfallForAbout038Seconds)
{
    Enter(&vxGSMainMenu::Get());
    MainMenuButtonCallback(C::ChoiceSettings);
    const int frames = FramesUntil(&vxGSSettingsMenu::Get(), 200);
    // 0.3 to past 0.68 by 1/60 a frame is 23 frames, then one more for the test.
    EXPECT_GE(frames, 23);
    EXPECT_LE(frames, 25);
    EXPECT_GT(vxGSMainMenu::Get().GetWaterfallAOffset(), vxGSMainMenu::kSettingsScrollEnd);
    EXPECT_FALSE(vxGSMainMenu::Get().GetButton(C::ChoiceNewGame)->IsVisible());
}

TEST_F(MainMenuTest, EveryArrivalByAChangeResetsTheMusicAndEffectVolumes)
{
    teAudioManager* audio = teGetAudioManager();
    ASSERT_NE(audio, nullptr);
    Enter(&g_testScreen);
    audio->SetMusicVolume(0.9f, true);
    audio->SetSoundEffectsVolume(0.1f, true);
    audio->SetMasterVolume(0.5f, true);
    Enter(&vxGSMainMenu::Get());
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->GetSoundEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.5f) << "the master volume is the player's";
    EXPECT_TRUE(audio->IsMusicSlotInUse(0));
}

} // namespace
