// Projectiles: the player's shot and the beam as they enter the world, the hit rules by the
// collision group of what is hit, the balls' checks on their target, and lead aiming that meets
// a moving target in a running physics world.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Physics/Contact.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/PSystemComponent.h"
#include "Tests/Vexil/Entities/EntityFixture.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/Projectile.h"

namespace
{

// The shot must drop z and normalise what is left: (3, 0, 5) becomes (1, 0, 0), and the speed is
// 40. Used as it stands, x alone would give 120.
void AimRight(D3DXVECTOR3* direction, Entity*, Entity*, int* code)
{
    *direction = D3DXVECTOR3(3.f, 0.f, 5.f); // not normalised, and off the plane
    *code = teAimFire;
}

// The direction is a good one, so whatever does not fire with this aim is held back by the code
// and not by a missing direction.
void AimHold(D3DXVECTOR3* direction, Entity*, Entity*, int* code)
{
    *direction = D3DXVECTOR3(1.f, 0.f, 0.f);
    *code = teAimHold;
}

/// An actor that records the damage it is dealt.
class Victim : public teActor
{
public:
    // Notes the call before passing it on, so the life still falls as usual. Some hits take life
    // without going through Damage, and the count of hits is what tells the two apart.
    void Damage(int32_t value, Entity* source, float amount) override
    {
        lastSource = source;
        total += amount;
        ++hits;
        teActor::Damage(value, source, amount);
    }
    Entity* lastSource = nullptr;
    float total = 0.f;
    int hits = 0;
};

class ProjectileTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since the shooter needs the world and the physics it sets up.
        EntityFixture::SetUp();
        m_shooter = new teActor();
        m_world->AddEntity(m_shooter, ET_PLAYER);
        // A body at the origin with radius 1 in group 0, the player's, which meets only group 31.
        m_shooterBody = GiveBody(m_shooter, 0.f, 0.f, 1.f, 0, 1u << 31);
    }

    /// A victim with 100 health in the world.
    Victim* MakeVictim(float x, float y, int group)
    {
        auto* victim = new Victim();
        auto* life = new teLifeComponent(victim);
        life->SetHealth(100.f, 100.f, 0.f, 0);
        victim->AddComponent(life);
        m_world->AddEntity(victim, ET_GENERAL);
        // The full mask lets the victim meet each group; which of them hurts it is left to the
        // projectile's own rules.
        GiveBody(victim, x, y, 1.f, group, 0xFFFFFFFFu);
        return victim;
    }

    static float Health(Entity* entity)
    {
        auto* life = static_cast<teLifeComponent*>(entity->GetComponent(CT_LIFE));
        life->Update(0.f);
        return life->GetHealth();
    }

    /// A contact report of the shot against the victim's body.
    static teCollisionInfo Contact(teContact& contact, Entity* other, int group)
    {
        // The point is fixed and does not depend on where the victim stands, since these reports
        // are made by hand and not by the physics.
        contact.point = D3DXVECTOR2(1.f, 0.f);
        return teCollisionInfo{&contact, other, group};
    }

    teActor* m_shooter = nullptr;
    teRigidBody* m_shooterBody = nullptr;
};

TEST_F(ProjectileTest, ThePlayersShotFliesFromTheShooterWithItsVelocityAdded)
{
    m_shooterBody->state[TE_STATE_PY] = m_shooterBody->mass * 5.f;
    auto* shot = static_cast<tePlayerProjectile*>(teCreateEntity("PlayerProjectile"));
    ASSERT_NE(shot, nullptr);
    shot->SetOwnerAndAim(m_shooter, &AimRight);
    ASSERT_TRUE(teFireProjectile(shot, m_shooter, nullptr));

    EXPECT_EQ(shot->GetShooter(), m_shooter);
    EXPECT_EQ(m_world->FindEntity(static_cast<int>(shot->GetId())), shot);
    teRigidBody* body = BodyOf(shot);
    ASSERT_NE(body, nullptr);
    // The shot starts 0.7 from the shooter's centre along the aim, inside its radius of 1.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 0.7f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 0.f);
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 40.f);
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 5.f) << "the shooter's own velocity is added";
    EXPECT_EQ(body->CollisionID, 1);
    EXPECT_TRUE(body->CollisionFlags & (1u << 31));
    EXPECT_TRUE(body->noGravity);
    EXPECT_NE(shot->GetComponent(CT_LIFE), nullptr);
    EXPECT_NE(shot->GetComponent(CT_LIGHT), nullptr);
    auto* systems = static_cast<tePSystemComponent*>(shot->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(systems, nullptr);
    EXPECT_NE(dynamic_cast<ParticleSystemPlayerProjectile*>(systems->GetSystem(0)), nullptr);

    // It lives three seconds.
    Run(31, 0.1f);
    // 31 steps of 0.1 s are 3.1 s, just past the shot's life. The shooter is in the player
    // category, so the general one must now be empty.
    m_world->CollectGarbage();
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), 0u);
}

