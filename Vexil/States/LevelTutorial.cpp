/*
 * Runs a short practice level with a still camera and timed pairs of arrows. Load builds the scene
 * and zeroes the arrow clock, and Update then either advances that clock through ShootArrows or,
 * once the status reads won, changes to the water level. The goal is given the address of
 * m_scene.status, which is how Update learns of a win. Random values come from the shared first
 * generator, so the number of draws here affects whoever draws next.
 */
#include "Vexil/States/LevelTutorial.h"

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/VectorArrow.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/LevelWater.h"
#include "Vexil/States/StateOperations.h"

namespace
{
// Without a generator every draw is 0, which gives 200 segments, a duration of 40 and a drift of
// -8.
uint32_t NextDraw()
{
    teRandom* random = teGetFirstRandom();
    return random ? random->NextUInt32() : 0u;
}

/// u x 2^-28 - 8: a fresh draw in [-8, 8).
float Drift()
{
    // The factor is 1 / 2^28, so a draw of 2^31 becomes 8 - 8 = 0.
    return static_cast<float>(NextDraw()) * (1.f / 268435456.f) - 8.f;
}
} // namespace

void vxGSLevelTutorial::Load()
{
    // Fills m_world, so it must come before the goal is added below.
    vxTestLevelBeginLoad(m_scene, &m_world);
    m_arrowClock = 0.f;
    m_arrowsShot = 0;
    m_scene.player = CreatePlayer(-2450.f, 10.f);
    vxPlacePlayerBody(m_scene.player, -2450.f, 10.f);
    // No camera component: this camera stays where it is put.
    m_scene.camera = CreateLevelCamera();
    if (m_scene.camera)
        m_scene.camera->SetPosition(-2460.f, 5.f, 30.f);
    m_camera = m_scene.camera;
    vxLoadCorridor();
    m_scene.secondCamera = vxCreateSecondCamera(m_scene.camera);
    m_winTrigger = new WinTrigger(&m_scene.status, D3DXVECTOR2(-1800.f, 50.f), D3DXVECTOR2(20.f, 20.f));
    m_world->AddEntity(m_winTrigger, ET_GENERAL);
    CreateGroundEmitter();
    vxTestLevelEndLoad();
}

void vxGSLevelTutorial::Init()
{
    TestLevelInitialize(m_scene);
}

void vxGSLevelTutorial::Resume()
{
    TestLevelResume(m_scene);
}

void vxGSLevelTutorial::HandleInput()
{
    LevelHandleInput();
}

void vxGSLevelTutorial::Update(float dt)
{
    if (m_scene.status == VX_LEVEL_PLAYING)
        ShootArrows(dt);
    else if (m_scene.status == VX_LEVEL_WON)
        teGetGameStateManager()->ChangeState(&vxGSLevelWater::Get());
    vxCopyToHUD(m_scene.player);
}

// Called only while the level is being played, so the clock stands still otherwise.
void vxGSLevelTutorial::ShootArrows(float dt)
{
    m_arrowClock += dt;
    if (!(m_arrowClock > 5.f))
        return;
    // Set to 0 rather than reduced by 5, so any overshoot is dropped. It is also reset before the
    // world test: with no active world the pair is skipped and the next try comes over 5 seconds
    // later.
    m_arrowClock = 0.f;
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    D3DXVECTOR3 start(-2500.f, 5.f, 0.f);
    D3DXVECTOR3 end(-1000.f, 4.f, -1.f);
    for (int i = 0; i < 2; ++i)
    {
        // Gives 200 to 400 segments, and below a duration of 40 to 80: a draw of 250 makes 250 %
        // 201 = 49, so 249 segments.
        const int segments = 200 + static_cast<int>(NextDraw() % 201u);
        const float duration = 40.f + static_cast<float>(NextDraw() % 41u);
        auto* arrow = new teVectorArrow(3.f, start, end, duration, segments);
        // The drift follows the construction, so the first arrow uses the exact end points and
        // only the second is shifted. The second pass draws two drifts that go unused, and
        // dropping them would change the later random sequence.
        start.y += Drift();
        end.y += Drift();
        world->AddEntity(arrow, ET_FORDWARDPP);
        ++m_arrowsShot;
    }
}

void vxGSLevelTutorial::Pause()
{
    vxLevelPause();
}

// Assigning a fresh scene clears its pointers in one step; the entities themselves go with the
// world.
void vxGSLevelTutorial::Unload()
{
    m_scene = vxTestLevelScene();
    m_winTrigger = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
