/*
 * Builds a long lava race and runs it as a small state machine. Load pushes a fresh world and GUI
 * container first, because the screen quads and score label go to whichever are active, and makes
 * the player before the raised section, whose ramp light watches it. Each frame HandleInput turns
 * keys and pad into player actions, and Update runs the method that belongs to m_phase.
 * ChangePhase raises m_entering, which Introduction and Countdown take as the request for their
 * one-time set-up and then clear; those two also share m_phaseTimer. Unload forgets the borrowed
 * pointers before it pops the container and the world.
 */
#include "Vexil/States/Level1.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LavaCorridor.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/RaceClock.h"
#include "Vexil/States/RaceCommon.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
const char* const kPlayerFile = "Resources\\Entities\\Player.xml";
const wchar_t* const kRamp = L"Resources\\Levels\\zizizid\\damn_ramp.xml";
const char* const kRampOutline = "Resources\\Levels\\zizizid\\ramp.csd";

// The player's movement in this race.
constexpr float kAcceleration = 25.f;
constexpr float kMaxSpeed = 50.f;
constexpr float kJump = 10.f;
constexpr float kLife = 150.f;
// The floor's top is at y 2, so a player placed here starts 78 units up and drops onto the course.
const D3DXVECTOR2 kStart(-50.f, 80.f);
// Lies 150 units short of the raised box's left edge at x -1300 and below its top at 61.2, so the
// player arrives in front of the raised floor, not on top of it.
const D3DXVECTOR2 kRaisedStart(-1450.f, 40.f);

// The camera swing of the introduction, undone during the countdown.
constexpr float kSwingYaw = 0.62831855f;
// With the yaw above, about 36 degrees sideways and 13 degrees of tilt, both in radians.
constexpr float kSwingPitch = 0.22439948f;
constexpr float kFadeStart = 100.f;
// 106.25 per second, so the fall from 100 to below 1 takes about 0.93 s.
constexpr float kFadeRate = 85.f / 0.8f; ///< per second

constexpr float kDeadBand = 0.0004887581f;
constexpr float kMouseTurn = 0.005f; ///< radians per mouse unit
constexpr float kDebugCameraSpeed = 150.f;

// Yields null when the entity, its physics component or the body is absent, so one test by the
// caller covers all three. The static_cast relies on CT_PHYSICS being used for tePhysicsComponent
// alone.
teRigidBody* BodyOf(Entity* entity)
{
    auto* physics = entity ? static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS)) : nullptr;
    return physics ? physics->GetBody() : nullptr;
}

// The kind goes straight to the resource manager; in this level 0 is passed for the flat pictures
// and 2 for the noise volume.
teTextureBase* Texture(const wchar_t* path, int kind)
{
    ResourceManager* resources = teGetResourceManager();
    return resources ? resources->GetTexture(path, kind, 0) : nullptr;
}

// A dynamic_cast of null gives null, so a texture that failed to load passes through as a null
// device texture and needs no test by the caller.
IDirect3DBaseTexture9* DeviceTexture(Resource* texture)
{
    auto* base = dynamic_cast<teTextureBase*>(texture);
    return base ? base->GetTexture() : nullptr;
}

void PlayVoice(const wchar_t* path)
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (teSound* voice = resources ? resources->GetSound(path, false, 0) : nullptr)
        if (audio)
            audio->PlaySoundEffect(voice);
}

/// A screen quad covering the screen with its own shared-data index, in the active world.
teSSQuad* AddCoveringQuad(int index, const wchar_t* texture, int category)
{
    // The quad is handed to the world, which owns it from then on. Without an active world nothing
    // is allocated and null comes back, so callers test the result before using it.
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    auto* quad = new teSSQuad(0.f, 0.f, vxScreenWidth(), vxScreenHeight(), index);
    if (texture)
        quad->SetTexture(Texture(texture, 0));
    world->AddEntity(quad, category);
    return quad;
}

InputManager* Input()
{
    return teGetInputManager();
}

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}

tePostprocessing* Post()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetPostprocessing() : nullptr;
}
} // namespace

// Covers a level destroyed without Unload; after an Unload the pointer is null and the delete does
// nothing.
vxGSLevel1::~vxGSLevel1()
{
    delete m_phaseTimer;
}

