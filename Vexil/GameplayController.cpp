/*
 * Polls the input devices once per frame and turns their state into calls on the camera, the
 * player, its action, the HUD and the state stack. Debug keys are handled first because they can
 * switch the editor, which then takes the rest of that same frame's input. Otherwise an optional
 * camera step runs, followed by the player's control, keyboard and mouse before the pad. Services
 * are fetched anew through small helpers that tolerate their absence, while the player and camera
 * are borrowed pointers that must be cleared before their objects die.
 */
#include "Vexil/GameplayController.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/PauseMenu.h"

namespace
{
constexpr float kMouseTurn = 0.31415927f;   ///< radians per mouse unit and second
constexpr float kCameraSpeed = 150.f;       ///< world units per second
constexpr float kPadTurn = 0.025f;          ///< radians per frame at full stick
constexpr float kReverseAcceleration = 50.f;
constexpr float kAcceleration = 25.f;
constexpr float kGunSpinStep = 0.05f;       ///< per frame
constexpr float kGunSpinTop = 0.5f;
const D3DXVECTOR2 kGroundPoundLaunch(0.f, 3000000.f);
constexpr int kTankBall = 1;

// Empty until SetEditorCalls fills it; Call skips the empty members, so the game also runs without
// editors.
vxEditorCalls g_editorCalls;

void Call(const std::function<void()>& call)
{
    // Invoking an empty std::function throws std::bad_function_call, hence the test.
    if (call)
        call();
}

bool Outside(float value)
{
    // Both comparisons are strict, so a value exactly on the limit still counts as rest.
    return value > vxGameplayController::kDeadBand || value < -vxGameplayController::kDeadBand;
}

InputManager* Input()
{
    return teGetInputManager();
}

bool KeyPressed(int key)
{
    InputManager* input = Input();
    return input && input->IsKeyPressed(key);
}

float FrameTime()
{
    GameCore* core = teGetGameCore();
    // Without a core the time is 0, which reduces the camera steps scaled by it to nothing.
    return core ? core->GetFrameTime() : 0.f;
}

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}

tePhysicsWorld* ActivePhysics()
{
    teWorld* world = teWorld::GetActive();
    return world ? world->GetPhysicsWorld() : nullptr;
}

teRigidBody* BodyOf(Entity* entity)
{
    // Null for a null entity, and also for an entity that is not a tePlayer.
    auto* player = dynamic_cast<tePlayer*>(entity);
    return player ? player->GetBody() : nullptr;
}
} // namespace

bool vxGameplayController::s_padJumpLatch = false;
bool vxGameplayController::s_motionBlur = true;

void LevelHandleInput()
{
    vxGameplayController::GetInstance().HandleInput();
}

vxGameplayController& vxGameplayController::GetInstance()
{
    static vxGameplayController controller;
    return controller;
}

void vxGameplayController::SetEditorCalls(const vxEditorCalls& calls)
{
    // Replaces the whole set, so a member left empty in the new set also drops the earlier call.
    // Anything the functions refer to must stay alive until they are replaced.
    g_editorCalls = calls;
}

void vxGameplayController::HandleInput()
{
    DebugKeys();
    // Tested after the debug keys: the frame that switches the editor on already goes to the
    // editor, and the frame that switches it off already drives the player.
    if (m_editorActive)
    {
        Call(g_editorCalls.handleInput);
        return;
    }
    // The free camera wins when both modes are set.
    if (m_freeCamera)
        FreeCamera();
    else if (m_padCamera)
        PadCamera();
    // Runs in the camera modes too, so the arrows can move the camera while A and D move the
    // player.
    PlayerControl();
}

void vxGameplayController::DebugKeys()
{
    if (KeyPressed(TEK_COMMA))
    {
        // The switch flips even when there is no viewport to apply it to.
        s_motionBlur = !s_motionBlur;
        if (teScreenViewport* viewport = Viewport())
        {
            if (s_motionBlur)
                viewport->EnableMotionBlur();
            else
                viewport->DisableMotionBlur();
        }
    }
    if (KeyPressed(TEK_0))
        ToggleEditor();
    if (KeyPressed(TEK_MINUS))
        Call(g_editorCalls.clearRecords);
}

