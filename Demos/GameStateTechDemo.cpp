/*
 * Runs a small playable level built from a map and two entity files, with a camera that the
 * keyboard, mouse and pad can fly. Load pushes the world and makes the camera; Init then fills
 * whichever world is active, so it has to come after Load. HandleInput drives the player through
 * its action and moves the camera by frame time. The world owns the entities and the camera, so
 * the pointers here are borrowed and Unload drops them before the world goes.
 */
#include "Demos/GameStateTechDemo.h"

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{
// Writes the spot both into the physics state and into the body's own vector, so the two agree
// before the first step. An entity without a body is left alone.
void PlaceAt(Entity* entity, float x, float y)
{
    if (teRigidBody* body = vxBodyOf(entity))
    {
        body->state[TE_STATE_X] = x;
        body->state[TE_STATE_Y] = y;
        body->position = D3DXVECTOR3(x, y, 0.f);
    }
}
} // namespace

void GameStateTechDemo::Load()
{
    tePhysicsWorld* physics = teDemoPushWorld(true, 0.f, -10.f);
    if (physics)
        physics->drag = 0.015f;
    m_player = nullptr;
    m_roc = nullptr;
    m_ownCamera = nullptr;
    if (teWorld* world = teWorld::GetActive())
    {
        // Made after the push above, because the camera goes into the world that is active now.
        m_ownCamera = new teBasicCamera(CT_BASIC);
        world->AddCamera(m_ownCamera);
    }
}

void GameStateTechDemo::Init()
{
    if (m_ownCamera)
    {
        m_ownCamera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_ownCamera->SetFarPlane(1000.f);
        m_ownCamera->SetPosition(0.f, 5.f, 20.f);
    }
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    world->LoadMap(std::string("Resources\\Levels\\collisionTest\\collisionTest.xml"));
    // An entity file that yields nothing is skipped; one without a body stays where its file puts it.
    m_roc = teLoadEntityFile("Resources\\Entities\\Roc.xml");
    if (m_roc)
    {
        PlaceAt(m_roc, -10.f, 10.f);
        world->AddEntity(m_roc, ET_GENERAL);
    }
    m_player = teLoadEntityFile("Resources\\Entities\\Player.xml");
    if (m_player)
    {
        PlaceAt(m_player, -8.f, 10.f);
        world->AddEntity(m_player, ET_PLAYER);
    }
}

void GameStateTechDemo::HandleInput()
{
    if (teDemoPressed(TEK_ESCAPE))
        teDemoPop();
    if (teAction* action = teGetAction(m_player))
    {
        if (teDemoHeld(TEK_LEFT))
            action->Move(true);
        if (teDemoHeld(TEK_RIGHT))
            action->Move(false);
        if (teDemoPressed(TEK_SPACE))
            action->Jump();
        if (teDemoMousePressed(0))
            action->Shoot(0.f);
    }
    teDemoFlyKeys(m_ownCamera, 10.f);
    if (teDemoHeld(TEK_LSHIFT))
        teDemoMouseLook(m_ownCamera, teDemoDeadZone);
    InputManager* input = teGetInputManager();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    // This return ends the whole method, so input that does not need the pad has to be handled
    // above it.
    if (!pad || !pad->IsConnected() || !m_ownCamera)
        return;
    const float dt = teDemoFrameTime();
    const float d = teDemoDeadZone;
    const D3DXVECTOR3 left = *pad->GetLeftStick();
    // The left stick works as a switch: past the dead zone the camera moves at a fixed 10 units a
    // second, 0.2 units in a 0.02 s frame, however far the stick is pushed.
    if (left.x < -d)
        m_ownCamera->StrafeLeft(10.f * dt);
    if (left.x > d)
        m_ownCamera->StrafeRight(10.f * dt);
    if (left.y > d)
        m_ownCamera->MoveForward(10.f * dt);
    if (left.y < -d)
        m_ownCamera->MoveBackward(10.f * dt);
    const D3DXVECTOR3 right = *pad->GetRightStick();
    // The right stick is proportional instead: 0.5 over a 0.02 s frame passes 0.01.
    if (right.x > d || right.x < -d)
        m_ownCamera->SetRotationY(right.x * dt, false);
    const float y = -right.y;
    if (y > d || y < -d)
        m_ownCamera->SetRotationX(y * dt, false);
}

void GameStateTechDemo::Unload()
{
    m_player = nullptr;
    m_roc = nullptr;
    m_ownCamera = nullptr;
    StateUnloadWorld();
}