void vxGSLevel1::Load()
{
    m_phase = VX_RACE_RACING;
    m_entering = 1;
    // Deleting first keeps a second Load without an Unload between from leaking the old timer.
    delete m_phaseTimer;
    m_phaseTimer = new teTimer;
    InputManager* input = Input();
    m_pad = input ? input->GetController(0) : nullptr;

    m_world = new teWorld();
    // The push order is undone in reverse by Unload. Both pushes must come before the builders,
    // since AddCoveringQuad looks up the active world and BuildScreenQuads the active GUI
    // container.
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    // Comes before the trigger's sensor body and the floor boxes, which need a physics world to
    // live in.
    m_world->CreatePhysicsWorld();

    // The spawn trigger by the start. It has no spawn mode, so it makes no enemies.
    Entity* made = teCreateEntity("Trigger");
    // The factory returns a plain Entity. If it is not a teTrigger the cast gives null, and the
    // else branch deletes the object because no world has taken it; if nothing was made, that
    // delete is harmless.
    m_spawnTrigger = dynamic_cast<teTrigger*>(made);
    if (m_spawnTrigger)
    {
        m_spawnTrigger->SetHeight(20.f);
        m_spawnTrigger->SetWidth(10.f);
        m_spawnTrigger->SetPosition(10.f, 2.f);
        m_spawnTrigger->CreateSensorBody();
        m_spawnTrigger->SetSpareValue(0);
        m_spawnTrigger->SetSpawnBudget(20);
        m_spawnTrigger->SetBatchSize(2);
        m_world->AddEntity(m_spawnTrigger, ET_GENERAL);
    }
    else
        delete made;

    m_debugCamera = 1;
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid2.xml"));
    // This order matters: BuildRaisedSection passes m_player to the ramp's highlight, so the
    // player has to exist by then.
    BuildPlayer();
    BuildCourse();
    BuildRaisedSection();
    vxRacePreload();

    auto* pickup = new HealthItem();
    pickup->SetHealAmount(-1000.f, false);
    pickup->SetMesh(L"Resources\\Meshes\\gorb\\gorb.xml");
    m_world->AddEntity(pickup, ET_GENERAL);

    vxRaceHUD(100.f);
    BuildScreenQuads();

    // Set here and not on a phase change, so going back to the countdown from outside keeps the
    // time already used. Only Racing takes time off it.
    m_raceClock = kRaceSeconds;
    m_countdown = 3;
    m_fade = 0.f;
    vxRacePhysics(m_world);
}

void vxGSLevel1::BuildPlayer()
{
    m_player = teLoadEntityFile(kPlayerFile);
    if (m_player)
    {
        vxPlacePlayerBody(m_player, kStart.x, kStart.y);
        if (auto* actions = dynamic_cast<teActionComponent*>(teCreateComponent(CT_ACTION, m_player)))
        {
            auto* action = new teAction(m_player);
            action->SetAcceleration(kAcceleration);
            action->SetMaxSpeed(kMaxSpeed);
            action->EnableMove();
            action->EnableJump();
            action->SetJumpImpulse(kJump);
            action->SetSpareFlag(1);
            // The aiming function is picked from the pad's state at load time; Init later hands
            // the same flag to vxRaceInit by address, so it may be decided again there.
            m_padControl = m_pad && m_pad->IsConnected();
            action->ShootWhat("PlayerProjectile", m_padControl ? &teAimWithPad : &teAimAtMouse);
            actions->AddAction(action);
        }
        if (auto* life = dynamic_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, m_player)))
        {
            life->SetHealth(kLife, kLife, 0.f, 0);
            m_player->AddComponent(life);
            // The level keeps a raw m_player pointer and uses it each frame, so running out of
            // life must not remove the entity from the world.
            life->SetRemoveOwner(false);
        }
        m_world->AddEntity(m_player, ET_PLAYER);
    }
    else
        WindowManager::ConsolePrint(L"vxGSLevel1: %S does not describe a player\n", kPlayerFile);

    // The camera is made even when the player file failed, since Resume and the mouse and debug
    // controls work with it alone. Only the glow below needs a player.
    m_camera = CreateLevelCamera();
    vxFollowWithCamera(m_player, m_camera);
    if (!m_player)
        return;
    auto* glow = new teLightComponent(m_player);
    if (tePointLight* light = glow->GetLight())
    {
        light->SetRadius(8.f);
        light->SetIntensity(1.5f);
        light->SetColor(0.f, 1.f, 0.5f);
    }
    m_player->AddComponent(glow);
}

