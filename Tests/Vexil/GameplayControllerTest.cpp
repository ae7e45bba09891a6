// The gameplay controller driving a level kit player through the input seam: keys, mouse and pad
// 0 mapped to jumps, moves, shots, score, gun spin, weapons, forms, the ground pound, bullet time
// and the pause menu; the debug keys (motion blur, the level editor's switch and its hand-over of
// the input, the older editor's records); the free and pad cameras with their dead band.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "Engine/Core/InputManager.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"

namespace
{
// Each test writes raw key, mouse or pad state into the input seam, runs frames with Step, and
// reads the outcome from the player, its action and body, the HUD, the score or the editor
// callbacks. Step never advances the physics world, so a velocity seen after it is exactly what
// the controller's handling added. The controller is a singleton, and the score, the motion blur
// switch and the editor callbacks are static too, so they carry over from test to test. SetUp and
// TearDown therefore reset what they can, and some tests put back the rest themselves.
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;

class GameplayControllerTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before the level is built.
        if (IsSkipped())
            return;
        world = new teWorld;
        core.PushWorld(world);
        world->CreatePhysicsWorld();
        ResetHUDForLevel(100.f);
        vxGetHUD()->Unfreeze();
        player = CreatePlayer(0.f, 10.f);
        ASSERT_NE(player, nullptr);
        action = teGetAction(player);
        ASSERT_NE(action, nullptr);
        body = player->GetBody();
        ASSERT_NE(body, nullptr);
        // Jump checks read the vertical velocity directly, so it has to start at zero: 15 after
        // one jump, 30 after two.
        body->state[TE_STATE_PY] = 0.f;
        // With a step of 0.1 an acceleration of 25 changes the velocity by 2.5 in one frame, which
        // the movement checks count on.
        action->Update(0.1f); // the step Move uses
        controller.SetPlayer(player);
        vxGameplayController::SetEditorCalls(vxEditorCalls());
    }
    void TearDown() override
    {
        // The pause menu test ends with the editor on, and that flag lives in the singleton. The
        // key switches it only on a new press, so it is released again afterwards. This comes
        // first because the frames it runs still use the player and the world.
        if (controller.IsEditorActive())
        {
            Press(TEK_0); // leave the editor for the next test
            Release(TEK_0);
        }
        // The controller outlives the test and must not keep pointing at this test's player or
        // camera.
        controller.SetPlayer(nullptr);
        controller.SetCamera(nullptr);
        controller.SetFreeCamera(false);
        controller.SetPadCamera(false);
        // The editor test installs lambdas that capture its local counters by reference, so they
        // must not stay installed after its body has ended.
        vxGameplayController::SetEditorCalls(vxEditorCalls());
        // Leaving the editor keeps the debug drawing on, so it has to be switched off separately.
        tePhysicsDebugDraw::SetEnabled(false);
        GameFixture::TearDown();
    }

    /// One frame of input: the seam's state captured, then the controller.
    void Step()
    {
        // The capture must come before the controller reads it. Capturing the same state a second
        // time is what turns a fresh press into a held key, so one Step stands for one frame.
        core.Input()->Update();
        controller.HandleInput();
    }
    void Press(int key)
    {
        // The key stays down after this, and the frame also handles everything else currently set
        // in the seam.
        InputTestSetKey(key, true);
        Step();
    }
    void Release(int key)
    {
        InputTestSetKey(key, false);
        Step();
    }
    // The body's state holds momentum, hence the mass; GetVelocity then gives back vx.
    void SetVelocityX(float vx) { body->state[TE_STATE_PX] = vx * body->mass; }
    float VelocityX() const { return body->GetVelocity().x; }
    float VelocityY() const { return body->GetVelocity().y; }
    /// Pad 0 connected with these values.
    static void Pad(SHORT leftX, SHORT rightX, SHORT rightY, BYTE leftTrigger, BYTE rightTrigger)
    {
        XINPUT_GAMEPAD pad = {};
        pad.sThumbLX = leftX;
        pad.sThumbRX = rightX;
        pad.sThumbRY = rightY;
        pad.bLeftTrigger = leftTrigger;
        pad.bRightTrigger = rightTrigger;
        InputTestSetPad(0, &pad);
    }

    vxGameplayController& controller = vxGameplayController::GetInstance();
    teWorld* world = nullptr;
    tePlayer* player = nullptr;
    teAction* action = nullptr;
    teRigidBody* body = nullptr;
};
} // namespace

