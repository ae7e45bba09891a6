/*
 * Builds and runs a long side-on level: Load fills the pushed world with the spawner, map, player,
 * camera, backdrop and lights, and puts a health bar into the GUI container. The player is loaded
 * and placed early because the camera, the glow and the bar all start from it. Resume gives the
 * renderer this camera and world and restarts the count of enemy set-ups, which the next Update
 * then works through. Update also keeps the camera beside the player and recolours the lights. The
 * level's pointers are borrowed, so Unload clears them before the world goes.
 */
#include "Demos/TestLevel.h"

#include <cmath>

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/ProgressBar.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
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
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/SpawnTrigger.h"

namespace
{
// Kept for the whole run of the program.
bool g_motionBlur = false;
// The player's position as Update last stored it while the camera was not free.
float g_lastPlayerX = 0.f;
float g_lastPlayerY = 0.f;

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}

teFrameTimer* FrameClock()
{
    GameCore* core = teGetGameCore();
    return core ? core->GetFrameTimer() : nullptr;
}
} // namespace

bool TestLevel::MotionBlurFlag()
{
    return g_motionBlur;
}

void TestLevel::Load()
{
    // The viewport belongs to the renderer and outlives this level, so the brightness is set
    // rather than assumed.
    if (teScreenViewport* viewport = Viewport())
        if (tePostprocessing* post = viewport->GetPostprocessing())
            post->SetBrightness(1.f);
    tePhysicsWorld* physics = teDemoPushWorld(true);
    teWorld* world = teWorld::GetActive();
    m_enemies.clear();
    m_enemySetUps = 0;
    m_spawner = nullptr;
    m_player = nullptr;
    m_ownCamera = nullptr;
    m_waterfall = nullptr;
    m_healthBar = nullptr;
    // The loop variable is a reference to the pointer; a plain copy would leave the array
    // unchanged.
    for (tePointLight*& light : m_lights)
        light = nullptr;
    // Everything below goes into the world. Leaving here is harmless to the other methods because
    // the pointers were nulled first and are tested before use.
    if (!world)
        return;
    m_spawner = new Spawner;
    m_spawner->SetSpawnParamC(0.5f);
    world->AddEntity(m_spawner, ET_GENERAL);
    world->LoadMap(std::string("Resources\\Levels\\zizizid\\zizizid.xml"));

    m_player = teLoadEntityFile("Resources\\Entities\\Player.xml");
    // The player is moved before it joins the world. State and position are written together so
    // that the body does not hold two different places.
    if (teRigidBody* body = vxBodyOf(m_player))
    {
        body->state[TE_STATE_X] = -2450.f;
        body->state[TE_STATE_Y] = 10.f;
        body->position = D3DXVECTOR3(-2450.f, 10.f, 0.f);
    }
    if (physics)
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);
    if (m_player)
    {
        world->AddEntity(m_player, ET_GENERAL);
        auto* actions = new teActionComponent(m_player);
        auto* action = new teAction(m_player);
        action->EnableMove();
        action->EnableJump();
        action->SetSpareFlag(1);
        action->ShootWhat("BoxyProjectile", &teAimAtMouse);
        actions->AddAction(action); // the component joined the player when it was made
        auto* life = new teLifeComponent(m_player);
        m_player->AddComponent(life);
        life->SetHealth(100.f, 100.f, 0.f, 0);
        life->SetRemoveOwner(false);
    }

    m_ownCamera = new teBasicCamera(CT_BASIC);
    m_ownCamera->SetAspectRatio(CAR_16_TO_9, 0.f);
    m_ownCamera->SetFarPlane(600.f);
    m_ownCamera->SetNearPlane(0.1f);
    // Starts at the player's spot, (-2450, 10), and 20 units in front of it. Without a body the
    // camera keeps the position it was made with.
    if (teRigidBody* body = vxBodyOf(m_player))
        m_ownCamera->SetPosition(body->state[TE_STATE_X], body->state[TE_STATE_Y], 20.f);
    world->AddCamera(m_ownCamera);

    if (m_player)
    {
        auto* glow = new teLightComponent(m_player);
        if (tePointLight* light = glow->GetLight())
        {
            light->SetRadius(5.f);
            light->SetIntensity(1.5f);
            light->SetColor(0.f, 1.f, 0.5f);
        }
        m_player->AddComponent(glow);
    }

    m_waterfall = new Quad;
    m_waterfall->SetScale(5000.f, 20.f, 1.f);
    m_waterfall->SetPositionY(7.8f, false);
    m_waterfall->SetPositionZ(-10.f, false);
    if (ResourceManager* resources = teGetResourceManager())
    {
        m_waterfall->SetTexture(resources->GetTexture(L"Resources\\Textures\\Volume\\NoiseVolume.dds", 2, 1));
        m_waterfall->SetEffect(resources->GetEffect(L"Resources\\Shaders\\Effects\\waterfall_bg.fx", 2));
    }
    world->AddEntity(m_waterfall, ET_FORDWARDPP);

    // The lights stand 12.5 apart, which spreads 400 of them over 5000 units: light 0 at x =
    // -2500, light 200 at 0 and light 399 at 2487.5. At z = -8 they are 2 units in front of the
    // backdrop. The colour given here lasts only until the first Update.
    for (int i = 0; i < kLights; ++i)
    {
        auto* light = new tePointLight;
        light->SetPosition(12.5f * i - 2500.f, 3.f, -8.f);
        light->SetIntensity(3.5f);
        light->SetRadius(50.f);
        light->SetColor(0.2f, 0.5f, 1.f);
        world->AddEntity(light, ET_LIGHT);
        m_lights[i] = light;
    }

    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (resources && audio)
    {
        teSound* music = resources->GetSound(L"Resources\\Sound\\Music\\Perfect.ogg", true, 2);
        if (music)
            music->SetLoop(26480, 132000, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
        audio->PlayMusic(music);
    }
    if (physics)
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.015f;
    }

    // Looked up again through the player, since the pointer made above is out of scope. The bar
    // starts at the player's health, or at 0 when there is no player or no life component.
    auto* life = m_player ? static_cast<teLifeComponent*>(m_player->GetComponent(CT_LIFE)) : nullptr;
    m_healthBar = new teProgressBar;
    m_healthBar->Create(0, 0, 500, 30, 0.f, 100.f, life ? life->GetHealth() : 0.f, 10.f);
    m_healthBar->SetBackTexture("Resources\\Gui\\bar_base.png", 0);
    m_healthBar->SetFillTexture("Resources\\Gui\\bar_fill.png", 0);
    // The container takes ownership of the bar; without one it is deleted here, as nothing else
    // would free it.
    if (teGuiContainer* gui = teGetActiveGuiContainer())
        gui->Add(m_healthBar);
    else
    {
        delete m_healthBar;
        m_healthBar = nullptr;
    }
}