void vxGSLevel1::BuildCourse()
{
    // The two vectors are opposite corners: a slab 5000 long whose top, at y 2, is the running
    // surface.
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);
    vxBuildLavaCorridor(m_lights, 3.f);
    // The ramp at the far end, past the finish, and its outline.
    vxAddCorridorMesh(kRamp, 0.f, 0.f, 0.f, 1.f);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateLineSegmentsFromFile(kRampOutline, D3DXVECTOR3(0.f, 0.f, 0.f));
}

void vxGSLevel1::BuildRaisedSection()
{
    float x0 = 0.f, x1 = 0.f;
    // Reports where the raised floor begins and ends; the light row and the second ramp are placed
    // from these values, so they follow if the floor moves.
    vxAddRaisedFloor(&x0, &x1);
    tePhysicsWorld* physics = m_world->GetPhysicsWorld();
    if (physics)
        physics->CreateBoxBody(D3DXVECTOR2(-1300.f, 58.4f), D3DXVECTOR2(700.f, 61.2f), 0.5f, 0.6f, 0.f, 31);
    // Fifty lights spread over the floor's length, at y 70, which is 8.8 above the top of the box.
    CreateLightRow(D3DXVECTOR3(x0, 70.f, 0.f), 50, x1 - x0, vxLavaColour, 40.f, 2.5f);

    // The second ramp, lit in blue while the player is near.
    if (teMesh* ramp = vxAddCorridorMesh(kRamp, x0 - 450.f, 0.f, 0.f, 1.f))
    {
        auto* highlight = new teHighLightComponent(ramp);
        // The watched pointer is borrowed from the world, which owns both the ramp and the player.
        highlight->SetWatchedEntity(m_player);
        highlight->SetRadius(100.f);
        if (tePointLight* light = highlight->GetLight())
        {
            light->SetRadius(40.f);
            light->SetIntensity(2.f);
            light->SetColor(-0.3f, 0.2f, 1.f);
        }
        ramp->AddComponent(highlight);
    }
    if (physics)
        physics->CreateLineSegmentsFromFile(kRampOutline, D3DXVECTOR3(0.f, 0.f, 0.f));
}

void vxGSLevel1::BuildScreenQuads()
{
    // The title, hidden until the countdown or the result shows it.
    m_titleQuad = AddCoveringQuad(17477, nullptr, ET_FORDWARDPP);
    if (m_titleQuad)
    {
        // Counts down so that title 0, the first one the countdown shows, is set last and stays on
        // the quad. The pass also requests all four pictures now, during loading, instead of in
        // the middle of the count.
        for (int i = 3; i >= 0; --i)
            m_titleQuad->SetTexture(Texture(vxRaceTitles[i], 0));
        m_titleQuad->Hide();
    }

    ResourceManager* resources = teGetResourceManager();
    m_hitQuad = AddCoveringQuad(18576, L"Resources\\Textures\\hit.png", teCategoryOverlay);
    m_hitEffect = resources ? resources->GetEffect(L"Resources\\Shaders\\Effects\\hitFX.fx", 0) : nullptr;
    if (m_hitQuad)
        m_hitQuad->SetEffect(m_hitEffect);
    if (m_hitEffect)
    {
        m_hitEffect->SetTexture("healthLookup", DeviceTexture(Texture(L"Resources\\Textures\\alphaLookup.png", 0)));
        // This effect's value runs the opposite way to life: 0 here means unhurt, matching what
        // Racing writes at full life.
        m_hitEffect->SetFloat("health", 0.f);
    }

    m_noiseTexture = Texture(L"Resources\\Textures\\Volume\\NoiseVolume.dds", 2);
    m_healthLookup = Texture(L"Resources\\Textures\\healthLookup.png", 0);
    m_healthEffect = resources ? resources->GetEffect(L"Resources\\Shaders\\Effects\\health.fx", 0) : nullptr;
    if (m_healthEffect)
    {
        m_healthEffect->SetFloat("health", 1.f);
        m_healthEffect->SetTexture("healthLookup", DeviceTexture(m_healthLookup));
        m_healthEffect->SetTexture("noiseTexture", DeviceTexture(m_noiseTexture));
    }
    m_healthBarQuad = AddCoveringQuad(37971, L"Resources\\Textures\\health.png", teCategoryOverlay);
    if (m_healthBarQuad)
    {
        m_healthBarQuad->SetEffect(m_healthEffect);
        // Countdown shows the bar at its end. A race that starts in the racing phase does not pass
        // through there, so the bar stays hidden.
        m_healthBarQuad->Hide();
    }

    // The label the countdown writes the race clock into and the result the score.
    m_scoreLabel = nullptr;
    if (teGuiContainer* gui = teGetActiveGuiContainer())
    {
        m_scoreLabel = new teGuiLabel;
        m_scoreLabel->SetFont(L"Papyrus");
        m_scoreLabel->SetFontSize(48);
        m_scoreLabel->SetColor(255, 255, 255, 255);
        m_scoreLabel->SetRect(520, 30, 400, 100);
        gui->Add(m_scoreLabel);
    }
}