void vxGameplayController::ToggleEditor()
{
    tePhysicsWorld* physics = ActivePhysics();
    vxHUD* hud = vxGetHUD();
    // Flipped before the branch, so the code below tests the new state: true means the editor has
    // just been switched on.
    m_editorActive = !m_editorActive;
    if (m_editorActive)
    {
        Call(g_editorCalls.enter);
        if (physics)
            physics->paused = true;
        tePhysicsDebugDraw::SetEnabled(true);
        if (hud)
            hud->Hide();
        return;
    }
    Call(g_editorCalls.leave);
    if (physics)
        physics->paused = false;
    if (hud)
        hud->Show();
}

void vxGameplayController::FreeCamera()
{
    InputManager* input = Input();
    if (!m_camera || !input)
        return;
    // Mouse turn and movement both scale with this time. With dt = 0.016, a mouse delta of 10
    // turns 10 x 0.016 x 0.314 = about 0.05 radians, and a held arrow moves 150 x 0.016 = 2.4
    // units.
    const float dt = FrameTime();
    const float dx = input->GetMouseDeltaX();
    const float dy = input->GetMouseDeltaY();
    if (Outside(dx))
        m_camera->SetRotationY(dt * dx * kMouseTurn, false);
    if (Outside(dy))
        m_camera->SetRotationX(dt * dy * kMouseTurn, false);
    const float step = kCameraSpeed * dt;
    // The four keys are tested independently, so two held arrows combine into a diagonal move.
    if (input->IsKeyDown(TEK_RIGHT))
        m_camera->StrafeRight(step);
    if (input->IsKeyDown(TEK_LEFT))
        m_camera->StrafeLeft(step);
    if (input->IsKeyDown(TEK_UP))
        m_camera->MoveForward(step);
    if (input->IsKeyDown(TEK_DOWN))
        m_camera->MoveBackward(step);
}

void vxGameplayController::PadCamera()
{
    InputManager* input = Input();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    if (!m_camera || !pad)
        return;
    const D3DXVECTOR3& stick = *pad->GetRightStick();
    // The step is per frame and takes no frame time: full stick held for 60 frames turns 60 x
    // 0.025 = 1.5 radians.
    if (Outside(stick.x))
        m_camera->SetRotationY(stick.x * kPadTurn, false);
    if (Outside(stick.y))
        m_camera->SetRotationX(stick.y * -kPadTurn, false);
}

void vxGameplayController::Move(bool left)
{
    teAction* action = teGetAction(m_player);
    if (!action)
        return;
    teRigidBody* body = BodyOf(m_player);
    const float vx = body ? body->GetVelocity().x : 0.f;
    // Positive x velocity is to the right. Moving left at vx = 3 is reversing and uses 50; at vx =
    // -3 or 0 it uses 25. A missing body counts as standing still.
    const bool reversing = left ? vx > 0.f : vx < 0.f;
    const float acceleration = reversing ? kReverseAcceleration : kAcceleration;
    // The acceleration is set before Move on each call, because the direction of travel may have
    // changed since the previous frame.
    if (left)
        action->SetLeftAcceleration(acceleration);
    else
        action->SetRightAcceleration(acceleration);
    action->Move(left);
}

