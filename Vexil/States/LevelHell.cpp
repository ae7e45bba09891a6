/*
 * Runs a bare level with a physics world, a HUD, a camera and a title curtain. Load creates them,
 * Resume hands the camera to the screen and the controller, and Update and Draw drive the curtain
 * for as long as it exists. The state owns the curtain and deletes it in Free, while camera and
 * world go in Unload.
 */
#include "Vexil/States/LevelHell.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/LevelIntroTransition.h"
#include "Engine/Scene/World.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

void vxGSLevelHell::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    m_status = VX_LEVEL_PLAYING;
    ResetHUDForLevel(120.f);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
        physics->drag = 0.00015f;
    }
    delete m_curtain;
    m_curtain = new teLevelIntroTransition(2, 0, 3, 1.5f, 100.f, 0.5f, 0.5f);
    // The screen viewport draws through the renderer's camera every frame: the level has one.
    m_camera = CreateLevelCamera();
}

void vxGSLevelHell::Init()
{
    // Weapon aim, music and the closing of the curtain all depend on a player; without one the
    // curtain stays as Load made it.
    if (!m_player)
        return;
    // The flag goes in by address so that the helper can write it.
    vxAimPlayerWeapon(m_player, &m_padAim);
    vxPlayPerfectLoop(false);
    if (m_curtain)
        m_curtain->StartClosing();
}

void vxGSLevelHell::Resume()
{
    vxResumeScreen(m_camera, teWorld::GetActive(), VX_RESUME_SHOW_HUD);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(m_player);
    controller.SetCamera(m_camera);
    // Set after the level camera, so a second camera, when present, replaces it in the controller.
    if (m_secondCamera)
        controller.SetCamera(m_secondCamera);
}

void vxGSLevelHell::HandleInput()
{
    LevelHandleInput();
}

void vxGSLevelHell::Update(float dt)
{
    if (m_curtain)
        m_curtain->Update(dt);
    vxCopyToHUD(m_player);
}

void vxGSLevelHell::Draw()
{
    if (m_curtain)
        m_curtain->Draw();
}

void vxGSLevelHell::Pause()
{
    vxLevelPause();
}

void vxGSLevelHell::Free()
{
    delete m_curtain;
    m_curtain = nullptr;
}

void vxGSLevelHell::Unload()
{
    // Cleared first, as the camera does not outlive the world that owns it.
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
