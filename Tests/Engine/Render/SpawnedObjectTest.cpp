// The "Spawn" button of the "Object Spawner" bar in a program with the render classes
// registered: the body goes into the active world's physics world and an entity around it (a
// textured render polygon with a physics component bound to the body) into the active world.
#include <gtest/gtest.h>

#include "Engine/Core/TWBarManager.h"
#include "Engine/Physics/PhysicsTweakBars.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderRegistries.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/TweakBar/AntTweakBar.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
class SpawnedObjectTest : public RenderFixture
{
protected:
    SpawnedObjectTest() : RenderFixture(32, 32, {"Textures/unknown.png", "Textures/bricks.jpg"}) {}
    void SetUp() override
    {
        RenderFixture::SetUp();
        teRegisterRenderClasses();
        teGetTweakBarManager().DeleteAll();
        tePhysicsWorld::CreateTweakBars();
    }
    void TearDown() override
    {
        teWorld::SetActive(nullptr);
        RenderFixture::TearDown();
    }
};
} // namespace

TEST_F(SpawnedObjectTest, SpawnAddsABodyAndItsEntityToTheActiveWorld)
{
    // Without an active world, or one without physics, the button does nothing.
    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    teWorld world;
    teWorld::SetActive(&world);
    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    tePhysicsWorld* physics = world.CreatePhysicsWorld();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->GetBodyCount(), 0u);

    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    ASSERT_EQ(physics->GetBodyCount(), 1u);
    teRigidBody* body = physics->bodies.head;
    ASSERT_NE(body, nullptr);
    Entity* entity = world.FindEntity(body->entityId);
    ASSERT_NE(entity, nullptr) << "the body names the entity built around it";
    auto* polygon = dynamic_cast<tePolygon*>(entity);
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(*polygon->GetScale() == D3DXVECTOR3(2.f, 2.f, 2.f)) << "twice the spawner's radius of 1";
    Resource* bricks = manager->Find(RPT_TEXTURES, L"Resources\\Textures\\bricks.jpg");
    ASSERT_NE(bricks, nullptr) << "the polygon wears the bricks";
    EXPECT_TRUE(bricks->IsLoaded());
    auto* component = dynamic_cast<tePhysicsComponent*>(polygon->GetComponent(CT_PHYSICS));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetBody(), body);

    // The entity moves with its body.
    world.Update(0.1f);
    EXPECT_NEAR(polygon->GetRotation()->z, body->GetAngle(), 1e-5f);
}
