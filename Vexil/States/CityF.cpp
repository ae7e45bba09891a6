/*
 * Runs a side-scrolling night city level from loading to unloading. Load pushes a world and a GUI
 * container, then Build fills that world with the player, camera, street, lights, buildings and
 * win trigger. Init sets the aim and music, and Resume arms a one-time push that the next Update
 * gives the player. Update then moves the light show and steps m_status, the word shared with the
 * win trigger, towards the credits or the loss. The world owns the entities, so the pointers kept
 * here hold only until Unload pops it; the title card belongs to this object and goes in Free.
 */
#include "Vexil/States/CityF.h"

#include <cmath>

#include "Engine/Core/InputManager.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LevelIntroTransition.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
constexpr int kGeneral = 1;
constexpr int kLight = 4;
constexpr int kForwardPP = 15;
constexpr float kBossX = 200.f;

// Scales a 32-bit draw by 2^32 to the range 0 to 1. The top end can be reached, because the
// largest draws round up to 2^32 as floats. Without a generator it gives the middle, 0.5.
float Unit(teRandom* random)
{
    return random ? static_cast<float>(random->NextUInt32()) / 4294967296.f : 0.5f;
}
} // namespace

// Static and not reset by Load or Unload, so a reloaded level takes up the light show at the phase
// where it stopped.
float vxGSCityF::s_showClock = 0.f;

// The order matters: the builders add to the active world, so it is pushed before Build, and Build
// uses the physics world without a null check, so that is created first too.
void vxGSCityF::Load()
{
    GameCore* core = teGetGameCore();
    m_world = new teWorld();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();

    m_status = VX_LEVEL_PLAYING;
    m_winFade = 1.f;
    m_winFadeStarted = false;
    Build();
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.resetHUDForLevel)
        links.resetHUDForLevel(120.f);
    if (links.quickLoad)
        links.quickLoad(L"citylevel4", true);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
        physics->drag = 0.00015f;
    }
    // Drops a card left from an earlier Load that no Free has cleared; deleting null does nothing.
    delete m_titleCard;
    m_titleCard = new teLevelIntroTransition(2, 1, 1, 5.f, 100.f, 0.5f, 0.1f);
}

void vxGSCityF::Build()
{
    m_player = vxCreateLevelPlayer(-2490.f, 10.f);
    if (teAction* action = m_player ? teGetAction(m_player) : nullptr)
    {
        action->SetAcceleration(15.f);
        action->SetMaxSpeed(40.f);
    }
    m_camera = vxCreateFollowCamera(m_player);
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid.xml"));

    tePhysicsWorld* physics = m_world->GetPhysicsWorld();
    physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    // Posts stand 31 apart from x -2450 to -1 (31 * 79 - 2450), each with its own light 7 up and 7
    // towards negative z.
    for (int i = 0; i < 80; ++i)
    {
        const float x = 31.f * static_cast<float>(i) - 2450.f;
        auto* post = new teMesh();
        post->LoadMesh(L"Resources\\Levels\\city\\light_post.xml");
        post->SetPositionX(x, true);
        m_world->AddEntity(post, kGeneral);
        auto* light = new tePointLight();
        light->SetPosition(x, 7.f, -7.f);
        light->SetIntensity(2.f);
        light->SetRadius(30.f);
        light->SetColor(0.7f, 0.85f, 0.4f);
        m_world->AddEntity(light, kLight);
    }

    auto* sky = new teSkybox();
    sky->LoadCubeTexture(L"Resources\\Skyboxes\\Nightsky_1\\nightsky.dds");
    m_world->AddSkybox(sky);

    auto* moon = new teDirectionalLight();
    moon->SetPosition(0.f, 200.f, 100.f);
    moon->SetColor(0.2f, 0.2f, 0.4f);
    m_world->AddEntity(moon, kLight);

    // The trigger keeps the address of m_status, so this state object must outlive the world that
    // owns the trigger.
    m_winTrigger = new WinTrigger(&m_status, D3DXVECTOR2(200.f, 415.f), D3DXVECTOR2(20.f, 20.f));
    m_world->AddEntity(m_winTrigger, kGeneral);

    vxSetPicture(0.f, 0.2f);
    vxAddPostProcessorTrigger(-2490.f, 0.f, 20.f, 300.f, 0.f, 1.f, 5.f, 0.2f, 0.2f, 1.f);
    vxAddPostProcessorTrigger(-2340.f, 0.f, 20.f, 300.f, 1.f, 1.f, 1.f, 0.2f, 1.f, 3.f);
    // Centred on the same point as the win trigger, but over a larger area (60 by 700 against 20
    // by 20).
    vxAddPostProcessorTrigger(200.f, 415.f, 60.f, 700.f, 1.f, 0.f, 2.f, 1.f, 1.f, 1.f);

    vxRoadLinks& links = vxGetRoadLinks();
    if (links.createGroundEmitter)
        links.createGroundEmitter();
    BuildBuildings();
    // Cleared before the link fills the array, so slots it leaves alone, or all of them when there
    // is no link, are null and StepLightShow skips them.
    for (tePointLight*& light : m_show)
        light = nullptr;
    if (links.buildLightShow)
        links.buildLightShow(m_show);

    // The boss platform at x 200: its building and floor, and the floor's body from its outline.
    for (const wchar_t* part : {L"Resources\\Levels\\city\\boss_platform_building.xml",
                                L"Resources\\Levels\\city\\boss_platform_floor.xml"})
    {
        auto* mesh = new teMesh();
        mesh->LoadMesh(part);
        mesh->SetPosition(kBossX, 0.f, 0.f);
        m_world->AddEntity(mesh, kGeneral);
    }
    // Without the link or the outline the platform is still drawn, but no body is added for it.
    teShapePolygon* outline =
        links.loadCollisionPolygon ? links.loadCollisionPolygon(L"Resources\\Levels\\city\\boss_platform.csd") : nullptr;
    if (outline)
        vxAddBossPlatformBody(physics, outline, kBossX);

    for (float x : {2200.f, 2000.f})
    {
        auto* marker = new teMesh();
        marker->LoadMesh(L"Resources\\Meshes\\Tools\\Orient\\", L"orient.x");
        marker->SetScale(20.f, 20.f, 20.f);
        marker->SetPosition(x, 0.f, 0.f);
        m_world->AddEntity(marker, kForwardPP);
    }
}

