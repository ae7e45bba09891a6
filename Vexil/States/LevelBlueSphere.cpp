/*
 * Wraps a BlueSphereLevel in a game state: Load pushes a world with a night sky and one light and
 * lets the level object fill it, and from then on input and updates are passed to that object.
 * Load first records the master volume and the brightness, which Unload puts back, so changes made
 * during play do not reach the next state. Init starts the music and Resume hands camera and world
 * to the renderer. Unload lets the world go before it deletes the level object.
 */
#include "Vexil/States/LevelBlueSphere.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/World.h"
#include "Vexil/BlueSphere/BlueSphereLevel.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"

namespace
{

// The music plays from its beginning once, then the 35.5 s between these two points repeat.
constexpr unsigned LoopStartMs = 13500;
constexpr unsigned LoopEndMs = 49000;

void PlayLoop(const wchar_t* path)
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (!resources || !audio)
        return;
    teSound* music = resources->GetSound(path, true, 0);
    if (!music)
        return;
    // The loop is set before playback starts, and a count of -1 is FMOD's value for looping
    // without end. Both tracks played through here get the same two points.
    music->SetLoop(LoopStartMs, LoopEndMs, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    audio->PlayMusic(music);
    audio->RestartMusic();
}

} // namespace

void vxGSLevelBlueSphere::Load()
{
    // Read before the level object exists, so the values are those of the state before.
    if (teAudioManager* audio = teGetAudioManager())
        m_savedVolume = audio->GetMasterVolume();
    m_savedBrightness = vxBrightness();

    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    m_status = 2;

    auto* sky = new teSkybox();
    sky->LoadCubeTexture(L"Resources\\Skyboxes\\Nightsky_1\\nightsky.dds");
    m_world->AddSkybox(sky);
    auto* light = new teDirectionalLight();
    light->SetPosition(0.f, 200.f, -100.f);
    light->SetColor(0.4f, 0.4f, 0.4f);
    m_world->AddEntity(light, ET_LIGHT);

    // Comes after the pushes, so the level is generated while the new world is the active one.
    m_level = new BlueSphereLevel();
    m_level->GenerateLevel(1);
    ResetHUDForLevel(120.f);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        // Twice the pull used in the races.
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
        physics->drag = 0.00015f;
    }
}

void vxGSLevelBlueSphere::Init()
{
    PlayLoop(L"Resources\\Sound\\Music\\GenesisLoop.ogg");
}

void vxGSLevelBlueSphere::Resume()
{
    if (teFrameTimer* clock = teGetGameCore()->GetFrameTimer())
        clock->RequestReset();
    if (teRenderer* renderer = teGetRenderer())
    {
        // Off and then on, so deferred shading is set up afresh and ends enabled whatever it was
        // before.
        renderer->DisableDeferredShading();
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_camera);
    }
    // Placed after the renderer has its camera, so the level's own choice for the viewport is made
    // last.
    if (m_level)
        m_level->SetViewportCamera();
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->SetWorld(teWorld::GetActive());
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->EnableMotionBlur();
    }
    if (vxHUD* hud = vxGetHUD())
    {
        // The HUD was reset for 120 s in Load, but this stage shows none of it, so it is stopped
        // as well as hidden.
        hud->Freeze();
        hud->Hide();
    }
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(m_camera);
    controller.SetFreeCamera(true);
}

void vxGSLevelBlueSphere::HandleInput()
{
    vxGameplayController::GetInstance().HandleInput();
    if (m_level)
        m_level->HandleInput();
    InputManager* input = teGetInputManager();
    // Each press starts this track from its beginning in place of the current music.
    if (input && input->IsKeyPressed(TEK_1))
        PlayLoop(L"Resources\\Sound\\Music\\blueSphere.mp3");
}

void vxGSLevelBlueSphere::Update(float dt)
{
    if (m_level)
        m_level->Update(dt);
}

void vxGSLevelBlueSphere::Pause()
{
    vxLevelPause();
}

void vxGSLevelBlueSphere::Unload()
{
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
    // The world took the ball and the spheres with it; the level holds only borrowed pointers.
    delete m_level;
    m_level = nullptr;
    // Restored last, when the level object is gone and can no longer change them.
    if (teAudioManager* audio = teGetAudioManager())
        audio->SetMasterVolume(m_savedVolume, true);
    if (teRenderer* renderer = teGetRenderer())
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(m_savedBrightness);
}
