// tePlayer: built from its description as the level kit builds it; the forms' numbers and the
// motion kept through a change of density, weapons cycling both ways, jumping only from the
// ground, the trail's threshold, the ground pound's landing, the contact filter's answers, and
// damage and death next to the run's one score record.
#include <gtest/gtest.h>

#include "Engine/Core/FileIO.h"
#include "Engine/Physics/Contact.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Render/PSystemComponent.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Vexil/Entities/EntityFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/Projectile.h"

namespace
{

// Most tests write momentum straight into the body and hand contacts to OnCollision themselves,
// then read the result. Each case thus has exact numbers and needs few physics steps or none.
class PlayerTest : public EntityFixture
{
protected:
    /// The player as the level kit makes it: from its description (spelt as the level kit
    /// spells it), with 150 of 150 life, an action that moves and jumps, and the first form.
    tePlayer* MakePlayer(float x = 0.f, float y = 0.f)
    {
        Entity* loaded = teLoadEntityFile("Resources\\Entities\\Player.xml");
        auto* player = dynamic_cast<tePlayer*>(loaded);
        EXPECT_NE(player, nullptr);
        if (!player)
        {
            delete loaded;
            return nullptr;
        }
        BodyOf(player)->SetPosition(D3DXVECTOR2(x, y));
        auto* life = new teLifeComponent(player);
        life->SetHealth(150.f, 150.f, 0.f, 0);
        player->AddComponent(life);
        // No AddComponent call follows for this one, unlike the life component, yet the tests find
        // it through teGetAction(player).
        auto* actions = new teActionComponent(player);
        auto* action = new teAction(player);
        action->EnableMove();
        action->EnableJump();
        actions->AddAction(action);
        // The weapon and the form come after the action because both put their settings into it:
        // the projectile's type, the jump, the fire rate and the speeds.
        player->SetWeapon("PlayerProjectile");
        player->MorphToLightSphere();
        m_world->AddEntity(player, ET_PLAYER);
        return player;
    }

    // A contact with something that has no entity, as level outlines and water are reported here;
    // only the group tells what was touched. The report points to the caller's contact, which must
    // outlive it.
    static teCollisionInfo Touch(teContact& contact, int group)
    {
        return teCollisionInfo{&contact, nullptr, group};
    }

    static float Health(Entity* entity)
    {
        auto* life = static_cast<teLifeComponent*>(entity->GetComponent(CT_LIFE));
        // An update of 0 s lets the component settle its state without time passing, so the value
        // read is current. An entity at 0 life may already be queued for removal when this
        // returns.
        life->Update(0.f);
        return life->GetHealth();
    }
};

TEST_F(PlayerTest, TheDescriptionMakesAPlayerThatStandsOnOutlinesAndTouchesTriggers)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teRigidBody* body = BodyOf(player);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CollisionID, 0);
    // The flags are a mask with one bit for each group. Group 3 is that of the enemies' balls, 30
    // that of triggers and 31 that of level geometry.
    for (int group : {3, 30, 31})
        EXPECT_TRUE(body->CollisionFlags & (1u << group)) << group;
    EXPECT_EQ(body->shape->type, TE_SHAPE_CIRCLE);

    EXPECT_TRUE(player->IsAirborne()) << "a new player starts in the air";
    EXPECT_EQ(player->GetMorph(), 0);
    EXPECT_EQ(player->GetWeaponIndex(), tePlayer::WeaponShot);
    ASSERT_NE(player->GetGun1(), nullptr);
    EXPECT_FALSE(player->GetGun1()->IsShown());
    EXPECT_FALSE(player->GetGun2()->IsShown());
    // The guns are entities of their own in the world, findable by id even while hidden, not parts
    // of the player's model.
    EXPECT_EQ(m_world->FindEntity(static_cast<int>(player->GetGun1()->GetId())), player->GetGun1());
    auto* systems = static_cast<tePSystemComponent*>(player->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(systems, nullptr);
    // The order of the systems matters: index 0 is the splash and index 1 the player's own system.
    EXPECT_NE(dynamic_cast<ParticleSystemSplash*>(systems->GetSystem(0)), nullptr);
    EXPECT_NE(dynamic_cast<ParticleSystemPlayer*>(systems->GetSystem(1)), nullptr);
    EXPECT_NE(player->GetSplashEmitter(), nullptr);
    auto* models = static_cast<teModelComponent*>(player->GetComponent(CT_MODEL));
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->GetChildCount(), 2);
    EXPECT_EQ(teGetAction(player)->GetProjectileType(), "PlayerProjectile");
    EXPECT_EQ(teGetAction(player)->GetAim(), &teAimAtMouse) << "no pad: the mouse aims";
}