TEST_F(ProjectileTest, AShotThatIsNotFiredIsDeletedNotLeaked)
{
    // Under the sanitizer a leaked shot fails the run; here it must also stay out of the world.
    const size_t before = m_world->GetEntityCount();
    // Two ways not to fire: an aim that answers hold, and no aim at all. The casts give both
    // elements the same type, which the list needs.
    for (teAimCallback aim : {static_cast<teAimCallback>(&AimHold), static_cast<teAimCallback>(nullptr)})
    {
        auto* shot = static_cast<teProjectile*>(teCreateEntity("PlayerProjectile"));
        shot->SetOwnerAndAim(m_shooter, aim);
        // A refused shot is deleted by teFireProjectile, so the pointer is dead after this line
        // and the caller must not delete it again.
        EXPECT_FALSE(teFireProjectile(shot, m_shooter, nullptr));
    }
    EXPECT_EQ(m_world->GetEntityCount(), before);
    // The one body is the shooter's; the refused shots left none behind.
    EXPECT_EQ(m_physics->GetBodyCount(), 1u);
}

TEST_F(ProjectileTest, ThePlayersShotHitsByTheGroupOfWhatItMeets)
{
    struct Case
    {
        int group;
        float health;   // the victim's afterwards
        bool viaDamage; // through Damage with the shooter as source
        bool removed;
    };
    // The victim starts with 100 life. An enemy loses 10 through Damage, where the shooter is
    // credited. Group 31 also ends at 90, but its life is lowered without a call to Damage, so
    // nobody is named as the source.
    const Case cases[] = {
        {2, 90.f, true, true},   // enemy: Damage(10) credited to the shooter
        {21, 100.f, false, false}, // black hole: passes through
        {0, 99.f, false, true},  // the player: 1 life
        {29, 100.f, false, true}, // pick-up: no damage
        {31, 90.f, false, true}, // anything else with a life: 10
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        auto* shot = static_cast<tePlayerProjectile*>(teCreateEntity("PlayerProjectile"));
        shot->SetOwnerAndAim(m_shooter, &AimRight);
        ASSERT_TRUE(teFireProjectile(shot, m_shooter, nullptr));
        // Away from the shot's path along the x axis, so that only the contacts reported below
        // count.
        Victim* victim = MakeVictim(10.f, 10.f, c.group);
        teContact contact;
        // Nothing is collected between the cases, so removals pile up and only the difference is
        // checked.
        const size_t pending = m_world->GetPendingRemovalCount();
        shot->OnCollision(Contact(contact, victim, c.group));
        shot->OnCollision(Contact(contact, victim, c.group)); // a second contact in the same step
        EXPECT_FLOAT_EQ(Health(victim), c.health);
        EXPECT_EQ(victim->hits, c.viaDamage ? 1 : 0) << "one hit however many contacts";
        if (c.viaDamage)
        {
            EXPECT_EQ(victim->lastSource, m_shooter);
        }
        EXPECT_EQ(m_world->GetPendingRemovalCount(), pending + (c.removed ? 1u : 0u));
    }
}

