/*
 * Exercises a path component that carries its owner, or the owner's physics body, along chained
 * cubic Bezier segments. The fixture makes a world active and parks a probe entity off the path;
 * MakePath hangs a path on it, and the tests then set progress and offset, call Start and step
 * Update. Neighbouring segments share a point, so n segments take 3n + 1 points. The whole part of
 * the progress picks the segment and the fraction is the curve parameter u. Saving and loading go
 * through a temporary stdio stream.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::ProbeEntity;

namespace
{

// Allows a small error per axis because the Bernstein sums are rounded in float. Positions that
// must stay untouched are compared exactly instead.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

/// Two segments: an arch up from (0, 0) to (3, 0), then one down to (6, 0).
const std::vector<D3DXVECTOR3> TwoSegments = {{0.f, 0.f, 0.f}, {1.f, 1.f, 0.f}, {2.f, 1.f, 0.f}, {3.f, 0.f, 0.f},
                                              {4.f, -1.f, 0.f}, {5.f, -1.f, 0.f}, {6.f, 0.f, 0.f}};

// Rewinds first: the stream stands at its end after a write, and C requires a repositioning call
// between writing and reading. The character is kept as an int so that EOF stays distinct from a
// 0xFF byte.
std::string ReadAll(FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    return text;
}

class BezierComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Zeroed before the first probe is made, so that the live count in TearDown covers just
        // this test's entities.
        ProbeEntity::Counter() = 0;
        teConsoleMirrorToStdout(false);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_owner = std::make_unique<ProbeEntity>();
        // None of the paths used here passes through this place, so an untouched owner can be told
        // from one put at the first point.
        m_owner->SetPosition(-9.f, -9.f, -9.f);
    }
    void TearDown() override
    {
        // The owner goes first, taking its components along while the world still exists. The live
        // count is read after both are gone.
        m_owner.reset();
        m_world.reset();
        teWorld::SetActive(nullptr);
        EXPECT_EQ(ProbeEntity::Live(), 0);
        teConsoleMirrorToStdout(true);
    }
    // The constructor attaches the path to m_owner, so the returned pointer is borrowed and
    // dangles after DeleteComponents or TearDown.
    teBezierComponent* MakePath(const std::vector<D3DXVECTOR3>& points)
    {
        auto* path = new teBezierComponent(m_owner.get());
        for (const D3DXVECTOR3& p : points)
            path->AddPoint(p);
        return path;
    }

    std::unique_ptr<teWorld> m_world;
    std::unique_ptr<ProbeEntity> m_owner;
};

TEST_F(BezierComponentTest, AttachesItselfStopped)
{
    teBezierComponent* path = MakePath({});
    EXPECT_EQ(path->GetTypeId(), CT_BEZIER);
    EXPECT_EQ(m_owner->GetComponentCount(), 1);
    EXPECT_EQ(m_owner->GetRefCount(), 0);
    EXPECT_FALSE(path->IsRunning());
    EXPECT_EQ(path->GetBody(), nullptr);
    path->Update(1.f);
    EXPECT_FLOAT_EQ(path->GetProgress(), 0.f) << "waits for Start";
}

// Progress grows by 0.25 per second, so a segment takes 4 s. Starting at 0.75, 1 s gives exactly t
// = 1; starting at 1, it gives t = 1.25, the second segment at u = 0.25. There x is (81 + 108 + 45
// + 6) / 64 = 3.75, plus the offset 1, and y is -36 / 64 = -0.5625.
TEST_F(BezierComponentTest, MovesTheOwnerAlongTheSegments)
{
    struct Case
    {
        const char* name;
        std::vector<D3DXVECTOR3> points;
        float startT;
        float dt;
        D3DXVECTOR3 offset;
        D3DXVECTOR3 expected;
    };
    const std::vector<D3DXVECTOR3> line = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {3.f, 0.f, 0.f}};
    const Case cases[] = {
        {"half way after 2 s", line, 0.f, 2.f, {0.f, 0.f, 0.f}, {1.5f, 0.f, 0.f}},
        // u = 0.5 on the arch: 0.375 + 0.75 + 0.375 in x, 0.375 + 0.375 in y.
        {"arch top", TwoSegments, 0.f, 2.f, {0.f, 0.f, 0.f}, {1.5f, 0.75f, 0.f}},
        {"t = 1 starts the second segment at its first point", TwoSegments, 0.75f, 1.f, {0.f, 0.f, 5.f},
         {3.f, 0.f, 5.f}},
        // u = 0.25 of the second segment: 4 x 27/64 + 12 x 9/64 ... as the Bernstein sum.
        {"quarter into the second", TwoSegments, 1.f, 1.f, {1.f, 0.f, 0.f},
         {3.f * 27.f / 64.f + 4.f * 27.f / 64.f + 5.f * 9.f / 64.f + 6.f / 64.f + 1.f,
          -27.f / 64.f - 9.f / 64.f, 0.f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the previous case's path; otherwise two running paths would move the same owner.
        m_owner->DeleteComponents();
        teBezierComponent* path = MakePath(c.points);
        path->SetProgress(c.startT);
        path->SetOffset(c.offset.x, c.offset.y, c.offset.z);
        path->Start();
        path->Update(c.dt);
        EXPECT_TRUE(path->IsRunning());
        ExpectNear(*m_owner->GetPosition(), c.expected);
    }
}

// Update advances the progress before it looks for the segment's four points. With 6 points, 4.5 s
// gives t = 1.125, which needs points 3 to 6, and index 6 does not exist. The owner is not snapped
// to the last point but keeps the place it had.
TEST_F(BezierComponentTest, StopsAtTheEndOfTheLastCompleteSegmentWithoutMoving)
{
    struct Case
    {
        size_t points;
        float dt;
    };
    // 4 points: t = 1 needs 7; 6 points hold only one complete segment; 3 points none.
    for (const Case& c : {Case{4, 4.f}, Case{6, 4.5f}, Case{3, 0.1f}, Case{0, 0.1f}})
    {
        SCOPED_TRACE(c.points);
        m_owner->DeleteComponents();
        m_owner->SetPosition(-9.f, -9.f, -9.f);
        teBezierComponent* path =
            MakePath(std::vector<D3DXVECTOR3>(TwoSegments.begin(), TwoSegments.begin() + c.points));
        path->Start();
        path->Update(c.dt);
        EXPECT_FALSE(path->IsRunning());
        EXPECT_EQ(*m_owner->GetPosition(), D3DXVECTOR3(-9.f, -9.f, -9.f));
    }
}

TEST_F(BezierComponentTest, NegativeProgressStartsAtTheFirstPoint)
{
    teBezierComponent* path = MakePath(TwoSegments);
    path->SetProgress(-1.f);
    EXPECT_FLOAT_EQ(path->GetProgress(), 0.f);
    path->Start();
    // A zero step still evaluates the curve, so the owner jumps to the first point.
    path->Update(0.f);
    EXPECT_TRUE(path->IsRunning());
    ExpectNear(*m_owner->GetPosition(), D3DXVECTOR3(0.f, 0.f, 0.f));
}

TEST_F(BezierComponentTest, PlacesTheBodyAndKeepsItsMomentum)
{
    teRigidBody body;
    body.position.z = 2.f;
    body.state[TE_STATE_PX] = 7.f;
    auto* physics = new tePhysicsComponent(m_owner.get());
    physics->SetBody(&body, nullptr);
    m_owner->AddComponent(physics);
    // Made after the physics component is in place, so the path has a body to drive.
    teBezierComponent* path = MakePath(TwoSegments);
    ASSERT_EQ(path->GetBody(), &body);

    path->SetOffset(0.f, 0.f, 1.f);
    path->Start();
    path->Update(2.f);
    EXPECT_FLOAT_EQ(body.state[TE_STATE_X], 1.5f);
    EXPECT_FLOAT_EQ(body.state[TE_STATE_Y], 0.75f);
    // z is the curve's 0 plus the offset 1; the body's earlier 2 is overwritten.
    ExpectNear(body.position, D3DXVECTOR3(1.5f, 0.75f, 1.f));
    EXPECT_FLOAT_EQ(body.state[TE_STATE_PX], 7.f);
    EXPECT_EQ(*m_owner->GetPosition(), D3DXVECTOR3(-9.f, -9.f, -9.f)) << "the physics component moves it";
    m_owner->DeleteComponents(); // the body is in no physics world: it stays ours
}

TEST_F(BezierComponentTest, SavingRewindsAndWritesTheTagAndThePoints)
{
    teBezierComponent* path = MakePath({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}});
    path->SetProgress(0.7f);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    static_cast<Component*>(path)->WriteText(file);
    EXPECT_FLOAT_EQ(path->GetProgress(), 0.f);
    // The tag carries the type id and Size the number of points; the coordinates follow as x, y, z
    // with six decimals.
    EXPECT_EQ(ReadAll(file), "<CT16><Size2,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000>");
    std::fclose(file);
}

TEST_F(BezierComponentTest, ReadingAttachesToTheNamedEntityAndAppendsThePoints)
{
    auto* target = new ProbeEntity();
    m_world->AddEntity(target, ET_GENERAL);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("<CT16><Size2,1.000000,2.000000,3.000000,4.000000,5.000000,6.000000>", file);

    for (bool noAttach : {true, false})
    {
        SCOPED_TRACE(noAttach);
        std::rewind(file);
        auto* path = new teBezierComponent(nullptr);
        path->AddPoint(D3DXVECTOR3(9.f, 9.f, 9.f));
        const bool attached = path->ReadText(file, static_cast<int>(target->GetId()), noAttach);
        EXPECT_EQ(attached, !noAttach);
        // The points are read even when attaching is refused: one added by hand and two from the
        // file make 3.
        ASSERT_EQ(path->GetPoints().size(), 3u);
        EXPECT_EQ(path->GetPoints()[2], D3DXVECTOR3(4.f, 5.f, 6.f));
        if (attached)
        {
            EXPECT_EQ(path->GetOwner(), target);
            EXPECT_EQ(target->GetComponent(CT_BEZIER), path);
        }
        else
        {
            // A refused path has no owner to delete it. The attached one goes with the target,
            // which the world holds.
            delete path;
        }
    }
    std::fclose(file);
}

TEST_F(BezierComponentTest, RegistryBuildsAnAttachedPath)
{
    // The new path already belongs to m_owner, which deletes it in TearDown, so the test must not.
    Component* component = teCreateComponent(CT_BEZIER, m_owner.get());
    ASSERT_NE(dynamic_cast<teBezierComponent*>(component), nullptr);
    EXPECT_EQ(m_owner->GetComponent(CT_BEZIER), component);
}

} // namespace