void TestLevel::Resume()
{
    // Makes the next Update run all the enemy set-ups again, so they happen once for each Resume
    // and not once for each Load.
    m_enemySetUps = 0;
    if (teAudioManager* audio = teGetAudioManager())
        audio->RestartMusic();
    if (teScreenViewport* viewport = Viewport())
        viewport->EnableMotionBlur();
    if (teFrameTimer* clock = FrameClock())
        clock->RequestReset();
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_ownCamera);
        renderer->SetWorld(teWorld::GetActive());
    }
}

void TestLevel::Pause()
{
    // Withdraws a reset that Resume asked for, so that it does not stay pending while the level is
    // paused.
    if (teFrameTimer* clock = FrameClock())
        clock->ClearResetRequest();
    if (teScreenViewport* viewport = Viewport())
        viewport->DisableMotionBlur();
}

void TestLevel::HandleInput()
{
    if (teDemoPressed(TEK_ESCAPE))
        teDemoPop();
    teDemoMouseLook(m_ownCamera, teDemoDeadZone);
    teAction* action = teGetAction(m_player);
    if (action && teDemoPressed(TEK_W))
        action->Jump();
    if (action && teDemoHeld(TEK_A))
        action->Move(true);
    if (action && teDemoHeld(TEK_D))
        action->Move(false);
    if (action && teDemoMousePressed(0))
        action->Shoot(0.f);
    const float dt = teDemoFrameTime();
    if (m_freeCamera && m_ownCamera && teDemoHeld(TEK_RIGHT))
        m_ownCamera->SetPositionX(50.f * dt, false);
    if (m_freeCamera && m_ownCamera && teDemoHeld(TEK_LEFT))
        m_ownCamera->SetPositionX(-50.f * dt, false);
    if (teDemoPressed(TEK_PERIOD))
        m_freeCamera = !m_freeCamera;
    if (teDemoPressed(TEK_COMMA))
        if (teScreenViewport* viewport = Viewport())
        {
            if (!g_motionBlur)
            {
                viewport->EnableMotionBlur();
                g_motionBlur = true;
            }
            else
            {
                viewport->DisableMotionBlur();
                g_motionBlur = false;
            }
        }
}

