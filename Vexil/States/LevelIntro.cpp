/*
 * Plays a scripted run through a corridor, driven by m_phase. Update first clears a black cover,
 * and only then does HandleInput accept a start key, which moves phase 0 to 1. Phase 1 launches
 * the runner and restarts the timer, and the later phases change at fixed times on that one timer
 * until the state changes to the first level or is popped in how-to-play mode. Load must come
 * before Resume, which passes the camera and world to the renderer. The world owns the card and
 * the state owns the timer.
 */
#include "Vexil/States/LevelIntro.h"

#include <algorithm>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Vexil/States/LevelDarkness.h"

namespace
{
const float kPi = 3.14159265358979f;
const wchar_t* const kMusic = L"Resources\\Sound\\Music\\Perfect.ogg";
const wchar_t* const kBlank = L"Resources\\Shaders\\Effects\\blank.fx";
constexpr int kForwardPP = 15;

// The turns and the darkening.
constexpr float kFirstTurn = 1.0f;
constexpr float kSecondTurn = 0.8f;
constexpr float kDarkening = 0.8f;
} // namespace

float vxGSLevelIntro::s_cameraSpeed = 80.f;
float vxGSLevelIntro::s_runnerSpeed = 120.f;
float vxGSLevelIntro::s_spin = 0.f;
bool vxGSLevelIntro::s_motionBlur = false;

void vxGSLevelIntro::Load()
{
    GameCore* core = teGetGameCore();
    m_world = new teWorld();
    core->PushWorld(m_world);
    core->PushGuiContainer();

    // The speeds are static and phase 3 raises them to 120 and 140, so a second run has to start
    // from the slower values again.
    s_cameraSpeed = 80.f;
    m_fade = 0.f;
    s_runnerSpeed = 120.f;

    float width = 0.f, height = 0.f;
    vxScreenSize(&width, &height);
    // The corridor creates the camera, so m_camera can be taken from it only after Build.
    m_corridor.Build(width, height);
    m_camera = m_corridor.camera;

    // The controls card over the corridor (built after the bars, before the runner).
    ResourceManager* manager = teGetResourceManager();
    m_card = new teSSQuad(0.f, 0.f, width, height, 17221);
    if (manager)
        m_card->SetTexture(manager->GetTexture2D(L"Resources\\Textures\\Titles\\controls.png", 2));
    m_world->AddEntity(m_card, kForwardPP);
    // Only fetched here; the card gets this effect in phase 1, when it has to fade.
    m_cardEffect = manager ? manager->GetEffect(kBlank, 2) : nullptr;

    m_fade = 1.f;
    delete m_timer;
    // The timer is not started yet, because the waiting time in phase 0 must not count towards the
    // run.
    m_timer = new teTimer();
    m_phase = 0;
    m_launched = false;

    if (teSound* music = manager ? manager->GetSound(kMusic, true, 2) : nullptr)
    {
        // The track loops between 26.48 s and 132.418 s. The Darkness level sets the same points
        // on the same track, so keep both in step.
        music->SetLoop(26480, 132418, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
        if (teAudioManager* audio = teGetAudioManager())
            audio->PlayMusic(music);
    }
}

void vxGSLevelIntro::Resume()
{
    // Start keys stay blocked until the cover has been removed.
    m_mayStart = false;
    if (teAudioManager* audio = teGetAudioManager())
        audio->RestartMusic();
    m_cardFade = 1.f;
    m_fade = 1.f;
    if (teRenderer* renderer = teGetRenderer())
    {
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->EnableMotionBlur();
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_camera);
        renderer->SetWorld(m_world);
    }
    // Makes the next Update leave the cover's fade alone, so that frame's dt takes nothing off it.
    m_firstFrame = true;
}

void vxGSLevelIntro::HandleInput()
{
    InputManager* input = teGetInputManager();
    if (!input)
        return;
    if (input->IsKeyPressed(TEK_COMMA))
    {
        s_motionBlur = !s_motionBlur;
        teRenderer* renderer = teGetRenderer();
        if (teScreenViewport* viewport = renderer ? renderer->GetScreenViewport() : nullptr)
            s_motionBlur ? viewport->EnableMotionBlur() : viewport->DisableMotionBlur();
    }
    if ((input->IsKeyPressed(TEK_RETURN) || input->IsKeyPressed(TEK_SPACE)) && m_mayStart)
    {
        // In how-to-play mode the key leaves the screen at once. The pad below only starts the
        // run, which then pops the state at its end.
        if (m_howToPlay)
            teGetGameStateManager()->PopState();
        if (m_phase == 0)
            m_phase = 1;
    }
    teXboxController* pad = input->GetController(0);
    if (pad && (pad->IsButtonPressed(TEX_START) || pad->IsButtonPressed(TEX_A)) && m_mayStart && m_phase == 0)
        m_phase = 1;
}

void vxGSLevelIntro::StepRunner(float dt)
{
    if (Entity* runner = m_corridor.runner)
    {
        // With false the value is added to the current position or angle: at 120 units a second
        // and a dt of 0.02 the runner moves 2.4 units.
        runner->SetPositionX(s_runnerSpeed * dt, false);
        runner->SetRotationZ(-5.f * dt, false);
    }
}

