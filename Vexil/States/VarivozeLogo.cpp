/*
 * Shows a logo with a sound, testing on each update first for a skip and then for the timer's end.
 */
#include "Vexil/States/VarivozeLogo.h"

#include "Engine/Render/AudioManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Vexil/States/VivovuruzoLogo.h"

void vxGSVarivozeLogo::Load()
{
    LoadLogo(L"Resources\\Textures\\Logos\\varivoze.jpg");
}

void vxGSVarivozeLogo::Resume()
{
    StateResumeCamera(m_ownCamera);
    StartTimer();
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    // The sound is optional: without either manager the logo still shows and its timer runs.
    if (resources && audio)
        audio->PlaySoundEffect(resources->GetSound(L"Resources\\Sound\\Gui\\meow.wav", false, 0));
}

void vxGSVarivozeLogo::Update(float)
{
    TestSkip(true);
    TestTimer(&vxGSVivovuruzoLogo::Get());
}