TEST_F(GameplayControllerTest, WithoutAPlayerAFrameOnlyFetchesTheWorldsPlayer)
{
    controller.SetPlayer(nullptr);
    // Grounded first, so that a jump slipping through would show up as airborne.
    player->SetAirborne(false);
    InputTestSetKey(TEK_D, true);
    InputTestSetKey(TEK_SPACE, true);
    InputTestSetMouseButton(kLeftButton, true);
    const int32_t score = tePlayer::GetStats().GetScore();
    Step();
    EXPECT_EQ(controller.GetPlayer(), player);
    EXPECT_EQ(VelocityX(), 0.f);
    EXPECT_EQ(VelocityY(), 0.f);
    EXPECT_FALSE(player->IsAirborne());
    EXPECT_EQ(tePlayer::GetStats().GetScore(), score);
    // Nothing was pressed anew. D works while held, so it moves the player as soon as the
    // controller has one.
    Step();
    EXPECT_GT(VelocityX(), 0.f) << "driven from the next frame";
}

TEST_F(GameplayControllerTest, SpaceJumpsOnPressAndAAndDAccelerateHarderWhenReversing)
{
    player->SetAirborne(false);
    Press(TEK_SPACE);
    EXPECT_NEAR(VelocityY(), 15.f, 1e-3f);
    EXPECT_TRUE(player->IsAirborne());
    // Grounded again by hand, so that only the held key can be what prevents a second jump, not
    // the airborne flag.
    player->SetAirborne(false);
    Step(); // still held: no second jump
    EXPECT_NEAR(VelocityY(), 15.f, 1e-3f);
    Release(TEK_SPACE);

    struct Case
    {
        int key;
        float startVx;
        float acceleration;
    };
    // Starting from rest uses 25 and moving against the current velocity uses 50. For D at -5 that
    // gives -5 + 50 * 0.1 = 0, so one frame just cancels the old speed.
    for (const Case& c : {Case{TEK_D, 0.f, 25.f}, Case{TEK_D, -5.f, 50.f}, Case{TEK_A, 0.f, 25.f},
                          Case{TEK_A, 5.f, 50.f}})
    {
        SCOPED_TRACE(c.key);
        SCOPED_TRACE(c.startVx);
        SetVelocityX(c.startVx);
        Press(c.key);
        const bool left = c.key == TEK_A;
        EXPECT_EQ(left ? action->GetLeftAcceleration() : action->GetRightAcceleration(), c.acceleration);
        EXPECT_NEAR(VelocityX(), c.startVx + (left ? -1.f : 1.f) * c.acceleration * 0.1f, 1e-3f);
        Release(c.key);
    }

    // Both held: both moves happen, left first, so the right one is already reversing.
    SetVelocityX(0.f);
    InputTestSetKey(TEK_A, true);
    InputTestSetKey(TEK_D, true);
    Step();
    EXPECT_EQ(action->GetLeftAcceleration(), 25.f);
    EXPECT_EQ(action->GetRightAcceleration(), 50.f);
    // Left takes 0 to -2.5; right then finds the player moving left and adds 5, ending at 2.5. The
    // opposite order would end at -2.5, with the 50 on the left side.
    EXPECT_NEAR(VelocityX(), -2.5f + 5.f, 1e-3f);
}

TEST_F(GameplayControllerTest, HeldFireScoresEveryFrameAndSpinsTheGunsUpOutsideBulletTime)
{
    const int32_t score = tePlayer::GetStats().GetScore();
    InputTestSetMouseButton(kLeftButton, true);
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_EQ(tePlayer::GetStats().GetScore(), score + 12) << "also for frames the fire rate refuses";
    // Ten frames of 0.05 reach 0.5, so the last two of the twelve check that it stops there.
    EXPECT_NEAR(player->GetGunSpin(), 0.5f, 1e-5f) << "raised by 0.05 while below 0.5";

    InputTestSetMouseButton(kLeftButton, false);
    Step();
    EXPECT_NEAR(player->GetGunSpin(), 0.45f, 1e-5f);
    // Less than one step, so the next frame ends at 0.02 - 0.05 = -0.03. Only the frame after that
    // finds it not above 0 and sets it to 0, so readers of the spin can see a small negative value
    // for one frame.
    player->SetGunSpin(0.02f);
    Step();
    EXPECT_NEAR(player->GetGunSpin(), -0.03f, 1e-6f) << "a whole step down from above 0";
    Step();
    EXPECT_EQ(player->GetGunSpin(), 0.f) << "at or below 0 it is set to 0";

    // In bullet time the spin stays where it is; the score still counts.
    InputTestSetKey(TEK_LSHIFT, true);
    // Bullet time gets a frame of its own, so it is already active when the fire button goes down.
    Step();
    ASSERT_TRUE(vxGetHUD()->IsBulletTimeActive());
    InputTestSetMouseButton(kLeftButton, true);
    Step();
    EXPECT_EQ(player->GetGunSpin(), 0.f);
    EXPECT_EQ(tePlayer::GetStats().GetScore(), score + 13);
}

