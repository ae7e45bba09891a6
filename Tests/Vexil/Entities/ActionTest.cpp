// teAction: nothing until switched on, the fire interval is strictly exceeded, a jump needs the
// ground, movement is clamped to the top speed, and the aim callbacks' answers.
#include <gtest/gtest.h>

#include "Engine/Scene/ActionComponent.h"
#include "Tests/Vexil/Entities/EntityFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/Projectile.h"
#include "Vexil/HUD.h"

namespace
{

/// A shot that counts how it was fired and deleted; it never enters the world unless told to.
class ProbeShot : public teProjectile
{
public:
    ProbeShot() { ++Made(); }
    ~ProbeShot() override { ++Deleted(); }
    bool Fire(Entity* owner, Entity* target) override
    {
        ++Fired();
        LastOwner() = owner;
        LastTarget() = target;
        LastAim() = GetAim();
        return false; // stopped early: the caller deletes it
    }
    // Function-local statics act as counters shared by every ProbeShot. They outlast the shots
    // themselves, which the action creates by type name and deletes before the test can look at
    // them.
    static int& Made() { static int n = 0; return n; }
    static int& Fired() { static int n = 0; return n; }
    static int& Deleted() { static int n = 0; return n; }
    static Entity*& LastOwner() { static Entity* e = nullptr; return e; }
    static Entity*& LastTarget() { static Entity* e = nullptr; return e; }
    static teAimCallback& LastAim() { static teAimCallback a = nullptr; return a; }
    // Clears the three counters only; the last owner, target and aim keep what an earlier test
    // left in them.
    static void Reset() { Made() = Fired() = Deleted() = 0; }
};

// Needs no body, target or input device and answers "fire" every time, so a shot withheld with
// this aim is down to the action's own rules.
void AimRight(D3DXVECTOR3* direction, Entity*, Entity*, int* code)
{
    *direction = D3DXVECTOR3(1.f, 0.f, 0.f);
    *code = teAimFire;
}

class ActionTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // ShootWhat takes only a type name, so the probe has to be in the entity registry under
        // that name before an action can make one.
        teEntityRegistry::Get().Register("TestProbeShot", &teCreateEntityOf<ProbeShot>);
        // The counters are static and would carry over from the previous test in the same process.
        ProbeShot::Reset();
        m_actor = new teActor();
        m_world->AddEntity(m_actor, ET_GENERAL);
        m_body = GiveBody(m_actor, 0.f, 0.f, 1.f, 0, 1u << 31, 2.f);
    }

    teActor* m_actor = nullptr;
    teRigidBody* m_body = nullptr;
};

TEST_F(ActionTest, ANewActionNeitherMovesJumpsNorFires)
{
    teAction action(m_actor);
    action.ShootWhat("TestProbeShot", &AimRight);
    // Ten seconds pass first, so too short a wait or a zero step cannot be what holds the action
    // back. Move, Jump and Shoot do nothing because no EnableMove, EnableJump or SetFireRate came
    // before them.
    action.Update(10.f);
    action.Move(false);
    action.Jump();
    action.Shoot(1.f);
    EXPECT_EQ(m_body->GetMomentum(), D3DXVECTOR2(0.f, 0.f));
    EXPECT_FALSE(m_actor->IsAirborne());
    EXPECT_EQ(ProbeShot::Made(), 0);
    EXPECT_FLOAT_EQ(action.GetMaxSpeed(), 50.f);
    EXPECT_FLOAT_EQ(action.GetLeftAcceleration(), 12.f);
    EXPECT_FLOAT_EQ(action.GetRightAcceleration(), 12.f);
    EXPECT_FLOAT_EQ(action.GetJumpImpulse(), 15.f);
    EXPECT_FLOAT_EQ(action.GetFireRate(), 0.f);
}