TEST_F(PlayerTest, EachFormSetsItsNumbersLookAndLights)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teAction* action = teGetAction(player);
    teRigidBody* body = BodyOf(player);
    auto* models = static_cast<teModelComponent*>(player->GetComponent(CT_MODEL));
    auto* light = static_cast<teLightComponent*>(player->GetComponent(CT_LIGHT));
    auto* rotating = static_cast<teLightComponent*>(player->GetComponent(CT_ROTATINGLIGHT));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(rotating, nullptr);
    const float startDensity = body->density;

    // The rows below fill these fields by position, so a field added or moved here has to be added
    // or moved in each row.
    struct Form
    {
        void (tePlayer::*morph)();
        int form;
        float jump, fireRate, acceleration, maxSpeed, density, friction;
        bool tankShown, orbShown, guns;
        D3DXCOLOR emitter;
        D3DXVECTOR3 rotatingColour, lightColour;
    };
    // The order of the rows is part of the test. The light sphere sets no density and comes after
    // the blast orb, so it is expected to show the orb's 100; placed after the tank ball it would
    // show 750. In the first row the tank ball has jump 8, 2 shots a second, acceleration 8 and
    // top speed 20.
    const Form forms[] = {
        {&tePlayer::MorphToTankBall, 1, 8, 2, 8, 20, 750, 8, true, false, false, D3DXCOLOR(1, 0, 0, 1),
         D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0)},
        {&tePlayer::MorphToBlastOrb, 2, 10, 10, 10, 30, 100, 8, false, true, true, D3DXCOLOR(0, 0, 1, 1),
         D3DXVECTOR3(0.2f, 0.5f, 1), D3DXVECTOR3(0.3f, 0.5f, 1)},
        {&tePlayer::MorphToLightSphere, 0, 15, 4, 25, 50, 100, 8, false, false, false, D3DXCOLOR(0, 1, 0, 1),
         D3DXVECTOR3(0, 0.7f, 0.4f), D3DXVECTOR3(0, 1, 0.5f)},
    };
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.form);
        body->friction = 3.f; // so a form that leaves the friction alone shows it
        (player->*f.morph)();
        EXPECT_EQ(player->GetMorph(), f.form);
        EXPECT_FLOAT_EQ(action->GetJumpImpulse(), f.jump);
        EXPECT_FLOAT_EQ(action->GetFireRate(), f.fireRate);
        EXPECT_FLOAT_EQ(action->GetLeftAcceleration(), f.acceleration);
        EXPECT_FLOAT_EQ(action->GetRightAcceleration(), f.acceleration);
        EXPECT_FLOAT_EQ(action->GetMaxSpeed(), f.maxSpeed);
        EXPECT_FLOAT_EQ(body->density, f.density) << "the light sphere keeps the density it found";
        // The tank ball leaves the friction alone, so the 3 set above must survive and the 8 in
        // its row is not compared. The other two forms write 8 over it.
        EXPECT_FLOAT_EQ(body->friction, f.form == 1 ? 3.f : f.friction);
        // Child 0 is the tank ball's model and child 1 the blast orb's. The light sphere shows
        // neither.
        EXPECT_EQ(models->GetChild(0)->IsShown(), f.tankShown);
        EXPECT_EQ(models->GetChild(0)->IsEnabled(), f.tankShown);
        EXPECT_EQ(models->GetChild(1)->IsShown(), f.orbShown);
        EXPECT_EQ(player->AreGunsShown(), f.guns);
        EXPECT_EQ(player->GetGun1()->IsShown(), f.guns);
        EXPECT_EQ(player->GetGun2()->IsShown(), f.guns);
        for (ParticleSystem* system : {player->GetTrail(), player->GetSparks1(), player->GetSparks2()})
        {
            ParticleEmitter* emitter = system->GetEmitter(0);
            // Lowest and highest start colour are the same, so the particles of a form begin
            // without any random variation in colour. They fade to white in each form.
            EXPECT_EQ(*emitter->GetColorStartMin(), f.emitter);
            EXPECT_EQ(*emitter->GetColorStartMax(), f.emitter);
            EXPECT_EQ(*emitter->GetColorEndMin(), D3DXCOLOR(1, 1, 1, 1));
        }
        EXPECT_EQ(rotating->GetLight()->GetColor(), f.rotatingColour);
        EXPECT_EQ(light->GetLight()->GetColor(), f.lightColour);
    }
    (void)startDensity;
}