// Three rows, each lower and farther back than the last: 10 buildings 400 apart, 5 at 800 and 2 at
// 2000, all starting from x -2000. The draws come from one shared generator in a fixed sequence,
// so adding or reordering a draw changes every later building.
void vxGSCityF::BuildBuildings()
{
    teRandom* random = teGetSecondRandom();
    int count = 10;
    float step = 400.f, y = -50.f, z = -100.f, base = 1.f;
    for (int row = 0; row < 3; ++row)
    {
        float cursor = -2000.f;
        for (int b = 0; b < count; ++b)
        {
            // Kinds 0 and 1 share the building_02 mesh at different scales; kind 2 is building_03.
            // Without a generator every building is kind 0.
            const uint32_t r = random ? random->NextUInt32() % 3 : 0;
            auto* building = new teMesh();
            building->LoadMesh(r == 2 ? L"Resources\\Meshes\\Buildings\\building_03.xml"
                                      : L"Resources\\Meshes\\Buildings\\building_02.xml");
            if (r == 0)
                building->SetScale(12.f, 10.f, 1.f);
            else if (r == 1)
                building->SetScale(6.f, 10.f, 6.f);
            else
                building->SetScale(6.f, 10.f, 7.f);
            for (int l = 0; l < 4; ++l)
            {
                auto* light = new tePointLight();
                // The four lights share x and z and differ only in height, 0 to 10 above the row's
                // y. They stay at the grid position, not at the building's shifted one.
                light->SetPosition(cursor, y + 10.f * Unit(random), z + 20.f);
                light->SetIntensity(2.f);
                light->SetRadius(40.f);
                light->SetColor(0.4f, 0.5f, 0.7f);
                m_world->AddEntity(light, kLight);
            }
            // The result lies between base - 0.2 and 1.6, whatever base is: the first row (base 1)
            // gives 0.8 to 1.6. Once base passes 1.8 the random part turns negative and the range
            // runs down to 1.6.
            const float s = (base - 0.2f) + (1.8f - base) * Unit(random);
            // Shifts the building up to 100 either way; cursor itself keeps the even grid, so
            // shifts do not add up along the row.
            building->SetPositionX(cursor + 200.f * Unit(random) - 100.f, true);
            building->SetPositionY(y, false);
            building->SetPositionZ(z, true);
            building->SetScaleY(s, false);
            m_world->AddEntity(building, kGeneral);
            cursor += step;
        }
        y -= 20.f;
        count /= 2;
        // Keeps each row 4000 wide. Count goes 10, 5, 2 and ends at 1; a fourth row would halve it
        // to 0 and divide by zero here.
        step = 4000.f / static_cast<float>(count);
        base = base + 0.2f + 0.8f * Unit(random);
        z -= 150.f;
    }
}

