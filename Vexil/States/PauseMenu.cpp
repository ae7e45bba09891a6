/*
 * Drives the pause screen with one mode variable. Init sets it to opening, Update slides the bars
 * in and moves on to the menu, and the button callback or HandleInput switches to the question,
 * back, or to closing. Update shows the widgets that fit the menu and question modes, so whoever
 * changes the mode need not touch them. Resume and Pause enclose the time the menu is on top,
 * muting the sound and giving it back.
 */
#include "Vexil/States/PauseMenu.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/SettingsMenu.h"

namespace
{
constexpr float kBarHeight = 100.f;
constexpr int kTopBarIndexBase = 18755;
constexpr int kBottomBarIndexBase = 18756;

struct ButtonSpec
{
    int x, y, width, height;
    const wchar_t* up;
    const wchar_t* over;
    int userData;
};
// The menu buttons and the yes/no pair share one strip at y 28 and overlap: yes covers x 121 to
// 364, inside back to menu at 25 to 418. Only one group may therefore be shown at a time. The
// order of the rows is free, as Load files each button under its user data.
const ButtonSpec kButtons[] = {
    {25, 28, 393, 46, L"Resources\\Gui\\backMenu_up.png", L"Resources\\Gui\\backMenu_over.png",
     vxGSPauseMenu::ButtonBackToMenu},
    {443, 28, 393, 46, L"Resources\\Gui\\settings_up.png", L"Resources\\Gui\\settings_over.png",
     vxGSPauseMenu::ButtonSettings},
    {861, 28, 393, 46, L"Resources\\Gui\\backGame_up.png", L"Resources\\Gui\\backGame_over.png",
     vxGSPauseMenu::ButtonBackToGame},
    {121, 28, 243, 46, L"Resources\\Gui\\yes_up.png", L"Resources\\Gui\\yes_over.png", vxGSPauseMenu::ButtonYes},
    {916, 28, 243, 46, L"Resources\\Gui\\no_up.png", L"Resources\\Gui\\no_over.png", vxGSPauseMenu::ButtonNo},
};

// Accepts null, so the Show functions can run before Load or after Unload. The second overload
// does the same for quads, which are entities and not GUI elements.
void SetShown(teGuiElement* element, bool show)
{
    if (!element)
        return;
    if (show)
        element->Show();
    else
        element->Hide();
}

void SetShown(Entity* entity, bool show)
{
    if (!entity)
        return;
    if (show)
        entity->Show();
    else
        entity->Hide();
}
} // namespace

// Three buttons only set the mode, which the next Update acts on. Settings and yes go to the state
// manager, and settings leaves the mode alone, so Resume later finds it past opening.
void PauseMenuButtonCallback(int userData)
{
    vxGSPauseMenu& menu = vxGSPauseMenu::Get();
    GameStateManager* states = teGetGameStateManager();
    switch (userData)
    {
    case vxGSPauseMenu::ButtonBackToGame: menu.SetMode(vxGSPauseMenu::ModeClosing); break;
    case vxGSPauseMenu::ButtonBackToMenu: menu.SetMode(vxGSPauseMenu::ModeConfirm); break;
    case vxGSPauseMenu::ButtonSettings:
        if (states)
            states->PushState(&vxGSSettingsMenu::Get());
        break;
    case vxGSPauseMenu::ButtonYes:
        if (states)
            states->ChangeState(&vxGSMainMenu::Get());
        break;
    case vxGSPauseMenu::ButtonNo: menu.SetMode(vxGSPauseMenu::ModeMenu); break;
    default: break;
    }
}

vxGSPauseMenu::~vxGSPauseMenu()
{
    delete m_timer;
}

void vxGSPauseMenu::Load()
{
    ++m_loadCount;
    vxPushWorldAndGui();
    InputManager* input = teGetInputManager();
    m_pad = input ? input->GetController(0) : nullptr;
    m_ownCamera = vxCreateFrontEndCamera();
    const float width = vxScreenWidth();
    const float height = vxScreenHeight();

    // The frame captured when Escape was pressed; the world owns the quad.
    teSSQuad* frozen = vxAddFullScreenQuad(nullptr, 0);
    teRenderer* renderer = teGetRenderer();
    teScreenViewport* viewport = renderer ? renderer->GetScreenViewport() : nullptr;
    if (frozen && viewport)
        frozen->SetTexture(viewport->GetCapturedFrame());

    delete m_timer;
    m_timer = new teTimer;
    teGuiContainer* gui = teGetActiveGuiContainer();
    for (const ButtonSpec& spec : kButtons)
    {
        auto* button = new teGuiButton;
        button->Create(spec.x, spec.y, spec.width, spec.height);
        button->SetUpTexture(spec.up, 0);
        button->SetDownTexture(spec.over, 0);
        button->SetOverTexture(spec.over, 0);
        button->SetClickCallback(&PauseMenuButtonCallback, spec.userData);
        if (gui)
            gui->Add(button);
        // The user data is also the array index, so each value in the table must be unique and
        // below ButtonCount.
        m_buttons[spec.userData] = button;
    }
    // Each load's bars get vertex data of their own, so a later pause starts them afresh.
    m_topBar = vxAddScreenQuad(0.f, 0.f, width, kBarHeight, m_loadCount + kTopBarIndexBase,
                               L"Resources\\Textures\\blacky.png", 0, 0);
    m_bottomBar = vxAddScreenQuad(0.f, height - kBarHeight, width, kBarHeight, m_loadCount + kBottomBarIndexBase,
                                  L"Resources\\Textures\\blacky.png", 0, 0);
    m_title = vxAddFullScreenQuad(L"Resources\\Textures\\Titles\\pause.png", 0);
    // The question fills the gap between yes and no: it spans x 518.5 to 761.5, centred on 640.
    m_areYouSure = vxAddScreenQuad(518.5f, 28.f, 243.f, 46.f, 0, L"Resources\\Gui\\areYouSure.png", 0, 0);
}

