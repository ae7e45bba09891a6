/*
 * Keeps an empty world with a level camera on screen until another state is requested. Load pushes
 * the world and container that Unload pops, and Resume and Pause both detach player and camera
 * from the shared gameplay controller.
 */
#include "Vexil/States/LoseScreen.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Scene/World.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"

void vxGSLoseScreen::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_camera = CreateLevelCamera();
}

// The renderer gets the camera, but the controller must not keep the player or camera a level gave
// it, so both are cleared here.
void vxGSLoseScreen::Resume()
{
    vxResumeScreen(m_camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(nullptr);
    controller.SetCamera(nullptr);
}

void vxGSLoseScreen::HandleInput()
{
    LevelHandleInput();
}

void vxGSLoseScreen::Update(float)
{
    // The controller's per-frame update has nothing to do; the screen waits to be left.
}

void vxGSLoseScreen::Pause()
{
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(nullptr);
    controller.SetPlayer(nullptr);
    vxPauseScreen();
}

void vxGSLoseScreen::Unload()
{
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
