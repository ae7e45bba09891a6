/*
 * Exercises teWorld through a fixture that owns one world, makes it the active one, and fills it
 * with probe entities whose updates, draws and deletions go to a shared log. The tests follow an
 * entity's life: AddEntity files and counts it, RemoveEntity only queues it, Update unlinks it
 * into the graveyard, and CollectGarbage deletes it once its reference count is zero. The log and
 * the probe counters are shared by all tests, so SetUp resets them and TearDown checks the
 * counters after the world has gone. Entities filed under teCategoryHeld stay the test's to
 * delete.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::HoldingComponent;
using probes::Log;
using probes::ProbeComponent;
using probes::ProbeEntity;

namespace
{

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().clear();
        ProbeEntity::Counter() = 0;
        probes::Registry::Violations() = 0;
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        teWorld::SetActive(&world());
    }
    void TearDown() override
    {
        // The active pointer is cleared before the world goes, the reverse of DestroyWorld, so
        // component destructors that ask for the active world get null here.
        teWorld::SetActive(nullptr);
        m_world.reset();
        EXPECT_EQ(ProbeEntity::Live(), 0);
        EXPECT_EQ(probes::Registry::Violations(), 0) << "an entity was deleted twice or touched after deletion";
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }
    teWorld& world()
    {
        if (!m_world)
            m_world = std::make_unique<teWorld>();
        return *m_world;
    }
    /// Destroys the world now, as GameCore::PopWorld does (still active while it goes).
    void DestroyWorld()
    {
        // unique_ptr::reset stores null before it deletes, so destructors running now must reach
        // the dying world through teWorld::GetActive(); world() would build a second one.
        m_world.reset();
        teWorld::SetActive(nullptr);
    }
    // The returned pointer is borrowed: the world deletes the entity, except under teCategoryHeld,
    // and after CollectGarbage it may dangle.
    ProbeEntity* Add(const std::string& name, int category, int typeId = ETID_UNKNOWN)
    {
        auto* entity = new ProbeEntity(name, typeId);
        world().AddEntity(entity, category);
        return entity;
    }
    static int Id(const Entity* entity) { return static_cast<int>(entity->GetId()); }

    std::unique_ptr<teWorld> m_world;
};

// Picks the log lines for one event and strips the event, keeping their order: with ".update", the
// 13 characters of "player.update" are cut by 7 to "player". A line no longer than the suffix is
// skipped.
std::vector<std::string> Filter(const std::string& suffix)
{
    std::vector<std::string> out;
    for (const std::string& line : Log())
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line.substr(0, line.size() - suffix.size()));
    return out;
}

TEST_F(WorldTest, UpdatesPhysicsFirstThenCategoriesInTheirFixedOrder)
{
    tePhysicsWorld* physics = world().CreatePhysicsWorld();
    ASSERT_NE(physics, nullptr);

    // Added in category order; the update order is the world's own.
    Add("general", ET_GENERAL);
    Add("collision", ET_COLLISION);
    Add("trigger", ET_TRIGGER);
    Add("light", ET_LIGHT);
    Add("static", ET_STATIC_PROP);
    Add("dynamic", ET_DYNAMIC_PROP);
    Add("terrain", ET_TERRAIN, ETID_TERRAIN);
    Add("enemy", ET_ENEMY);
    ProbeEntity* player = Add("player", ET_PLAYER);
    Add("skybox", ET_SKYBOX, ETID_SKYBOX);
    Add("skybox2", ET_SKYBOX, ETID_SKYBOX);
    Add("camera", ET_CAMERA, ETID_CAMERA);
    Add("level", ET_LEVEL);
    Add("particles", ET_PARTICLESYSTEM);
    Add("skyprop", ET_SKYPROP);
    Add("forward", ET_FORDWARDPP);
    Add("overlay", teCategoryOverlay);
    ProbeEntity* held = Add("held", teCategoryHeld);
    unsigned stepsSeenByFirst = 0;
    // The player is first in the expected order, so its callback sees the step count as it stood
    // before any other entity updated. The captured locals outlive the Update call that uses them.
    player->onUpdate = [&] {
        stepsSeenByFirst = physics->GetStepCount();
    };

    world().Update(0.016f);
    EXPECT_EQ(stepsSeenByFirst, 1u); // the physics step ran before the first entity update
    // Collision, trigger, the second skybox and the held entity are absent: they were added but
    // get no update.
    EXPECT_EQ(Filter(".update"),
              (std::vector<std::string>{"player", "camera", "skybox", "skyprop", "level",
                                        "static", "dynamic", "enemy", "light", "general", "terrain",
                                        "particles", "forward", "overlay"}));
    DestroyWorld(); // the held entity is ours
    delete held;
}

TEST_F(WorldTest, RenderPassesDrawTheirOwnContainers)
{
    Add("general", ET_GENERAL);
    Add("collision", ET_COLLISION);
    Add("light", ET_LIGHT);
    Add("static", ET_STATIC_PROP);
    Add("dynamic", ET_DYNAMIC_PROP);
    Add("terrain", ET_TERRAIN, ETID_TERRAIN);
    Add("enemy", ET_ENEMY);
    Add("player", ET_PLAYER);
    Add("skybox", ET_SKYBOX, ETID_SKYBOX);
    Add("skybox2", ET_SKYBOX, ETID_SKYBOX);
    Add("level", ET_LEVEL);
    Add("particles", ET_PARTICLESYSTEM);
    Add("skyprop", ET_SKYPROP);
    Add("forward", ET_FORDWARDPP);
    Add("overlay", teCategoryOverlay);

    struct Pass
    {
        const char* name;
        void (teWorld::*run)();
        std::vector<std::string> drawn;
    };
    // The scene order is separate from the update order: static props are drawn last but updated
    // before enemies. Collision and the second skybox appear in no pass.
    const Pass passes[] = {
        {"scene", &teWorld::RenderScene,
         {"skyprop", "skybox", "level", "enemy", "player", "general", "terrain", "dynamic", "static"}},
        {"lights", &teWorld::RenderLights, {"light"}},
        {"particles", &teWorld::RenderParticles, {"particles"}},
        {"forward", &teWorld::RenderForward, {"forward"}},
        {"overlay", &teWorld::RenderOverlay, {"overlay"}},
    };
    for (const Pass& pass : passes)
    {
        SCOPED_TRACE(pass.name);
        Log().clear();
        (world().*pass.run)();
        EXPECT_EQ(Filter(".render"), pass.drawn);
    }
}

TEST_F(WorldTest, KindCheckedCategoriesTakeOnlyTheirKindButStillOwnTheEntity)
{
    // Add passes ETID_UNKNOWN, which the terrain, skybox and camera lists do not accept; ET_NULL
    // and 99 must report size 0 as well. The casts give the braced list a single element type, as
    // 99 is an int.
    for (int category : {int(ET_TERRAIN), int(ET_SKYBOX), int(ET_CAMERA), int(ET_NULL), 99})
    {
        SCOPED_TRACE(category);
        ProbeEntity* entity = Add("", category);
        EXPECT_EQ(world().GetCategorySize(category), 0u);
        EXPECT_EQ(world().FindEntity(Id(entity)), entity);
        EXPECT_EQ(entity->GetRefCount(), 1);
    }
    EXPECT_EQ(world().GetDefaultSkybox(), nullptr);
    // Nothing holds them but the world; the teardown check in TearDown sees them deleted.
}

TEST_F(WorldTest, FirstSkyboxIsTheDefaultAndCamerasAreOwnedWithoutAnId)
{
    ProbeEntity* sky = Add("sky", ET_SKYBOX, ETID_SKYBOX);
    Add("sky2", ET_SKYBOX, ETID_SKYBOX);
    EXPECT_EQ(world().GetDefaultSkybox(), sky);

    auto* camera = new ProbeEntity("cam");
    world().AddCamera(camera);
    // AddCamera skips both the id lookup and the reference count, yet the camera is updated, ahead
    // of the skybox, and must still be deleted with the world.
    EXPECT_EQ(world().FindEntity(Id(camera)), nullptr);
    EXPECT_EQ(camera->GetRefCount(), 0);
    world().Update(0.f);
    EXPECT_EQ(Filter(".update"), (std::vector<std::string>{"cam", "sky"}));
}

TEST_F(WorldTest, RemovalUnlinksAtTheEndOfUpdateAndCollectionWaitsForCountZero)
{
    ProbeEntity* entity = Add("e", ET_GENERAL);
    entity->AddComponent(new HoldingComponent(entity, entity)); // holds its owner, like physics
    entity->AddComponent(new ProbeComponent(entity, CT_LIFE, "life"));
    EXPECT_EQ(entity->GetRefCount(), 2);

    world().RemoveEntity(Id(entity));
    world().CollectGarbage(); // nothing happens before the update
    EXPECT_EQ(world().GetCategorySize(ET_GENERAL), 1u);
    EXPECT_EQ(world().GetGraveyardSize(), 0u);

    world().Update(0.f);
    // Updated once more, then unlinked and stripped; still findable in the graveyard.
    EXPECT_EQ(Log(), (std::vector<std::string>{"e.update", "life.update", "life.deleted"}));
    EXPECT_EQ(world().GetCategorySize(ET_GENERAL), 0u);
    EXPECT_EQ(world().GetGraveyardSize(), 1u);
    EXPECT_EQ(world().FindEntity(Id(entity)), entity);
    EXPECT_EQ(entity->GetComponentCount(), 0);
    // Unlinking dropped the world's reference and stripping the components dropped the entity's
    // hold on itself. If components stayed until deletion, that hold would keep the count at 1 and
    // the entity would never be collected.
    EXPECT_EQ(entity->GetRefCount(), 0);

    const int id = Id(entity);
    world().CollectGarbage();
    EXPECT_EQ(world().GetGraveyardSize(), 0u);
    EXPECT_EQ(world().FindEntity(id), nullptr);
    EXPECT_EQ(ProbeEntity::Live(), 0);
}

TEST_F(WorldTest, EntityHeldByAnotherWaitsInTheGraveyardUntilReleased)
{
    ProbeEntity* target = Add("target", ET_ENEMY);
    ProbeEntity* hunter = Add("hunter", ET_GENERAL);
    hunter->AddComponent(new HoldingComponent(hunter, target));

    world().RemoveEntity(Id(target));
    world().Update(0.f);
    world().CollectGarbage();
    // The hunter's component still holds the target, so its count is 1 and collection passes over
    // it.
    EXPECT_EQ(world().GetGraveyardSize(), 1u);
    EXPECT_EQ(world().FindEntity(Id(target)), target);

    world().RemoveEntity(Id(hunter)); // its component releases the target
    world().Update(0.f);
    world().CollectGarbage();
    EXPECT_EQ(world().GetGraveyardSize(), 0u);
    EXPECT_EQ(ProbeEntity::Live(), 0);
}

TEST_F(WorldTest, RemovalQueuedTwiceRemovesOnceAndLastQueuedGoesFirst)
{
    ProbeEntity* a = Add("a", ET_GENERAL);
    ProbeEntity* b = Add("b", ET_LIGHT);
    a->AddComponent(new ProbeComponent(a, CT_LIFE, "a.life"));
    b->AddComponent(new ProbeComponent(b, CT_LIFE, "b.life"));
    a->AddRef(); // an outside holder: a stays in the graveyard
    world().RemoveEntity(Id(a));
    world().RemoveEntity(Id(b));
    world().RemoveEntity(Id(a));
    // The third request finds a already queued and changes nothing, not even its place, so b
    // remains the last queued and is stripped first.
    EXPECT_EQ(world().GetPendingRemovalCount(), 2u);

    Log().clear();
    world().Update(0.f);
    EXPECT_EQ(Filter(".deleted"), (std::vector<std::string>{"b.life", "a.life"}));
    EXPECT_EQ(a->GetRefCount(), 1);
    world().CollectGarbage();
    EXPECT_EQ(world().GetGraveyardSize(), 1u);
    a->Release();
    world().CollectGarbage();
    EXPECT_EQ(world().GetGraveyardSize(), 0u);
}

TEST_F(WorldTest, ConsecutiveCollectableGraveyardEntitiesGoInOnePass)
{
    std::vector<ProbeEntity*> entities;
    for (int i = 0; i < 4; ++i)
        entities.push_back(Add("e" + std::to_string(i), ET_GENERAL));
    // Entities 0, 2 and 3 can go while 1 stays. Since 2 and 3 are queued side by side, a loop that
    // skipped an entry after each erase would leave one of them behind.
    entities[1]->AddRef(); // one in the middle is still held
    for (ProbeEntity* entity : entities)
        world().RemoveEntity(Id(entity));
    world().Update(0.f);
    world().CollectGarbage();
    EXPECT_EQ(world().GetGraveyardSize(), 1u);
    EXPECT_EQ(ProbeEntity::Live(), 1);
    entities[1]->Release();
    world().CollectGarbage();
    EXPECT_EQ(ProbeEntity::Live(), 0);
}

// For these lists RemoveEntity followed by Update has no visible effect: the entity stays filed,
// findable and out of the graveyard. Each round uses another category, so its size is 1 each time.
TEST_F(WorldTest, CategoriesThatRemovalDoesNotSearchKeepTheirEntities)
{
    for (int category : {ET_PLAYER, ET_STATIC_PROP, ET_CAMERA, ET_COLLISION, ET_SKYPROP})
    {
        SCOPED_TRACE(category);
        Log().clear();
        ProbeEntity* entity = Add("kept", category, category == ET_CAMERA ? ETID_CAMERA : ETID_UNKNOWN);
        world().RemoveEntity(Id(entity));
        world().Update(0.f);
        world().CollectGarbage();
        EXPECT_EQ(world().GetCategorySize(category), 1u);
        EXPECT_EQ(world().FindEntity(Id(entity)), entity);
        EXPECT_EQ(world().GetGraveyardSize(), 0u);
    }
}

TEST_F(WorldTest, EntityInTwoListsLeavesBothAndIsDeletedOnce)
{
    ProbeEntity* twice = Add("twice", ET_GENERAL);
    world().AddEntity(twice, ET_LIGHT);
    // Each filing takes its own reference, so both lists must let go before the entity can be
    // collected.
    EXPECT_EQ(twice->GetRefCount(), 2);
    ProbeEntity* kept = Add("kept", ET_FORDWARDPP);
    world().AddEntity(kept, ET_PLAYER); // player list is never searched: stays there

    world().RemoveEntity(Id(twice));
    world().RemoveEntity(Id(kept));
    world().Update(0.f);
    EXPECT_EQ(world().GetCategorySize(ET_GENERAL), 0u);
    EXPECT_EQ(world().GetCategorySize(ET_LIGHT), 0u);
    EXPECT_EQ(world().GetCategorySize(ET_FORDWARDPP), 0u);
    EXPECT_EQ(world().GetCategorySize(ET_PLAYER), 1u);
    world().CollectGarbage();
    EXPECT_EQ(ProbeEntity::Live(), 1); // "kept" is still filed as a player

    Log().clear();
    DestroyWorld();
    EXPECT_EQ(Filter(".deleted"), (std::vector<std::string>{"kept"}));
}

TEST_F(WorldTest, CollectingOneOfTwoEntitiesWithOneIdKeepsTheOtherFindable)
{
    ProbeEntity* old = Add("old", ET_GENERAL);
    old->AddRef();
    world().RemoveEntity(Id(old));
    world().Update(0.f); // old waits in the graveyard, still held

    auto* loaded = new ProbeEntity("loaded");
    ASSERT_TRUE(loaded->RestoreId(old->GetId())); // a file gave it the same id
    world().AddEntity(loaded, ET_GENERAL);
    EXPECT_EQ(world().FindEntity(Id(loaded)), loaded);

    old->Release();
    world().CollectGarbage();
    // Deleting old must drop the id entry only if it still points to old; here it points to
    // loaded.
    EXPECT_EQ(world().FindEntity(Id(loaded)), loaded);
    EXPECT_EQ(ProbeEntity::Live(), 1);
}

TEST_F(WorldTest, EntityWithReservedIdIsOwnedButNotFindable)
{
    auto* forged = new ProbeEntity("forged");
    forged->ForceId(0xFFFFFFFF);
    world().AddEntity(forged, ET_GENERAL);
    EXPECT_EQ(world().GetCategorySize(ET_GENERAL), 1u);
    // Id() turns 0xFFFFFFFF into -1, so this asks for the very id that was forced.
    EXPECT_EQ(world().FindEntity(-1), nullptr);
    EXPECT_EQ(teConsoleTakeCaptured().size(), 1u);
}

TEST_F(WorldTest, DeliversSceneMessagesToTheTargetOnly)
{
    ProbeEntity* a = Add("a", ET_GENERAL);
    ProbeEntity* b = Add("b", ET_ENEMY);
    // Of the three messages just the first should act: the second has another kind, and the third
    // names an id that no entity here has.
    world().DispatchMessage(teMessage(2, teMessageKindScene, 0, Id(b), 0, teMessageCodeSleep, 0));
    world().DispatchMessage(teMessage(2, 1, 0, Id(a), 0, teMessageCodeSleep, 0));
    world().DispatchMessage(teMessage(2, teMessageKindScene, 0, Id(b) + 1000, 0, teMessageCodeWake, 0));
    const auto lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::to_wstring(Id(b)) + L" going to sleep!");
}

TEST_F(WorldTest, PhysicsWorldIsCreatedOnceAndReportsContactsToEntitiesById)
{
    EXPECT_EQ(world().GetPhysicsWorld(), nullptr);
    tePhysicsWorld* physics = world().CreatePhysicsWorld();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(world().CreatePhysicsWorld(), physics);
    EXPECT_EQ(world().GetPhysicsWorld(), physics);

    // A ball resting in a static box: both entities hear of the contact, each with the other.
    ProbeEntity* groundEntity = Add("ground", ET_GENERAL);
    ProbeEntity* ballEntity = Add("ball", ET_GENERAL);
    // The box's top is at y = 0. The ball below has radius 0.5 and its centre at 0.45, so it
    // reaches down to -0.05 and overlaps by 0.05 from the start; one step is enough for a contact.
    teRigidBody* ground = physics->CreateBoxBody(D3DXVECTOR2(-5, -1), D3DXVECTOR2(5, 0), 0.5f, 0.5f, 0.f, 1);
    ground->CollisionFlags = ~0u;
    // The body knows its entity only by id; the world looks the id up to find whom to tell.
    ground->entityId = Id(groundEntity);
    auto* ball = new teRigidBody();
    auto* circle = new teShapeSphere();
    circle->radius = circle->baseRadius = 0.5f;
    ball->SetShape(circle);
    ball->density = 1.f;
    ball->SetPosition(D3DXVECTOR2(0, 0.45f));
    ball->CollisionFlags = ~0u;
    ball->entityId = Id(ballEntity);
    physics->AddBody(ball);

    world().Update(1.f / 60.f);
    ASSERT_FALSE(ballEntity->collisions.empty());
    EXPECT_EQ(ballEntity->collisions[0], groundEntity);
    ASSERT_FALSE(groundEntity->collisions.empty());
    EXPECT_EQ(groundEntity->collisions[0], ballEntity);
}

// Teardown of a busy world: every entity deleted exactly once, none touched after deletion.
// AddressSanitizer reports any double delete or use after free; the live count shows leaks.
TEST_F(WorldTest, TeardownOfThousandsOfCrossReferencingEntitiesDeletesEachOnce)
{
    // Leaves out terrain, skybox and camera, which check the type, and teCategoryHeld, which the
    // world does not delete. ET_NULL puts entities in no list, so the world's ownership is all
    // that gets them deleted.
    const int categories[] = {ET_GENERAL, ET_COLLISION, ET_TRIGGER, ET_LIGHT, ET_STATIC_PROP,
                              ET_DYNAMIC_PROP, ET_ENEMY, ET_PLAYER, ET_LEVEL, ET_PARTICLESYSTEM,
                              ET_SKYPROP, ET_FORDWARDPP, teCategoryOverlay, ET_NULL};
    std::mt19937 random(7);
    std::vector<ProbeEntity*> all;
    for (int i = 0; i < 3000; ++i)
        all.push_back(Add("", categories[i % std::size(categories)]));

    for (size_t i = 0; i < all.size(); ++i)
    {
        ProbeEntity* entity = all[i];
        // Components that hold and release other entities of any list, and ones that queue
        // removals on the active world from their destructors.
        Entity* other = all[random() % all.size()];
        entity->AddComponent(new HoldingComponent(entity, other));
        auto* noisy = new ProbeComponent(entity, CT_LIFE);
        const int otherId = Id(all[random() % all.size()]);
        // Captures an id by value, not a pointer: by the time this runs the other entity may be
        // gone. The active world is still set during DestroyWorld, so requests do arrive while the
        // world is being torn down.
        noisy->onDelete = [otherId] {
            if (teWorld* active = teWorld::GetActive())
                active->RemoveEntity(otherId);
        };
        entity->AddComponent(noisy);
        // Where i is also a multiple of 14 the entity is already under ET_GENERAL, so it is filed
        // twice under the same category.
        if (i % 10 == 0)
            world().AddEntity(entity, ET_GENERAL); // filed twice
    }
    // Some wait in the graveyard, some held there from outside holders that go with the world.
    for (size_t i = 0; i < all.size(); i += 7)
        world().RemoveEntity(Id(all[i]));
    world().Update(0.f);
    world().CollectGarbage();
    EXPECT_GT(world().GetGraveyardSize(), 0u);

    // A held entity belongs to whoever added it.
    auto* held = new ProbeEntity("held");
    world().AddEntity(held, teCategoryHeld);

    DestroyWorld();
    EXPECT_EQ(ProbeEntity::Live(), 1);
    delete held;
}

TEST_F(WorldTest, EntitiesAddedByComponentDestructorsDuringTeardownAreDeletedToo)
{
    ProbeEntity* owner = Add("owner", ET_GENERAL);
    auto* spawner = new ProbeComponent(owner, CT_LIFE);
    // Runs while the world is being destroyed and adds an entity to lists being emptied, so
    // teardown has to continue until nothing new has appeared.
    spawner->onDelete = [] {
        if (teWorld* active = teWorld::GetActive())
            active->AddEntity(new ProbeEntity("debris"), ET_GENERAL);
    };
    owner->AddComponent(spawner);
    DestroyWorld();
    EXPECT_EQ(ProbeEntity::Live(), 0);
}

TEST_F(WorldTest, LoaderThreadFillsTheWorldWhileTheMainThreadCollects)
{
    constexpr int count = 2000;
    std::vector<int> ids(count);
    // The loader calls world() too; as SetUp has already made the world, neither thread enters the
    // creation branch. The ids vector has its full size beforehand, so the loader writes elements
    // without reallocating.
    std::thread loader([&] {
        for (int i = 0; i < count; ++i)
        {
            auto* entity = new ProbeEntity;
            ids[i] = Id(entity);
            world().AddEntity(entity, ET_GENERAL);
        }
    });
    // The main thread keeps running its frame's collection on the same world.
    ProbeEntity* doomed = Add("", ET_ENEMY);
    world().RemoveEntity(Id(doomed));
    world().Update(0.f);
    for (int frame = 0; frame < 200; ++frame)
        world().CollectGarbage();
    // The checks that can leave the test early come after the join, since destroying a joinable
    // std::thread ends the process.
    loader.join();
    EXPECT_EQ(world().GetCategorySize(ET_GENERAL), static_cast<size_t>(count));
    for (int id : ids)
        ASSERT_NE(world().FindEntity(id), nullptr);
}

} // namespace