void TestLevel::EnemySetUp()
{
    // The spawner is asked for ice enemies with no target; with its budget of 0 it makes none,
    // and a set-up without an enemy equips nothing.
    if (!m_spawner)
        return;
    teRigidBody* body = vxBodyOf(m_player);
    m_spawner->SetSpawnParamA(20.f);
    // Each set-up lies 4.5 units further right than the one before, counted from the player:
    // set-up 3 with the player at -2450 gives -2436.5. Without a body the count starts from x = 0.
    m_spawner->SetSpawnParamD(m_enemySetUps * 4.5f + (body ? body->state[TE_STATE_X] : 0.f));
    m_spawner->SpawnIceEnemies(nullptr);
}

void TestLevel::Update(float)
{
    teRigidBody* body = vxBodyOf(m_player);
    if (m_ownCamera && m_player)
        m_ownCamera->SetPosition(m_player->GetPosition()->x, 5.f, 20.f);
    // All remaining set-ups run within one frame, and later frames find the count full. The
    // counter rises even when EnemySetUp returns early, so the loop ends without a spawner too.
    while (m_enemySetUps < kEnemySetUps)
    {
        EnemySetUp();
        ++m_enemySetUps;
    }
    if (!m_freeCamera && body)
    {
        g_lastPlayerX = body->state[TE_STATE_X];
        g_lastPlayerY = body->state[TE_STATE_Y];
        if (m_ownCamera)
            m_ownCamera->SetPosition(g_lastPlayerX, 5.f, 20.f);
    }
    // The absolute values keep each channel on one side of its base: red runs from 0 to 0.05,
    // green from 0.1 to about 0.249, blue from 0.5 to 0.6. At t = 0 the colour is (0, 0.249, 0.5);
    // at t = pi it is about (0, 0.1, 0.6).
    const double t = teDemoRunTime();
    const float r = static_cast<float>(0.05 * std::fabs(std::sin(t)));
    const float g = static_cast<float>(0.1 + 0.14925373559222252 * std::fabs(std::cos(t / 2.0)));
    const float b = static_cast<float>(0.5 + 0.1 * std::fabs(std::sin(t / 2.0)));
    for (tePointLight* light : m_lights)
        if (light)
        {
            light->SetIntensity(3.5f);
            light->SetRadius(50.f);
            light->SetColor(r, g, b);
        }
}

void TestLevel::Unload()
{
    // The pointers go first, because popping the world and the container ends the objects behind
    // them.
    m_enemies.clear();
    m_player = nullptr;
    m_spawner = nullptr;
    m_ownCamera = nullptr;
    m_waterfall = nullptr;
    m_healthBar = nullptr;
    for (tePointLight*& light : m_lights)
        light = nullptr;
    StateUnloadWorld();
}