void vxGSLevel1::Init()
{
    vxRaceInit(m_player, &m_padControl);
}

void vxGSLevel1::Resume()
{
    vxRaceResume(m_camera);
}

void vxGSLevel1::HandleInput()
{
    InputManager* input = Input();
    if (!input)
        return;
    // Taken once per call, so each control sees the same answer. Both helpers test it before
    // touching m_pad, which may be null.
    const bool padOn = m_pad && m_pad->IsConnected();
    auto padPressed = [&](int button) { return padOn && m_pad->IsButtonPressed(button); };
    auto padDown = [&](int button) { return padOn && m_pad->IsButtonDown(button); };

    if (input->IsKeyPressed(TEK_RETURN) || padPressed(TEX_START) || input->IsKeyPressed(TEK_ESCAPE) ||
        padPressed(TEX_BACK))
    {
        if (GameStateManager* states = teGetGameStateManager())
        {
            // After a result the menu replaces this state; during a race the pause menu is pushed
            // on top and the race stays loaded beneath it. The frame is captured before the push,
            // while the race is still the picture on the screen.
            if (m_phase == VX_RACE_LOST || m_phase == VX_RACE_WON)
                states->ChangeState(&vxGSMainMenu::Get());
            else
            {
                if (teScreenViewport* viewport = Viewport())
                    viewport->CaptureFrame();
                states->PushState(&vxGSPauseMenu::Get());
            }
        }
    }

    const float dx = input->GetMouseDeltaX();
    const float dy = input->GetMouseDeltaY();
    // Movements inside the dead band are ignored. The false argument adds to the current angle: a
    // mouse delta of 10 turns the camera by 0.05 radians.
    if (m_camera && (dx > kDeadBand || dx < -kDeadBand))
        m_camera->SetRotationY(dx * kMouseTurn, false);
    if (m_camera && (dy > kDeadBand || dy < -kDeadBand))
        m_camera->SetRotationX(dy * kMouseTurn, false);

    if (teAction* action = teGetAction(m_player))
    {
        // Written again on each call, so a speed or acceleration changed elsewhere lasts only
        // until the next input pass.
        action->SetAcceleration(kAcceleration);
        action->SetMaxSpeed(kMaxSpeed);
        // Space counts once per press, while the trigger is tested by its position and asks for a
        // jump on each frame it is held.
        if (input->IsKeyPressed(TEK_SPACE) || (padOn && m_pad->GetRightTrigger() > 0.f))
            action->Jump();
        if (input->IsKeyDown(TEK_A) || padDown(TEX_DPAD_LEFT))
            action->Move(true);
        if (input->IsKeyDown(TEK_D) || padDown(TEX_DPAD_RIGHT))
            action->Move(false);
        if (input->IsMouseButtonDown(0))
            action->Shoot();
    }
    // Sent on each frame with the present state of the key, so letting go sends false and
    // withdraws the request.
    if (vxHUD* hud = vxGetHUD())
        hud->RequestBulletTime(input->IsKeyDown(TEK_LSHIFT) || (padOn && m_pad->GetLeftTrigger() > 0.f));

    if (m_debugCamera && m_camera)
    {
        // Scaled by frame time to keep the speed independent of the frame rate: at 60 frames per
        // second a step is 150 / 60 = 2.5 units.
        const float step = teGetGameCore()->GetFrameTime() * kDebugCameraSpeed;
        if (input->IsKeyDown(TEK_RIGHT))
            m_camera->StrafeRight(step);
        if (input->IsKeyDown(TEK_LEFT))
            m_camera->StrafeLeft(step);
        if (input->IsKeyDown(TEK_UP))
            m_camera->MoveForward(step);
        if (input->IsKeyDown(TEK_DOWN))
            m_camera->MoveBackward(step);
    }

    if (input->IsKeyPressed(TEK_PERIOD))
        m_debugCamera = m_debugCamera ? 0 : 1;
    if (input->IsKeyPressed(TEK_COMMA))
    {
        // Goes by its own flag and does not ask the viewport, so a press sets what the flag says
        // whatever the blur was before.
        m_motionBlurKey = !m_motionBlurKey;
        if (teScreenViewport* viewport = Viewport())
        {
            if (m_motionBlurKey)
                viewport->EnableMotionBlur();
            else
                viewport->DisableMotionBlur();
        }
    }
    if (input->IsKeyPressed(TEK_O))
        vxPlacePlayerBody(m_player, kStart.x, kStart.y);
    if (input->IsKeyPressed(TEK_L))
        vxPlacePlayerBody(m_player, kRaisedStart.x, kRaisedStart.y);
}

