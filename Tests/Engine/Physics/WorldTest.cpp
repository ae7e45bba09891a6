/*
 * Steps small physics scenes and compares positions, speeds, contacts, sleep flags, counts and
 * collision reports with values that can be worked out by hand. The first fixture gives a test one
 * world with a static ground; tests that need another floor or several runs build further worlds.
 * Step is called directly where the number of steps matters, and Update where a frame is split
 * into steps. A FakeScene hooked into a world records its reports and can run a callback inside
 * the step, which is how bodies are deleted and added in mid-step. The second fixture writes
 * engine.ini before building a world, because settings are taken at construction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/Joint.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"
#include "Tests/Support/TempDir.h"

using namespace physics_test;

namespace
{
// One sixtieth of a second as a float. The first test requires the default StepTime to equal it,
// so changing one means changing the other.
const float kStep = 0.016666668f;

/// A world with gravity (0, -10) and a static ground box whose top is y = 0.
class WorldTest : public ::testing::Test
{
protected:
    tePhysicsWorld world{1000, 1000, 1000};
    teRigidBody* ground = nullptr;

    void SetUp() override
    {
        world.gravity = D3DXVECTOR2(0, -10);
        ground = world.CreateBoxBody(D3DXVECTOR2(-50, -2), D3DXVECTOR2(50, 0), 0.5f, 0.5f, 0.0f, 1);
        // Every bit is set here, as on the other floors and the segment that tests expect contacts
        // with.
        ground->CollisionFlags = ~0u;
    }
    // Bypasses Update and its accumulator, so n here is exactly n steps of kStep.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            world.Step(kStep);
    }
};

TEST_F(WorldTest, UpdateRunsWholeStepsFromTheAccumulator)
{
    ASSERT_FLOAT_EQ(world.settings.StepTime, kStep) << "defaults without engine.ini";
    // The leftover is what matters: 0.05 minus two steps of 0.016666668 leaves 0.016666664, just
    // short of a third step, so only two run and the rest is carried over.
    world.Update(0.1f);
    EXPECT_EQ(world.GetStepCount(), 2u) << "0.1 is cut to 0.05";
    EXPECT_FLOAT_EQ(world.accumulator, 0.016666664f);
    // The carried rest gives each later frame 0.066666664: three steps use up 0.05 and the same
    // rest remains. Five frames show that it neither grows nor drifts.
    for (int frame = 0; frame < 5; ++frame)
    {
        const unsigned before = world.GetStepCount();
        world.Update(0.1f);
        EXPECT_EQ(world.GetStepCount() - before, 3u) << "frame " << frame;
        EXPECT_NEAR(world.accumulator, 0.016666664f, 1e-6f);
    }

    // Short frames step by their own length and drain the accumulator, never below 0.
    const unsigned before = world.GetStepCount();
    // 0.01 is shorter than StepTime, so one step runs and the accumulator falls from 0.016666664
    // to 0.006666664. The next such frame would take it to about -0.0033, and it stops at exactly
    // 0.
    world.Update(0.01f);
    EXPECT_EQ(world.GetStepCount() - before, 1u);
    EXPECT_NEAR(world.accumulator, 0.006666664f, 1e-6f);
    world.Update(0.01f);
    EXPECT_EQ(world.accumulator, 0.0f);
    world.Update(kStep);
    EXPECT_EQ(world.GetStepCount() - before, 3u);

    // Nothing for 0, negative or NaN frames or while paused; the accumulator keeps its value.
    world.accumulator = 0.005f;
    // Step count and accumulator are checked only once, after these three frames and the paused
    // one, so a change made by one of them shows up there. NaN matters because it would stay in
    // the accumulator for good once added.
    for (float dt : {0.0f, -1.0f, std::nanf("")})
        world.Update(dt);
    world.paused = true;
    world.Update(0.1f);
    EXPECT_EQ(world.GetStepCount() - before, 3u);
    EXPECT_EQ(world.accumulator, 0.005f);
}

TEST_F(WorldTest, FreeFallFollowsTheClosedFormOfTheStep)
{
    teRigidBody* ball = Add(world, MakeCircle(0, 100, 0.5f));
    const int n = 60;
    Run(n);
    // Each step adds g dt to the velocity before moving by v dt: after n steps
    // v = n g dt and y = y0 + g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(ball->GetVelocity().y, -10.0f * n * kStep, 1e-3f);
    // With n = 60 this is 100 - 10 * 1830 / 3600, about 94.92. Moving before adding gravity would
    // give n (n - 1) instead, about 95.08, so the tolerance tells the two orders apart.
    EXPECT_NEAR(ball->state[TE_STATE_Y], 100.0f - 10.0f * kStep * kStep * n * (n + 1) / 2, 1e-3f);
    EXPECT_EQ(ball->contactCount, 0);

    // With gravity off, the speed gained so far has to survive five steps unchanged, which rules
    // out hidden damping.
    ball->noGravity = true;
    const float vy = ball->GetVelocity().y;
    Run(5);
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, vy) << "no gravity, no drag";
}

TEST_F(WorldTest, BallBouncesByItsRestitution)
{
    struct Case
    {
        // Given to the ball only; the floor is created with the same values in each case.
        float restitution;
        float minApex, maxApex; // fraction of the drop height
    };
    // A rebound at e times the impact speed climbs to e squared of the drop height: 0.8 gives 0.64
    // and 0.5 gives 0.25, both inside their ranges. The ranges are wide because the contact is
    // resolved in discrete steps.
    const Case cases[] = {{0.8f, 0.5f, 0.8f}, {0.5f, 0.15f, 0.4f}, {0.0f, 0.0f, 0.05f}};
    for (const Case& c : cases)
    {
        tePhysicsWorld w(1000, 1000, 1000);
        w.gravity = D3DXVECTOR2(0, -10);
        teRigidBody* floor = w.CreateBoxBody(D3DXVECTOR2(-10, -1), D3DXVECTOR2(10, 0), 0.5f, 1.0f, 0, 1);
        floor->CollisionFlags = ~0u;
        // The centre starts at 5.5 and the radius is 0.5, so the lowest point falls 5 units. That
        // is the 5.0f the apex limits are multiplied by.
        teRigidBody* ball = MakeCircle(0, 5.5f, 0.5f);
        ball->restitution = c.restitution;
        w.AddBody(ball);
        // The apex counts only once the ball has moved upwards faster than 0.5, or the starting
        // height would win the maximum. With restitution 0 this may never happen; the apex then
        // stays 0, which that case allows.
        bool bounced = false;
        float apex = 0.0f;
        // 240 steps are four seconds: the fall takes about one, and the first rebound at 0.8 peaks
        // about 0.8 seconds later.
        for (int i = 0; i < 240; ++i)
        {
            w.Step(kStep);
            if (ball->GetVelocity().y > 0.5f)
                bounced = true;
            if (bounced)
                apex = std::max(apex, ball->state[TE_STATE_Y] - 0.5f);
        }
        EXPECT_GE(apex, c.minApex * 5.0f) << c.restitution;
        EXPECT_LE(apex, c.maxApex * 5.0f) << c.restitution;
        // The centre of a ball at rest is near 0.5, so this leaves 0.2 for sinking in and still
        // catches a ball that tunnels through.
        EXPECT_GT(ball->state[TE_STATE_Y], 0.3f) << "never through the floor";
    }
}

TEST_F(WorldTest, RestingBodiesFallAsleep)
{
    teRigidBody* box = Add(world, MakeBox(0, 0.5f, 0.5f, 0.5f));
    teRigidBody* ball = Add(world, MakeCircle(5, 0.5f, 0.5f));
    // -1 means not asleep yet and also ends the loop on the first step that finds the box asleep.
    // The limit of 300 steps, five seconds, keeps a failure from looping for ever.
    int boxAsleepAt = -1;
    for (int i = 0; i < 300 && boxAsleepAt < 0; ++i)
    {
        world.Step(kStep);
        if (box->asleep)
            boxAsleepAt = i;
    }
    ASSERT_GE(boxAsleepAt, 0) << "the box never slept";
    // Checked at the moment the box fell asleep, so the ball, which lies well apart at x = 5, must
    // have settled no later than the box.
    EXPECT_TRUE(ball->asleep);
    // Exactly zero and not merely small: leftover momentum would start to move the body again when
    // it wakes.
    EXPECT_EQ(box->GetMomentum(), D3DXVECTOR2(0, 0));
    EXPECT_NEAR(box->state[TE_STATE_Y], 0.5f, 0.15f);
    EXPECT_TRUE(ground->asleep) << "static bodies count as asleep";
    // Asleep on static ground: not stepped, no contacts.
    const float y = box->state[TE_STATE_Y];
    Run(10);
    // Compared for exact equality, since a body that is not stepped keeps the very same bits.
    EXPECT_EQ(box->state[TE_STATE_Y], y);
    EXPECT_EQ(box->contactCount, 0);
    // A push wakes it.
    box->ApplyImpulseAtPoint(D3DXVECTOR2(0, 1), box->GetPosition());
    // Tested before another step runs, so the impulse call itself has to clear the flag.
    EXPECT_FALSE(box->asleep);
}

TEST_F(WorldTest, StacksOfTwoAndThreeBoxesSettle)
{
    for (int height : {2, 3})
    {
        tePhysicsWorld w(1000, 1000, 1000);
        w.gravity = D3DXVECTOR2(0, -10);
        w.CreateBoxBody(D3DXVECTOR2(-20, -1), D3DXVECTOR2(20, 0), 0.5f, 0.5f, 0, 1)->CollisionFlags = ~0u;
        std::vector<teRigidBody*> boxes;
        for (int i = 0; i < height; ++i)
        {
            // Boxes are one unit high and placed 1.05 apart, so they start with gaps of 0.05 and
            // have to drop onto each other. For three boxes the centres start at 0.5, 1.55 and
            // 2.6.
            teRigidBody* box = MakeBox(0, 0.5f + 1.05f * i, 0.5f, 0.5f);
            box->restitution = 0.0f;
            w.AddBody(box);
            boxes.push_back(box);
        }
        // Ten seconds, enough for the whole stack to come to rest and fall asleep.
        for (int i = 0; i < 600; ++i)
            w.Step(kStep);
        // Each contact may sink up to Slop (0.1) before correction starts, so box i rests
        // between 0.5 + i - 0.1 (i + 1) and 0.5 + i.
        for (int i = 0; i < height; ++i)
        {
            const teRigidBody* box = boxes[size_t(i)];
            EXPECT_TRUE(box->asleep) << height << " box " << i;
            EXPECT_NEAR(box->state[TE_STATE_X], 0.0f, 0.1f) << height << " box " << i;
            // For the third box, i = 2, the range is 2.2 to 2.5, widened by 0.02 at both ends. The
            // allowance grows with i because each contact below a box may add its own 0.1.
            EXPECT_GE(box->state[TE_STATE_Y], 0.5f + i - 0.1f * (i + 1) - 0.02f) << height << " box " << i;
            EXPECT_LE(box->state[TE_STATE_Y], 0.5f + i + 0.02f) << height << " box " << i;
            EXPECT_NEAR(box->GetAngle(), 0.0f, 0.03f) << height << " box " << i;
        }
    }
}

TEST_F(WorldTest, BoxBodiesAreTheSameWhicheverCornerComesFirst)
{
    // The same box, 4 wide and 2 high with its centre at (12, 1), given from bottom left, from top
    // right and from top left. Corners used unsorted would reverse the winding and turn the
    // normals inwards.
    const D3DXVECTOR2 corners[][2] = {{{10, 0}, {14, 2}}, {{14, 2}, {10, 0}}, {{10, 2}, {14, 0}}};
    for (const auto& c : corners)
    {
        teRigidBody* box = world.CreateBoxBody(c[0], c[1], 0.5f, 0.5f, 0.0f, 1);
        EXPECT_TRUE(box->isStatic);
        EXPECT_NEAR(box->localCentre.x, 12, 1e-5f);
        EXPECT_NEAR(box->localCentre.y, 1, 1e-5f);
        const teShapePolygon* polygon = static_cast<const teShapePolygon*>(box->shape);
        EXPECT_NEAR(polygon->normals[0].y, 1.0f, 1e-6f) << "top edge first, facing out";
        D3DXVECTOR2 hit, normal;
        // The ray comes straight down through the centre and would reach the ground at y = 0 after
        // the box, so the nearest body has to be returned.
        EXPECT_EQ(world.RayCast({12, 5, 12, -5}, &hit, &normal), box);
        EXPECT_NEAR(hit.y, 2, 1e-5f);
        EXPECT_NEAR(normal.y, 1, 1e-5f);
        // Removed in each round, or the next ray could hit the box left over from the previous
        // corner order.
        world.DeleteBody(box);
    }
    // Turned by a quarter about its centre: 2 wide, 4 high.
    teRigidBody* turned = world.CreateBoxBody(D3DXVECTOR2(10, 0), D3DXVECTOR2(14, 2), 0.5f, 0.5f, 3.1415927f / 2, 1);
    world.Step(kStep);
    D3DXVECTOR2 hit;
    EXPECT_EQ(world.RayCast({12, 5, 12, -5}, &hit, nullptr), turned);
    EXPECT_NEAR(hit.y, 3, 1e-4f);
}

TEST_F(WorldTest, SpeedLimits)
{
    teRigidBody* ball = Add(world, MakeCircle(0, 50, 0.5f));
    ball->noGravity = true;
    // The state holds momentum, not velocity, so the wanted speed is multiplied by mass, and the
    // spin by inertia.
    ball->state[TE_STATE_PX] = 300 * ball->mass;
    ball->state[TE_STATE_PY] = 400 * ball->mass;
    ball->state[TE_STATE_L] = 100 * ball->inertia;
    world.ClampVelocity(ball);
    // The speed of (300, 400) is 500 and is cut to 400 by scaling both parts by 0.8, which keeps
    // the direction. Clamping each axis by itself would not give (240, 320).
    EXPECT_NEAR(ball->GetVelocity().x, 240, 1e-2f);
    EXPECT_NEAR(ball->GetVelocity().y, 320, 1e-2f);
    // The limit is 20 pi radians per second, ten turns. The negative case below shows that the
    // sign of the spin survives.
    EXPECT_NEAR(ball->GetAngularVelocity(), 62.831856f, 1e-3f);
    ball->state[TE_STATE_L] = -100 * ball->inertia;
    world.ClampVelocity(ball);
    EXPECT_NEAR(ball->GetAngularVelocity(), -62.831856f, 1e-3f);
}

TEST_F(WorldTest, EachPairIsReportedOncePerStep)
{
    FakeScene scene(4);
    world.SetEntityHooks(&scene);
    // Two boxes resting on each other (two contact points), away from the ground.
    teRigidBody* lower = Add(world, MakeBox(0, 10, 0.5f, 0.5f, 0.0f));
    // The centres are 0.95 apart and the half heights add up to 1, so the boxes overlap by 0.05
    // from the start and touch in the first step.
    teRigidBody* upper = Add(world, MakeBox(0, 10.95f, 0.5f, 0.5f));
    lower->entityId = 0;
    upper->entityId = 1;
    upper->noGravity = true;
    world.Step(kStep);
    // Two contact points but one pair: the two reports are one for each entity, not one for each
    // point.
    ASSERT_EQ(world.contactManager.ContactCount(), 2u);
    ASSERT_EQ(scene.reports.size(), 2u);
    // The ids are 0 and 1, so a sum of 1 proves that each entity was told once, whatever the
    // order.
    EXPECT_EQ(scene.reports[0].entityId + scene.reports[1].entityId, 1);
    EXPECT_EQ(scene.reports[0].otherEntityId, 1 - scene.reports[0].entityId);
    EXPECT_EQ(scene.reports[0].otherCollisionID, -1);

    // A ball on a segment: only the ball's entity hears of it, with no other entity and id 31.
    scene.reports.clear();
    teRigidBody* segment = world.CreateSegmentBody(D3DXVECTOR2(20, 0), D3DXVECTOR2(30, 1), 0.6f, 0.4f, 31);
    segment->CollisionFlags = ~0u;
    // The segment is at y = 0.5 below x = 25, so the centre is about 0.4 away from it and the ball
    // touches. Its lowest point, 0.4, stays clear of the ground, so the segment is the only thing
    // it can report.
    teRigidBody* ball = Add(world, MakeCircle(25, 0.9f, 0.5f));
    ball->entityId = 2;
    upper->noGravity = false;
    world.DeleteBody(upper);
    world.Step(kStep);
    bool sawBall = false;
    for (const FakeScene::Report& r : scene.reports)
    {
        EXPECT_NE(r.entityId, 1) << "deleted bodies are not reported";
        if (r.entityId == 2)
        {
            sawBall = true;
            EXPECT_EQ(r.otherEntityId, -1);
            EXPECT_EQ(r.otherCollisionID, 31);
        }
    }
    EXPECT_TRUE(sawBall);
    // The scene is a local while the world belongs to the fixture and lives longer, so the hook
    // must be cleared before the test returns.
    world.SetEntityHooks(nullptr);
}

TEST_F(WorldTest, GhostsAreDetectedAndReportedButNeverPushed)
{
    FakeScene scene(1);
    world.SetEntityHooks(&scene);
    // Without gravity, the contact itself is the only thing that could give the ghost momentum, so
    // the zero below shows that no push was applied.
    world.gravity = D3DXVECTOR2(0, 0);
    teRigidBody* ghost = Add(world, MakeCircle(0, 0.2f, 0.5f));
    ghost->ghost = true;
    ghost->entityId = 0;
    world.Step(kStep);
    EXPECT_EQ(ghost->contactCount, 1);
    // One report and not two, because the ground has no entity to be told.
    EXPECT_EQ(scene.reports.size(), 1u);
    EXPECT_EQ(ghost->GetMomentum(), D3DXVECTOR2(0, 0));
    teRaySegment down{0, 5, 0, -5};
    // The ray crosses the ghost, whose top is at 0.7, before it reaches the ground at 0. Both
    // outputs may be null when only the body is wanted.
    EXPECT_EQ(world.RayCast(down, nullptr, nullptr), ground) << "ray casts skip ghosts";
    world.SetEntityHooks(nullptr);
}

TEST_F(WorldTest, DeletingABodyRemovesItsJointsAndWakesWhatRestsOnIt)
{
    teRigidBody* a = Add(world, MakeBox(0, 0.5f, 0.5f, 0.5f));
    teRigidBody* b = Add(world, MakeBox(0, 1.5f, 0.5f, 0.5f));
    teRigidBody* c = Add(world, MakeBox(3, 5, 0.5f, 0.5f));
    // Three joints over three bodies: deleting c must remove the two it takes part in and leave
    // the one between a and b.
    world.CreateJoint(a, c, D3DXVECTOR2(1.5f, 3));
    world.CreateJoint(b, c, D3DXVECTOR2(1.5f, 3));
    world.CreateJoint(a, b, D3DXVECTOR2(0, 1));
    EXPECT_EQ(world.GetBodyCount(), 4u);
    world.DeleteBody(c);
    EXPECT_EQ(world.GetJointCount(), 1u);
    EXPECT_EQ(world.GetBodyCount(), 3u);
    Run(3); // steps the remaining joint without touching the deleted body

    // Set by hand so that the deletion alone can account for b being awake afterwards.
    b->asleep = true;
    world.DeleteBody(a);
    EXPECT_EQ(world.GetJointCount(), 0u);
    EXPECT_FALSE(b->asleep);

    world.DeleteBody(nullptr); // reported, nothing changes
    EXPECT_EQ(world.GetBodyCount(), 2u);

    // A body of another world is reported and left to it.
    tePhysicsWorld other(1000, 1000, 1000);
    teRigidBody* foreign = Add(other, MakeCircle(0, 0, 1));
    world.DeleteBody(foreign);
    EXPECT_EQ(world.GetBodyCount(), 2u);
    EXPECT_EQ(other.GetBodyCount(), 1u);
    EXPECT_EQ(other.bodies.head, foreign);
}

// The callback receives only an int, so the world and the body to delete reach it through these
// globals. A test sets both before it steps.
tePhysicsWorld* g_deletingWorld = nullptr;
teRigidBody* g_toDelete = nullptr;
void DeleteOnReport(int)
{
    if (g_toDelete)
        g_deletingWorld->DeleteBody(g_toDelete);
    // Cleared so that the deletion is asked for once; a later report would otherwise pass on a
    // body that is already gone.
    g_toDelete = nullptr;
}

TEST_F(WorldTest, ABodyDeletedFromACollisionReportGoesAtTheEndOfTheStep)
{
    FakeScene scene(2);
    scene.onReport = DeleteOnReport;
    world.SetEntityHooks(&scene);
    teRigidBody* ball = Add(world, MakeCircle(0, 0.45f, 0.5f));
    ball->entityId = 0;
    g_deletingWorld = &world;
    g_toDelete = ball;
    world.Step(kStep);
    // Only the ground is left. The ball was still in use by the running step when its deletion was
    // asked for, so its removal shows up once Step has returned.
    EXPECT_EQ(world.GetBodyCount(), 1u);
    EXPECT_EQ(scene.reports.size(), 1u);
    world.Step(kStep);
    EXPECT_EQ(scene.reports.size(), 1u);
    world.SetEntityHooks(nullptr);
}

// A report that adds bodies: one that stays, and one deleted again before the step ends.
struct AddingReport
{
    tePhysicsWorld* world = nullptr;
    // Body count read inside the report, before the new body is made.
    unsigned countSeen = 0;
    bool deleteAgain = false;
    teRigidBody* added = nullptr;
};
AddingReport g_adding;
void AddOnReport(int)
{
    // A null world switches the callback off, and a set body means it has already added one.
    // Without the second test every report, also in the next step, would add another body.
    if (!g_adding.world || g_adding.added)
        return;
    g_adding.countSeen = g_adding.world->GetBodyCount();
    g_adding.added = MakeCircle(0, 0.45f, 0.5f);
    g_adding.added->entityId = 1;
    g_adding.world->AddBody(g_adding.added);
    // The body is finalized at once (its mass and bounds are there for the caller) ...
    EXPECT_GT(g_adding.added->mass, 0.0f);
    EXPECT_GT(g_adding.added->radius, 0.0f);
    if (g_adding.deleteAgain)
        g_adding.world->DeleteBody(g_adding.added);
}

TEST_F(WorldTest, ABodyAddedFromACollisionReportJoinsAtTheEndOfTheStep)
{
    for (bool deleteAgain : {false, true})
    {
        SCOPED_TRACE(deleteAgain ? "deleted in the same report" : "kept");
        tePhysicsWorld local(1000, 1000, 1000);
        teRigidBody* floor = local.CreateBoxBody(D3DXVECTOR2(-50, -2), D3DXVECTOR2(50, 0), 0.5f, 0.5f, 0.0f, 1);
        floor->CollisionFlags = ~0u;
        FakeScene scene(2);
        scene.onReport = AddOnReport;
        local.SetEntityHooks(&scene);
        teRigidBody* ball = Add(local, MakeCircle(0, 0.45f, 0.5f));
        ball->entityId = 0;
        // Assigned afresh in each round, which clears the body of the previous round and lets the
        // callback add again.
        g_adding = AddingReport{&local, 0, deleteAgain, nullptr};

        local.Step(kStep);
        // ... but joins the list only after the contact walk.
        EXPECT_EQ(g_adding.countSeen, 2u);
        EXPECT_EQ(local.GetBodyCount(), deleteAgain ? 2u : 3u);
        // Only the first ball is reported: the newcomer overlaps the floor as well, but it is not
        // part of the contact walk in which it was added.
        EXPECT_EQ(scene.reports.size(), 1u);

        scene.reports.clear();
        local.Step(kStep);
        bool newcomerReported = false;
        for (const FakeScene::Report& report : scene.reports)
            newcomerReported |= report.entityId == 1;
        // In the second step the kept body touches the floor and is reported under entity 1; the
        // deleted one must never appear.
        EXPECT_EQ(newcomerReported, !deleteAgain);
        // Disarms the callback before the local world is destroyed, since the global would
        // otherwise keep pointing at it.
        g_adding.world = nullptr;
        local.SetEntityHooks(nullptr);
    }
}

class WorldSettingsTest : public ::testing::Test
{
protected:
    TempDir dir;
    void SetUp() override
    {
        // The ini path is relative, so the temporary directory must be current before a world is
        // built.
        dir.Enter();
        teConsoleCapture(true);
        // Throws away lines captured earlier, so that Warnings counts from zero.
        teConsoleTakeCaptured();
    }
    void TearDown() override { teConsoleCapture(false); }
    // Writes the complete file under its section header. Keys left out keep their defaults, which
    // lets a test vary one key at a time.
    void WriteIni(const std::string& physics)
    {
        dir.Write("Resources/Config/engine.ini", "[Physics]\r\n" + physics);
    }
    /// Warnings printed since the last call; the last one is kept in lastWarning.
    int Warnings()
    {
        // Taking the captured lines also empties them, so each call sees only new ones. When there
        // is no warning, lastWarning keeps its older text.
        int n = 0;
        for (const std::wstring& line : teConsoleTakeCaptured())
            if (line.find(L"Warning:") != std::wstring::npos)
            {
                ++n;
                lastWarning = line;
            }
        return n;
    }
    std::wstring lastWarning;
};

TEST_F(WorldSettingsTest, ReadsEngineIniAndFallsBackOnBadValues)
{
    WriteIni("Slop=0.05\r\nVelocityThreshold=-1\r\nVelocityBias=0.3\r\nIterations=4\r\nMaximumDT=0.1\r\n"
             "StepTime=0.01\r\n");
    tePhysicsWorld read(1000, 1000, 1000);
    EXPECT_FLOAT_EQ(read.settings.Slop, 0.05f);
    EXPECT_FLOAT_EQ(read.settings.VelocityThreshold, -1.0f);
    EXPECT_FLOAT_EQ(read.settings.VelocityBias, 0.3f);
    EXPECT_EQ(read.settings.Iterations, 4u);
    EXPECT_FLOAT_EQ(read.settings.MaximumDT, 0.1f);
    EXPECT_FLOAT_EQ(read.settings.StepTime, 0.01f);
    EXPECT_EQ(Warnings(), 0);

    struct Case
    {
        const char* text;
        int warnings;
    };
    // Each row has one unusable value and expects a single warning. 1e-9 is positive yet refused:
    // a frame of 0.05 would need 50 million steps.
    const Case cases[] = {
        {"StepTime=0\r\n", 1},       {"StepTime=abc\r\n", 1},    {"StepTime=-0.5\r\n", 1},
        {"StepTime=1e-9\r\n", 1},    {"MaximumDT=0\r\n", 1},     {"MaximumDT=-1\r\n", 1},
        {"Iterations=0\r\n", 1},     {"Iterations=100000\r\n", 1}, {"Iterations=-3\r\n", 1},
        {"Slop=nan\r\n", 1},
    };
    // Runs parallel to the cases, entry for entry; a new case needs its key at the same position
    // here.
    const wchar_t* const keys[] = {L"StepTime", L"StepTime", L"StepTime", L"StepTime", L"MaximumDT",
                                   L"MaximumDT", L"Iterations", L"Iterations", L"Iterations", L"Slop"};
    int index = 0;
    for (const Case& c : cases)
    {
        WriteIni(c.text);
        tePhysicsWorld w(1000, 1000, 1000);
        EXPECT_EQ(Warnings(), c.warnings) << c.text;
        EXPECT_NE(lastWarning.find(std::wstring(L"[Physics] ") + keys[index++] + L"="), std::wstring::npos)
            << c.text;
        EXPECT_NEAR(w.settings.StepTime, 0.016667f, 1e-6f) << c.text;
        EXPECT_FLOAT_EQ(w.settings.MaximumDT, 0.05f) << c.text;
        EXPECT_EQ(w.settings.Iterations, 10u) << c.text;
        EXPECT_TRUE(std::isfinite(w.settings.Slop)) << c.text;
        // A bad StepTime that got through could keep this loop running almost for ever. With the
        // defaults the frame gives two or three steps depending on rounding, hence a range.
        w.Update(0.05f); // and the step loop ends
        EXPECT_GE(w.GetStepCount(), 1u);
        EXPECT_LE(w.GetStepCount(), 3u);
    }
}

TEST_F(WorldSettingsTest, EachWorldKeepsItsOwnSettingsAndReportsToItsOwnScene)
{
    WriteIni("Iterations=3\r\n");
    tePhysicsWorld first(1000, 1000, 1000);
    // Rewritten after the first world was built: that world must keep its 3, so the file is not
    // read again and the values are not shared between worlds.
    WriteIni("Iterations=7\r\n");
    tePhysicsWorld second(1000, 1000, 1000);
    EXPECT_EQ(first.settings.Iterations, 3u);
    EXPECT_EQ(second.settings.Iterations, 7u);

    FakeScene firstScene(1), secondScene(1);
    first.SetEntityHooks(&firstScene);
    second.SetEntityHooks(&secondScene);
    for (tePhysicsWorld* w : {&first, &second})
    {
        w->CreateBoxBody(D3DXVECTOR2(-5, -1), D3DXVECTOR2(5, 0), 0.5f, 0.5f, 0, 1)->CollisionFlags = ~0u;
        Add(*w, MakeCircle(0, 0.45f, 0.5f))->entityId = 0;
    }
    first.Step(kStep);
    // Only one world has stepped so far, so a hook shared by both would show up as a report in the
    // wrong scene.
    EXPECT_EQ(firstScene.reports.size(), 1u);
    EXPECT_EQ(secondScene.reports.size(), 0u);
    second.Step(kStep);
    EXPECT_EQ(firstScene.reports.size(), 1u);
    EXPECT_EQ(secondScene.reports.size(), 1u);
}
} // namespace