void vxGSLevelIntro::Update(float dt)
{
    m_corridor.Spin(&s_spin, dt);

    // The cover clears over 2 s; only then can the run be started.
    if (m_firstFrame)
        m_firstFrame = false;
    else if (m_fade < 0.f)
    {
        m_fade = 0.f;
        if (m_corridor.cover)
        {
            // Removal, clearing the pointer and allowing the start belong together: with the
            // pointer null this block cannot run a second time.
            m_world->RemoveEntity(static_cast<int>(m_corridor.cover->GetId()));
            m_corridor.cover = nullptr;
            m_mayStart = true;
        }
    }
    else
    {
        if (m_corridor.coverEffect)
            m_corridor.coverEffect->SetFloat("blanking", m_fade);
        // Half a unit a second takes the fade from 1 to 0 in 2 s; the cover goes on a later frame,
        // once the value is below zero.
        m_fade -= 0.5f * dt;
    }

    teBasicCamera* camera = m_camera;
    // The camera moves by the core's frame time and the runner by dt; dt stands in only when there
    // is no core.
    const float frameTime = teGetGameCore() ? teGetGameCore()->GetFrameTime() : dt;
    // Runs in every phase, so the camera keeps moving forward while it turns.
    camera->SetPositionX(s_cameraSpeed * frameTime, false);
    m_corridor.Recycle();

    // Read before the switch, so on the launch frame it is older than the timer's reset. Phase 1
    // therefore asks the timer again.
    const float seconds = m_timer ? m_timer->GetElapsedSeconds() : 0.f;
    const D3DXVECTOR3& rotation = *camera->GetRotation();
    switch (m_phase)
    {
    case 0:
        m_corridor.Loop(s_cameraSpeed, dt);
        break;
    case 1:
        if (m_card)
        {
            m_card->SetEffect(m_cardEffect);
            if (m_cardFade > 0.f)
            {
                // The card fades at 1 a second and is removed on a frame that finds the value at
                // zero or below.
                m_cardFade -= dt;
                if (m_cardEffect)
                    m_cardEffect->SetFloat("blanking", m_cardFade);
            }
            else
            {
                m_world->RemoveEntity(static_cast<int>(m_card->GetId()));
                m_card = nullptr;
            }
        }
        if (!m_launched && m_corridor.runner)
        {
            Entity* runner = m_corridor.runner;
            // The runner takes the camera's position, is set to height 3 and then moved 200 back.
            // At 120 against the camera's 80 it gains 40 units a second, so it would need 5 s to
            // draw level.
            runner->SetPosition(*camera->GetPosition());
            runner->SetPositionY(3.f, true);
            runner->SetPositionX(-200.f, false);
            // Keeps the placement and the timer reset to a single frame; otherwise the runner
            // would be put back behind the camera on each one.
            m_launched = true;
            m_timer->Reset();
            m_timer->Start();
        }
        if (m_corridor.runner)
            m_corridor.runner->SetRotationZ(-5.f * dt, false);
        if (m_timer->GetElapsedSeconds() < 1.f)
            StepRunner(dt);
        else
        {
            if (m_corridor.runner)
                m_corridor.runner->SetRotationZ(-5.f * dt, false);
            m_phase = 2;
        }
        break;
    case 2:
        if (rotation.y < kPi / 4.f)
            camera->SetRotationY(-(kPi / 2.f / kFirstTurn) * dt, false);
        // Tested before the step, so z may pass 20 by at most one frame's move.
        if (camera->GetPosition()->z < 20.f)
            camera->SetPositionZ((5.f / kFirstTurn) * dt, false);
        if (rotation.x < -0.22439948f)
            camera->SetRotationX(-(0.31415927f / kFirstTurn) * dt, false);
        StepRunner(dt);
        if (seconds > 4.8f)
            m_phase = 3;
        break;
    case 3:
        // The lead now grows by only 20 units a second, down from 40.
        s_cameraSpeed = 120.f;
        s_runnerSpeed = 140.f;
        if (rotation.y > -kPi / 4.f)
            camera->SetRotationY((kPi / 2.f / kSecondTurn) * dt, false);
        // From z 20 back to 15 at 6.25 units a second takes 0.8 s, the value of kSecondTurn.
        if (camera->GetPosition()->z > 15.f)
            camera->SetPositionZ(-(5.f / kSecondTurn) * dt, false);
        StepRunner(dt);
        if (seconds > 7.8f)
            m_phase = 4;
        break;
    case 4:
        StepRunner(dt);
        m_fade -= dt / kDarkening;
        // The fade may pass below zero; the picture's brightness never does.
        if (teRenderer* renderer = teGetRenderer())
            if (tePostprocessing* post = renderer->GetPostprocessing())
                post->SetBrightness(std::max(m_fade, 0.f));
        if (seconds > 9.6f)
        {
            if (m_howToPlay)
                teGetGameStateManager()->PopState();
            else
                teGetGameStateManager()->ChangeState(&vxGSLevelDarkness::Get());
        }
        break;
    default:
        break;
    }
}

void vxGSLevelIntro::Unload()
{
    delete m_timer;
    m_timer = nullptr;
    m_card = nullptr;
    // The corridor drops its pieces while the world is still there; the GUI container and the
    // world are then popped in the reverse of the order in which Load pushed them.
    m_corridor.Clear();
    m_camera = nullptr;
    GameCore* core = teGetGameCore();
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
}
