/*
 * Sets up an otherwise empty physics world with a camera at (8, 0, 45), which HandleInput then
 * flies.
 */
#include "Demos/GameStatePhysicsDemo1.h"

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/BasicCamera.h"

void GameStatePhysicsDemo1::Load()
{
    tePhysicsWorld* physics = teDemoPushWorld(true, 0.f, -9.81f);
    if (physics)
        physics->drag = 0.01f;
    m_ownCamera = teDemoCommonCamera();
    if (m_ownCamera)
        m_ownCamera->SetPosition(8.f, 0.f, 45.f);
    // Makes the camera current after it has been placed; Resume does the same again whenever the
    // state returns.
    StateResumeCamera(m_ownCamera);
}

void GameStatePhysicsDemo1::HandleInput()
{
    if (teDemoHeld(TEK_ESCAPE))
        teDemoPop();
    teDemoFlyKeys(m_ownCamera, 50.f);
    teDemoMouseLook(m_ownCamera, 0.f);
}
