/*
 * Tests contacts, the collision response filter and joints, from a single contact with
 * hand-computed results up to simulated worlds. A contact is set up by Init, given its mixed
 * materials and bias by PreStep, and then solved by repeated ApplyImpulse calls that change the
 * bodies' momenta. The filter test adds fake entity and game hooks, the latter shared by the whole
 * process. A randomized test compares several passes made in one call with the same number of
 * single passes, and the joint tests measure drift and period over many steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Engine/Physics/Contact.h"
#include "Engine/Physics/Joint.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"

using namespace physics_test;

namespace
{
using Body = std::unique_ptr<teRigidBody>;

// The circle of radius 1 sits at height 0.9 above a static box whose top is at y = 0, so the two
// overlap by 0.1. The normal (0, 1) points from body B, the box, to body A, the circle. Both
// bodies are owned here and never added to the world, which is only passed along.
class ContactTest : public ::testing::Test
{
protected:
    tePhysicsWorld world{1000, 1000, 1000};
    Body a{MakeCircle(0, 0.9f, 1)};
    Body b{MakeBox(0, -1, 2, 1, 0.0f)};
    teContact contact;

    void Prepare(float penetration, float approachSpeed)
    {
        // A positive approach speed moves the circle down, against the normal. The state stores
        // momentum, hence the factor of mass.
        a->state[TE_STATE_PY] = -approachSpeed * a->mass;
        contact.Init(a.get(), b.get(), D3DXVECTOR2(0, 1), D3DXVECTOR2(0, 0), penetration);
        // 60 is the inverse of the time step, and it enters the bias as a factor.
        contact.PreStep(60.0f, world);
    }
};

TEST_F(ContactTest, PreStepMixesMaterialsAndSetsTheBias)
{
    a->friction = 0.5f;
    b->friction = 0.2f;
    a->restitution = 0.5f;
    b->restitution = 0.3f;
    Prepare(0.05f, 0.0f);
    // Friction is the geometric mean, sqrt(0.5 x 0.2) = 0.3162, while restitution is the smaller
    // of the two values.
    EXPECT_FLOAT_EQ(contact.friction, 0.31622776f);
    EXPECT_FLOAT_EQ(contact.restitution, 0.3f);
    EXPECT_EQ(a->contactCount, 1);
    EXPECT_EQ(b->contactCount, 1);

    // Raised to match the other body, so that the mixed restitution is 0.5 for the last row of the
    // table.
    b->restitution = 0.5f;
    struct Case
    {
        float penetration, approach, bias;
    };
    // Each row exercises one source of bias. Depth beyond the slop gives a speed that pushes the
    // bodies apart, 0.16 x 0.2 x 60 = 1.92. A fast enough approach gives a rebound speed, 0.5 x 2
    // = 1. The first and third rows stay on the quiet side of their thresholds.
    const Case cases[] = {
        {0.1f, 0.0f, 0.0f},                   // equal to Slop: no correction
        {0.15f, 0.0f, (0.15f + 0.01f) * 0.2f * 60.0f}, // 1.92
        {0.0f, 0.4f, 0.0f},                   // -0.4 is not below -0.5: no restitution
        {0.0f, 2.0f, 1.0f},                   // -2 with restitution 0.5
    };
    for (const Case& c : cases)
    {
        Prepare(c.penetration, c.approach);
        EXPECT_NEAR(contact.bias, c.bias, 1e-5f) << c.penetration << " " << c.approach;
        EXPECT_EQ(contact.normalImpulse, 0.0f);
    }
}

TEST_F(ContactTest, ImpulsesOnlyPushAndFrictionStaysInsideItsCone)
{
    // Moving apart: no pull.
    a->state[TE_STATE_PY] = 3.0f * a->mass;
    contact.Init(a.get(), b.get(), D3DXVECTOR2(0, 1), D3DXVECTOR2(0, -0.1f), 0.0f);
    contact.PreStep(60.0f, world);
    // Set once more so that the check does not depend on anything PreStep did to the momentum.
    a->state[TE_STATE_PY] = 3.0f * a->mass;
    contact.ApplyImpulse();
    // Stopping a separation of 3 would take a negative impulse, in effect glue, so the total is
    // held at 0 and the velocity stays as it was.
    EXPECT_EQ(contact.normalImpulse, 0.0f);
    EXPECT_FLOAT_EQ(a->GetVelocity().y, 3.0f);

    // Sliding into the ground fast: friction is capped by mu x normal impulse.
    a->state[TE_STATE_PX] = 50.0f * a->mass;
    a->state[TE_STATE_PY] = -1.0f * a->mass;
    contact.PreStep(60.0f, world);
    for (int i = 0; i < 10; ++i)
    {
        // The friction limit depends on the normal impulse, which changes from pass to pass, so
        // the cone is checked after each one rather than only at the end.
        contact.ApplyImpulse();
        EXPECT_GE(contact.normalImpulse, 0.0f);
        EXPECT_LE(std::fabs(contact.tangentImpulse), contact.friction * contact.normalImpulse + 1e-6f);
    }
    EXPECT_GT(contact.normalImpulse, 0.0f);
    EXPECT_GE(a->GetVelocity().y, -1e-4f);
}

/// The game's answers: entity 0 is the player in `morph`; breakables are listed.
class FakeGame : public tePhysicsGameHooks
{
public:
    int morph = 1;
    std::set<int> breakables;
    // Must be set before the first hook call, because both answers look the entity up through it.
    FakeScene* scene = nullptr;
    // Anything but entity 0 gets -1, so the form belongs to the player whichever side of the
    // contact it is on.
    int GetPlayerMorph(Entity* e) override { return scene->IdOf(e) == 0 ? morph : -1; }
    bool IsBreakable(Entity* e) override { return breakables.count(scene->IdOf(e)) != 0; }
};

TEST_F(ContactTest, FilterLetsThePlayerInFormOneBreakThroughAtSpeed)
{
    FakeScene scene(3);
    FakeGame game;
    game.scene = &scene;
    game.breakables = {1};
    world.SetEntityHooks(&scene);
    // This pointer is shared by all worlds and would outlive the local game object, so it has to
    // be cleared before the test returns.
    tePhysicsWorld::SetGameHooks(&game);
    a->CollisionID = 0;
    a->entityId = 0;
    b->entityId = 1;
    struct Case
    {
        const char* name;
        int morph;
        float speed;
        int otherEntity;
        bool playerIsB;
        bool responds;
    };
    const Case cases[] = {
        {"form 1 at 25 into a breakable", 1, 25, 1, false, false},
        {"form 1 at 25 as body B", 1, 25, 1, true, false},
        {"form 1 at 15", 1, 15, 1, false, true},
        {"form 0 at 25", 0, 25, 1, false, true},
        {"form 1 at 25 into something else", 1, 25, 2, false, true},
        {"form 1 at 25 into a body without entity", 1, 25, -1, false, true},
    };
    for (const Case& c : cases)
    {
        game.morph = c.morph;
        b->entityId = c.otherEntity;
        // The speed runs along x, at right angles to the normal, so a filter that looked only at
        // the approach speed would see 0 and miss the first two cases.
        a->state[TE_STATE_PX] = c.speed * a->mass;
        a->state[TE_STATE_PY] = 0;
        // Swapping the bodies also flips the normal, which keeps it pointing from body B to body
        // A.
        if (c.playerIsB)
            contact.Init(b.get(), a.get(), D3DXVECTOR2(0, -1), D3DXVECTOR2(0, 0), 0.1f);
        else
            contact.Init(a.get(), b.get(), D3DXVECTOR2(0, 1), D3DXVECTOR2(0, 0), 0.1f);
        EXPECT_EQ(world.ShouldRespond(&contact), c.responds) << c.name;
    }
    // Ghosts never respond; without the game's hooks the player is just a body.
    a->ghost = true;
    EXPECT_FALSE(world.ShouldRespond(&contact));
    a->ghost = false;
    // Restores the conditions of the first case, which did not respond, so removing the game's
    // hooks is the only difference that can change the answer.
    game.morph = 1;
    b->entityId = 1;
    a->state[TE_STATE_PX] = 25 * a->mass;
    contact.Init(a.get(), b.get(), D3DXVECTOR2(0, 1), D3DXVECTOR2(0, 0), 0.1f);
    tePhysicsWorld::SetGameHooks(nullptr);
    EXPECT_TRUE(world.ShouldRespond(&contact));
    // The scene is local to this test, while the world is a fixture member and is destroyed later.
    world.SetEntityHooks(nullptr);
}

namespace
{
/// Bodies and contacts between random pairs of them (some static), all drawn from one seed, so
/// two scenes of the same seed are equal to the bit.
struct RandomContacts
{
    // Declared before the manager and therefore destroyed after it, so contacts never outlast the
    // bodies they point to.
    std::vector<Body> bodies;
    teContactManager manager;

    RandomContacts(unsigned seed, int bodyCount, int staticCount, int contactCount, const tePhysicsWorld& world)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> place(-5.0f, 5.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int i = 0; i < bodyCount; ++i)
        {
            // The static bodies come first: an index below staticCount gets density 0.
            bodies.emplace_back(MakeBox(place(random), place(random), 0.5f, 0.5f, i < staticCount ? 0.0f : 1.0f));
            teRigidBody& body = *bodies.back();
            if (body.isStatic)
                continue;
            body.state[TE_STATE_PX] = speed(random);
            body.state[TE_STATE_PY] = speed(random);
            body.state[TE_STATE_L] = speed(random);
        }
        std::uniform_int_distribution<int> pick(0, bodyCount - 1);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> depth(0.0f, 0.3f);
        teContactList& list = *manager.NextList();
        for (int i = 0; i < contactCount; ++i)
        {
            const int a = pick(random);
            int b = pick(random);
            // Moves on to the next body, wrapping at the end, so no contact joins a body to
            // itself. With two bodies, a = 1 gives b = 0. This needs at least two bodies.
            if (b == a)
                b = (a + 1) % bodyCount;
            const float turn = angle(random);
            teRigidBody* bodyA = bodies[size_t(a)].get();
            teRigidBody* bodyB = bodies[size_t(b)].get();
            // Normal and depth are random and unrelated to where the boxes lie. The comparison
            // needs equal input, not plausible collisions.
            list.Append(bodyA, bodyB, D3DXVECTOR2(std::cos(turn), std::sin(turn)),
                        (bodyA->GetPosition() + bodyB->GetPosition()) * 0.5f, depth(random));
        }
        manager.PreStep(60.0f, world);
    }

    /// Every body's state and every contact's impulses, as bits.
    std::vector<uint32_t> Bits() const
    {
        std::vector<uint32_t> bits;
        // Bits are stricter than comparing floats, where 0 equals -0 and a NaN differs even from
        // itself.
        const auto add = [&bits](float value) {
            uint32_t u;
            std::memcpy(&u, &value, sizeof u);
            bits.push_back(u);
        };
        for (const Body& body : bodies)
            for (float value : body->state)
                add(value);
        for (unsigned i = 0; i < manager.lists[0].count; ++i)
        {
            add(manager.lists[0].contacts[i].normalImpulse);
            add(manager.lists[0].contacts[i].tangentImpulse);
        }
        return bits;
    }
};
} // namespace

// The solver overlaps its iterations wherever the bodies allow; the results must be those of one
// plain pass after the other, whatever the pattern of shared bodies.
TEST(ContactPasses, OverlappedPassesGiveThePlainPassesResultsBitForBit)
{
    struct Case
    {
        const char* name;
        int bodies, statics, contacts;
        unsigned passes;
    };
    // The cases vary how much the contacts share bodies. With a single pair every contact depends
    // on the one before, whereas 60 bodies under 80 contacts leave room for overlap. A single pass
    // has no later pass to overlap with.
    const Case cases[] = {
        {"one pair, many contacts", 2, 0, 6, 10},
        {"a crowd on one static body", 8, 1, 60, 10},
        {"many bodies, few shared", 60, 2, 80, 10},
        {"dense", 12, 3, 300, 7},
        {"a single pass", 10, 1, 40, 1},
    };
    const tePhysicsWorld world(1000, 1000, 1000);
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 3; ++seed)
        {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            RandomContacts overlapped(seed, c.bodies, c.statics, c.contacts, world);
            RandomContacts plain(seed, c.bodies, c.statics, c.contacts, world);
            // Stops here if the scenes already differ, since a later difference would then say
            // nothing about the passes.
            ASSERT_EQ(overlapped.Bits(), plain.Bits());
            overlapped.manager.ApplyImpulses(c.passes);
            // One pass per call leaves nothing to overlap, which makes this the reference result.
            for (unsigned k = 0; k < c.passes; ++k)
                plain.manager.ApplyImpulses(1);
            // Bits reads the impulses from the contacts themselves, so they must be stored there
            // first.
            overlapped.manager.StoreImpulses();
            plain.manager.StoreImpulses();
            EXPECT_EQ(overlapped.Bits(), plain.Bits());
            // And the impulses did something.
            RandomContacts untouched(seed, c.bodies, c.statics, c.contacts, world);
            // Two solvers that both did nothing would also agree, and this rules that out.
            EXPECT_NE(overlapped.Bits(), untouched.Bits());
        }
}

TEST(Joint, PendulumKeepsItsLengthAndPeriod)
{
    tePhysicsWorld world(1000, 1000, 1000);
    world.gravity = D3DXVECTOR2(0, -10);
    // Density 0 makes the pivot static, so only the bob moves.
    teRigidBody* pivot = Add(world, MakeCircle(0, 0, 0.05f, 0.0f));
    const float length = 1.0f;
    const float theta0 = 0.2f;
    // A heavy bob: the fixed angular damping (torque -omega) is then negligible.
    teRigidBody* bob = Add(world, MakeCircle(length * std::sin(theta0), -length * std::cos(theta0), 0.1f, 1000.0f));
    teJoint* joint = world.CreateJoint(pivot, bob, D3DXVECTOR2(0, 0));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(world.GetJointCount(), 1u);

    const float dt = 0.016666668f;
    float previousX = bob->state[TE_STATE_X];
    std::vector<float> crossings; // times the bob passes x = 0 going right
    float maxError = 0.0f;
    for (int i = 1; i <= 600; ++i)
    {
        world.Step(dt);
        const float x = bob->state[TE_STATE_X];
        // The crossing falls between two samples and is found by linear interpolation. With x
        // going from -0.01 to 0.03 it lies three quarters of a step before the current time.
        if (previousX < 0.0f && x >= 0.0f)
            crossings.push_back(i * dt - dt * x / (x - previousX));
        previousX = x;
        maxError = std::max(maxError, std::fabs(std::hypot(x, bob->state[TE_STATE_Y]) - length));
    }
    // The pin sags by its steady error: the bias removes 0.2 of the gap per step while gravity
    // and the centripetal load open it by (g + v^2 / L) dt^2, so about 0.0145 here.
    const float vMax = std::sqrt(2 * 10.0f * length * (1 - std::cos(theta0)));
    // With these numbers the steady error is about 0.0144, and the factor 1.2 puts the limit near
    // 0.0173.
    EXPECT_LT(maxError, 1.2f * (10.0f + vMax * vMax / length) * dt * dt / 0.2f);
    // Two full periods are the least to average over, and the check also keeps front and back
    // below from reading an empty vector.
    ASSERT_GE(crossings.size(), 3u);
    // Physical pendulum with the amplitude correction: 2 pi sqrt((I + m L^2) / (m g L))
    // (1 + theta0^2 / 16), I = 0.4 m r^2 about the bob's centre.
    const float reduced = length + 0.4f * 0.1f * 0.1f / length;
    // About 6.2832 x sqrt(0.1004) x 1.0025 = 1.996 seconds, so the 600 steps, 10 seconds in all,
    // hold roughly five swings.
    const float expected = 6.2831855f * std::sqrt(reduced / 10.0f) * (1.0f + theta0 * theta0 / 16.0f);
    const float measured = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
    EXPECT_NEAR(measured, expected, 0.02f * expected);
}

TEST(Joint, KeepsADynamicAnchorOnAStaticOneAndResetsWhenBothSleep)
{
    tePhysicsWorld world(1000, 1000, 1000);
    world.gravity = D3DXVECTOR2(0, -10);
    teRigidBody* wall = Add(world, MakeBox(0, 0, 0.5f, 0.5f, 0.0f));
    teRigidBody* box = Add(world, MakeBox(2, 0, 0.5f, 0.5f));
    teJoint* joint = world.CreateJoint(wall, box, D3DXVECTOR2(1, 0));
    // The pin sits one unit to the left of the box's centre, so over these 5 seconds the box
    // swings under gravity and keeps the joint loaded.
    for (int i = 0; i < 300; ++i)
        world.Step(0.016666668f);
    const D3DXVECTOR2 anchor = box->GetPosition() + joint->r2;
    EXPECT_NEAR(anchor.x, 1.0f, 0.02f);
    EXPECT_NEAR(anchor.y, 0.0f, 0.02f);

    // A non-zero value is planted by hand, so the final check passes only if PreStep clears it
    // when both bodies are asleep.
    joint->P = D3DXVECTOR2(1, 1);
    wall->asleep = box->asleep = true;
    joint->PreStep(60.0f);
    EXPECT_EQ(joint->P, D3DXVECTOR2(0, 0));
}
} // namespace
