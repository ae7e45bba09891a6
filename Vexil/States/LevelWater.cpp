/*
 * Builds the night corridor level and waits for its goal to be reached. Load makes the world and
 * physics, then BuildScene fills them with the map, ground, player, camera, lights, water and
 * randomly chosen temple props. The goal is given the address of m_status, and Update changes to
 * the city level when that reads won. Prop choices go through s_draw, a replaceable function
 * shared by the whole class, so a fixed source gives a repeatable layout. Resume hands the player
 * and camera made by Load to the controller and restarts the music.
 */
#include "Vexil/States/LevelWater.h"

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/SnowComponent.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/FallingFire.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
// Looks up the generator on each call. With none the draw is 0, which places no prop in either
// row.
uint32_t GameDraw()
{
    teRandom* random = teGetFirstRandom();
    return random ? random->NextUInt32() : 0u;
}
} // namespace

// Starts with a constant address, so it is set before any start-up code can call SetDraw.
vxGSLevelWater::PropDraw vxGSLevelWater::s_draw = &GameDraw;

// The physics world has to exist before BuildScene, which adds the ground box to it. The status is
// put back to playing only here, so a won level must be loaded again before its next Update.
void vxGSLevelWater::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    m_status = VX_LEVEL_PLAYING;
    BuildScene();
    // One teBreak holds both walls, which stand between the player's start at -2450 and the goal
    // at 500.
    m_walls = new teBreak();
    m_world->AddEntity(m_walls, ET_GENERAL);
    m_walls->BuildWall(-1500.f, 3.f, 0.f);
    m_walls->BuildWall(-500.f, 3.f, 0.f);
    ResetHUDForLevel(120.f);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.00015f;
    }
}

void vxGSLevelWater::BuildScene()
{
    m_world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid.xml"));
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    m_player = CreatePlayer(-2450.f, 10.f);
    vxPlacePlayerBody(m_player, -2450.f, 10.f);
    m_camera = CreateLevelCamera();
    vxFollowWithCamera(m_player, m_camera);
    // The snow is built on the camera, so without a camera there is none.
    if (m_camera)
    {
        auto* snow = new teSnowComponent(m_camera);
        snow->Start(20.f, 5000.f);
    }

    m_winTrigger = new WinTrigger(&m_status, D3DXVECTOR2(500.f, 5.f), D3DXVECTOR2(20.f, 20.f));
    m_world->AddEntity(m_winTrigger, ET_GENERAL);

    auto* stars = new FlamesFromSkies<SparkingStar>();
    stars->rate = 10.f;
    stars->meshDirectory = L"Resources\\Meshes\\Asteroid01";
    stars->meshFile = L"asteroid01.x";
    m_world->AddEntity(stars, ET_GENERAL);

    CreateGroundEmitter();
    const D3DXVECTOR3 blue(0.2f, 0.5f, 1.f);
    CreateLightRow(D3DXVECTOR3(-2500.f, 3.f, -8.f), 400, 5000.f, blue, 100.f, 1.5f);
    CreatePlaneEmitter(D3DXVECTOR3(0.f, 1.9f, -200.f), D3DXCOLOR(16.f / 255.f, 32.f / 255.f, 1.f / 3.f, 1.f),
                       D3DXCOLOR(28.f / 255.f, 96.f / 255.f, 1.f, 1.f), D3DXCOLOR(32.f / 255.f, 26.f / 255.f, 2.f / 3.f, 1.f),
                       D3DXCOLOR(81.f / 255.f, 58.f / 255.f, 1.f, 1.f), 1024.f, 4.f, 6.5f, 5000.f,
                       D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR2(5000.f, 30.f),
                       D3DXVECTOR2(1.f, 8.f), D3DXVECTOR2(3.f, 5.f));
    CreateLightRow(D3DXVECTOR3(-2500.f, 65.f, -260.f), 100, 5000.f, blue, 110.f, 2.5f);
    CreateLightRow(D3DXVECTOR3(-2500.f, 40.f, -160.f), 100, 5000.f, blue, 110.f, 2.5f);

    vxAddSea(m_world, new teWater(0.34f, 0.18f, 0.25f, 0.3f, 1.08f, 0xFF466CAEu));

    // A missing sky has been reported: the night goes on without one.
    m_sky = vxAddNightSky(m_world);

    m_nearProps = 0;
    for (int l = 0; l < 20; ++l)
    {
        // The remainder is 0 to 6: 1 to 4 choose kinds 0 to 3, while 0, 5 and 6 leave a gap. A
        // draw of 10 at l = 4 gives r = 3, so kind 2 at x -1700. The row runs from -2500 to 1300.
        const uint32_t r = s_draw() % 7;
        if (r >= 1 && r <= 4 &&
            CreateTempleProp(static_cast<int>(r) - 1, D3DXVECTOR3(200.f * static_cast<float>(l) - 2500.f, -2.f, -300.f),
                             D3DXVECTOR3(0.f, 0.f, 0.f)))
            ++m_nearProps;
    }
    m_farProps = 0;
    for (int m = 0; m < 50; ++m)
    {
        // Here 1 to 3 choose kinds 5 to 7 and the other four values leave a gap, at x 0 to 4900.
        // Each slot draws once even when it stays empty, so one Load makes exactly 70 draws.
        const uint32_t r = s_draw() % 7;
        if (r >= 1 && r <= 3 &&
            CreateTempleProp(static_cast<int>(r) + 4, D3DXVECTOR3(100.f * static_cast<float>(m), 0.f, 0.f),
                             D3DXVECTOR3(0.f, 0.f, 0.f)))
            ++m_farProps;
    }
}

void vxGSLevelWater::Init()
{
    if (auto* player = dynamic_cast<tePlayer*>(m_player))
        player->SetWeapon("PlayerProjectile");
}

// A new Load makes a new player and camera, so the controller has to be given both again here.
void vxGSLevelWater::Resume()
{
    vxResumeScreen(m_camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK | VX_RESUME_SHOW_HUD);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(m_player);
    controller.SetCamera(m_camera);
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (teSound* music = resources ? resources->GetSound(L"Resources\\Sound\\Music\\CastleLoop.ogg", true, 0) : nullptr)
        if (audio)
        {
            // PlayMusic is followed by RestartMusic so that the track begins from its start on
            // every return to the level.
            audio->PlayMusic(music);
            audio->RestartMusic();
        }
}

void vxGSLevelWater::HandleInput()
{
    LevelHandleInput();
}

// The time step is unnamed because nothing here is timed.
void vxGSLevelWater::Update(float)
{
    if (m_status == VX_LEVEL_WON)
        teGetGameStateManager()->ChangeState(&vxGSLevelCity::Get());
    vxCopyToHUD(m_player);
}

void vxGSLevelWater::Pause()
{
    vxLevelPause();
}

// The status, prop counts and sky flag keep their last values until the next Load overwrites them.
void vxGSLevelWater::Unload()
{
    m_player = nullptr;
    m_winTrigger = nullptr;
    m_walls = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}

// Null falls back to GameDraw, so s_draw is never null and BuildScene can call it untested. A
// change shows at the next Load, and the setting outlasts Unload.
void vxGSLevelWater::SetDraw(PropDraw draw)
{
    s_draw = draw ? draw : &GameDraw;
}