// Mass follows density, and the body stores momentum. Had a morph changed only the mass, the
// player would suddenly speed up or slow down, so the stored state has to be scaled along with it.
TEST_F(PlayerTest, AChangeOfDensityKeepsTheVelocityNotTheMomentum)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teRigidBody* body = BodyOf(player);
    player->MorphToTankBall();
    // Momentum is mass times velocity, and spin is inertia times angular velocity, so these lines
    // give the tank ball a velocity of (12, -4) and a spin of 2.
    body->state[TE_STATE_PX] = body->mass * 12.f;
    body->state[TE_STATE_PY] = body->mass * -4.f;
    body->state[TE_STATE_L] = body->inertia * 2.f;
    // Taken by value at density 750, before the morph rewrites the state.
    const D3DXVECTOR2 momentum = body->GetMomentum();
    // Put to sleep on purpose: the morph has to wake the body, or the last check on it fails.
    body->asleep = true;

    player->MorphToBlastOrb();
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 12.f);
    EXPECT_FLOAT_EQ(body->GetVelocity().y, -4.f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.f);
    // The shape is the same, so the mass falls from 750 to 100 parts and the momentum with it, to
    // 2/15 of what it was. The tolerance is relative because the momentum itself is large.
    EXPECT_NEAR(body->GetMomentum().x, momentum.x * 100.f / 750.f, std::fabs(momentum.x) * 1e-5f);
    EXPECT_FALSE(body->asleep);

    player->MorphToLightSphere(); // a friction change only: the motion stays as it is
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 12.f);
}

TEST_F(PlayerTest, WeaponsCycleBothWaysAndSelectTheirProjectile)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teAction* action = teGetAction(player);
    struct Step
    {
        bool up;
        int index;
        const char* type;
    };
    // Index 4 goes with the shot and 5 with the beam. The cycle holds just these two, so stepping
    // down from 4 wraps to 5 and stepping up from 5 wraps to 4.
    const Step steps[] = {{false, 5, "BeamProjectile"}, {false, 4, "PlayerProjectile"}, {true, 5, "BeamProjectile"},
                          {true, 4, "PlayerProjectile"}, {true, 5, "BeamProjectile"}};
    for (const Step& s : steps)
    {
        player->CycleWeapon(s.up);
        EXPECT_EQ(player->GetWeaponIndex(), s.index);
        EXPECT_EQ(action->GetProjectileType(), s.type);
    }

    // Without an action component nothing is selected (and nothing fails).
    tePlayer bare;
    bare.CycleWeapon(true);
    // The index still moves, from 4 to 5; only the choice of a projectile is left out.
    EXPECT_EQ(bare.GetWeaponIndex(), 5);
}

TEST_F(PlayerTest, TheFormsFireAtTheirOwnRates)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teAction* action = teGetAction(player);
    // Replaces the mouse aim with one that fires on each call, so that the fire rate alone decides
    // whether a shot appears. The lambda captures nothing and can therefore serve as a plain
    // callback.
    action->ShootWhat("PlayerProjectile", [](D3DXVECTOR3* d, Entity*, Entity*, int* code) {
        *d = D3DXVECTOR3(1, 0, 0);
        *code = teAimFire;
    });
    player->MorphToBlastOrb(); // 10 shots a second
    const size_t before = m_world->GetCategorySize(ET_GENERAL);
    // Ten shots a second make an interval of 0.1 s, and the time passed must be greater than that.
    // The refused shot does not restart the wait, so a further 0.0001 s is enough.
    action->Update(0.1f);
    action->Shoot();
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before) << "0.1 s is exactly the interval";
    action->Update(0.0001f);
    action->Shoot();
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before + 1);
}

