/*
 * Holds what the logo screens have in common: setting up the picture, letting the timer run, and
 * the two ways out. LoadLogo leaves the timer stopped until StartTimer, and TestSkip and TestTimer
 * each ask the state manager for a change, to the main menu or to the state passed in.
 */
#include "Vexil/States/LogoState.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Vexil/States/MainMenu.h"

vxGSLogoBase::~vxGSLogoBase()
{
    delete m_timer;
}

void vxGSLogoBase::LoadLogo(const wchar_t* picture)
{
    vxPushWorldAndGui();
    InputManager* input = teGetInputManager();
    m_pad = input ? input->GetController(0) : nullptr;
    m_ownCamera = vxCreateFrontEndCamera();
    vxAddFullScreenQuad(picture, 2);
    delete m_timer;
    m_timer = new teTimer;
}

// Clearing the timer pointer keeps the destructor, which also deletes it, from freeing it twice.
void vxGSLogoBase::Unload()
{
    delete m_timer;
    m_timer = nullptr;
    StateUnloadWorld();
    m_ownCamera = nullptr;
}

bool vxGSLogoBase::SkipPressed(bool withPad) const
{
    InputManager* input = teGetInputManager();
    if (!input)
        return false;
    if (input->IsKeyPressed(TEK_SPACE) || input->IsKeyPressed(TEK_ESCAPE) || input->IsKeyPressed(TEK_RETURN))
        return true;
    if (input->IsMouseButtonPressed(1) || input->IsMouseButtonPressed(0))
        return true;
    // Without a pad connected both tests are simply false.
    return withPad && m_pad && (m_pad->IsButtonPressed(TEX_A) || m_pad->IsButtonPressed(TEX_START));
}

void vxGSLogoBase::TestSkip(bool withPad)
{
    GameStateManager* states = teGetGameStateManager();
    if (states && SkipPressed(withPad))
        states->ChangeState(&vxGSMainMenu::Get());
}

// The comparison is strict: at exactly 2.0 s the logo stays, at 2.01 s the change is requested.
// With no timer, as after Unload, nothing happens.
void vxGSLogoBase::TestTimer(GameState* next)
{
    GameStateManager* states = teGetGameStateManager();
    if (states && m_timer && m_timer->GetElapsedSeconds() > kShowSeconds)
        states->ChangeState(next);
}

void vxGSLogoBase::StartTimer()
{
    if (m_timer)
        m_timer->Start();
}