TEST_F(ActionTest, AShotNeedsStrictlyMoreThanTheIntervalAndRestartsIt)
{
    teAction action(m_actor);
    Entity target;
    action.SetTarget(&target);
    action.SetFireRate(4.f);
    action.ShootWhat("TestProbeShot", &AimRight);

    // Rate 4 gives an interval of 1 / 4 = 0.25 s. That value is exact in binary, so this step
    // lands right on the boundary and not a rounding error to one side of it.
    action.Update(0.25f);
    action.Shoot();
    EXPECT_EQ(ProbeShot::Made(), 0) << "exactly 1 / rate is not enough";
    // A refused shot leaves the clock running, so the next step adds to 0.25 and makes 0.251, just
    // past the interval.
    EXPECT_FLOAT_EQ(action.GetSinceShot(), 0.25f);

    action.Update(0.001f);
    action.Shoot();
    EXPECT_EQ(ProbeShot::Fired(), 1);
    EXPECT_EQ(ProbeShot::LastOwner(), m_actor);
    EXPECT_EQ(ProbeShot::LastTarget(), &target);
    EXPECT_EQ(ProbeShot::LastAim(), &AimRight);
    EXPECT_EQ(ProbeShot::Deleted(), 1) << "a shot that stopped early is deleted, not leaked";
    EXPECT_FLOAT_EQ(action.GetSinceShot(), 0.f);

    // Counted from the shot, 0.2 s is short of 0.25 s. Had the clock not gone back to 0, it would
    // now read 0.451 s and a second shot would go out.
    action.Update(0.2f);
    action.Shoot();
    EXPECT_EQ(ProbeShot::Fired(), 1) << "the interval restarted with the shot";
}

// A failed attempt costs a full interval, whether the type cannot be created or the aim declines.
// An action with a bad name therefore tries once per interval and not on each call.
TEST_F(ActionTest, AnUnknownProjectileOrAHeldAimStillRestartsTheInterval)
{
    struct Case
    {
        const char* type;
        teAimCallback aim;
    };
    // No pad is connected, so the pad aim answers "do not fire".
    for (const Case& c : {Case{"NoSuchProjectile", &AimRight}, Case{"PlayerProjectile", &teAimWithPad}})
    {
        SCOPED_TRACE(c.type);
        teAction action(m_actor);
        action.SetFireRate(10.f);
        action.ShootWhat(c.type, c.aim);
        const size_t before = m_world->GetEntityCount();
        // One second is well past the 1 / 10 = 0.1 s interval, so the timing check passes and the
        // type name or the aim decides the outcome.
        action.Update(1.f);
        action.Shoot();
        EXPECT_FLOAT_EQ(action.GetSinceShot(), 0.f);
        EXPECT_EQ(m_world->GetEntityCount(), before) << "nothing entered the world";
    }
}

TEST_F(ActionTest, AJumpNeedsTheGroundAndAddsTheImpulseOnce)
{
    teAction action(m_actor);
    action.EnableJump();
    action.SetJumpImpulse(15.f);

    m_actor->SetAirborne(true);
    action.Jump();
    EXPECT_FLOAT_EQ(m_body->GetVelocity().y, 0.f) << "no jump in the air";

    m_actor->SetAirborne(false);
    // The first call adds the impulse and sets the airborne flag itself, as no physics step runs
    // in between. The second call sees the flag and adds nothing; otherwise the speed would be 30.
    action.Jump();
    action.Jump();
    EXPECT_FLOAT_EQ(m_body->GetVelocity().y, 15.f) << "the second jump found the actor airborne";
    EXPECT_TRUE(m_actor->IsAirborne());

    // An owner that is no actor has no airborne flag to test: it never jumps.
    Entity plain;
    teRigidBody* plainBody = GiveBody(&plain, 5.f, 0.f, 1.f, 2, 0);
    teAction other(&plain);
    other.EnableJump();
    other.Jump();
    EXPECT_FLOAT_EQ(plainBody->GetVelocity().y, 0.f);
    // plain is a local that never entered the world, so the test deletes its components itself.
    plain.DeleteComponents();
}

TEST_F(ActionTest, MoveAcceleratesByTheLastStepAndClampsToTheTopSpeed)
{
    teAction action(m_actor);
    action.EnableMove();
    action.SetRightAcceleration(10.f);
    action.SetLeftAcceleration(4.f);
    action.SetMaxSpeed(3.f);
    // Move takes no time argument: it uses the step stored by the latest Update. Without this call
    // the moves below would have no 0.1 s to multiply by.
    action.Update(0.1f);

    action.Move(false);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().x, 1.f) << "10 x 0.1";
    // 1.0 - 0.4 = 0.6, compared with a tolerance because neither 0.1 nor 0.6 is exact in a float.
    action.Move(true);
    EXPECT_NEAR(m_body->GetVelocity().x, 0.6f, 1e-6f) << "left by 4 x 0.1";
    // Ten more steps of 1 would take 0.6 to 10.6; the clamp holds the speed at 3.
    for (int i = 0; i < 10; ++i)
        action.Move(false);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().x, 3.f);

    // Pushed past the top speed by something else: the next Move either way cuts it back.
    m_body->state[TE_STATE_PX] = m_body->mass * -9.f;
    // The state holds momentum, hence the factor of mass for a velocity of -9. This move to the
    // right makes it -8, and the clamp then cuts it to -3: it limits the size and keeps the sign.
    action.Move(false);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().x, -3.f);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().y, 0.f) << "the vertical momentum is left alone";
}