void vxGSLevel1::Update(float dt)
{
    switch (m_phase)
    {
    case VX_RACE_INTRODUCTION: Introduction(dt); break;
    case VX_RACE_COUNTDOWN: Countdown(dt); break;
    case VX_RACE_RACING: Racing(dt); break;
    case VX_RACE_LOST:
    case VX_RACE_WON: Result(); break;
    default: break;
    }
    // Runs after the phase method and in any phase, so the HUD also follows the life outside the
    // race itself.
    if (vxHUD* hud = vxGetHUD())
        hud->SetHealth(vxRaceLife(m_player));
}

void vxGSLevel1::SetPhase(int phase)
{
    ChangePhase(phase);
}

void vxGSLevel1::ChangePhase(int phase)
{
    // The two fields change together: without m_entering the new phase would skip its set-up.
    // Setting the current phase again restarts it. Introduction and Countdown use m_phaseTimer
    // without a test, so they may run only between Load and Unload.
    m_phase = phase;
    m_entering = 1;
}

void vxGSLevel1::Introduction(float dt)
{
    if (m_entering)
    {
        m_fade = kFadeStart;
        if (teRigidBody* body = BodyOf(m_player))
        {
            // The body is woken along with the push. The push grows with the mass, so heavy and
            // light bodies are sent off alike.
            body->asleep = false;
            body->state[TE_STATE_PX] += 50.f * body->mass;
        }
        m_phaseTimer->Reset();
        m_phaseTimer->Start();
        if (m_camera)
        {
            m_camera->SetPositionY(1.f, false);
            m_camera->SetRotationY(kSwingYaw, false);
            m_camera->SetRotationX(kSwingPitch, false);
        }
        m_entering = 0;
    }
    m_fade -= kFadeRate * dt;
    tePostprocessing* post = Post();
    if (post)
        post->SetBrightness(m_fade);
    // Normally the fade ends this phase. The 2 s limit ends it when dt is too small for the fade
    // to get there, since the timer does not depend on dt.
    if (m_fade < 1.f || m_phaseTimer->GetElapsedSeconds() > 2.f)
    {
        // A long frame can carry the fade past its end: a dt of 1 s leaves -6.25, which is set
        // above and replaced by 1 in the same call.
        if (post)
            post->SetBrightness(1.f);
        m_phaseTimer->Stop();
        m_phaseTimer->Reset();
        ChangePhase(VX_RACE_COUNTDOWN);
    }
}

void vxGSLevel1::ShowTitle(const wchar_t* path)
{
    if (!m_titleQuad)
        return;
    m_titleQuad->SetTexture(Texture(path, 0));
    m_titleQuad->Show();
}