// Life is lost only in groups 0 and 2 here. A ball that meets a black hole (21) or a pick-up (29)
// does no damage but still explodes and goes, where the player's shot would pass through the black
// hole.
TEST_F(ProjectileTest, BallsHitEverythingWithALifeAndAlwaysGo)
{
    struct Case
    {
        int group;
        float health;
    };
    for (const Case& c : {Case{0, 99.f}, Case{2, 90.f}, Case{21, 100.f}, Case{29, 100.f}})
    {
        SCOPED_TRACE(c.group);
        Victim* target = MakeVictim(20.f, 0.f, c.group);
        teProjectile* ball = static_cast<teProjectile*>(teCreateEntity("FlameProjectile"));
        ball->SetOwnerAndAim(m_shooter, &teAimAtTarget);
        ASSERT_TRUE(teFireProjectile(ball, m_shooter, target));
        EXPECT_EQ(BodyOf(ball)->CollisionID, 3);
        const size_t effects = m_world->GetCategorySize(ET_PARTICLESYSTEM);
        const size_t pending = m_world->GetPendingRemovalCount();
        teContact contact;
        ball->OnCollision(Contact(contact, target, c.group));
        EXPECT_FLOAT_EQ(Health(target), c.health);
        EXPECT_EQ(m_world->GetPendingRemovalCount(), pending + 1u) << "the ball removes itself";
        EXPECT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), effects + 1u) << "and leaves an explosion";
    }
}

TEST_F(ProjectileTest, BallsNeedAnAimAndATargetWithABody)
{
    Entity bodiless;
    const size_t before = m_world->GetEntityCount();
    for (const char* kind : {"BoxyProjectile", "FlameProjectile", "DarknessProjectile"})
    {
        SCOPED_TRACE(kind);
        auto* ball = static_cast<teProjectile*>(teCreateEntity(kind));
        ball->SetOwnerAndAim(m_shooter, &teAimAtTarget);
        EXPECT_FALSE(teFireProjectile(ball, m_shooter, &bodiless));
        auto* unaimed = static_cast<teProjectile*>(teCreateEntity(kind));
        // This ball was given no aim, but its target does have a body, so the missing aim is the
        // only reason for the refusal. The ball before it had an aim and lacked the target's body.
        EXPECT_FALSE(teFireProjectile(unaimed, m_shooter, m_shooter));
    }
    EXPECT_EQ(m_world->GetEntityCount(), before);
}

