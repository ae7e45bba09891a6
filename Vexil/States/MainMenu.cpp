/*
 * Runs the main menu in two steps: a button's callback records the choice (quit acts at once),
 * then Update plays the matching transition frame by frame and asks the state manager for the next
 * state at its end. Load builds the quads, buttons and focus ring, Init sets the volumes, and
 * Resume puts offsets, fade and choice back to idle. The waterfall offsets and the fade live in
 * members that are changed first and then written to the quads' effects.
 */
#include "Vexil/States/MainMenu.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiFocusNavigator.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/LevelIntro.h"
#include "Vexil/States/SettingsMenu.h"

namespace
{
const wchar_t* const kMusic = L"Resources\\Sound\\Music\\Power.ogg";
constexpr unsigned kMusicLoopStartMs = 13550;
constexpr unsigned kMusicLoopEndMs = 107000;
constexpr float kMenuMusicVolume = 0.3f;
constexpr float kMenuEffectsVolume = 0.7f;
constexpr float kWaterfallAStart = 0.3f;
constexpr float kWaterfallBStart = 1.8f;
constexpr float kWaterfallBLoad = 1.7f;
constexpr float kDriftEnd = -1.6f; ///< waterfall A stops drifting below this offset

struct ButtonSpec
{
    int x, y, width, height;
    const wchar_t* up;
    const wchar_t* over;
    int userData;
};

// One picture serves for both pressed and hovered. The user data is the Choice value that
// MainMenuButtonCallback gets back. The button goes to the container that is active at this
// moment, so the menu's own must already be pushed.
teGuiButton* MakeButton(const ButtonSpec& spec)
{
    auto* button = new teGuiButton;
    button->Create(spec.x, spec.y, spec.width, spec.height);
    button->SetUpTexture(spec.up, 0);
    button->SetDownTexture(spec.over, 0);
    button->SetOverTexture(spec.over, 0);
    button->SetClickCallback(&MainMenuButtonCallback, spec.userData);
    if (teGuiContainer* gui = teGetActiveGuiContainer())
        gui->Add(button);
    return button;
}

// Sets both directions in one call, so tabbing back undoes tabbing forward. The ring closes only
// because the last call leads from credits to new game.
void Link(teGuiElement* from, teGuiElement* to)
{
    from->SetNextTab(to);
    to->SetPrevTab(from);
}
} // namespace

// Quit leaves m_choice as it was, which is ChoiceNone in an idle menu, so Update then starts no
// transition. For the other buttons the two fields together start one.
void MainMenuButtonCallback(int userData)
{
    vxGSMainMenu& menu = vxGSMainMenu::Get();
    menu.m_choiceMade = 1;
    if (userData == vxGSMainMenu::ChoiceQuit)
    {
        if (WindowManager* window = teGetWindowManager())
            window->Quit();
        return;
    }
    menu.m_choice = userData;
}

// Covers a menu destroyed while still loaded; after Unload both pointers are null and the deletes
// do nothing.
vxGSMainMenu::~vxGSMainMenu()
{
    delete m_timer;
    delete m_navigator;
}

teGuiButton* vxGSMainMenu::GetButton(int choice) const
{
    switch (choice)
    {
    case ChoiceNewGame: return m_newGame;
    case ChoiceSettings: return m_settings;
    case ChoiceCredits: return m_credits;
    case ChoiceQuit: return m_quit;
    case ChoiceHowToPlay: return m_howToPlay;
    default: return nullptr;
    }
}