void vxGSLevel1::Countdown(float dt)
{
    if (m_entering)
    {
        m_countdown = 3;
        m_phaseTimer->Reset();
        m_phaseTimer->Start();
        ShowTitle(vxRaceTitles[0]);
        PlayVoice(vxRaceVoices[0]);
        m_entering = 0;
    }
    const float t = m_phaseTimer->GetElapsedSeconds();
    // 3 is announced on entering; 2, 1 and "go" a second apart.
    for (int next = 2; next >= 0; --next)
        if (t > static_cast<float>(3 - next) && m_countdown > next)
        {
            ShowTitle(vxRaceTitles[3 - next]);
            PlayVoice(vxRaceVoices[3 - next]);
            m_countdown = next;
        }
    if (m_camera)
    {
        if (m_camera->GetRotation()->y < 0.f)
            m_camera->SetRotationY(-kSwingYaw / 1.f * dt, false);
        if (m_camera->GetRotation()->x < 0.f)
            m_camera->SetRotationX(-kSwingPitch / 1.f * dt, false);
    }
    // "Go" came at 3 s, so its title stands for about 0.6 s. Until 4.8 s this repeats each frame
    // with the same result, because the race clock does not run yet.
    if (t > 3.6f)
    {
        if (m_titleQuad)
            m_titleQuad->Hide();
        FormatRaceClock(m_raceClock, m_scoreLabel);
        if (m_scoreLabel)
            m_scoreLabel->SetRect(520, 30, 400, 100);
    }
    if (t > 4.8f)
    {
        if (m_camera)
        {
            // With true the angle is set outright instead of added to, so whatever is left of the
            // swing or of mouse turning is gone when the race begins.
            m_camera->SetRotationY(0.f, true);
            m_camera->SetRotationX(0.f, true);
        }
        if (m_healthBarQuad)
            m_healthBarQuad->Show();
        m_phaseTimer->Stop();
        m_phaseTimer->Reset();
        ChangePhase(VX_RACE_RACING);
    }
}

void vxGSLevel1::Racing(float dt)
{
    m_raceClock -= dt;
    // The new phase takes effect in the next Update; the rest of this call still finishes the
    // frame as a racing one.
    if (m_player && m_player->GetPosition()->x > kFinishX)
        ChangePhase(VX_RACE_WON);
    const float life = vxRaceLife(m_player);
    // The factor is 1 / 150, the inverse of kLife, and has to change with it. A life of 75 gives
    // 0.5, full life sends 0 to the hit effect and no life sends 1.
    const float fraction = life * 0.006666667f;
    if (vxHUD* hud = vxGetHUD())
        hud->SetHealth(life);
    if (m_hitEffect)
        m_hitEffect->SetFloat("health", 1.f - fraction);
}

// Runs on each frame of a finished race and ignores m_entering; repeating it is harmless and keeps
// the score current.
void vxGSLevel1::Result()
{
    if (m_scoreLabel)
    {
        m_scoreLabel->SetColor(255, 255, 255, 255);
        // The cast makes the argument match %u, which a variadic call does not check.
        m_scoreLabel->SetText(L"Score: %u", static_cast<unsigned>(tePlayer::GetStats().GetScore()));
    }
    ShowTitle(m_phase == VX_RACE_LOST ? vxRaceLoserTitle : vxRaceWinnerTitle);
}

void vxGSLevel1::Pause()
{
    if (tePostprocessing* post = Post())
        post->SetNoiseLevel(0.f, true);
    vxRacePause();
}

void vxGSLevel1::Unload()
{
    // The null afterwards matters: this object outlives the unload, and both the next Load and the
    // destructor delete the pointer again.
    delete m_phaseTimer;
    m_phaseTimer = nullptr;
    m_player = nullptr;
    m_scoreLabel = nullptr;
    m_titleQuad = nullptr;
    m_hitQuad = nullptr;
    m_healthBarQuad = nullptr;
    m_hitEffect = nullptr;
    m_healthEffect = nullptr;
    m_noiseTexture = nullptr;
    m_healthLookup = nullptr;
    m_spawnTrigger = nullptr;
    m_pad = nullptr;
    // The lights go with the world, and GetLight must not hand out their old addresses.
    for (tePointLight*& light : m_lights)
        light = nullptr;
    m_camera = nullptr;
    GameCore* core = teGetGameCore();
    // The reverse of Load's pushes.
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
}