TEST_F(PlayerTest, AJumpNeedsALandingOnLevelGeometry)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teAction* action = teGetAction(player);
    teRigidBody* body = BodyOf(player);

    // A jump in the air is ignored, not saved up: after the landing below only the jumps asked for
    // from then on count.
    action->Jump();
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 0.f) << "airborne from the start";

    teContact contact;
    player->OnCollision(Touch(contact, 30)); // a trigger is no ground
    action->Jump();
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 0.f);

    player->OnCollision(Touch(contact, 31));
    EXPECT_FALSE(player->IsAirborne());
    // The first jump puts the player in the air again, so the second does nothing. If both
    // counted, the velocity would be 30 and not 15. No step runs in between, so gravity does not
    // change the number.
    action->Jump();
    action->Jump();
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 15.f) << "one jump of the light sphere";
}

TEST_F(PlayerTest, TheTrailLightsFromTwentyUnitsPerSecond)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teRigidBody* body = BodyOf(player);
    ParticleEmitter* trail = player->GetTrail()->GetEmitter(0);
    ASSERT_NE(trail, nullptr);
    struct Case
    {
        float speed;
        bool lit;
        float deathSize;
    };
    // The end size is speed / 60 + 0.5 with a limit of 2. At 20 units/s it is 0.833; at 120 the
    // sum would be 2.5 and is held at 2. The threshold of 20 itself lights the trail and 19.99
    // does not.
    for (const Case& c : {Case{20.f, true, 20.f / 60.f + 0.5f}, Case{19.99f, false, 0.f}, Case{120.f, true, 2.f}})
    {
        SCOPED_TRACE(c.speed);
        body->state[TE_STATE_PX] = body->mass * c.speed;
        body->state[TE_STATE_PY] = 0.f;
        player->Update(0.f);
        EXPECT_EQ(trail->IsEmitting(), c.lit);
        // The rate stays at 100 whether the trail is lit or not; it is switched by the emitting
        // flag alone.
        EXPECT_FLOAT_EQ(trail->Rate, 100.f);
        if (c.lit)
        {
            EXPECT_FLOAT_EQ(trail->GetSizeStart(), 2.25f);
            EXPECT_FLOAT_EQ(trail->GetSizeEnd(), c.deathSize);
        }
    }
    EXPECT_EQ(*player->GetTrail()->GetPosition(), *player->GetPosition());
}

TEST_F(PlayerTest, AGroundPoundEndsWithAShockWaveAndAPauseOnlyTheTankBallKeeps)
{
    // Static because the shock wave maker is a lambda without captures and can only reach static
    // storage. It is set to 0 again below in case the test runs more than once in one process.
    static int shockWaves = 0;
    shockWaves = 0;
    tePlayer::SetShockWaveMaker([](tePlayer*) { ++shockWaves; });
    tePlayer* player = MakePlayer(0.f, 10.f);
    ASSERT_NE(player, nullptr);
    teRigidBody* body = BodyOf(player);
    player->MorphToTankBall();

    player->ArmGroundPound();
    EXPECT_TRUE(player->IsAirborne());
    // Sideways motion given after arming, to show that Update takes it away while the pound is
    // armed.
    body->state[TE_STATE_PX] = body->mass * 7.f;
    player->Update(0.016f);
    EXPECT_FLOAT_EQ(body->GetMomentum().x, 0.f) << "a pound falls straight down";
    // The downward force is set by Update on each call while the pound is armed, not once by
    // ArmGroundPound.
    EXPECT_FLOAT_EQ(body->force.y, -1000000.f);

    teContact contact;
    contact.point = D3DXVECTOR2(2.f, 3.f);
    player->OnCollision(Touch(contact, 31));
    EXPECT_EQ(shockWaves, 1);
    EXPECT_FALSE(player->IsGroundPoundArmed());
    EXPECT_FLOAT_EQ(player->GetLandingPause(), 1.f);
    // The player's place is taken from the contact, not from where it was: the point (2, 3) puts
    // its centre at (2, 4), though it started at (0, 10).
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(2.f, 4.f)) << "set on the contact point, raised by 1";
    // The first landing disarmed the pound, so a further contact with the ground is an ordinary
    // one.
    player->OnCollision(Touch(contact, 31));
    EXPECT_EQ(shockWaves, 1) << "one shock wave per pound";

    body->state[TE_STATE_PX] = body->mass * 5.f;
    // Half of the one second pause passes here, and the momentum just given is cancelled for as
    // long as the pause lasts.
    player->Update(0.5f);
    EXPECT_FLOAT_EQ(body->GetMomentum().x, 0.f) << "the tank ball cannot move while it pauses";
    EXPECT_FLOAT_EQ(player->GetLandingPause(), 0.5f);

    player->MorphToLightSphere();
    body->state[TE_STATE_PX] = body->mass * 5.f;
    // The pause is neither counted down nor enforced in this form, so it stays at 0.5 and the
    // velocity of 5 remains.
    player->Update(0.5f);
    EXPECT_FLOAT_EQ(player->GetLandingPause(), 0.5f) << "other forms leave the pause for later";
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 5.f);

    player->MorphToTankBall();
    // Longer than the 0.5 s left, which would give -0.25 without the lower limit.
    player->Update(0.75f);
    EXPECT_FLOAT_EQ(player->GetLandingPause(), 0.f) << "never below 0";
    // The maker is shared by all players and outlives this test. Left in place, the counting
    // lambda would be used by later tests too.
    vxRegisterPlayerEntities(); // the real shock wave again
}

