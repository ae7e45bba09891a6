/*
 * Checks the contacts made for pairs of circles, boxes and segments, ray casts, the broadphase's
 * choice of pairs, and a few geometry helpers. Pair tests go through Collide, which runs one
 * dispatch into a new contact list, while broadphase tests register bodies with Keep and count
 * contacts with Detect. In the contacts checked here the normal points from bodyB towards bodyA,
 * so swapping two boxes flips it. Bodies are held by unique_ptr while contacts and broadphase
 * entries refer to them by plain pointer, so a body has to outlive its use there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/Physics/Broadphase.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Contact.h"
#include "Engine/Physics/GeometryTests.h"
#include "Platform/Win32/Debug.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"

using namespace physics_test;

namespace
{
using Body = std::unique_ptr<teRigidBody>;

// Holds both results of a dispatch, its return value and the contacts it wrote, so a test can
// check that they agree.
struct Collided
{
    teContactList list;
    bool any;
};

// The argument order is passed on unchanged, which matters to the tests that swap the two bodies.
Collided Collide(teRigidBody* a, teRigidBody* b)
{
    Collided out;
    teCollisionDispatch dispatch;
    out.any = dispatch.Collide(a->shape, b->shape, out.list);
    return out;
}

// A failure is reported at these lines and without the case's name, so in table tests look at the
// named expectations beside it.
void ExpectVec(const D3DXVECTOR2& v, float x, float y, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

TEST(Collision, CirclesTouchingOverlappingAndConcentric)
{
    Body a(MakeCircle(0, 0, 1)), b(MakeCircle(1.5f, 0, 1));
    // The radii add up to 2 and the centres are 1.5 apart, which leaves 0.5 of penetration. The
    // contact point (1, 0) is where a reaches deepest into b.
    Collided c = Collide(a.get(), b.get());
    ASSERT_TRUE(c.any);
    ASSERT_EQ(c.list.count, 1u);
    EXPECT_EQ(c.list.contacts[0].bodyA, a.get());
    ExpectVec(c.list.contacts[0].normal, -1, 0);
    ExpectVec(c.list.contacts[0].point, 1, 0);
    EXPECT_FLOAT_EQ(c.list.contacts[0].penetration, 0.5f);

    b->SetPosition(D3DXVECTOR2(2, 0));
    EXPECT_FALSE(Collide(a.get(), b.get()).any) << "exactly touching is no contact";

    // Concentric: an upward normal, so the pair can separate.
    b->SetPosition(D3DXVECTOR2(0, 0));
    // There is no direction between equal centres, so a fixed one is used; the penetration is the
    // full sum of the radii, 2 - 0.
    c = Collide(a.get(), b.get());
    ASSERT_EQ(c.list.count, 1u);
    ExpectVec(c.list.contacts[0].normal, 0, 1);
    EXPECT_FLOAT_EQ(c.list.contacts[0].penetration, 2.0f);
}

TEST(Collision, CircleAgainstBoxInEitherOrderKeepsTheCircleAsBodyA)
{
    Body box(MakeBox(0, 0, 2, 1, 0.0f));
    Body circle(MakeCircle(0.5f, 1.4f, 0.5f));
    for (bool circleFirst : {true, false})
    {
        // The circle's centre is 0.4 above the box's top edge at y = 1, so it sinks in by 0.5 -
        // 0.4 = 0.1 and its lowest point is at 1.4 - 0.5 = 0.9. Both orders have to give exactly
        // this contact.
        Collided c = circleFirst ? Collide(circle.get(), box.get()) : Collide(box.get(), circle.get());
        ASSERT_EQ(c.list.count, 1u);
        const teContact& k = c.list.contacts[0];
        EXPECT_EQ(k.bodyA, circle.get());
        EXPECT_EQ(k.bodyB, box.get());
        ExpectVec(k.normal, 0, 1);
        EXPECT_NEAR(k.penetration, 0.1f, 1e-5f);
        ExpectVec(k.point, 0.5f, 0.9f);
    }
    // A turned box: the normal turns with it.
    Body turned(MakeBox(0, 0, 1, 1, 0.0f, 3.1415927f / 4));
    // The turned box has its top corner at (0, 1.414), straight below the circle's centre.
    Body above(MakeCircle(0, 1.8f, 0.5f));
    Collided c = Collide(above.get(), turned.get());
    ASSERT_EQ(c.list.count, 1u);
    // Both upper edges are equally near, so either one may supply the normal; only the size of its
    // x is fixed, not the sign.
    EXPECT_NEAR(std::fabs(c.list.contacts[0].normal.x), 0.70710677f, 1e-5f);
    EXPECT_GT(c.list.contacts[0].normal.y, 0.0f);
    // Near a corner only the edge lines count: the circle is 0.386 above the corner, but only
    // 0.273 from either edge line.
    EXPECT_NEAR(c.list.contacts[0].penetration, 0.5f - (1.8f - 1.4142135f) * 0.70710677f, 1e-4f);
}

// The segment runs from (0, 0) to (4, 0) and collides from both sides, with the normal towards the
// circle. Past an end the distance to that end point counts: a centre at 4.3 is 0.3 away and
// overlaps by 0.2, while one at (5, 0.3) is about 1.04 away and misses although the endless line
// is within its radius.
TEST(Collision, CircleAgainstSegmentMeetsOnlyTheSegment)
{
    Body segment(MakeSegment(D3DXVECTOR2(0, 0), D3DXVECTOR2(4, 0)));
    struct Case
    {
        const char* name;
        float x, y;
        bool touches;
        float nx, ny, penetration;
    };
    const Case cases[] = {
        {"above the middle", 2.0f, 0.4f, true, 0, 1, 0.1f},
        {"below the middle", 2.0f, -0.3f, true, 0, -1, 0.2f},
        {"beyond the end, on the line", 6.0f, 0.0f, false, 0, 0, 0},
        {"beyond the end, within the radius of the line", 5.0f, 0.3f, false, 0, 0, 0},
        {"past the end, within the radius of the end", 4.3f, 0.0f, true, 1, 0, 0.2f},
        {"diagonally off the start", -0.3f, -0.3f, true, -0.70710677f, -0.70710677f,
         0.5f - 0.42426407f},
    };
    for (const Case& k : cases)
    {
        Body circle(MakeCircle(k.x, k.y, 0.5f));
        Collided c = Collide(circle.get(), segment.get());
        EXPECT_EQ(c.any, k.touches) << k.name;
        // A miss has no contact to compare, and contacts[0] is read only when the list holds
        // exactly one.
        if (!k.touches || c.list.count != 1)
            continue;
        ExpectVec(c.list.contacts[0].normal, k.nx, k.ny);
        EXPECT_NEAR(c.list.contacts[0].penetration, k.penetration, 1e-5f) << k.name;
        // The contact point is the circle's point furthest along the reversed normal: a centre at
        // (2, 0.4) with normal (0, 1) gives (2, -0.1).
        const D3DXVECTOR2 deepest(k.x - k.nx * 0.5f, k.y - k.ny * 0.5f);
        ExpectVec(c.list.contacts[0].point, deepest.x, deepest.y);
    }
}

TEST(Collision, BoxOnBoxGivesTwoContactsAndACornerOne)
{
    Body ground(MakeBox(0, 0, 5, 1, 0.0f));
    // The box's bottom is at 1.9 - 1 = 0.9, which is 0.1 below the ground's top at 1, with its
    // lower corners at x = 0 and x = 2.
    Body box(MakeBox(1, 1.9f, 1, 1));
    Collided c = Collide(box.get(), ground.get());
    ASSERT_EQ(c.list.count, 2u);
    for (unsigned i = 0; i < 2; ++i)
    {
        const teContact& k = c.list.contacts[i];
        ExpectVec(k.normal, 0, 1);
        EXPECT_NEAR(k.penetration, 0.1f, 1e-5f);
        // On the ground's top edge, below the upper box's lower corners.
        EXPECT_NEAR(k.point.y, 1.0f, 1e-5f);
        // Each point is 1 away from the box's centre in x. Together with the check after the loop
        // that they differ, this pins them to x = 0 and x = 2 without fixing their order.
        EXPECT_NEAR(std::fabs(k.point.x - 1.0f), 1.0f, 1e-5f);
    }
    EXPECT_NE(c.list.contacts[0].point.x, c.list.contacts[1].point.x);

    // Reversed roles: the normal points the other way and the points lie on the upper box.
    c = Collide(ground.get(), box.get());
    ASSERT_EQ(c.list.count, 2u);
    ExpectVec(c.list.contacts[0].normal, 0, -1);
    EXPECT_NEAR(c.list.contacts[0].point.y, 0.9f, 1e-5f);

    // A box standing on one corner.
    Body corner(MakeBox(0, 1 + 1.4142135f - 0.05f, 1, 1, 1, 3.1415927f / 4));
    c = Collide(corner.get(), ground.get());
    ASSERT_EQ(c.list.count, 1u);
    ExpectVec(c.list.contacts[0].point, 0, 0.95f, 1e-4f);
    ExpectVec(c.list.contacts[0].normal, 0, 1, 1e-4f);
    EXPECT_NEAR(c.list.contacts[0].penetration, 0.05f, 1e-4f);

    // Apart.
    box->SetPosition(D3DXVECTOR2(1, 2.1f));
    box->UpdateTransform();
    EXPECT_FALSE(Collide(box.get(), ground.get()).any);
}

TEST(Collision, BoxAgainstSegmentUsesTheSegmentOnly)
{
    Body segment(MakeSegment(D3DXVECTOR2(0, 0), D3DXVECTOR2(4, 0)));
    // The bottom edge is 0.1 below the segment, and both lower corners, x = 1 and x = 3, are
    // within its length.
    Body resting(MakeBox(2, 0.9f, 1, 1));
    Collided c = Collide(resting.get(), segment.get());
    ASSERT_EQ(c.list.count, 2u);
    ExpectVec(c.list.contacts[0].normal, 0, 1);
    // This box spans x from 5 to 7 and straddles y = 0, so it would meet the endless line but not
    // the segment, which ends at x = 4.
    Body beyond(MakeBox(6, -0.5f, 1, 1));
    EXPECT_FALSE(Collide(beyond.get(), segment.get()).any);
}

TEST(RayCast, CirclesAndPolygonsHitAndMiss)
{
    Body circle(MakeCircle(5, 0, 1));
    Body box(MakeBox(0, 0, 1, 1));
    Body segment(MakeSegment(D3DXVECTOR2(10, -1), D3DXVECTOR2(10, 1)));
    struct Case
    {
        const char* name;
        teRigidBody* body;
        teRaySegment ray;
        bool hit;
        float fraction, nx, ny;
    };
    // A fraction is the share of the ray covered up to the hit: from x = 0 to 8 the circle's left
    // side at 4 gives 0.5, and from -3 to 3 the box's side at -1 gives 2 / 6. From inside, a
    // circle reports the exit with its outward normal, but a box reports fraction 0 with the
    // normal of edge 0. A segment's normal faces the side the ray comes from.
    const Case cases[] = {
        {"circle from the left", circle.get(), {0, 0, 8, 0}, true, 0.5f, -1, 0},
        {"circle passing above", circle.get(), {0, 1.5f, 8, 1.5f}, false, 0, 0, 0},
        {"circle from inside exits", circle.get(), {5, 0, 9, 0}, true, 0.25f, 1, 0},
        {"circle short of it", circle.get(), {0, 0, 3, 0}, false, 0, 0, 0},
        {"box through its middle", box.get(), {-3, 0, 3, 0}, true, 2.0f / 6.0f, -1, 0},
        {"box passing above", box.get(), {-3, 1.5f, 3, 1.5f}, false, 0, 0, 0},
        {"box from inside: edge 0", box.get(), {0, 0, 3, 0}, true, 0, 0, 1},
        {"box from above", box.get(), {0.5f, 4, 0.5f, -4}, true, 3.0f / 8.0f, 0, 1},
        {"segment between its ends", segment.get(), {8, 0.5f, 12, 0.5f}, true, 0.5f, -1, 0},
        {"segment from the other side", segment.get(), {12, 0, 8, 0}, true, 0.5f, 1, 0},
        {"segment past its end", segment.get(), {8, 1.5f, 12, 1.5f}, false, 0, 0, 0},
        {"segment short of it", segment.get(), {8, 0, 9, 0}, false, 0, 0, 0},
    };
    for (const Case& k : cases)
    {
        float fraction = -1;
        D3DXVECTOR2 normal(0, 0);
        // The ray tests are called directly here, without a dispatch, so the test itself picks the
        // one for the shape; segments go through the polygon one.
        const bool hit = k.body->shape->type == TE_SHAPE_CIRCLE
                             ? teRayCastCircle(k.ray, k.body->shape, fraction, normal)
                             : teRayCastPolygon(k.ray, k.body->shape, fraction, normal);
        EXPECT_EQ(hit, k.hit) << k.name;
        // A wrong answer has already been reported above, and a miss has no fraction or normal to
        // compare.
        if (!hit || !k.hit)
            continue;
        EXPECT_NEAR(fraction, k.fraction, 1e-5f) << k.name;
        EXPECT_NEAR(normal.x, k.nx, 1e-5f) << k.name;
        EXPECT_NEAR(normal.y, k.ny, 1e-5f) << k.name;
    }
}

class BroadphaseTest : public ::testing::Test
{
protected:
    teCollisionDispatch dispatch;
    teContactManager manager;
    // The broadphase is given the addresses of the two members before it; declared in this order,
    // they are built before it and destroyed after it.
    teBroadphase broadphase{&dispatch, &manager};
    std::vector<Body> bodies;

    // Takes ownership of the body and registers it. The returned pointer stays valid when the
    // vector grows, since only the unique_ptrs move.
    teRigidBody* Keep(teRigidBody* body)
    {
        bodies.emplace_back(body);
        broadphase.AddBody(body);
        return body;
    }
    unsigned Detect()
    {
        // Clearing first makes the count that of this update alone.
        manager.Clear();
        broadphase.Update();
        return manager.ContactCount();
    }
};

TEST_F(BroadphaseTest, RayCastFindsTheNearestBodySkippingGhostsAndDisabled)
{
    teRigidBody* near = Keep(MakeBox(2, 0, 0.5f, 0.5f));
    teRigidBody* far = Keep(MakeCircle(6, 0, 0.5f));
    Keep(MakeCircle(20, 20, 0.5f));
    Detect();
    const teRaySegment ray{0, 0, 10, 0};
    D3DXVECTOR2 point, normal;
    // The box's left face is at 2 - 0.5 = 1.5 and the circle's at 6 - 0.5 = 5.5, so the box is met
    // first.
    EXPECT_EQ(broadphase.RayCast(ray, &point, &normal), near);
    ExpectVec(point, 1.5f, 0);
    ExpectVec(normal, -1, 0);
    // There is no new Detect after this change or the one to disabled, so the ray cast has to read
    // both flags at the time of the call. The point and normal outputs may be null.
    near->ghost = true;
    EXPECT_EQ(broadphase.RayCast(ray, &point, nullptr), far);
    ExpectVec(point, 5.5f, 0);
    far->disabled = true;
    EXPECT_EQ(broadphase.RayCast(ray, nullptr, nullptr), nullptr);
    EXPECT_EQ(broadphase.RayCast({0, 5, 10, 5}, nullptr, nullptr), nullptr);
}

TEST_F(BroadphaseTest, PairsAreFilteredByCategoryStateAndRange)
{
    struct Case
    {
        const char* name;
        int idA;
        unsigned flagsA;
        int idB;
        unsigned flagsB;
        bool asleepA, asleepB, staticB, disabledB;
        bool tested;
    };
    // An id selects one category bit and the flags are a mask of such bits; one side admitting the
    // other is enough. Ids 0 and 2 with masks of bit 1 and bit 3 match neither way.
    const Case cases[] = {
        {"B's mask admits A's category", 0, 0, 31, 1u << 0, false, false, false, false, true},
        {"A's mask admits B's category", 3, 1u << 5, 5, 0, false, false, false, false, true},
        {"default category is bit 31", -1, 0, 2, 1u << 31, false, false, false, false, true},
        {"neither mask admits", 0, 1u << 1, 2, 1u << 3, false, false, false, false, false},
        {"both asleep", 0, ~0u, 0, ~0u, true, true, false, false, false},
        {"asleep on static", 0, ~0u, 0, ~0u, true, false, true, false, false},
        {"awake on static", 0, ~0u, 0, ~0u, false, false, true, false, true},
        {"disabled", 0, ~0u, 0, ~0u, false, false, false, true, false},
    };
    for (const Case& k : cases)
    {
        // Both lists have to be emptied before the next update, because the entries still refer to
        // the bodies destroyed here.
        bodies.clear();
        broadphase.entries.clear();
        teRigidBody* a = Keep(MakeCircle(0, 0, 1));
        teRigidBody* b = Keep(MakeCircle(1.5f, 0, 1, k.staticB ? 0.0f : 1.0f));
        a->CollisionID = k.idA;
        a->CollisionFlags = k.flagsA;
        b->CollisionID = k.idB;
        b->CollisionFlags = k.flagsB;
        a->asleep = k.asleepA;
        // A static body is marked asleep as well, so a sleeper on it is skipped while an awake
        // body on it is tested.
        b->asleep = k.asleepB || k.staticB;
        b->disabled = k.disabledB;
        // The circles are 1.5 apart with radii of 1, so they overlap in every case and a count of
        // 0 can only come from the filter.
        EXPECT_EQ(Detect(), k.tested ? 1u : 0u) << k.name;
    }
}

int g_shapeTests = 0;
// Stands in for a shape test: it counts its calls and reports no contact, which shows which pairs
// get past the range check.
bool CountShapeTest(teShape*, teShape*, teContactList&)
{
    ++g_shapeTests;
    return false;
}

TEST_F(BroadphaseTest, TouchingRangesAreTestedAndRemovedBodiesAreNot)
{
    // Slot 0 is the one used for two circles, the only shapes in this test.
    dispatch.functions[0] = CountShapeTest;
    Keep(MakeCircle(0, 0, 1));
    // The centres are about 2.06 apart, so the circles themselves do not meet; only their ranges
    // touch, and that is enough for the pair to be tested.
    teRigidBody* b = Keep(MakeCircle(2, 0.5f, 1));
    g_shapeTests = 0;
    Detect();
    EXPECT_EQ(g_shapeTests, 1) << "x ranges [-1, 1] and [1, 3] touch";
    // The second range now starts at 1.001, just past the first one's end at 1.
    b->SetPosition(D3DXVECTOR2(2.001f, 0.5f));
    g_shapeTests = 0;
    Detect();
    EXPECT_EQ(g_shapeTests, 0);
    b->SetPosition(D3DXVECTOR2(0.5f, 2.0f));
    g_shapeTests = 0;
    Detect();
    EXPECT_EQ(g_shapeTests, 1) << "y ranges touch";
    broadphase.RemoveBody(b);
    g_shapeTests = 0;
    Detect();
    EXPECT_EQ(g_shapeTests, 0);
    broadphase.RemoveBody(b); // unknown: nothing happens
    // The entry left is the first circle's; removing b twice took out only its own.
    EXPECT_EQ(broadphase.entries.size(), 1u);
}

TEST_F(BroadphaseTest, EntriesStaySortedByMinimumX)
{
    // 37 and 50 have no common factor, so the x values are 0 to 49, each once and out of order,
    // and the entries really have to be sorted.
    for (int i = 0; i < 50; ++i)
        Keep(MakeCircle(float((i * 37) % 50), float(i % 3) * 5, 0.4f));
    Detect();
    for (size_t i = 1; i < broadphase.entries.size(); ++i)
        EXPECT_LE(broadphase.entries[i - 1].minX, broadphase.entries[i].minX);
}

TEST(GeometryTests, PointInTriangle)
{
    const D3DXVECTOR2 a(0, 0), b(1, 0), c(0, 1);
    EXPECT_TRUE(tePointInTriangle(D3DXVECTOR2(1.0f / 3, 1.0f / 3), a, b, c));
    // This point is slightly outside the long side, as 0.5 + 0.52 = 1.02 is above 1, and it still
    // counts as inside: the test has some tolerance.
    EXPECT_TRUE(tePointInTriangle(D3DXVECTOR2(0.5f, 0.52f), a, b, c));
    EXPECT_FALSE(tePointInTriangle(D3DXVECTOR2(2, 2), a, b, c));
}

TEST(GeometryTests, BoxInFrustumAndRayHitsBox)
{
    // A unit cube frustum: planes facing inwards at +-1 on every axis.
    const D3DXPLANE planes[6] = {{0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                 {0, 0, -1, 1}, {-1, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_TRUE(teAABBInFrustum(planes, D3DXVECTOR3(-0.5f, -0.5f, -0.5f), D3DXVECTOR3(0.5f, 0.5f, 0.5f)));
    // A point is inside a plane when ax + by + cz + d is not negative. The plane -x + 1 gives 0.5
    // for this box's near side and -2 for its far side, so the box is kept; the next one starts at
    // x = 2 and is wholly outside.
    EXPECT_TRUE(teAABBInFrustum(planes, D3DXVECTOR3(0.5f, 0, 0), D3DXVECTOR3(3, 1, 1))) << "crossing";
    EXPECT_FALSE(teAABBInFrustum(planes, D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 1, 1)));

    WinCaptureDebugOutput(true);
    // Taking the output also empties it, so this drops anything written earlier and the next check
    // sees only what the hit writes.
    WinTakeCapturedDebugOutput();
    EXPECT_TRUE(teRayHitsBox(D3DXVECTOR3(-5, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(-1, -1, -1),
                             D3DXVECTOR3(1, 1, 1)));
    EXPECT_EQ(WinTakeCapturedDebugOutput(), "Holy fuck i was clicked!\n");
    // The ray runs at y = 3, above the box's top at 1; a miss writes nothing.
    EXPECT_FALSE(teRayHitsBox(D3DXVECTOR3(-5, 3, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(-1, -1, -1),
                              D3DXVECTOR3(1, 1, 1)));
    EXPECT_EQ(WinTakeCapturedDebugOutput(), "");
    // Capturing is a global switch, so it is turned off again for the tests that follow.
    WinCaptureDebugOutput(false);
}
} // namespace