TEST_F(GameplayControllerTest, TheWheelCyclesTheWeaponBothWays)
{
    ASSERT_EQ(player->GetWeaponIndex(), tePlayer::WeaponShot);
    // One notch of a Windows mouse wheel is 120. A single capture uses the movement up, otherwise
    // the plain Step below would cycle the weapon again.
    InputTestMoveMouse(0, 0, 120);
    Step();
    EXPECT_EQ(player->GetWeaponIndex(), tePlayer::WeaponBeam);
    EXPECT_EQ(action->GetProjectileType(), "BeamProjectile");
    Step(); // no wheel movement this frame
    EXPECT_EQ(player->GetWeaponIndex(), tePlayer::WeaponBeam);
    InputTestMoveMouse(0, 0, -120);
    Step();
    EXPECT_EQ(player->GetWeaponIndex(), tePlayer::WeaponShot);
}

TEST_F(GameplayControllerTest, FormKeysChangeOnlyToUnlockedFormsAndTheGroundPoundNeedsTheTankBall)
{
    Press(TEK_Q);
    Release(TEK_Q);
    EXPECT_EQ(player->GetMorph(), 0) << "the tank ball is locked";
    Press(TEK_E);
    Release(TEK_E);
    EXPECT_EQ(player->GetMorph(), 0);

    // No ground pound outside the tank ball.
    InputTestSetMouseButton(kRightButton, true);
    Step();
    InputTestSetMouseButton(kRightButton, false);
    Step();
    EXPECT_FALSE(player->IsGroundPoundArmed());

    player->SetFormUnlocked1(true);
    player->SetFormUnlocked2(true);
    Press(TEK_Q);
    Release(TEK_Q);
    EXPECT_EQ(player->GetMorph(), 1);

    player->SetAirborne(false);
    // Empties the accumulated force, so that the checks below see the pound's alone.
    body->ClearForces();
    InputTestSetMouseButton(kRightButton, true);
    Step();
    EXPECT_TRUE(player->IsGroundPoundArmed());
    EXPECT_TRUE(player->IsAirborne());
    EXPECT_EQ(body->force.y, 3000000.f);
    EXPECT_EQ(body->force.x, 0.f);
    // The button has to come up first, or the second attempt would be a held button rather than a
    // new press. Nothing steps the physics in between, so the first force is still there, and a
    // second launch adding to it would read 6000000.
    InputTestSetMouseButton(kRightButton, false);
    Step();
    InputTestSetMouseButton(kRightButton, true);
    Step();
    EXPECT_EQ(body->force.y, 3000000.f) << "an armed pound is not launched again";

    Press(TEK_E);
    EXPECT_EQ(player->GetMorph(), 2);
}

TEST_F(GameplayControllerTest, ShiftAsksForBulletTimeButAConnectedPadsLeftTriggerDecides)
{
    vxHUD* hud = vxGetHUD();
    Press(TEK_LSHIFT);
    EXPECT_TRUE(hud->IsBulletTimeActive());
    Release(TEK_LSHIFT);
    EXPECT_FALSE(hud->IsBulletTimeActive());

    // Shift stays down through both pad frames, so the trigger is the only thing that changes
    // between them.
    InputTestSetKey(TEK_LSHIFT, true);
    Pad(0, 0, 0, 255, 0);
    Step();
    EXPECT_TRUE(hud->IsBulletTimeActive());
    Pad(0, 0, 0, 0, 0);
    Step();
    EXPECT_FALSE(hud->IsBulletTimeActive()) << "Shift is still held, but the pad's request comes last";
}

