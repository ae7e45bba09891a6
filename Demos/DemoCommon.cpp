/*
 * Gives the demonstrations short calls for setting up a world, reading input and time, and
 * steering a camera. The readers look up the engine's object on each call and return false, zero
 * or null when it does not exist, so callers need no checks of their own. The camera helpers are
 * built on these readers and are meant to be called once per frame.
 */
#include "Demos/DemoCommon.h"

#include "Demos/GameStateLogo.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/World.h"
#include "Vexil/HUD.h"
#include "Vexil/States/StateOperations.h"

// Returns null when physics is false, or when there is no core, active world or physics world; the
// gravity is then unused.
tePhysicsWorld* teDemoPushWorld(bool physics, float gravityX, float gravityY, bool showHud)
{
    // Comes before the lookups below, so the HUD and the active world are fetched as the push
    // leaves them.
    vxPushWorldAndGui();
    // The game's HUD is drawn over every world; most demonstrations have no score, clock or health.
    if (vxHUD* hud = vxGetHUD())
    {
        if (showHud)
            hud->Show();
        else
            hud->Hide();
    }
    if (!physics)
        return nullptr;
    GameCore* core = teGetGameCore();
    teWorld* world = core ? core->GetActiveWorld() : nullptr;
    tePhysicsWorld* physicsWorld = world ? world->CreatePhysicsWorld() : nullptr;
    if (physicsWorld)
        physicsWorld->gravity = D3DXVECTOR2(gravityX, gravityY);
    return physicsWorld;
}

teBasicCamera* teDemoCommonCamera()
{
    return vxCreateFrontEndCamera();
}

// Unlike teDemoPushWorld this creates nothing, so a world pushed without physics can give null.
tePhysicsWorld* teDemoPhysics()
{
    GameCore* core = teGetGameCore();
    teWorld* world = core ? core->GetActiveWorld() : nullptr;
    return world ? world->GetPhysicsWorld() : nullptr;
}

GameState* teDemoFirstState()
{
    return &GameStateLogo::Get();
}

// Only the hook is stored here; the logo state is first asked for when the frame calls it.
void teHandOverDemosFirst()
{
    teGetFrameHooks().firstState = []() -> GameState* { return teDemoFirstState(); };
}

bool teDemoHeld(int key)
{
    InputManager* input = teGetInputManager();
    return input && input->IsKeyDown(key);
}

bool teDemoPressed(int key)
{
    InputManager* input = teGetInputManager();
    return input && input->IsKeyPressed(key);
}

bool teDemoMousePressed(int button)
{
    InputManager* input = teGetInputManager();
    return input && input->IsMouseButtonPressed(button);
}

float teDemoMouseDX()
{
    InputManager* input = teGetInputManager();
    return input ? input->GetMouseDeltaX() : 0.f;
}

float teDemoMouseDY()
{
    InputManager* input = teGetInputManager();
    return input ? input->GetMouseDeltaY() : 0.f;
}

float teDemoFrameTime()
{
    GameCore* core = teGetGameCore();
    return core ? core->GetFrameTime() : 0.f;
}

double teDemoRunTime()
{
    teTimer* clock = teGetRunTimer();
    return clock ? clock->GetElapsedSeconds() : 0.0;
}

void teDemoPop()
{
    if (GameStateManager* states = teGetGameStateManager())
        states->PopState();
}

void teDemoMouseLook(teBasicCamera* camera, float deadZone)
{
    if (!camera)
        return;
    const float dx = teDemoMouseDX();
    const float dy = teDemoMouseDY();
    // Each axis is tested by itself, and past the dead zone the full movement counts, not just the
    // excess: with a dead zone of 2, a dx of 2 is ignored and a dx of 3 passes 0.015. A zero or
    // negative dead zone lets everything through.
    if (deadZone <= 0.f || dx > deadZone || dx < -deadZone)
        camera->SetRotationY(dx * 0.005f, false);
    if (deadZone <= 0.f || dy > deadZone || dy < -deadZone)
        camera->SetRotationX(dy * 0.005f, false);
}

void teDemoFlyKeys(teBasicCamera* camera, float speed)
{
    if (!camera)
        return;
    // Scaling by frame time keeps the speed independent of the frame rate: speed 10 over 0.02 s
    // moves 0.2. The keys are tested separately, so W and D together move diagonally.
    const float step = speed * teDemoFrameTime();
    if (teDemoHeld(TEK_W))
        camera->MoveForward(step);
    if (teDemoHeld(TEK_S))
        camera->MoveBackward(step);
    if (teDemoHeld(TEK_A))
        camera->StrafeLeft(step);
    if (teDemoHeld(TEK_D))
        camera->StrafeRight(step);
}
