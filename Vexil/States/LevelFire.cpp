/*
 * Builds and runs a level of lava light in which the player must reach a goal box past breakable
 * walls and falling rocks. Load calls BuildScene first because the later steps add to the world it
 * creates, then BuildRaisedFloor, the win trigger and BuildWalls, and it leaves the HUD frozen
 * until Resume. The win trigger holds the address of m_status, which Update checks each frame to
 * change to the main menu. The world owns all entities, and Unload clears the borrowed pointers
 * before the world goes.
 */
#include "Vexil/States/LevelFire.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LavaCorridor.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

// m_lights has kFrontLights slots and is passed to vxBuildLavaCorridor as a bare array without its
// size, so the two counts must agree at compile time.
static_assert(vxGSLevelFire::kFrontLights == vxCorridorFrontLights, "the corridor fills the front lights");

namespace
{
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
        // Keeps the HUD still while the level is being set up; the show-HUD flag in Resume starts
        // it again.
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
    // The world is made current before the helpers further down, such as CreatePlayer and
    // vxBuildLavaCorridor, which are not given a world.
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid2.xml"));
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    m_rocks = new FlamesFromSkies<AsteroidFire>();
    // Mesh and rate are filled in before the emitter joins the world.
    m_rocks->meshDirectory = L"Resources\\Meshes\\Asteroid01";
    m_rocks->meshFile = L"asteroid01.x";
    m_rocks->rate = 10.f;
    m_world->AddEntity(m_rocks, ET_GENERAL);

    m_player = CreatePlayer(-2450.f, 10.f);
    // The player is created at y 10, then its physics body is placed at y 5 with the same x.
    vxPlacePlayerBody(m_player, -2450.f, 5.f);
    m_camera = CreateLevelCamera();
    vxFollowWithCamera(m_player, m_camera);

    vxBuildLavaCorridor(m_lights, 1.f);
}

void vxGSLevelFire::BuildRaisedFloor()
{
    float x0 = 0.f, x1 = 0.f;
    // The helper reports the floor's two ends through the pointers. If it fails there are no ends
    // to build on, so both the collision box and the lights are left out.
    if (!vxAddRaisedFloor(&x0, &x1))
        return;
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(x0 - 300.f, 58.7f), D3DXVECTOR2(x1 - 300.f, 61.2f), 0.5f, 0.6f, 0.f, 31);
    // The row starts at the same shifted end as the box, but its length needs no shift, since x1 -
    // x0 stays the same.
    CreateLightRow(D3DXVECTOR3(x0 - 300.f, 70.f, 0.f), kRaisedFloorLights, x1 - x0, vxLavaColour, 40.f, 2.5f);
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
    // m_player is held as a plain Entity, so the cast is needed to reach SetWeapon; if it is not a
    // tePlayer, no weapon is set.
    if (auto* player = dynamic_cast<tePlayer*>(m_player))
        player->SetWeapon("PlayerProjectile");
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    // Without a resource manager, a sound or an audio manager the level goes on without music.
    if (teSound* music = resources ? resources->GetSound(L"Resources\\Sound\\Music\\bloodyTears.mp3", true, 0) : nullptr)
        if (audio)
        {
            audio->PlayMusic(music);
            audio->RestartMusic();
        }
}

void vxGSLevelFire::Resume()
{
    // The pause hid the HUD: it comes back with the level.
    vxResumeScreen(m_camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK | VX_RESUME_SHOW_HUD);
    // The controller is one shared object that other levels also fill, so this level's player and
    // camera must be handed over on every Resume.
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
    // Winning is the only status acted on here; the player's life never ends the level from this
    // method.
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
    // Taken by reference so that the array's own slots become null and not a copy of each pointer.
    for (tePointLight*& light : m_lights)
        light = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
