/*
 * Puts up one logo picture and hands over to the next logo, leaving the timer and skip logic to
 * the base class. A missing renderer or HUD only skips its own step.
 */
#include "Vexil/States/PellamLogo.h"

#include "Engine/Render/Renderer.h"
#include "Vexil/HUD.h"
#include "Vexil/States/VarivozeLogo.h"

void vxGSPellamLogo::Load()
{
    LoadLogo(L"Resources\\Textures\\Logos\\pmlogo.png");
}

void vxGSPellamLogo::Init()
{
    if (teRenderer* renderer = teGetRenderer())
        renderer->DisableDeferredShading();
    StateResumeCamera(m_ownCamera);
}

void vxGSPellamLogo::Resume()
{
    StartTimer();
    if (vxHUD* hud = vxGetHUD())
    {
        hud->Freeze();
        hud->Hide();
    }
}

void vxGSPellamLogo::HandleInput()
{
    TestSkip(true);
}

void vxGSPellamLogo::Update(float)
{
    TestTimer(&vxGSVarivozeLogo::Get());
}