// The world and container are pushed first because the camera, quads and buttons made below go
// into them. The order in which the quads are added matters too: background, waterfalls, title,
// then the fade.
void vxGSMainMenu::Load()
{
    vxPushWorldAndGui();
    InputManager* input = teGetInputManager();
    m_pad = input ? input->GetController(0) : nullptr;
    m_ownCamera = vxCreateFrontEndCamera();

    const float width = vxScreenWidth();
    const float height = vxScreenHeight();
    vxAddFullScreenQuad(L"Resources\\Textures\\Titles\\mainbg.png", 2);
    delete m_timer;
    m_timer = new teTimer;

    const wchar_t* noise = L"Resources\\Textures\\Volume\\NoiseVolume.dds";
    m_waterfallA = vxAddScreenQuad(0.f, 0.f, width, height, 0, noise, 2, 1);
    m_waterfallAEffect = vxSetQuadEffect(m_waterfallA, L"Resources\\Shaders\\Effects\\waterfall_menu.fx");
    m_waterfallAOffset = kWaterfallAStart;
    vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);

    // This layer starts at y 400 and is height - 350 tall, so it ends 50 below the screen's lower
    // edge: with a height of 720 it spans 400 to 770.
    m_waterfallB = vxAddScreenQuad(0.f, 400.f, width, height - 350.f, 0, noise, 2, 1);
    m_waterfallBEffect = vxSetQuadEffect(m_waterfallB, L"Resources\\Shaders\\Effects\\waterfall_settings_red.fx");
    // Resume replaces this value with 1.8, so the settings scroll starts from there.
    m_waterfallBOffset = kWaterfallBLoad;
    vxSetEffectFloat(m_waterfallBEffect, "uvOffset", m_waterfallBOffset);

    m_title = vxAddFullScreenQuad(L"Resources\\Textures\\Titles\\title.png", 2);
    // Added last, so the fade covers everything else.
    m_blank = vxAddFullScreenQuad(L"Resources\\Textures\\blacky.png", 2);
    m_blankEffect = vxSetQuadEffect(m_blank, L"Resources\\Shaders\\Effects\\blank.fx");
    m_blanking = 0.f;
    vxSetEffectFloat(m_blankEffect, "blanking", m_blanking);

    delete m_navigator;
    m_navigator = new teGuiFocusNavigator;
    m_newGame = MakeButton({20, 560, 393, 46, L"Resources\\Gui\\new_game_up.png", L"Resources\\Gui\\new_game_over.png",
                            ChoiceNewGame});
    m_settings = MakeButton({205, 630, 393, 46, L"Resources\\Gui\\settings_up.png",
                             L"Resources\\Gui\\settings_over.png", ChoiceSettings});
    m_quit = MakeButton({655, 630, 393, 46, L"Resources\\Gui\\quit_up.png", L"Resources\\Gui\\quit_over.png", ChoiceQuit});
    m_credits = MakeButton({872, 560, 393, 46, L"Resources\\Gui\\credits_up.png", L"Resources\\Gui\\credits_over.png",
                            ChoiceCredits});
    m_howToPlay = MakeButton({444, 560, 393, 46, L"Resources\\Gui\\hplay_up.png", L"Resources\\Gui\\hplay_over.png",
                              ChoiceHowToPlay});
    // One ring: new game, settings, how to play, quit, credits, new game.
    Link(m_newGame, m_settings);
    Link(m_settings, m_howToPlay);
    Link(m_howToPlay, m_quit);
    Link(m_quit, m_credits);
    Link(m_credits, m_newGame);
    for (teGuiButton* button : {m_newGame, m_settings, m_howToPlay, m_quit, m_credits})
        m_navigator->Add(button);
    m_choiceMade = 0;
    m_choice = ChoiceNone;
}

// Both Init and Resume call this, since a state popped off the menu brings back only Resume. The
// loop count -1 is FMOD's value for endless looping; each repeat goes back to 13.55 s, so the
// opening of the track is heard only once per start.
void vxGSMainMenu::StartMusic()
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (!resources || !audio)
        return;
    teSound* music = resources->GetSound(kMusic, true, 0);
    if (music)
        music->SetLoop(kMusicLoopStartMs, kMusicLoopEndMs, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    audio->PlayMusic(music);
    audio->RestartMusic();
}

// The volumes are set here and not in Resume, so values changed in the settings menu are not
// overwritten when that menu pops.
void vxGSMainMenu::Init()
{
    StartMusic();
    if (teAudioManager* audio = teGetAudioManager())
    {
        audio->SetMusicVolume(kMenuMusicVolume, true);
        audio->SetSoundEffectsVolume(kMenuEffectsVolume, true);
    }
}

// Transitions call this with false in every frame, so hiding has to stay harmless when repeated.
// The pointers are null before Load and after Unload, hence the tests.
void vxGSMainMenu::ShowButtonsAndTitle(bool show)
{
    for (teGuiButton* button : {m_newGame, m_settings, m_quit, m_credits, m_howToPlay})
        if (button)
        {
            if (show)
                button->Show();
            else
                button->Hide();
        }
    if (m_title)
    {
        if (show)
            m_title->Show();
        else
            m_title->Hide();
    }
}