void vxGSPauseMenu::ShowMenu(bool show)
{
    SetShown(m_buttons[ButtonBackToGame], show);
    SetShown(m_buttons[ButtonSettings], show);
    SetShown(m_buttons[ButtonBackToMenu], show);
    SetShown(m_title, show);
}

void vxGSPauseMenu::ShowQuestion(bool show)
{
    SetShown(m_buttons[ButtonYes], show);
    SetShown(m_buttons[ButtonNo], show);
    SetShown(m_areYouSure, show);
}

// The bars are not placed here; m_firstFrame makes the first Update do it. The opening mode also
// tells Resume that this is a first showing, so the menu stays hidden until the bars have met.
void vxGSPauseMenu::Init()
{
    m_mode = ModeOpening;
    m_firstFrame = 1;
    ShowMenu(false);
    ShowQuestion(false);
}

void vxGSPauseMenu::Resume()
{
    teRenderer* renderer = teGetRenderer();
    if (renderer)
    {
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(1.f);
        renderer->DisableDeferredShading();
    }
    if (m_mode != ModeOpening)
    {
        // Back from the settings menu.
        m_mode = ModeMenu;
        ShowMenu(true);
    }
    StateResumeCamera(m_ownCamera);
    if (teAudioManager* audio = teGetAudioManager(); audio && !m_muted)
    {
        // The volume is read before Mute, so the player's own level is saved, and m_muted keeps a
        // second Resume without a Pause from overwriting it. If the settings menu changes the
        // volume from 0.6 to 0.4, the Resume after it saves 0.4.
        m_masterVolume = audio->GetMasterVolume();
        audio->Mute();
        m_muted = true;
    }
}

void vxGSPauseMenu::Pause()
{
    // The master volume the player set, not full volume.
    if (teAudioManager* audio = teGetAudioManager(); audio && m_muted)
        audio->SetMasterVolume(m_masterVolume, true);
    m_muted = false;
}

// Closing can start from any mode: in the question it leaves the whole menu and does not count as
// no, and during opening the bars go on from where they are.
void vxGSPauseMenu::HandleInput()
{
    InputManager* input = teGetInputManager();
    if (!input)
        return;
    const bool pad = m_pad && (m_pad->IsButtonPressed(TEX_BACK) || m_pad->IsButtonPressed(TEX_START));
    if (input->IsKeyPressed(TEK_ESCAPE) || input->IsKeyPressed(TEK_RETURN) || pad)
        m_mode = ModeClosing;
}

void vxGSPauseMenu::Update(float dt)
{
    if (!m_topBar || !m_bottomBar)
        return;
    const float width = vxScreenWidth();
    switch (m_mode)
    {
    case ModeOpening:
        // The second argument of SetPositionX chooses between setting the position (true) and
        // adding to it (false). The top bar starts one screen width to the left, the bottom bar
        // one to the right, and dt is zeroed so that the step below adds nothing.
        if (m_firstFrame)
        {
            // A slow first frame must not make the bars jump.
            m_topBar->SetPositionX(-width, true);
            m_bottomBar->SetPositionX(width, true);
            m_firstFrame = 0;
            dt = 0.f;
        }
        m_topBar->SetPositionX(width * dt * kBarSpeed, false);
        m_bottomBar->SetPositionX(-width * dt * kBarSpeed, false);
        // The bars mirror each other, so testing the top one is enough. At width 1280 and 60
        // frames a second a step is about 171, so the eighth step passes 0 by about 85; setting
        // both to 0 removes that overshoot.
        if (m_topBar->GetPosition()->x >= 0.f)
        {
            m_topBar->SetPositionX(0.f, true);
            m_bottomBar->SetPositionX(0.f, true);
            m_mode = ModeMenu;
        }
        break;
    case ModeMenu:
        ShowMenu(true);
        ShowQuestion(false);
        break;
    case ModeConfirm:
        ShowMenu(false);
        ShowQuestion(true);
        break;
    // The bars keep their directions and leave on the opposite sides. From 0 to one full width
    // takes about an eighth of a second, and only then is the pop requested.
    case ModeClosing:
        m_topBar->SetPositionX(width * dt * kBarSpeed, false);
        m_bottomBar->SetPositionX(-width * dt * kBarSpeed, false);
        ShowMenu(false);
        SetShown(m_buttons[ButtonYes], false);
        SetShown(m_buttons[ButtonNo], false);
        if (m_topBar->GetPosition()->x >= width)
            if (GameStateManager* states = teGetGameStateManager())
                states->PopState();
        break;
    default:
        break;
    }
}

void vxGSPauseMenu::Unload()
{
    delete m_timer;
    m_timer = nullptr;
    StateUnloadWorld();
    // The loop variable is a reference to the pointer, so the array entries themselves are
    // cleared; the buttons went with the container. Null bars make a later Update return at once.
    for (teGuiButton*& button : m_buttons)
        button = nullptr;
    m_title = m_areYouSure = m_topBar = m_bottomBar = nullptr;
    m_ownCamera = nullptr;
}
