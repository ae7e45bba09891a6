#include "Vexil/States/LevelFire.h"

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
const float kLava[3] = {0.7f, 0.5f, 0.01f};

tePointLight* AddLight(teWorld* world, float x, float y, float z, float intensity, float radius)
{
    auto* light = new tePointLight();
    light->SetPosition(x, y, z);
    light->SetIntensity(intensity);
    light->SetRadius(radius);
    light->SetColor(kLava[0], kLava[1], kLava[2]);
    world->AddEntity(light, ET_LIGHT);
    return light;
}

teMesh* AddMesh(teWorld* world, const wchar_t* description, float x, float y, float z, float scale)
{
    auto* mesh = new teMesh();
    mesh->LoadMesh(description);
    if (scale != 1.f)
        mesh->SetScale(scale, scale, scale);
    mesh->SetPositionX(x, true);
    mesh->SetPositionZ(z, true);
    mesh->SetPositionY(y, true);
    world->AddEntity(mesh, ET_GENERAL);
    return mesh;
}

/// One of the four lava planes: the shared colours (end alpha as given) and the plane's own
/// position, rate, lifetimes, capacity, size and particle sizes.
void AddLavaPlane(const D3DXVECTOR3& position, float endAlpha, float rate, float lifeMin, float lifeMax, float capacity,
                  const D3DXVECTOR2& plane, const D3DXVECTOR2& sizes)
{
    CreatePlaneEmitter(position, D3DXCOLOR(0.6f, 0.f, 0.f, 1.f), D3DXCOLOR(1.f, 112.f / 255.f, 16.f / 255.f, 1.f),
                       D3DXCOLOR(0.8f, 144.f / 255.f, 16.f / 255.f, endAlpha),
                       D3DXCOLOR(1.f, 2.f / 3.f, 32.f / 255.f, endAlpha), rate, lifeMin, lifeMax, capacity,
                       D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR3(0.f, 1.f, 0.f), plane, D3DXVECTOR2(1.f, 8.f), sizes);
}

/// A backdrop: the floor slab at (z, floorY), its row of lights at lightY and its columns.
void AddBackdrop(teWorld* world, float z, float floorY, float lightY, float lightIntensity, float columnY)
{
    AddMesh(world, L"Resources\\Levels\\zizizid\\floor.xml", 0.f, floorY, z, 1.f);
    for (int i = 0; i < vxGSLevelFire::kBackdropLights; ++i)
        AddLight(world, -2500.f + 50.f * static_cast<float>(i), lightY, z, lightIntensity, 100.f);
    for (int i = 0; i < vxGSLevelFire::kColumns; ++i)
        AddMesh(world, L"Resources\\Levels\\zizizid\\column.xml", -2500.f + 250.f * static_cast<float>(i), columnY, z,
                0.5f);
}

// The walls in the order they are laid; those at y 64.2 stand on the raised floor.
const float kWalls[18][2] = {{-2000.f, 3.f},  {-1000.f, 64.2f}, {0.f, 64.2f},    {660.f, 64.2f},  {550.f, 64.2f},
                             {700.f, 64.2f},  {-900.f, 64.2f},  {-800.f, 64.2f}, {-500.f, 3.f},   {0.f, 3.f},
                             {550.f, 3.f},    {-2050.f, 3.f},   {-2010.f, 3.f},  {-1970.f, 3.f},  {-1930.f, 3.f},
                             {-1900.f, 3.f},  {-1850.f, 3.f},   {-1800.f, 3.f}};
} // namespace

void vxGSLevelFire::Load()
{
    m_status = VX_LEVEL_PLAYING;
    BuildScene();
    BuildRaisedFloor();
    m_winTrigger = new WinTrigger(&m_status, D3DXVECTOR2(1000.f, 5.f), D3DXVECTOR2(20.f, 20.f));
    m_world->AddEntity(m_winTrigger, ET_GENERAL);
    BuildWalls();

    if (vxHUD* hud = vxGetHUD())
    {
        hud->SetMaxHealth(150.f);
        hud->SetHealth(150.f);
        hud->SetBulletTimeMax(5.f, true);
        hud->SetRegenRate(0.4f);
        hud->SetTimeLeft(120.f);
        hud->Freeze();
        hud->Show();
    }
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.00015f;
    }
}