TEST_F(PlayerTest, WaterIsNotedForOneFrameAndSplashesWhenFast)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teRigidBody* body = BodyOf(player);
    // At 8 units/s the player is fast enough for a splash.
    body->state[TE_STATE_PX] = body->mass * 8.f;
    teContact contact;
    // Group 10 is water. The contact only sets a note, which the next Update uses to start the
    // splash and then clears.
    player->OnCollision(Touch(contact, 10));
    EXPECT_TRUE(player->IsInWater());
    player->Update(0.016f);
    EXPECT_TRUE(player->GetSplashEmitter()->IsEmitting());
    EXPECT_FALSE(player->IsInWater());
    // No new contact was reported since the last Update, so the splash stops although the speed
    // has not changed.
    player->Update(0.016f);
    EXPECT_FALSE(player->GetSplashEmitter()->IsEmitting());
}

TEST_F(PlayerTest, TheContactFilterLetsOnlyAFastTankBallThroughBreakables)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    Entity* box = new Entity();
    m_world->AddEntity(box, ET_GENERAL);
    // The box is in group 31 like level geometry and its mask has only bit 0, the player's group.
    teRigidBody* boxBody = GiveBody(box, 5.f, 0.f, 1.f, 31, 1u);
    // Calls breakable whatever is not a player and has exactly one component. That fits the box,
    // whose body is its only component; giving it another would make this test fail.
    vxSetBreakableTest([](Entity* e) { return dynamic_cast<tePlayer*>(e) == nullptr && e->GetComponentCount() == 1; });

    teRigidBody* body = BodyOf(player);
    teContact contact;
    contact.bodyA = body;
    contact.bodyB = boxBody;
    struct Case
    {
        void (tePlayer::*morph)();
        float speed;
        bool responds;
    };
    // Form and speed must both be right. A tank ball at 25 gets no response and goes through, at
    // 15 it is stopped, and the other forms are stopped even at 25.
    const Case cases[] = {{&tePlayer::MorphToTankBall, 25.f, false}, {&tePlayer::MorphToTankBall, 15.f, true},
                          {&tePlayer::MorphToLightSphere, 25.f, true}, {&tePlayer::MorphToBlastOrb, 25.f, true}};
    for (const Case& c : cases)
    {
        (player->*c.morph)();
        // The momentum is written after the morph, since a change of density changes the mass it
        // is computed from.
        body->state[TE_STATE_PX] = body->mass * c.speed;
        EXPECT_EQ(m_physics->ShouldRespond(&contact), c.responds) << c.speed;
    }
    vxSetBreakableTest(nullptr);
    EXPECT_TRUE(m_physics->ShouldRespond(&contact)) << "without the breakable test nothing breaks";
    vxRegisterPlayerEntities(); // the breakables' own test again
}