TEST_F(GameplayControllerTest, PadMovesJumpsOncePerPullAndFiresWithTheRightStick)
{
    Pad(-32000, 0, 0, 0, 0);
    Step();
    EXPECT_LT(VelocityX(), 0.f);
    EXPECT_EQ(action->GetLeftAcceleration(), 25.f);
    // Back to rest, so that the push to the right does not count as a reversal.
    SetVelocityX(0.f);
    Pad(32000, 0, 0, 0, 0);
    Step();
    EXPECT_GT(VelocityX(), 0.f);

    // One pull, one jump; a release to exactly 0 re-arms it.
    SetVelocityX(0.f);
    player->SetAirborne(false);
    Pad(0, 0, 0, 0, 255);
    Step();
    EXPECT_NEAR(VelocityY(), 15.f, 1e-3f);
    player->SetAirborne(false);
    Step();
    Pad(0, 0, 0, 0, 200);
    Step();
    EXPECT_NEAR(VelocityY(), 15.f, 1e-3f) << "held: no second jump";
    Pad(0, 0, 0, 0, 0);
    Step();
    Pad(0, 0, 0, 0, 255);
    Step();
    // A jump adds 15 to the current vertical velocity instead of setting it, and no physics step
    // has applied gravity since the first one: 15 + 15 = 30.
    EXPECT_NEAR(VelocityY(), 30.f, 1e-3f);

    // The right stick fires (once the interval has passed), without a score point.
    Pad(0, 0, 0, 0, 0);
    Step();
    // Moves the shot timer well past zero, so that a reading of 0 later can only come from a new
    // shot.
    action->Update(1.f);
    ASSERT_GT(action->GetSinceShot(), 0.5f);
    const int32_t score = tePlayer::GetStats().GetScore();
    Pad(0, 30000, 0, 0, 0);
    Step();
    EXPECT_EQ(action->GetSinceShot(), 0.f) << "the shot restarted the interval";
    EXPECT_EQ(tePlayer::GetStats().GetScore(), score);

    // A disconnected pad's values do nothing.
    InputTestSetPad(0, nullptr);
    SetVelocityX(0.f);
    Step();
    EXPECT_EQ(VelocityX(), 0.f);
}

TEST_F(GameplayControllerTest, EscapePushesThePauseMenuButNotWhileEditing)
{
    GameStateManager* states = teGetGameStateManager();
    // Pushed states wait in a queue that nothing here processes, so the count keeps the first menu
    // and an unwanted second one would make it 2.
    ASSERT_EQ(states->GetPendingCount(), 0u);
    Press(TEK_ESCAPE);
    EXPECT_EQ(states->GetPendingCount(), 1u);
    Release(TEK_ESCAPE);
    EXPECT_EQ(states->GetPendingCount(), 1u) << "only on the press";

    Press(TEK_0);
    Release(TEK_0);
    ASSERT_TRUE(controller.IsEditorActive());
    Press(TEK_ESCAPE);
    EXPECT_EQ(states->GetPendingCount(), 1u);
}

TEST_F(GameplayControllerTest, TheLevelEditorSwitchPausesPhysicsHidesTheHUDAndTakesTheInput)
{
    int entered = 0, left = 0, inputs = 0, cleared = 0;
    vxEditorCalls calls;
    calls.enter = [&] { ++entered; };
    calls.leave = [&] { ++left; };
    calls.handleInput = [&] { ++inputs; };
    calls.clearRecords = [&] { ++cleared; };
    vxGameplayController::SetEditorCalls(calls);
    tePhysicsWorld* physics = world->GetPhysicsWorld();
    vxHUD* hud = vxGetHUD();

    Press(TEK_0);
    EXPECT_TRUE(controller.IsEditorActive());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(inputs, 1) << "the editor's input chain runs in the frame it is switched on";
    EXPECT_TRUE(physics->paused);
    EXPECT_TRUE(tePhysicsDebugDraw::IsEnabled());
    EXPECT_FALSE(hud->IsVisible());

    // The player does not move while editing.
    InputTestSetKey(TEK_D, true);
    Step();
    // The controller changes momentum directly, so paused physics would not hide a move; zero
    // means the player's input really was skipped.
    EXPECT_EQ(VelocityX(), 0.f);
    EXPECT_EQ(inputs, 2);
    InputTestSetKey(TEK_D, false);

    Release(TEK_0);
    Press(TEK_0);
    EXPECT_FALSE(controller.IsEditorActive());
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(physics->paused);
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_TRUE(tePhysicsDebugDraw::IsEnabled()) << "leaving keeps the debug drawing";
    Release(TEK_0);

    // The editor is off by now, so this key reaches its callback outside the editor.
    Press(TEK_MINUS);
    EXPECT_EQ(cleared, 1);
}

