#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Physics/Buoyancy.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"

using namespace physics_test;

namespace
{
const float kStep = 0.016666668f;

TEST(PolygonAreaCentroidTest, ShoelaceOfCounterClockwiseLoopsOnly)
{
    const D3DXVECTOR2 square[4] = {{1, 1}, {3, 1}, {3, 2}, {1, 2}};
    D3DXVECTOR2 c;
    float area;
    tePolygonAreaCentroid(square, 4, c, area);
    EXPECT_FLOAT_EQ(area, 2.0f);
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.y, 1.5f);

    const D3DXVECTOR2 triangle[3] = {{0, 0}, {3, 0}, {0, 3}};
    tePolygonAreaCentroid(triangle, 3, c, area);
    EXPECT_FLOAT_EQ(area, 4.5f);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);

    // Clockwise, flat and too short loops have no area and the centroid (0, 0).
    const D3DXVECTOR2 clockwise[3] = {{0, 0}, {0, 3}, {3, 0}};
    const D3DXVECTOR2 flat[3] = {{0, 0}, {1, 1}, {2, 2}};
    for (const D3DXVECTOR2* loop : {clockwise, flat, triangle})
    {
        const int count = loop == triangle ? 2 : 3;
        tePolygonAreaCentroid(loop, count, c, area);
        EXPECT_EQ(area, 0.0f);
        EXPECT_EQ(c.x, 0.0f);
        EXPECT_EQ(c.y, 0.0f);
    }
}

TEST(SortThreeByHeightTest, OrdersByYAndTellsTheWinding)
{
    const D3DXVECTOR2 a(0, 0), b(1, 2), c(2, 1);
    struct Case
    {
        D3DXVECTOR2 p, q, r;
        bool keeps;
    } cases[] = {
        {b, c, a, true},  // already ordered
        {c, a, b, true},  // a rotation of it
        {a, b, c, true},
        {b, a, c, false}, // one exchange
        {a, c, b, false},
        {c, b, a, false},
    };
    for (const Case& k : cases)
    {
        D3DXVECTOR2 h, m, w;
        EXPECT_EQ(teSortThreeByHeight(k.p, k.q, k.r, h, m, w), k.keeps);
        EXPECT_EQ(h.y, 2.0f);
        EXPECT_EQ(m.y, 1.0f);
        EXPECT_EQ(w.y, 0.0f);
    }
}

/// A world with gravity (0, -10) and water below y = 0 of density 25.
class BuoyancyTest : public ::testing::Test
{
protected:
    tePhysicsWorld world{1000, 1000, 1000};
    void SetUp() override
    {
        world.gravity = D3DXVECTOR2(0, -10);
        world.EnableWater(0.0f, 25.0f);
    }
    teBuoyancy& Water() { return *world.buoyancy; }
};

