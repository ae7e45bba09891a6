/*
 * Shows a silent logo whose skip test and timer both run on each update, skip first.
 */
#include "Vexil/States/VivovuruzoLogo.h"

#include "Vexil/States/MainMenu.h"

void vxGSVivovuruzoLogo::Load()
{
    LoadLogo(L"Resources\\Textures\\Logos\\vivovuruzo.jpg");
}

void vxGSVivovuruzoLogo::Resume()
{
    StateResumeCamera(m_ownCamera);
    StartTimer();
}

void vxGSVivovuruzoLogo::Update(float)
{
    TestSkip(false);
    TestTimer(&vxGSMainMenu::Get());
}