TEST_F(GameplayControllerTest, CommaFlipsMotionBlurFromItsSwitch)
{
    teScreenViewport* viewport = teGetRenderer()->GetScreenViewport();
    // Two rounds cover switching from either state, and they leave the static switch as it was
    // found.
    for (int i = 0; i < 2; ++i)
    {
        const bool before = vxGameplayController::IsMotionBlurSwitchOn();
        Press(TEK_COMMA);
        EXPECT_EQ(vxGameplayController::IsMotionBlurSwitchOn(), !before);
        EXPECT_EQ(viewport->IsMotionBlur(), !before);
        Step();
        EXPECT_EQ(vxGameplayController::IsMotionBlurSwitchOn(), !before) << "only on the press";
        Release(TEK_COMMA);
    }
}

TEST_F(GameplayControllerTest, FreeCameraTurnsWithTheMouseOutsideTheDeadBandAndMovesWithTheArrows)
{
    teBasicCamera* camera = CreateLevelCamera();
    controller.SetCamera(camera);
    controller.SetFreeCamera(true);
    core.frameSeconds = 0.1;
    Frame();
    Frame();
    // Read back from the core, because the controller scales mouse turns and arrow moves by this
    // value.
    const float dt = core.GetFrameTime();
    ASSERT_GT(dt, 0.f);

    const float yaw = camera->GetRotation()->y, pitch = camera->GetRotation()->x;
    InputTestMoveMouse(10, -4, 0);
    Step();
    // Not inverted: the camera subtracts the added angle.
    EXPECT_NEAR(camera->GetRotation()->y, yaw - dt * 10.f * 0.31415927f, 1e-5f);
    // At a frame time of 0.1 the yaw drops by about 0.314 and the pitch rises by about 0.126.
    EXPECT_NEAR(camera->GetRotation()->x, pitch - dt * -4.f * 0.31415927f, 1e-5f);

    const D3DXVECTOR3 before = *camera->GetPosition();
    InputTestSetKey(TEK_RIGHT, true);
    Step();
    InputTestSetKey(TEK_RIGHT, false);
    const D3DXVECTOR3 moved = *camera->GetPosition() - before;
    // Only the distance is compared, so the check holds whatever way the camera was turned above.
    EXPECT_NEAR(D3DXVec3Length(&moved), 150.f * dt, 1e-3f);

    // Still moving the player too.
    SetVelocityX(0.f);
    InputTestSetKey(TEK_D, true);
    Step();
    EXPECT_GT(VelocityX(), 0.f);
}

TEST_F(GameplayControllerTest, PadCameraTurnsByTheRightStickPerFrame)
{
    teBasicCamera* camera = CreateLevelCamera();
    controller.SetCamera(camera);
    controller.SetPadCamera(true);
    Pad(0, 20000, -20000, 0, 0);
    // Captured by hand instead of through Step, so the processed stick values can be read before
    // the controller uses them.
    core.Input()->Update();
    const D3DXVECTOR3 stick = *core.Input()->GetController(0)->GetRightStick();
    ASSERT_GT(stick.x, 0.f);
    ASSERT_LT(stick.y, 0.f);
    const float yaw = camera->GetRotation()->y, pitch = camera->GetRotation()->x;
    controller.HandleInput();
    // The turn is a fixed amount per frame, independent of frame time: a stick.x of 0.5 lowers the
    // yaw by 0.0125. The pitch factor has the opposite sign, so a negative stick.y lowers the
    // pitch.
    EXPECT_NEAR(camera->GetRotation()->y, yaw - stick.x * 0.025f, 1e-6f);
    EXPECT_NEAR(camera->GetRotation()->x, pitch - stick.y * -0.025f, 1e-6f);

    // A stick at rest leaves it where it is.
    Pad(0, 0, 0, 0, 0);
    const D3DXVECTOR3 rotation = *camera->GetRotation();
    Step();
    EXPECT_EQ(*camera->GetRotation(), rotation);
}

TEST_F(GameplayControllerTest, FireAtTheTopOfTheScoreWrapsAroundWithoutOverflowing)
{
    tePlayerStats& stats = tePlayer::GetStats();
    const int32_t before = stats.GetScore();
    // Lifts the score to exactly the top, so that the single point from one frame of fire goes
    // past it.
    stats.AddScore(INT32_MAX - before, 1);
    ASSERT_EQ(stats.GetScore(), INT32_MAX);
    InputTestSetMouseButton(kLeftButton, true);
    core.Input()->Update();
    LevelHandleInput(); // the playing states' shared slot: one frame of the controller
    EXPECT_EQ(stats.GetScore(), INT32_MIN) << "one point past the top wraps to the bottom";
    // The run's score goes on from where it was for the other tests.
    stats.AddScore(static_cast<int32_t>(static_cast<uint32_t>(before) - static_cast<uint32_t>(INT32_MIN)), 1);
    EXPECT_EQ(stats.GetScore(), before);
}