TEST_F(BuoyancyTest, ClipsTheSubmergedPartAtAnyDepthAndAngle)
{
    // A unit square centred at y: the part below y = 0 is a rectangle of height 0.5 - y, capped
    // at 1, centred halfway between its bottom and the line.
    for (float y : {0.7f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -3.0f})
    {
        teRigidBody* box = Add(world, MakeBox(2.0f, y, 0.5f, 0.5f));
        float area;
        D3DXVECTOR2 c;
        Water().ClipSubmerged(*static_cast<teShapePolygon*>(box->shape), area, c);
        const float height = std::fmin(std::fmax(0.5f - y, 0.0f), 1.0f);
        EXPECT_NEAR(area, height, 1e-5f) << "y " << y;
        if (height > 0.0f)
        {
            EXPECT_NEAR(c.x, 2.0f, 1e-5f);
            EXPECT_NEAR(c.y, std::fmin(y + 0.5f, 0.0f) * 0.5f + (y - 0.5f) * 0.5f, 1e-5f) << "y " << y;
        }
    }

    // A square turned by 45 degrees with its centre on the line: half of it, its lower corner
    // triangle, whose centroid lies a third of the way up from the line to the corner.
    teRigidBody* diamond = Add(world, MakeBox(0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.7853982f));
    float area;
    D3DXVECTOR2 c;
    Water().ClipSubmerged(*static_cast<teShapePolygon*>(diamond->shape), area, c);
    EXPECT_NEAR(area, 0.5f, 1e-5f);
    EXPECT_NEAR(c.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.y, -std::sqrt(0.5f) / 3.0f, 1e-5f);

    // A clockwise outline gives nothing.
    const D3DXVECTOR2 clockwise[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    Water().ClipSubmerged(clockwise, 4, area, c);
    EXPECT_EQ(area, 0.0f);
}

TEST_F(BuoyancyTest, HalfSubmergedSquareAtRestGetsTheDisplacedWeightAtTheCentroid)
{
    // Unit square, centre 0.25 below the line: 0.75 m^2 submerged, centroid 0.375 below.
    teRigidBody* box = Add(world, MakeBox(0.0f, -0.25f, 0.5f, 0.5f, 10.0f));
    ASSERT_TRUE(Water().ApplyToBody(*box));
    EXPECT_FLOAT_EQ(box->force.x, 0.0f);
    EXPECT_FLOAT_EQ(box->force.y, 187.5f); // 10 x 25 x 0.75
    EXPECT_NEAR(box->torque, 0.0f, 1e-4f) << "the centroid is under the centre";
    float area;
    D3DXVECTOR2 c;
    Water().ClipSubmerged(*static_cast<teShapePolygon*>(box->shape), area, c);
    EXPECT_FLOAT_EQ(area, 0.75f);
    EXPECT_FLOAT_EQ(c.y, -0.375f);

    // A flat box tilted counter-clockwise has more of its right half under water: the lift
    // turns it back.
    teRigidBody* tilted = Add(world, MakeBox(5.0f, 0.0f, 1.0f, 0.25f, 10.0f, 0.3f));
    ASSERT_TRUE(Water().ApplyToBody(*tilted));
    EXPECT_LT(tilted->torque, 0.0f) << "turned counter-clockwise, pushed back";
}

TEST_F(BuoyancyTest, OnlyNonStaticPolygonsReachingBelowTheLine)
{
    teRigidBody* above = Add(world, MakeBox(0.0f, 0.5f, 0.5f, 0.5f));   // bottom exactly on the line
    teRigidBody* circle = Add(world, MakeCircle(3.0f, -2.0f, 0.5f));
    teRigidBody* ground = world.CreateBoxBody(D3DXVECTOR2(-10, -5), D3DXVECTOR2(10, -4), 0.5f, 0.5f, 0.0f, 1);
    teRigidBody* sunk = Add(world, MakeBox(6.0f, -3.0f, 0.5f, 0.5f, 2.0f));
    sunk->asleep = true;
    for (teRigidBody* b : {above, circle, ground})
        EXPECT_FALSE(Water().ApplyToBody(*b));
    EXPECT_EQ(above->force.y, 0.0f);
    EXPECT_EQ(circle->force.y, 0.0f);

    // Wholly under water: its full area at its own centre, and a sleeper is woken.
    ASSERT_TRUE(Water().ApplyToBody(*sunk));
    EXPECT_FALSE(sunk->asleep);
    EXPECT_FLOAT_EQ(sunk->force.y, 250.0f); // 10 x 25 x 1
    EXPECT_NEAR(sunk->torque, 0.0f, 1e-4f);
}

TEST_F(BuoyancyTest, DragOpposesTheVelocityOfTheCentroidAndSpinIsDamped)
{
    // Wholly submerged unit square moving right at 2 m/s: drag 25 x 4 x 1 x 0.375 = 37.5 N.
    teRigidBody* box = Add(world, MakeBox(0.0f, -3.0f, 0.5f, 0.5f, 2.0f));
    box->state[TE_STATE_PX] = 2.0f * box->mass;
    ASSERT_TRUE(Water().ApplyToBody(*box));
    EXPECT_FLOAT_EQ(box->force.x, -37.5f);
    EXPECT_FLOAT_EQ(box->force.y, 250.0f);

    // Spinning in place: no net drag (the centroid does not move), torque
    // -sign(w) x 25 x invMass x I x w^2 x 1 x 0.35.
    teRigidBody* spinner = Add(world, MakeBox(5.0f, -3.0f, 0.5f, 0.5f, 2.0f));
    const float w = 3.0f;
    spinner->state[TE_STATE_L] = w * spinner->inertia;
    ASSERT_TRUE(Water().ApplyToBody(*spinner));
    EXPECT_FLOAT_EQ(spinner->force.x, 0.0f);
    EXPECT_FLOAT_EQ(spinner->torque, -25.0f * spinner->invMass * spinner->inertia * w * w * 0.35f);
    spinner->ClearForces();
    spinner->state[TE_STATE_L] = -w * spinner->inertia;
    Water().ApplyToBody(*spinner);
    EXPECT_GT(spinner->torque, 0.0f);
}

TEST_F(BuoyancyTest, FlatBoxFloatsAtTheDepthOfItsDensity)
{
    // A 2 x 0.5 box sinks until it displaces its own weight: the submerged depth is 0.5 x its
    // density over the water's. The step evaluates the water once per step, so the box keeps a
    // small bob about that depth that the quadratic drag holds bounded; its mean is the depth.
    struct Case
    {
        float density;
        float restY; // centre: 0.25 - submerged depth
    } cases[] = {{12.5f, 0.0f}, {18.75f, -0.125f}};
    for (const Case& k : cases)
    {
        tePhysicsWorld pool(1000, 1000, 1000);
        pool.gravity = D3DXVECTOR2(0, -10);
        pool.EnableWater(0.0f, 25.0f);
        teRigidBody* box = Add(pool, MakeBox(0.0f, 1.0f, 1.0f, 0.25f, k.density));
        double sum = 0.0;
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 1200; ++i)
        {
            pool.Step(kStep);
            if (i < 600)
                continue;
            const float y = box->state[TE_STATE_Y];
            sum += y;
            low = std::fmin(low, y);
            high = std::fmax(high, y);
        }
        EXPECT_NEAR(sum / 600.0, k.restY, 0.01) << "density " << k.density;
        EXPECT_LT(high - low, 0.5f) << "density " << k.density;
        EXPECT_NEAR(box->state[TE_STATE_ANGLE], 0.0f, 1e-3f) << "a flat box stays level";
    }
}

TEST_F(BuoyancyTest, StepAppliesWaterOnlyOnceEnabled)
{
    tePhysicsWorld dry(1000, 1000, 1000);
    dry.gravity = D3DXVECTOR2(0, -10);
    EXPECT_FALSE(dry.water);
    teRigidBody* falling = Add(dry, MakeBox(0.0f, -1.0f, 0.5f, 0.5f, 1.0f));
    teRigidBody* floating = Add(world, MakeBox(0.0f, -1.0f, 0.5f, 0.5f, 1.0f));
    for (int i = 0; i < 30; ++i)
    {
        dry.Step(kStep);
        world.Step(kStep);
    }
    EXPECT_LT(falling->state[TE_STATE_Y], -2.0f);
    EXPECT_GT(floating->state[TE_STATE_Y], -1.0f) << "lighter than the water: rises";
}
} // namespace
