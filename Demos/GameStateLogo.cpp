/*
 * Shows a still picture for a limited time while starting music that outlasts the state. Load
 * prepares the sounds and the timer, Resume starts the clock, and Update compares it with the
 * limit or looks for a skip key.
 */
#include "Demos/GameStateLogo.h"

#include "Demos/DemoCommon.h"
#include "Demos/GameStateIntro.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"

namespace
{
const wchar_t* const kMeow = L"Resources\\Sound\\Gui\\meow.wav";
const wchar_t* const kMusic = L"Resources\\Sound\\Music\\Power.ogg";
} // namespace

// Also used by the intro state. Without an input manager it reports false, so nothing is skipped.
bool teDemoSkipPressed()
{
    InputManager* input = teGetInputManager();
    return input && (input->IsKeyPressed(TEK_SPACE) || input->IsKeyPressed(TEK_ESCAPE) ||
                     input->IsKeyPressed(TEK_RETURN));
}

GameStateLogo::~GameStateLogo()
{
    delete m_timer;
}

void GameStateLogo::Load()
{
    teDemoPushWorld(false);
    m_ownCamera = teDemoCommonCamera();
    vxAddFullScreenQuad(L"Resources\\Textures\\VivoVuruzo.png", 2);
    ResourceManager* resources = teGetResourceManager();
    if (resources)
        resources->GetSound(kMeow, false, 0);
    delete m_timer;
    m_timer = new teTimer;
    teAudioManager* audio = teGetAudioManager();
    // Without sound support the state still works, because the picture and the timer are already
    // in place.
    if (!resources || !audio)
        return;
    teSound* music = resources->GetSound(kMusic, true, 0);
    // The first 13.55 s play once as a lead-in; then the 86.45 s up to the 100 s mark repeat, with
    // -1 meaning without end.
    if (music)
        music->SetLoop(kMusicLoopStartMs, kMusicLoopEndMs, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    audio->PlayMusic(music);
    audio->RestartMusic();
}

void GameStateLogo::Resume()
{
    StateResumeCamera(m_ownCamera);
    // Started here and not in Load, so that loading time does not shorten the display.
    if (m_timer)
        m_timer->Start();
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (resources && audio)
        audio->PlaySoundEffect(resources->GetSound(kMeow, false, 0));
}

void GameStateLogo::Update(float)
{
    GameStateManager* states = teGetGameStateManager();
    if (!states)
        return;
    if (teDemoSkipPressed())
        states->ChangeState(&GameStateIntro::Get());
    if (m_timer && m_timer->GetElapsedSeconds() > kShowSeconds)
        states->ChangeState(&GameStateIntro::Get());
}

void GameStateLogo::Unload()
{
    delete m_timer;
    m_timer = nullptr;
    StateUnloadWorld();
}