// PlayerControl, in order: fetch the player when there is none (and stop); jump; moves; weapon
// wheel; fire with score and gun spin; bullet time by Shift; the form keys; the ground pound;
// Escape to the pause menu; then pad 0, whose bullet-time request comes last and decides.
void vxGameplayController::PlayerControl()
{
    // SetPlayer(nullptr) leads back here, so a cleared player is looked up again in the next frame
    // that reaches this point. While none is found, no play control works, Escape included.
    if (!m_player)
    {
        m_player = GetPlayerEntity();
        return;
    }
    InputManager* input = Input();
    if (!input)
        return;
    // Null when the entity is not a tePlayer. The form, weapon and spin steps are then skipped,
    // while those that need only the action still run.
    auto* player = dynamic_cast<tePlayer*>(m_player);
    teAction* action = teGetAction(m_player);
    vxHUD* hud = vxGetHUD();

    // Pressed and not down: holding Space gives one jump, whereas A and D below act in each frame
    // they are held.
    if (input->IsKeyPressed(TEK_SPACE) && action)
        action->Jump();
    if (input->IsKeyDown(TEK_A))
        Move(true);
    if (input->IsKeyDown(TEK_D))
        Move(false);

    // Only the sign counts, so a fast turn of the wheel within one frame still makes one
    // CycleWeapon call.
    const float wheel = input->GetMouseDeltaZ();
    if (player && wheel > 0.f)
        player->CycleWeapon(true);
    else if (player && wheel < 0.f)
        player->CycleWeapon(false);

    // Down and not pressed, so the score, the shot request and the spin repeat in each held frame.
    if (input->IsMouseButtonDown(0))
    {
        tePlayer::GetStats().AddScore(1, 1);
        if (action)
            action->Shoot(1.f);
        const bool bulletTime = hud && hud->IsBulletTimeActive();
        // From rest the spin climbs by 0.05 per frame and reaches the top of 0.5 after about ten
        // held frames. During bullet time it keeps its value while the button is held.
        if (player && !bulletTime && player->GetGunSpin() < kGunSpinTop)
            player->SetGunSpin(player->GetGunSpin() + kGunSpinStep);
    }
    else if (player)
        player->SetGunSpin(player->GetGunSpin() > 0.f ? player->GetGunSpin() - kGunSpinStep : 0.f);

    // Sent in each frame, so releasing Shift passes false and withdraws the request.
    if (hud)
        hud->RequestBulletTime(input->IsKeyDown(TEK_LSHIFT));

    if (player && input->IsKeyPressed(TEK_Q) && player->IsFormUnlocked1())
        player->MorphToTankBall();
    if (player && input->IsKeyPressed(TEK_E) && player->IsFormUnlocked2())
        player->MorphToBlastOrb();

    // The armed check limits the launch to one push per arming: further clicks do nothing until
    // the player is no longer armed.
    if (player && input->IsMouseButtonPressed(1) && player->GetMorph() == kTankBall &&
        !player->IsGroundPoundArmed())
    {
        if (teRigidBody* body = player->GetBody())
            body->ApplyForceAtPoint(kGroundPoundLaunch, body->GetPosition());
        player->ArmGroundPound();
    }

    if (input->IsKeyPressed(TEK_ESCAPE))
    {
        // Captured before the push, while the level is still the top state, so the kept frame is
        // taken ahead of any work the pause menu does on entry.
        if (teScreenViewport* viewport = Viewport())
            viewport->CaptureFrame();
        if (GameStateManager* states = teGetGameStateManager())
            states->PushState(&vxGSPauseMenu::Get());
    }

    teXboxController* pad = input->GetController(0);
    // Without a connected pad the function ends here and the keyboard's bullet-time request
    // stands.
    if (!pad || !pad->IsConnected())
        return;
    const float stickX = pad->GetLeftStick()->x;
    if (stickX < -kDeadBand)
        Move(true);
    else if (stickX > kDeadBand)
        Move(false);
    if (pad->GetRightTrigger() > 0.f)
    {
        // The latch turns an analogue pull into one jump. Trigger values 0, 0.3, 0.8, 0, 0.5 in
        // successive frames jump at 0.3 and at 0.5; the 0.8 is still the first pull, and the 0
        // between them re-arms the latch.
        if (!s_padJumpLatch && action)
            action->Jump();
        s_padJumpLatch = true;
    }
    else
        s_padJumpLatch = false;
    const D3DXVECTOR3& aim = *pad->GetRightStick();
    // Firing by stick only shoots; the score and the gun spin belong to the mouse button. The
    // direction of the stick is not passed on.
    if ((aim.x != 0.f || aim.y != 0.f) && action)
        action->Shoot(1.f);
    // With a connected pad this replaces the keyboard's answer even when the trigger is at rest:
    // Shift held and the trigger at 0 ends the frame with a request of false.
    if (hud)
        hud->RequestBulletTime(pad->GetLeftTrigger() > 0.f);
}