TEST_F(ActionTest, InBulletTimeMoveUsesTheUnscaledFrameTime)
{
    // No frame shell runs here, so the unscaled frame time is 0: in bullet time a move adds
    // nothing, whatever step the action last received.
    vxHUD hud;
    vxSetHUD(&hud);
    hud.SetBulletTimeMax(4.f, true);
    ASSERT_TRUE(hud.RequestBulletTime(true));
    ASSERT_TRUE(vxIsBulletTimeActive());
    teAction action(m_actor);
    action.EnableMove();
    action.Update(0.1f);
    action.Move(false);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().x, 0.f);

    // No Update comes in between. The 0.1 s step stayed stored during bullet time and counts again
    // as soon as bullet time ends, with the default acceleration of 12.
    hud.RequestBulletTime(false);
    action.Move(false);
    EXPECT_FLOAT_EQ(m_body->GetVelocity().x, 1.2f) << "12 x the last step of 0.1 s";
    // hud is a local, so the global pointer must be cleared before it goes out of scope, or later
    // code would reach a dead object.
    vxSetHUD(nullptr);
}

TEST_F(ActionTest, TheActionComponentTicksDeletesAndFiresTheGamesActions)
{
    // No AddComponent call follows: constructing the component with the actor is enough for the
    // actor's Update to reach it, and through it the action.
    auto* component = new teActionComponent(m_actor);
    auto* action = new teAction(m_actor);
    component->AddAction(action);
    action->SetFireRate(2.f);
    action->ShootWhat("TestProbeShot", &AimRight);
    // The two steps add up for the fire interval, while the last step alone is kept for moving.
    // Rate 2 asks for more than 0.5 s: neither step is enough by itself, but 0.6 s is.
    m_actor->Update(0.4f);
    m_actor->Update(0.2f);
    EXPECT_FLOAT_EQ(action->GetSinceShot(), 0.6f);
    EXPECT_FLOAT_EQ(action->GetLastDt(), 0.2f);
    teShootAction(action, 3.f);
    EXPECT_EQ(ProbeShot::Fired(), 1);
    EXPECT_EQ(teGetAction(m_actor), action);
    // The component (and the action with it) goes with the actor's components at teardown.
}

TEST_F(ActionTest, AnEmptyProjectileNameIsReportedAndStoredAnyway)
{
    teAction action(m_actor);
    action.ShootWhat("PlayerProjectile", &AimRight);
    // The second call replaces both the name and the aim; an empty name does not leave the earlier
    // pair in place.
    action.ShootWhat("", &teAimAtMouse);
    EXPECT_EQ(action.GetProjectileType(), "");
    EXPECT_EQ(action.GetAim(), &teAimAtMouse);
    action.SetSound(L"Resources\\Sound\\SoundEffects\\Laser.ogg");
    EXPECT_TRUE(action.IsSoundOn());
}

TEST_F(ActionTest, AimCallbacksAnswerADirectionAndACode)
{
    Entity target;
    GiveBody(&target, 4.f, -3.f, 1.f, 2, 0);
    // Starts from a value that none of the callbacks should answer, so one that left the direction
    // untouched would be noticed.
    D3DXVECTOR3 d(9.f, 9.f, 9.f);
    int code = 0;
    teAimAtTarget(&d, m_actor, &target, &code);
    // The direction is target minus owner, (4, -3) - (0, 0), and is not normalised: its length
    // here is 5.
    EXPECT_EQ(d, D3DXVECTOR3(4.f, -3.f, 0.f));
    EXPECT_EQ(code, teAimFire);

    Entity bodiless;
    // The code is still "fire" although the direction is zero, so a caller cannot take teAimFire
    // as proof of a usable direction.
    teAimAtTarget(&d, m_actor, &bodiless, &code);
    EXPECT_EQ(d, D3DXVECTOR3(0.f, 0.f, 0.f)) << "no body to aim at";
    EXPECT_EQ(code, teAimFire);

    teAimWithPad(&d, m_actor, nullptr, &code);
    EXPECT_EQ(code, teAimHold) << "no pad: the stick is at rest";

    teAimAtMouse(&d, m_actor, nullptr, &code);
    EXPECT_EQ(code, teAimFire);
    EXPECT_EQ(d, D3DXVECTOR3(1.f, 0.f, 0.f)) << "no camera: straight ahead";
    target.DeleteComponents();
}

} // namespace