void vxGSMainMenu::Resume()
{
    if (teRenderer* renderer = teGetRenderer())
    {
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(1.f);
        renderer->DisableDeferredShading();
    }
    m_waterfallAOffset = kWaterfallAStart;
    m_waterfallBOffset = kWaterfallBStart;
    m_blanking = 0.f;
    vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);
    vxSetEffectFloat(m_waterfallBEffect, "uvOffset", m_waterfallBOffset);
    vxSetEffectFloat(m_blankEffect, "blanking", m_blanking);
    ShowButtonsAndTitle(true);
    // Without this reset, a menu uncovered by a pop would still hold the old choice, run the same
    // transition again and push the same state once more.
    m_choiceMade = 0;
    m_choice = ChoiceNone;
    StateResumeCamera(m_ownCamera);
    StartMusic();
}

// The fade grows by dt, so it takes about one second at any frame rate: with frames of 0.25 s the
// fourth call returns true.
bool vxGSMainMenu::FadeOut(float dt)
{
    ShowButtonsAndTitle(false);
    m_blanking += dt;
    vxSetEffectFloat(m_blankEffect, "blanking", m_blanking);
    return m_blanking >= 1.f;
}

// The limit is tested before the step, so the offset can end up to one dt below -1.6. A one-second
// fade takes it only from 0.3 to about -0.7.
void vxGSMainMenu::DriftWaterfall(float dt)
{
    if (m_waterfallAOffset < kDriftEnd)
        return;
    m_waterfallAOffset -= dt;
    vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);
}

void vxGSMainMenu::Update(float dt)
{
    if (m_navigator)
        m_navigator->Update();
    if (m_choiceMade != 1)
        return;
    GameStateManager* states = teGetGameStateManager();
    switch (m_choice)
    {
    case ChoiceNewGame:
    case ChoiceCredits:
    case ChoiceHowToPlay:
        // FadeOut stands first in the condition, so the fade advances even when there is no state
        // manager.
        if (FadeOut(dt) && states)
        {
            if (m_choice == ChoiceNewGame)
            {
                // The intro is one shared object and keeps its flag, so new game must clear what
                // an earlier how-to-play run set. In both branches the flag is set before the
                // state is requested.
                vxGSLevelIntro::Get().SetHowToPlay(false);
                states->ChangeState(&vxGSLevelIntro::Get());
            }
            else if (m_choice == ChoiceCredits)
                states->PushState(&vxGSCredits::Get());
            else
            {
                vxGSLevelIntro::Get().SetHowToPlay(true);
                states->PushState(&vxGSLevelIntro::Get());
            }
        }
        DriftWaterfall(dt);
        break;
    case ChoiceSettings:
        ShowButtonsAndTitle(false);
        // The offset grows from 0.3 by dt, so the scroll lasts about 0.38 s. At 60 frames a
        // second, 23 steps bring it to 0.683, and the next frame pushes the settings menu instead
        // of moving; waterfall B has by then gone from 1.8 to about 1.42.
        if (m_waterfallAOffset > kSettingsScrollEnd)
        {
            if (states)
                states->PushState(&vxGSSettingsMenu::Get());
            break;
        }
        m_waterfallAOffset += dt;
        m_waterfallBOffset -= dt;
        vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);
        vxSetEffectFloat(m_waterfallBEffect, "uvOffset", m_waterfallBOffset);
        break;
    default:
        break;
    }
}

// The navigator is deleted before the container, while the buttons it refers to still exist.
// Popping the container and world ends the buttons, quads and camera, so their pointers are
// cleared to let the null tests elsewhere work.
void vxGSMainMenu::Unload()
{
    delete m_timer;
    m_timer = nullptr;
    delete m_navigator;
    m_navigator = nullptr;
    StateUnloadWorld();
    m_newGame = m_settings = m_quit = m_credits = m_howToPlay = nullptr;
    m_title = m_waterfallA = m_waterfallB = m_blank = nullptr;
    m_waterfallAEffect = m_blankEffect = m_waterfallBEffect = nullptr;
    m_ownCamera = nullptr;
}