TEST_F(ProjectileTest, TheDarknessBallIsPurpleAndTheIceBallFast)
{
    Victim* target = MakeVictim(20.f, 0.f, 0);
    auto* dark = static_cast<teProjectile*>(teCreateEntity("DarknessProjectile"));
    dark->SetOwnerAndAim(m_shooter, &teAimAtTarget);
    ASSERT_TRUE(teFireProjectile(dark, m_shooter, target));
    auto* systems = static_cast<tePSystemComponent*>(dark->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(systems, nullptr);
    ParticleEmitter* emitter = systems->GetSystem(0)->GetEmitter(0);
    EXPECT_EQ(*emitter->GetColorStartMin(), D3DXCOLOR(0.5f, 0.f, 0.5f, 1.f));
    EXPECT_EQ(*emitter->GetColorEndMax(), D3DXCOLOR(0.2f, 0.f, 0.2f, 0.5f));
    teRigidBody* body = BodyOf(dark);
    const D3DXVECTOR2 v = body->GetVelocity();
    // The length is compared and not the components, because the exact direction is the aim's
    // affair while the speed of 60 is the ball's.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 60.f, 1e-3f);
    // The ball's own mask names only level geometry. The player's mask is the one with bit 3, the
    // balls' group.
    EXPECT_EQ(body->CollisionFlags, 1u << 31);

    auto* ice = static_cast<teProjectile*>(teCreateEntity("BoxyProjectile"));
    ice->SetOwnerAndAim(m_shooter, &teAimAtTarget);
    ASSERT_TRUE(teFireProjectile(ice, m_shooter, target));
    auto* iceSystems = static_cast<tePSystemComponent*>(ice->GetComponent(CT_PARTICLESYSTEM));
    if (auto* sphere = dynamic_cast<SphereEmitter*>(iceSystems->GetSystem(0)->GetEmitter(0)))
    {
        EXPECT_FLOAT_EQ(sphere->GetSpeedMin(), 6.f);
        EXPECT_FLOAT_EQ(sphere->GetSpeedMax(), 6.5f);
    }
}

TEST_F(ProjectileTest, ABeamDamagesWhatItHitsButNeverThePlayerOrAPickUp)
{
    struct Case
    {
        int group;
        int hits;
    };
    for (const Case& c : {Case{2, 1}, Case{31, 1}, Case{0, 0}, Case{29, 0}})
    {
        SCOPED_TRACE(c.group);
        Victim* victim = MakeVictim(10.f, 0.f, c.group);
        m_physics->Update(0.001f); // ray casts see the bodies of the last step
        auto* beam = static_cast<teBeamProjectile*>(teCreateEntity("BeamProjectile"));
        beam->SetOwnerAndAim(m_shooter, &AimRight);
        ASSERT_TRUE(teFireProjectile(beam, m_shooter, nullptr));
        EXPECT_EQ(victim->hits, c.hits);
        if (c.hits)
        {
            EXPECT_EQ(victim->lastSource, beam) << "the beam, not its owner, is the source";
            EXPECT_FLOAT_EQ(victim->total, 10.f);
        }
        // The beam effect ends at the hit point, 9 units on from the start at 1.2.
        auto* systems = static_cast<tePSystemComponent*>(m_shooter->GetComponent(CT_PARTICLESYSTEM));
        ASSERT_NE(systems, nullptr);
        // The effect belongs to the shooter, not to the beam, and each beam adds a system at the
        // end, so the newest is the last one.
        auto* line = dynamic_cast<teParametricEmitter*>(systems->GetSystem(systems->GetSystemCount() - 1)->GetEmitter(0));
        ASSERT_NE(line, nullptr);
        // The length runs from the start of the beam to the near side of the victim: centre 10,
        // less radius 1, less the start at 1.2, gives 7.8. Groups 0 and 29 stop the beam in the
        // same way, though they take no damage.
        EXPECT_NEAR(line->TMax, 10.f - 1.f - 1.2f, 1e-3f);
        m_world->RemoveEntity(static_cast<int>(victim->GetId())); // out of the next beam's way
        // A step of 0 s carries out the removal without moving anything.
        m_world->Update(0.f);
    }
}

TEST_F(ProjectileTest, ABeamThatHitsNothingReachesFortyUnitsAndABodyWithoutEntityIsSkipped)
{
    auto* beam = static_cast<teBeamProjectile*>(teCreateEntity("BeamProjectile"));
    beam->SetOwnerAndAim(m_shooter, &AimRight);
    ASSERT_TRUE(teFireProjectile(beam, m_shooter, nullptr));
    auto* systems = static_cast<tePSystemComponent*>(m_shooter->GetComponent(CT_PARTICLESYSTEM));
    auto* line = dynamic_cast<teParametricEmitter*>(systems->GetSystem(0)->GetEmitter(0));
    ASSERT_NE(line, nullptr);
    // The forty units count from the shooter's centre, so the effect, which starts at 1.2, is 38.8
    // long.
    EXPECT_NEAR(line->TMax, 40.f - 1.2f, 1e-3f);

    // A body of no entity in the way: the effect stops there and nobody is damaged.
    m_physics->CreateBoxBody(D3DXVECTOR2(5.f, -2.f), D3DXVECTOR2(6.f, 2.f), 0.5f, 0.5f, 0.f, 2);
    m_physics->Update(0.001f);
    auto* second = static_cast<teBeamProjectile*>(teCreateEntity("BeamProjectile"));
    second->SetOwnerAndAim(m_shooter, &AimRight);
    ASSERT_TRUE(teFireProjectile(second, m_shooter, nullptr));
    auto* stopped = dynamic_cast<teParametricEmitter*>(systems->GetSystem(1)->GetEmitter(0));
    // The near side of the box is at x = 5, which leaves 3.8.
    EXPECT_NEAR(stopped->TMax, 5.f - 1.2f, 1e-3f);

    // A held aim: the beam is in the world (for its three seconds) but casts nothing.
    auto* held = static_cast<teBeamProjectile*>(teCreateEntity("BeamProjectile"));
    held->SetOwnerAndAim(m_shooter, &AimHold);
    // Unlike the player's shot, a beam with a held aim counts as fired and is kept. The unchanged
    // number of systems below shows that no ray effect was made.
    EXPECT_TRUE(teFireProjectile(held, m_shooter, nullptr));
    EXPECT_EQ(systems->GetSystemCount(), 2u);
}

TEST_F(ProjectileTest, LeadAimAtATargetAtRestPointsAtItWithinTheSpread)
{
    Victim* target = MakeVictim(10.f, 10.f, 2);
    const float straight = std::atan2(10.f, 10.f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 200; ++i)
    {
        // The last two arguments are the projectile's speed and the spread in degrees. Each call
        // draws a new angle, hence the 200 samples.
        const float angle = teLeadAim(target, m_shooter, 60.f, 10.f);
        lowest = std::min(lowest, angle - straight);
        highest = std::max(highest, angle - straight);
    }
    // 10 degrees are 0.1745 radians. The angles must stay within that on both sides and, over the
    // samples, go past half of it on each.
    const float spread = 10.f * 0.017453292f;
    EXPECT_GE(lowest, -spread - 1e-5f);
    EXPECT_LE(highest, spread + 1e-5f);
    EXPECT_LT(lowest, -spread / 2) << "the spread is used both ways";
    EXPECT_GT(highest, spread / 2);
    EXPECT_FLOAT_EQ(teLeadAim(target, m_shooter, 60.f, 0.f), straight);
    Entity bodiless;
    // A target without a body has no place or velocity to aim at, and the answer is the angle 0.
    EXPECT_FLOAT_EQ(teLeadAim(&bodiless, m_shooter, 60.f, 0.f), 0.f);
}

TEST_F(ProjectileTest, LeadAimHitsAMovingTargetInARunningPhysicsWorld)
{
    // The target crosses the shooter's view at 15 units/s, 30 units away.
    Victim* target = MakeVictim(30.f, -10.f, 2);
    teRigidBody* targetBody = BodyOf(target);
    targetBody->state[TE_STATE_PY] = targetBody->mass * 15.f;
    targetBody->NeverSleeps = true;

    // By geometry, a ball at 60 units/s meets the target after about 0.5 s, when it has risen from
    // y = -10 to about -2.5. That is an angle near -0.08, against -0.32 straight at it, well over
    // the 0.1 asked for. With a spread of 0 the result does not vary.
    const float led = teLeadAim(target, m_shooter, 60.f, 0.f);
    const float naive = std::atan2(-10.f, 30.f);
    EXPECT_GT(led, naive + 0.1f) << "it aims ahead of the target";

    // A ball of that angle and speed, as the enemies' balls fly.
    teRigidBody* ball = m_physics->CreateBody();
    auto* circle = static_cast<teShapeSphere*>(teCreateShape(TE_SHAPE_CIRCLE));
    circle->radius = circle->baseRadius = 0.25f;
    ball->SetShape(circle);
    ball->SetDensity(10.f);
    ball->noGravity = true;
    ball->CollisionID = 3;
    m_physics->AddBody(ball);
    // Comes after the density is set, because the momentum needs the final mass.
    ball->state[TE_STATE_PX] = ball->mass * 60.f * std::cos(led);
    ball->state[TE_STATE_PY] = ball->mass * 60.f * std::sin(led);

    float closest = 1e9f;
    // 120 steps of 1/120 s are one second, about twice the time the ball needs. It moves half a
    // unit a step, so it cannot skip past a target of radius 1 unseen.
    for (int i = 0; i < 120; ++i)
    {
        m_physics->Update(1.f / 120.f);
        const D3DXVECTOR2 d = ball->GetPosition() - targetBody->GetPosition();
        // The smallest distance over the whole run is kept, since the ball may bounce off or fly
        // on after the meeting.
        closest = std::min(closest, std::sqrt(d.x * d.x + d.y * d.y));
    }
    EXPECT_LT(closest, 1.25f) << "the ball meets the target (radii 1 and 0.25)";
}

} // namespace
