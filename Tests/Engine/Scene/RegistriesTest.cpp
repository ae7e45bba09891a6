/*
 * Checks the three process-wide registries that build entities by name and shapes and components
 * by id: what they hold, what a creator returns, and what an unknown key gives. A lookup goes from
 * key to creator to a new object, which the tests own and delete themselves. The tests share the
 * registries, and a registration outlives the test that made it. The check of the exact name list
 * therefore has to run before the test that adds "TestReservedName".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Registries.h"
#include "Tests/Engine/Scene/SceneProbes.h"

namespace
{

// Every type name the game creates entities by.
const std::vector<std::string> EntityNames = {
    "Entity", "Mesh", "Actor", "Item", "Player", "SphereEmitter", "VolumetricEmitter",
    "ParametricEmitter", "PlaneEmitter", "CircleEmitter", "ParticleSystem",
    "ParticleSystemPlayer", "ParticleSystemPlayerProjectile", "Projectile", "Spawner",
    "ParticleSystemFireEnemy", "ParticleSystemIceEnemy", "ParticleSystemExplosion",
    "ParticleSystemSpiralExplosion", "ParticleSystemIceExplosion", "ParticleSystemFireBall",
    "ParticleSystemIceBall", "ParticleSystemWall", "Enemy", "Trigger", "BoxyProjectile",
    "FlameProjectile", "PlayerProjectile", "BounceBackTrigger", "ParticleSystemMetalSparks",
    "ParticleSystemBeam", "BeamProjectile", "ParticleSystemWindow", "BreakableGlass",
    "ParticleSystemSplash", "ParticleSystemDarknessEnemy", "DarknessProjectile"};

TEST(RegistriesTest, EntityRegistryHoldsExactlyTheGamesTypeNames)
{
    // Sorted because the vectors are compared element by element and the list above is in no
    // order. A missing, extra or doubled name fails the test.
    std::vector<std::string> expected = EntityNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(teEntityRegistry::Get().GetNames(), expected);
}

TEST(RegistriesTest, UnknownNamesGiveNoEntityAndNamesCompareExactly)
{
    // Near misses of registered names: "player" and "ENTITY" differ only in case, "Entity " and "
    // Entity" only by a blank. Nothing is trimmed or folded before the lookup.
    for (const char* name : {"player", "", "Entity ", " Entity", "ENTITY", "Nothing"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(teCreateEntity(name), nullptr);
        EXPECT_EQ(CreateEntity(name), nullptr);
    }
    EXPECT_EQ(CreateEntity(nullptr), nullptr);
}

TEST(RegistriesTest, EntitiesComeFreshWithConsecutiveIdsAndInNoWorld)
{
    std::unique_ptr<Entity> first(teCreateEntity("Entity"));
    std::unique_ptr<Entity> second(CreateEntity("Entity"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Holds only while no other entity is constructed between the two calls: if the first gets id
    // 7, the second must get 8.
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    // With no references counted and no world listing it, the unique_ptr is the sole owner and may
    // delete it.
    EXPECT_EQ(first->GetRefCount(), 0);
    EXPECT_EQ(first->GetComponentCount(), 0);
}

TEST(RegistriesTest, ClassesNotInTheProgramYetGiveNull)
{
    for (const std::string& name : EntityNames)
    {
        if (name == "Entity")
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(teEntityRegistry::Get().Contains(name));
        // A name can be registered with a null creator, so Contains is true while creation gives
        // null. Names that do have a creator skip this check, so the test still passes when a
        // class gains one.
        if (!teEntityRegistry::Get().GetCreator(name))
        {
            EXPECT_EQ(teCreateEntity(name), nullptr);
        }
    }
}

TEST(RegistriesTest, AKeyKeepsItsFirstCreator)
{
    const auto before = teEntityRegistry::Get().GetCreator("Entity");
    // The refused creators return null, so if one replaced the original, later creation under that
    // key would fail visibly.
    EXPECT_FALSE(teEntityRegistry::Get().Register("Entity", [] { return static_cast<Entity*>(nullptr); }));
    EXPECT_EQ(teEntityRegistry::Get().GetCreator("Entity"), before);
    EXPECT_FALSE(teShapeRegistry::Get().Register(0, [] { return static_cast<teShape*>(nullptr); }));
    EXPECT_FALSE(teComponentRegistry::Get().Register(CT_LIFE, [](Entity*) {
        return static_cast<Component*>(nullptr);
    }));
    std::unique_ptr<teShape> circle(teCreateShape(0));
    ASSERT_NE(circle, nullptr);
}

TEST(RegistriesTest, AReservedNameTakesItsFirstRealCreatorOnly)
{
    auto& registry = teEntityRegistry::Get();
    // A null creator only reserves the name. Reserving it again is refused, the first real creator
    // fills the place, and from then on the key is fixed.
    ASSERT_TRUE(registry.Register("TestReservedName", nullptr));
    EXPECT_FALSE(registry.Register("TestReservedName", nullptr));
    EXPECT_TRUE(registry.Register("TestReservedName", &teCreateEntityOf<Entity>));
    const auto first = registry.GetCreator("TestReservedName");
    EXPECT_FALSE(registry.Register("TestReservedName", [] { return static_cast<Entity*>(nullptr); }));
    EXPECT_EQ(registry.GetCreator("TestReservedName"), first);
    std::unique_ptr<Entity> made(registry.Create("TestReservedName"));
    EXPECT_NE(made, nullptr);
}

TEST(RegistriesTest, ShapeIdsGiveAFreshCircleOrAnEmptyPolygon)
{
    EXPECT_EQ(teShapeRegistry::Get().GetIds(), (std::vector<int>{0, 1}));
    std::unique_ptr<teShape> circle(teCreateShape(0));
    ASSERT_NE(dynamic_cast<teShapeSphere*>(circle.get()), nullptr);
    EXPECT_EQ(circle->type, TE_SHAPE_CIRCLE);
    EXPECT_EQ(circle->body, nullptr);
    EXPECT_EQ(circle->centroid, D3DXVECTOR2(0.f, 0.f));

    std::unique_ptr<teShape> polygon(teCreateShape(1));
    auto* asPolygon = dynamic_cast<teShapePolygon*>(polygon.get());
    ASSERT_NE(asPolygon, nullptr);
    EXPECT_EQ(asPolygon->type, TE_SHAPE_POLYGON);
    EXPECT_EQ(asPolygon->count, 0);

    // One past each end of the registered ids 0 and 1.
    EXPECT_EQ(teCreateShape(2), nullptr);
    EXPECT_EQ(teCreateShape(-1), nullptr);
}

TEST(RegistriesTest, ComponentIdsAreTheRegisteredOnesAndTheRestGiveNull)
{
    EXPECT_EQ(teComponentRegistry::Get().GetIds(),
              (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16}));
    probes::ProbeEntity owner;
    for (int id : std::vector<int>{CT_AUDIO, CT_SCRIPT, CT_ROTATINGLIGHT, CT_MESHTRIGGERTYPES, CT_BLINKY, -1, 18})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(teCreateComponent(id, &owner), nullptr);
        // A failed creation must leave the owner untouched, with no component listed and no
        // reference taken.
        EXPECT_EQ(owner.GetComponentCount(), 0);
        EXPECT_EQ(owner.GetRefCount(), 0);
    }
}

TEST(RegistriesTest, CoreComponentsAreBuiltForTheOwnerAndWaitToBeAdded)
{
    probes::ProbeEntity owner;
    struct Case
    {
        int id;
        // Whether GetOwner returns the entity passed in. The life component leaves it null and
        // keeps its entity under GetLifeOwner instead, as checked after the loop.
        bool recordsOwner;
    };
    for (const Case& c : {Case{CT_PHYSICS, true}, Case{CT_MODEL, true}, Case{CT_LIFE, false},
                          Case{CT_PARTICLESYSTEM, true}})
    {
        SCOPED_TRACE(c.id);
        Component* component = teCreateComponent(c.id, &owner);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), c.id);
        EXPECT_EQ(component->GetOwner(), c.recordsOwner ? &owner : nullptr);
        EXPECT_EQ(owner.GetComponentCount(), 0) << "in no list until the caller adds it";
        // Deleted by hand, since no list holds the component yet and the caller still owns it.
        delete component;
    }
    auto* life = static_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, &owner));
    EXPECT_EQ(life->GetLifeOwner(), &owner);
    delete life;
    // Read only after every component is gone, as one may hold a reference to its owner while it
    // lives.
    EXPECT_EQ(owner.GetRefCount(), 0) << "the physics component gave its owner reference back";
}

} // namespace

namespace
{

TEST(RegistriesTest, MeshNameMakesAMesh)
{
    // The static type is Entity, so only the dynamic_cast shows that the creator under this name
    // built the derived class.
    std::unique_ptr<Entity> mesh(teCreateEntity("Mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(dynamic_cast<teMesh*>(mesh.get()), nullptr);
}

} // namespace
