/*
 * Checks the rocks and stars that fall from the sky: how often a sky launches them, where the
 * random draws place them, what they carry, and when a rock explodes. The fixture replaces the
 * game's random source by a queue that a test fills before a launch; a rock takes its depth from
 * the first draw and its place from the second. Launch builds the body and puts the object into
 * the world, so no test adds it by hand. Removal is deferred, so ids are copied before the frames
 * that may remove a rock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "Engine/Physics/Shapes.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Scene/ModelComponent.h"
#include "Tests/Vexil/Entities/TriggerWorld.h"
#include "Vexil/Entities/FallingFire.h"

namespace
{

class FallingFireTest : public TriggerWorld
{
protected:
    std::deque<uint32_t> draws; ///< what the game's generator hands out next (then 0)

    void SetUp() override
    {
        TriggerWorld::SetUp();
        // The lambda captures this fixture, so the link is good only while the fixture lives. An
        // empty queue gives 0, which means depth 0 and the left edge, so a launch needs no more
        // draws than a test cares about.
        vxGetTriggerLinks().nextRandom = [this]() -> uint32_t {
            if (draws.empty())
                return 0u;
            const uint32_t u = draws.front();
            draws.pop_front();
            return u;
        };
    }

    /// A draw that gives the depth z (in (-500, 0]).
    static uint32_t DepthDraw(float z) { return static_cast<uint32_t>(-z / 1.1641532e-07f + 0.5f); }

    // Launches one rock at a chosen depth. The default place draw is 2^31, half of the draw range,
    // which puts the rock at x = 0. DepthDraw inverts the scale of 500 / 2^32 per unit, so a depth
    // of -250 also gives about 2^31.
    template <typename T> T* LaunchOne(float depth, uint32_t placeDraw = 2147483648u)
    {
        draws = {DepthDraw(depth), placeDraw};
        auto* rock = new T();
        rock->SetMeshDirectory(L"Resources\\Meshes\\Asteroid01");
        rock->SetMeshFile(L"asteroid01.x");
        rock->Launch();
        return rock;
    }
};

TEST_F(FallingFireTest, LaunchesFollowTheCarriedFractionOfTheRate)
{
    // The sky is not added to the world and is updated by hand, so the general category holds
    // nothing but the launched rocks and can be compared with the launch count.
    FlamesFromSkies<AsteroidFire> sky;
    sky.rate = 4.f;
    sky.meshDirectory = L"Resources\\Meshes\\Asteroid01";
    sky.meshFile = L"asteroid01.x";
    // 0.1 s frames: the carry runs 0.4, 0.8, 0.2 (a launch), 0.6, 0 (a launch), ...
    const unsigned launchesAfter[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    // The fifth frame is the tight one: 0.6 + 0.4 has to reach 1 despite float rounding, or that
    // launch would slip by a frame.
    const float carries[] = {0.4f, 0.8f, 0.2f, 0.6f, 0.f, 0.4f, 0.8f, 0.2f, 0.6f, 0.f};
    for (int frame = 0; frame < 10; ++frame)
    {
        sky.Update(0.1f);
        EXPECT_EQ(sky.launched, launchesAfter[frame]) << frame;
        EXPECT_NEAR(sky.carry, carries[frame], 1e-5f) << frame;
    }
    EXPECT_EQ(world->GetCategorySize(ET_GENERAL), 4u);

    // One long frame of a second launches its four at once; the carry is kept.
    sky.Update(1.f);
    EXPECT_EQ(sky.launched, 8u);
    EXPECT_EQ(world->GetCategorySize(ET_GENERAL), 8u);
    // The rocks were created after the sky, so the scan can begin at the sky's own id.
    for (unsigned id = sky.GetId(); id < Entity::GetNextId(); ++id)
        if (auto* rock = dynamic_cast<AsteroidFire*>(world->FindEntity(static_cast<int>(id))))
        {
            EXPECT_EQ(rock->GetMeshDirectory(), L"Resources\\Meshes\\Asteroid01");
            EXPECT_EQ(rock->GetMeshFile(), L"asteroid01.x");
        }

    // A broken frame time neither launches a flood nor stops the launches for good.
    sky.Update(std::nanf(""));
    EXPECT_EQ(sky.launched, 8u);
    // 0.25 s at a rate of 4 is exactly one launch. It also proves that the carry stayed a number:
    // a NaN stored there would survive each addition and never reach 1.
    sky.Update(0.25f);
    EXPECT_EQ(sky.launched, 9u);
    // A frame that stalled for minutes launches a bounded volley.
    sky.Update(600.f);
    // 600 s at a rate of 4 would be 2400 launches, but one update stops at 256.
    EXPECT_EQ(sky.launched, 9u + 256u);
}

TEST_F(FallingFireTest, ARockIsLaunchedHighWithItsBodyTrailLightAndLife)
{
    AsteroidFire* rock = LaunchOne<AsteroidFire>(-200.f, 0u);
    teRigidBody* body = rock->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CollisionID, 28);
    ASSERT_EQ(body->shape->type, TE_SHAPE_POLYGON);
    EXPECT_EQ(static_cast<teShapePolygon*>(body->shape)->count, 16);
    EXPECT_NEAR(body->radius, 2.2f, 1e-4f);
    // Inertia and its inverse are both 0, so contacts cannot set the rock spinning.
    EXPECT_EQ(body->inertia, 0.f);
    EXPECT_EQ(body->invInertia, 0.f);
    EXPECT_FLOAT_EQ(body->friction, 0.65f);
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(-2500.f, 200.f)); // draw 0: the left edge
    EXPECT_NEAR(body->position.z, -200.f, 1e-3f);
    EXPECT_FALSE(rock->IsArmed());
    // Bit 31 of the mask stands for group 31, the level geometry. At a depth of -200 the rock is
    // not armed and the bit is left out.
    EXPECT_EQ(body->CollisionFlags & (1u << 31), 0u);
    EXPECT_LT(body->force.x, 0.f); // pushed sideways

    ASSERT_NE(rock->GetTrail(0), nullptr);
    ASSERT_NE(rock->GetTrail(1), nullptr);
    EXPECT_FLOAT_EQ(rock->GetTrail(0)->Rate, 160.f);
    EXPECT_TRUE(rock->GetTrail(0)->IsEmitting());
    ASSERT_NE(rock->GetMesh(), nullptr);
    EXPECT_EQ(*rock->GetMesh()->GetPosition(), D3DXVECTOR3(0.f, 60.f, 0.f));
    auto* model = static_cast<teModelComponent*>(rock->GetComponent(CT_MODEL));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetChild(0), rock->GetMesh());
    auto* light = static_cast<teLightComponent*>(rock->GetComponent(CT_LIGHT));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetLight()->GetColor(), D3DXVECTOR3(1.f, 0.5f, 0.f));
    EXPECT_FLOAT_EQ(light->GetLight()->GetRadius(), 100.f);
    // Both trails are emitters of a single particle system, so one rock adds one system.
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), 1u);

    // The trail streams away from the flight; the rock goes after 8 s.
    Frames(30);
    const D3DXVECTOR2 v = body->GetVelocity();
    const D3DXVECTOR3* d = rock->GetTrail(0)->GetDirection();
    // A negative dot product means that the trail points more than 90 degrees away from the
    // velocity.
    EXPECT_LT(d->x * v.x + d->y * v.y, 0.f);
    const int id = static_cast<int>(rock->GetId());
    // With the 30 frames above this makes 510, or 8.5 s, just past the rock's life. The garbage is
    // then collected explicitly so that a queued removal is complete before the lookup.
    Frames(60 * 8);
    world->CollectGarbage();
    EXPECT_EQ(world->FindEntity(id), nullptr);
}

// The depth lies in (-500, 0] and the place in [-2500, 2500) for every draw, the top ones too:
// from 2^32 - 128 up the plain float product rounds onto the excluded ends.
TEST_F(FallingFireTest, EveryDrawPlacesTheRockInsideItsRanges)
{
    struct Case
    {
        uint32_t draw;
        float nearZ; ///< the depth expected, within 0.001
        float nearX; ///< the place expected, within 0.001
    };
    // Just below 2^32 floats are 256 apart. 2^32 - 129 therefore rounds down to 2^32 - 256 and
    // stays inside, while 2^32 - 128 lies halfway and rounds up to 2^32, which would give exactly
    // -500 and 2500.
    const Case cases[] = {
        {0u, 0.f, -2500.f},
        {2147483648u, -250.f, 0.f},
        {4294967167u, -500.f, 2500.f}, // 2^32 - 129: the last draw that stays inside unaided
        {4294967168u, -500.f, 2500.f}, // 2^32 - 128
        {4294967295u, -500.f, 2500.f}, // 2^32 - 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.draw);
        draws = {c.draw, c.draw};
        auto* rock = new AsteroidFire();
        rock->SetMeshDirectory(L"Resources\\Meshes\\Asteroid01");
        rock->SetMeshFile(L"asteroid01.x");
        rock->Launch();
        teRigidBody* body = rock->GetBody();
        ASSERT_NE(body, nullptr);
        // The strict comparisons matter at the excluded ends, -500 and 2500. The checks for
        // nearness alone would accept those values.
        EXPECT_GT(body->position.z, -500.f);
        EXPECT_LE(body->position.z, 0.f);
        EXPECT_NEAR(body->position.z, c.nearZ, 1e-3f);
        EXPECT_GE(body->GetPosition().x, -2500.f);
        EXPECT_LT(body->GetPosition().x, 2500.f);
        EXPECT_NEAR(body->GetPosition().x, c.nearX, 1e-3f);
        EXPECT_EQ(body->position.x, body->GetPosition().x);
    }
}

TEST_F(FallingFireTest, OnlyAnArmedRockExplodesOnLevelGeometryAndOnlyOnce)
{
    // The two depths lie on either side of the limit for arming, so one rock reacts to the level
    // and the other does not.
    AsteroidFire* deep = LaunchOne<AsteroidFire>(-31.f);
    AsteroidFire* near = LaunchOne<AsteroidFire>(-29.f);
    EXPECT_FALSE(deep->IsArmed());
    EXPECT_TRUE(near->IsArmed());
    EXPECT_NE(near->GetBody()->CollisionFlags & (1u << 31), 0u);
    const size_t systems = world->GetCategorySize(ET_PARTICLESYSTEM);

    Entity ground;
    Touch(*deep, &ground, 31);
    for (int group : {0, 2, 3, 28, 30})
        Touch(*near, player, group); // the player, enemies, shots: nothing
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), systems);
    EXPECT_EQ(world->GetPendingRemovalCount(), 0u);

    const int nearId = static_cast<int>(near->GetId());
    const int deepId = static_cast<int>(deep->GetId());
    Touch(*near, &ground, 31);
    // The first touch just queues the removal, so the rock is still there to receive this report.
    // It must add neither a second effect nor a second removal.
    Touch(*near, &ground, 31); // a second step of the same frame
    EXPECT_TRUE(near->HasExploded());
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), systems + 1);
    EXPECT_EQ(world->GetPendingRemovalCount(), 1u);
    Frames(1);
    world->CollectGarbage();
    EXPECT_EQ(world->FindEntity(nearId), nullptr);
    EXPECT_NE(world->FindEntity(deepId), nullptr);
    // The explosion lives 0.8 s.
    Frames(60);
    // There were two systems before, one trail for each rock. The explosion has come and gone
    // within this second and the near rock's trail went too, which leaves 2 - 1 = 1.
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), systems - 1); // the deep rock's trail only
}

TEST_F(FallingFireTest, AShootingStarFallsFarBehindAndReactsToNothing)
{
    // Read as a rock's depth, this draw would give about -14.4, near enough to be armed. A star
    // ignores that and keeps its fixed depth of -350.
    draws = {123456789u};
    auto* star = new SparkingStar();
    star->Launch();
    teRigidBody* body = star->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->position.z, -350.f);
    EXPECT_FALSE(star->IsArmed());
    EXPECT_EQ(*star->GetScale(), D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    auto* light = static_cast<teLightComponent*>(star->GetComponent(CT_LIGHT));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetLight()->GetColor(), D3DXVECTOR3(0.1f, 0.1f, 0.6f));
    Entity ground;
    Touch(*star, &ground, 31);
    EXPECT_EQ(world->GetPendingRemovalCount(), 0u);
}

} // namespace