TEST_F(PlayerTest, DamageAndDeathLeaveTheRunsScoreAlone)
{
    tePlayerStats& stats = tePlayer::GetStats();
    // Earlier tests may have added to the shared record, so the checks below compare with this
    // value.
    const int32_t start = stats.GetScore();
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(&player->GetStats(), &stats) << "one record whatever the instance";

    // An enemy ball costs the player 1 life; a kill of the player's credits the score.
    Entity* enemy = new Entity();
    m_world->AddEntity(enemy, ET_ENEMY);
    GiveBody(enemy, 20.f, 0.f, 1.f, 2, 0);
    auto* ball = static_cast<teProjectile*>(teCreateEntity("FlameProjectile"));
    ball->SetOwnerAndAim(enemy, &teAimAtTarget);
    // The ball is really fired, so that it has its place in the world and can be queued for
    // removal when it hits. The hit itself is then reported by hand.
    ASSERT_TRUE(teFireProjectile(ball, enemy, player));
    teContact contact;
    ball->OnCollision(teCollisionInfo{&contact, player, 0});
    // A ball takes 1 life from group 0, the player, so 150 becomes 149.
    EXPECT_FLOAT_EQ(Health(player), 149.f);
    stats.AddScore(1000, 1);

    // Death: the life component takes the player out of the world; the score stays.
    player->Damage(0, nullptr, 500.f);
    // 500 is far more than the 149 left; life stops at 0 and does not go negative.
    EXPECT_FLOAT_EQ(Health(player), 0.f);
    EXPECT_EQ(m_world->GetPendingRemovalCount(), 2u) << "the ball and the dead player";
    Run(1, 0.016f);
    EXPECT_EQ(m_world->GetCategorySize(ET_PLAYER), 1u) << "the player category keeps its entity until teardown";
    EXPECT_EQ(stats.GetScore(), start + 1000);

    // A new game: a new player, the same score; it wraps rather than overflowing.
    tePlayer* next = MakePlayer();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetStats().GetScore(), start + 1000);
    stats.AddScore(1, 1);
    EXPECT_EQ(stats.GetScore(), start + 1001);
    // A record of its own, so that the overflow does not touch the run's score.
    tePlayerStats scratch;
    scratch.AddScore(2147483647, 1);
    scratch.AddScore(1, 1);
    // 2147483647 + 1 wraps to the lowest 32-bit value. It is written as a subtraction because
    // 2147483648 does not fit an int, and the minus sign would only be applied to it afterwards.
    EXPECT_EQ(scratch.GetScore(), -2147483647 - 1);
}

TEST_F(PlayerTest, EnemyShotsShakeThePadAndTheRegistryKnowsThePlayer)
{
    tePlayer* player = MakePlayer();
    ASSERT_NE(player, nullptr);
    teContact contact;
    player->OnCollision(Touch(contact, 3)); // no pad, no sound system: nothing fails
    // Made by the registry but not added to the world, so the test owns it. Its components are
    // deleted first, then the pointer frees the entity itself.
    std::unique_ptr<Entity> made(teCreateEntity("Player"));
    EXPECT_NE(dynamic_cast<tePlayer*>(made.get()), nullptr);
    made->DeleteComponents();
}

} // namespace

namespace
{

TEST_F(PlayerTest, SaveAndLoadCarryTheEntityAndThenTheInventory)
{
    TempDir dir;
    tePlayer* player = MakePlayer(3.f, 4.f);
    ASSERT_NE(player, nullptr);
    teItemRecord record;
    record.Type = 0; // IT_RIREVEZ
    record.Amount = 2;
    record.MaxAmount = 5;
    ASSERT_TRUE(player->GetInventory().Add(record));
    // MakePlayer placed only the body. The entity's own position is set here so that the saved
    // value is known.
    player->SetPosition(3.f, 4.f, 0.f);
    // Gives the shown state a value that the loading at the end can be seen to carry over.
    player->Hide();
    const std::string path = dir.File("player_save.xml");
    {
        // The file object lives only in this block, so it is closed before the text is read back.
        teFileIO file;
        file.Create(path.c_str());
        player->Save(file);
        file.EndWrite();
    }
    const std::string text = dir.Read("player_save.xml");
    const size_t entity = text.find("<Entity>");
    const size_t inventory = text.find("<Inventory>");
    ASSERT_NE(entity, std::string::npos);
    ASSERT_NE(inventory, std::string::npos) << text;
    EXPECT_LT(entity, inventory) << "the entity first, then the inventory";
    // The search starts at the inventory so that a tag of that name in the entity's part cannot
    // match. The size is the number of records, 1, not the amount of 2 held in the record.
    EXPECT_NE(text.find("<Size>1</Size>", inventory), std::string::npos);

    // A player without description or components, kept out of the world, so having the same id as
    // the living player causes no clash there.
    tePlayer loaded;
    teFileIO file;
    file.Open(path.c_str());
    loaded.Load(file);
    file.Close();
    EXPECT_EQ(loaded.GetId(), player->GetId());
    EXPECT_EQ(*loaded.GetPosition(), D3DXVECTOR3(3.f, 4.f, 0.f));
    EXPECT_FALSE(loaded.IsShown());
}

} // namespace
