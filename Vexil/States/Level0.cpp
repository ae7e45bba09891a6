/*
 * Runs a side-on race course: Load builds the scene in a new world, and Update copies life and
 * score to the HUD while it watches m_phase. The goal trigger receives the address of m_phase, and
 * the level ends when the phase reads VX_RACE_WON. Resume lends the player and the camera to the
 * shared gameplay controller, and Pause takes them back. The entities belong to the world, so
 * Unload only forgets the pointers and then unloads the world.
 */
#include "Vexil/States/Level0.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/SnowComponent.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/RaceCommon.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
const D3DXVECTOR3 kBlue(0.2f, 0.5f, 1.f);
// The course in x: start at -2450, walls at -1500 and -500, goal at 500, so 2950 units from start
// to goal.
const D3DXVECTOR2 kStart(-2450.f, 10.f);
} // namespace

void vxGSLevel0::Load()
{
    // The object is reused between visits. A phase still at VX_RACE_WON would send the first
    // Update straight on to the next level.
    m_phase = VX_RACE_RACING;

    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    // Must come before BuildScene, which creates the ground body through the physics world.
    m_world->CreatePhysicsWorld();
    BuildScene();
    vxRacePreload();
    // Needs the player, which BuildScene has found or made by now.
    vxRaceHUD(vxRaceLife(m_player));
    vxRacePhysics(m_world);
}

void vxGSLevel0::BuildScene()
{
    // The trigger keeps to a pointer into this state, which is a static object and so outlives the
    // world the trigger lives in.
    m_goal = new WinTrigger(&m_phase, D3DXVECTOR2(500.f, 5.f), D3DXVECTOR2(100.f, 10.f));
    m_world->AddEntity(m_goal, ET_GENERAL);

    m_stars = new FlamesFromSkies<SparkingStar>();
    m_stars->rate = 1.f;
    m_stars->meshDirectory = L"Resources\\Meshes\\Asteroid01";
    m_stars->meshFile = L"asteroid01.x";
    m_world->AddEntity(m_stars, ET_GENERAL);

    // Loaded before the player is looked up; the other way round, a map with its own player would
    // end up with two.
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid.xml"));

    // The map may bring the player; the course has none of its own, so one is made at the start.
    m_player = GetPlayerEntity();
    if (!m_player)
        m_player = CreatePlayer(kStart.x, kStart.y);
    // Done for both cases, so a player from the map also begins at kStart and not where the map
    // put it.
    vxPlacePlayerBody(m_player, kStart.x, kStart.y);

    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    m_walls = new teBreak();
    m_world->AddEntity(m_walls, ET_GENERAL);
    m_walls->BuildWall(-1500.f, 3.f, 0.f);
    m_walls->BuildWall(-500.f, 3.f, 0.f);

    m_camera = CreateLevelCamera();
    // Null when there is no player, no camera component or one of another type. Each of these
    // cases falls back to vxFollowWithCamera.
    auto* follow = m_player ? dynamic_cast<teCameraComponent*>(m_player->GetComponent(CT_CAMERA)) : nullptr;
    if (follow)
        follow->SetCamera(m_camera);
    else
        vxFollowWithCamera(m_player, m_camera);
    // The snow is tied to the camera, so there is none without it.
    if (m_camera)
    {
        auto* snow = new teSnowComponent(m_camera);
        snow->Start(20.f, 4000.f);
    }

    CreateGroundEmitter(D3DXVECTOR3(0.f, 1.9f, -400.f));
    // Fills m_lights, so the array must have room for kLights entries. The two rows of 100 further
    // down are not recorded in the state.
    CreateLightRow(D3DXVECTOR3(-2500.f, 3.f, -8.f), kLights, 5000.f, kBlue, 100.f, 0.5f, m_lights);
    m_plane = CreatePlaneEmitter(D3DXVECTOR3(0.f, 1.9f, -200.f), D3DXCOLOR(0.063f, 0.125f, 0.333f, 1.f),
                                 D3DXCOLOR(0.110f, 0.376f, 1.f, 1.f), D3DXCOLOR(0.125f, 0.102f, 0.667f, 1.f),
                                 D3DXCOLOR(0.318f, 0.227f, 1.f, 1.f), 512.f, 3.f, 4.5f, 2048.f,
                                 D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR2(5000.f, 20.f),
                                 D3DXVECTOR2(1.f, 8.f), D3DXVECTOR2(3.f, 5.f));
    CreateLightRow(D3DXVECTOR3(-2500.f, 65.f, -260.f), 100, 5000.f, kBlue, 110.f, 2.5f);
    CreateLightRow(D3DXVECTOR3(-2500.f, 40.f, -160.f), 100, 5000.f, kBlue, 100.f, 2.f);

    vxAddSea(m_world, new teWater(0.34f, 0.18f, 1.f, 0.3f, 6.08f, 0xFF3258AEu));

    // A missing sky has been reported: the night goes on without one.
    m_sky = vxAddNightSky(m_world);
}

void vxGSLevel0::Init()
{
    // Takes the address of m_padControl, so the flag must be read after this call.
    vxRaceInit(m_player, &m_padControl);
    if (m_padControl)
        vxGameplayController::GetInstance().SetPadCamera(true);
}

// Hands over pointers that stay valid only as long as this level's world; Pause withdraws them.
void vxGSLevel0::Resume()
{
    vxRaceResume(m_camera);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(m_player);
    controller.SetCamera(m_camera);
}

void vxGSLevel0::HandleInput()
{
    LevelHandleInput();
}

void vxGSLevel0::Update(float)
{
    vxHUD* hud = vxGetHUD();
    // The score is refreshed only while racing. Health is set in every phase by the last lines of
    // the method.
    if (m_phase == VX_RACE_RACING)
    {
        if (hud)
        {
            hud->SetHealth(vxRaceLife(m_player));
            hud->SetScore(tePlayer::GetStats().GetScore());
        }
    }
    else if (m_phase == VX_RACE_WON)
    {
        // Asked for again in each Update until the change is carried out.
        if (GameStateManager* states = teGetGameStateManager())
            states->ChangeState(&vxGSLevelFire::Get());
    }
    if (hud)
        hud->SetHealth(vxRaceLife(m_player));
}

// The controller is shared and outlives this level, so it must not keep pointers to a player and a
// camera that go with the world.
void vxGSLevel0::Pause()
{
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(nullptr);
    controller.SetPlayer(nullptr);
    vxRacePause();
}

void vxGSLevel0::Unload()
{
    m_player = nullptr;
    m_goal = nullptr;
    m_walls = nullptr;
    m_stars = nullptr;
    m_plane = nullptr;
    // Taken by reference, so the array's own entries are cleared and not copies of them.
    for (tePointLight*& light : m_lights)
        light = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