void vxGSCityF::Init()
{
    if (m_player)
    {
        InputManager* input = teGetInputManager();
        teXboxController* pad = input ? input->GetController(0) : nullptr;
        // The aim is picked once, by whether the pad is connected now; plugging one in later
        // changes nothing until Init runs again.
        if (teAction* action = teGetAction(m_player))
            action->ShootWhat("PlayerProjectile", pad && pad->IsConnected() ? &teAimWithPad : &teAimAtMouse);
    }
    ResourceManager* manager = teGetResourceManager();
    if (teSound* music = manager ? manager->GetSound(L"Resources\\Sound\\Music\\SomethingDifferent.ogg", true, 0) : nullptr)
    {
        // Loop points in milliseconds: the part before 26.48 s is an intro outside the loop, which
        // runs to 132.418 s.
        music->SetLoop(26480, 132418, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
        if (teAudioManager* audio = teGetAudioManager())
        {
            audio->PlayMusic(music);
            audio->RestartMusic();
        }
    }
}

// Replaces the PLAYING status set by Load with STARTING, which makes the next Update check whether
// the player needs its push.
void vxGSCityF::Resume()
{
    vxResumeLevel(m_camera, m_world, m_player);
    if (m_titleCard)
        m_titleCard->StartClosing();
    m_status = VX_LEVEL_STARTING;
}

void vxGSCityF::HandleInput()
{
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.controllerHandleInput)
        links.controllerHandleInput();
}

// Seven groups of ten lights, indexed g * 10 + k, which fills the 70 slots of m_show exactly.
// Positions are computed afresh from the clock rather than added up, so they cannot drift.
void vxGSCityF::StepLightShow(float dt)
{
    s_showClock += 0.685398f * dt;
    const float c = s_showClock;
    for (int g = 0; g < 7; ++g)
        for (int k = 0; k < 10; ++k)
        {
            tePointLight* light = m_show[g * 10 + k];
            if (!light)
                continue;
            // A tenth of a full turn (2 pi / 10) per light, which spaces the group evenly round
            // its path.
            const float a = 0.6283184f * static_cast<float>(k);
            float x = 0.f, y = 0.f, z = 0.f;
            switch (g)
            {
            // Equal angles in sine and cosine give a circle of radius 40; at 0.5 * 0.685398
            // radians per second one turn takes about 18.3 s. Cases 1 and 2 are ellipses, and from
            // case 3 on x and y run at different rates, so the figure keeps changing shape.
            case 0: x = 40.f * std::sin(a + 0.5f * c); y = 40.f * std::cos(a + 0.5f * c); z = -2.f; break;
            case 1: x = 200.f * std::sin(a + 0.2f * c); y = 100.f * std::cos(a + 0.2f * c); z = -1.f; break;
            case 2: x = 300.f * std::sin(a + 0.1f * c); y = 50.f * std::cos(a + 0.1f * c); z = -2.f; break;
            case 3: x = 250.f * std::sin(0.6f * c + a); y = 60.f * std::cos(0.4f * c + a); z = 0.f; break;
            case 4: x = 400.f * std::sin(0.4f * c + a); y = 70.f * std::cos(a - 0.2f * c); z = -2.f; break;
            case 5: x = 350.f * std::sin(0.4f * c + a); y = 70.f * std::cos(a - 0.6f * c); z = -3.f; break;
            default: x = 75.f * std::sin(0.4f * c + a); y = 200.f * std::cos(a - 0.9f * c); z = -1.f; break;
            }
            light->SetPosition(x - 2300.f, y, z);
        }
}

void vxGSCityF::Update(float dt)
{
    if (m_titleCard)
        m_titleCard->Update(dt);
    switch (m_status)
    {
    case VX_LEVEL_STARTING:
        if (auto* physics = m_player ? static_cast<tePhysicsComponent*>(m_player->GetComponent(CT_PHYSICS)) : nullptr)
            if (teRigidBody* body = physics->GetBody())
                if (body->GetVelocity().x < 1.f)
                {
                    // The state holds momentum, so mass * 40 means a speed of 40 to the right, the
                    // top speed set in Build. A player moving left is turned round too, since its
                    // x velocity is below 1. The body is woken so that it takes up the change.
                    body->state[TE_STATE_PX] = body->mass * 40.f;
                    body->asleep = false;
                }
        // Set even when there is no player or body, so STARTING lasts a single update.
        m_status = VX_LEVEL_PLAYING;
        break;
    default:
        if (m_status == VX_LEVEL_PLAYING)
            StepLightShow(dt);
        // Also runs after a win or loss, while the light show above stands still.
        vxStepLevelStatus(&m_status, m_player, &m_winFade, &m_winFadeStarted, dt, &vxGSCredits::Get());
        break;
    }
    vxCopyToHUD(m_player);
}

void vxGSCityF::Draw()
{
    if (m_titleCard)
        m_titleCard->Draw();
}

void vxGSCityF::Pause()
{
    vxLevelPause();
}

void vxGSCityF::Free()
{
    delete m_titleCard;
    m_titleCard = nullptr;
}

// The pointers are cleared because PopWorld ends the world that owns their objects. The pops
// mirror Load in reverse: GUI container first, then world.
void vxGSCityF::Unload()
{
    m_player = nullptr;
    m_winTrigger = nullptr;
    m_camera = nullptr;
    for (tePointLight*& light : m_show)
        light = nullptr;
    GameCore* core = teGetGameCore();
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
}