void vxGSLevelFire::BuildScene()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid2.xml"));
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    m_rocks = new FlamesFromSkies<AsteroidFire>();
    m_rocks->meshDirectory = L"Resources\\Meshes\\Asteroid01";
    m_rocks->meshFile = L"asteroid01.x";
    m_rocks->rate = 10.f;
    m_world->AddEntity(m_rocks, ET_GENERAL);

    m_player = CreatePlayer(-2450.f, 10.f);
    vxPlacePlayerBody(m_player, -2450.f, 5.f);
    m_camera = CreateLevelCamera();
    vxFollowWithCamera(m_player, m_camera);

    for (int i = 0; i < kFrontLights; ++i)
        m_lights[i] = AddLight(m_world, static_cast<float>(i) * 12.5f - 2500.f, 3.f, -8.f, 3.f, 70.f);

    AddLavaPlane(D3DXVECTOR3(0.f, 1.9f, -10.f), 0.f, 2048.f, 3.f, 4.5f, 10000.f, D3DXVECTOR2(1000.f, 5.f),
                 D3DXVECTOR2(4.f, 8.f));
    AddLavaPlane(D3DXVECTOR3(0.f, 70.f, -300.f), 1.f, 100.f, 3.f, 4.5f, 1000.f, D3DXVECTOR2(1000.f, 5.f),
                 D3DXVECTOR2(8.f, 16.f));
    AddLavaPlane(D3DXVECTOR3(0.f, -125.f, -200.f), 1.f, 100.f, 6.f, 10.f, 500.f, D3DXVECTOR2(1000.f, 500.f),
                 D3DXVECTOR2(8.f, 32.f));

    AddBackdrop(m_world, -300.f, 70.f, 65.f, 1.f, -35.f);
    AddBackdrop(m_world, -500.f, 50.f, 45.f, 3.f, -55.f);

    AddLavaPlane(D3DXVECTOR3(0.f, 50.f, -500.f), 1.f, 100.f, 3.f, 4.5f, 1000.f, D3DXVECTOR2(1000.f, 5.f),
                 D3DXVECTOR2(8.f, 16.f));
}

void vxGSLevelFire::BuildRaisedFloor()
{
    teMesh* floor = AddMesh(m_world, L"Resources\\Levels\\zizizid\\floor_2.xml", -300.f, 60.f, 0.f, 1.f);
    const teBoxRecord& box = floor->GetLocalBox();
    const float x0 = box.v[0], x1 = box.v[3];
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(x0 - 300.f, 58.7f), D3DXVECTOR2(x1 - 300.f, 61.2f), 0.5f, 0.6f, 0.f, 31);
    for (int i = 0; i < kChains; ++i)
    {
        auto* chain = new teMesh();
        chain->LoadMesh(L"Resources\\Levels\\zizizid\\floor_2_chains.xml");
        chain->SetPositionX(x0 - 300.f + static_cast<float>(i) * (x1 - x0) / 12.f, true);
        m_world->AddEntity(chain, ET_GENERAL);
    }
    for (int i = 0; i < kRaisedFloorLights; ++i)
        AddLight(m_world, x0 - 300.f + static_cast<float>(i) * (x1 - x0) * 0.02f, 70.f, 0.f, 2.5f, 40.f);
}

void vxGSLevelFire::BuildWalls()
{
    m_walls = new teBreak();
    m_world->AddEntity(m_walls, ET_GENERAL);
    for (const auto& wall : kWalls)
        m_walls->BuildWall(wall[0], wall[1], 0.f);
}

void vxGSLevelFire::Init()
{
    if (auto* player = dynamic_cast<tePlayer*>(m_player))
        player->SetWeapon("PlayerProjectile");
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (teSound* music = resources ? resources->GetSound(L"Resources\\Sound\\Music\\bloodyTears.mp3", true, 0) : nullptr)
        if (audio)
        {
            audio->PlayMusic(music);
            audio->RestartMusic();
        }
}

void vxGSLevelFire::Resume()
{
    if (teRenderer* renderer = teGetRenderer())
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->EnableMotionBlur();
    if (teFrameTimer* clock = teGetGameCore()->GetFrameTimer())
        clock->RequestReset();
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_camera);
        renderer->SetWorld(teWorld::GetActive());
    }
    if (vxHUD* hud = vxGetHUD())
    {
        hud->Unfreeze();
        // The pause hid the HUD: it comes back with the level.
        hud->Show();
    }
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(m_player);
    controller.SetCamera(m_camera);
}

void vxGSLevelFire::HandleInput()
{
    LevelHandleInput();
}

void vxGSLevelFire::Update(float)
{
    if (m_status == VX_LEVEL_WON)
        teGetGameStateManager()->ChangeState(&vxGSMainMenu::Get());
    vxCopyToHUD(m_player);
}

void vxGSLevelFire::Pause()
{
    vxLevelPause();
}

void vxGSLevelFire::Unload()
{
    m_player = nullptr;
    m_winTrigger = nullptr;
    m_walls = nullptr;
    m_rocks = nullptr;
    for (tePointLight*& light : m_lights)
        light = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
