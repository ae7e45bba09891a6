/*
 * Drives the spawn trigger and the win trigger through reported contacts and checks what each
 * leaves in the world. Most tests call Touch with a toucher and a group number; a few place the
 * player in the sensor and run frames, so that the physics world makes the contact. A contact the
 * trigger accepts has its spawner read an enemy description and add a batch, which is paid for
 * from a budget. The tests then look at entity counts, bodies and components. The first fixture
 * writes small descriptions into a temporary directory, and the last one copies the real ones
 * there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <set>
#include <typeinfo>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/AIComponent.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Scene/Registries.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Vexil/Entities/TriggerWorld.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/WinTrigger.h"

namespace
{

// Must equal the Radius written in EnemyFile, because the expected spacing of a batch is worked
// out from it.
constexpr float kEnemyRadius = 1.5f;

/// An enemy description as the spawners read it, made an actor so the spawner is seen on its own.
std::string EnemyFile()
{
    // The type is Actor, so the spawned entities pass a cast to teActor. Collision id 2 and a
    // radius of 1.5 are the values the tests count on.
    return "<VivoVuruzoSave>\n\t<Entity>\n\t\t<Type>Actor</Type>\n\t\t<ScaleVec>(1, 1, 1)</ScaleVec>\n"
           "\t\t<RotationVec>(0, 0, 0)</RotationVec>\n\t</Entity>\n\t<Physics>\n\t\t<Density>1</Density>\n"
           "\t\t<CollisionID>2</CollisionID>\n\t\t<CollisionFlags>0 1 31</CollisionFlags>\n"
           "\t\t<Shape>Circle</Shape>\n\t\t<Radius>1.5</Radius>\n\t</Physics>\n</VivoVuruzoSave>\n";
}

class SpawnTriggerTest : public TriggerWorld
{
protected:
    // Holds the description files. They are reached by relative paths, so the directory has to be
    // entered before a trigger is touched.
    TempDir dir;

    void SetUp() override
    {
        TriggerWorld::SetUp();
        dir.Enter();
        for (const char* name : {"IceEnemy", "FireEnemy", "DarknessEnemy"})
            dir.Write(std::string("Resources/Entities/") + name + ".xml", EnemyFile());
        teConsoleCapture(true);
        teConsoleTakeCaptured();
    }
    void TearDown() override
    {
        teConsoleCapture(false);
        TriggerWorld::TearDown();
    }

    /// A spawner at (x, y) with its trigger around it, as the object factory builds them.
    teTrigger* MakeTrigger(int mode, int budget, unsigned batch, float x = 0.f, float y = 0.f)
    {
        // The spawner is handed to the trigger and enters the world along with it, so a test adds
        // and removes the trigger alone.
        auto* spawner = new Spawner();
        spawner->SetPosition(x, y, 0.f);
        auto* trigger = new teTrigger(spawner);
        trigger->SetWidth(8.f);
        trigger->SetHeight(8.f);
        trigger->SetPosition(x, y);
        // Size and position are set before this call, since the sensor body is built from them.
        trigger->CreateSensorBody();
        trigger->SetSpawnMode(mode);
        trigger->SetSpawnBudget(budget);
        trigger->SetBatchSize(batch);
        world->AddEntity(trigger, ET_GENERAL);
        return trigger;
    }
    size_t Enemies() const { return world->GetCategorySize(ET_ENEMY); }
};

TEST_F(SpawnTriggerTest, BudgetAndBatchRules)
{
    struct Case
    {
        int budget;
        unsigned batch;
        int touches;
        int enemies;
        // Equals budget minus enemies in each row, so a batch is charged for what it made: 5 - 6 =
        // -1.
        int budgetLeft;
    };
    // With budget 5 and batch 2 the budget runs 5, 3, 1, -1 over three touches and makes 6
    // enemies. The fourth touch finds it below zero and makes none. The budget is therefore tested
    // before a batch and not for each enemy.
    const Case cases[] = {
        {20, 2, 10, 20, 0},  // ten touches spend the budget ...
        {20, 2, 11, 20, 0},  // ... and the eleventh does nothing
        {5, 2, 3, 6, -1},    // the last batch is made whole, the budget goes below zero
        {5, 2, 4, 6, -1},
        {4, 0, 5, 0, 4},     // batch 0: nothing, the budget stays
        {0, 3, 2, 0, 0},
        {-3, 3, 2, 0, -3},
        {1, 0xFFFFFFFFu, 1, 1024, 1 - 1024}, // a damaged record's batch is cut, not spun through
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.budget << " / " << c.batch << " x " << c.touches);
        teTrigger* trigger = MakeTrigger(VX_SPAWN_ICE, c.budget, c.batch);
        // Enemies of the earlier rows are still in the world, so each row counts only the
        // difference.
        const size_t before = Enemies();
        for (int i = 0; i < c.touches; ++i)
            Touch(*trigger, player, 0);
        EXPECT_EQ(Enemies() - before, size_t(c.enemies));
        EXPECT_EQ(trigger->GetSpawner()->GetSpawnBudget(), c.budgetLeft);
        EXPECT_EQ(trigger->GetSpawner()->GetSpawned(), c.enemies);
    }
}

TEST_F(SpawnTriggerTest, OnlyThePlayersCollisionIdAndAKnownModeSpawn)
{
    teTrigger* trigger = MakeTrigger(VX_SPAWN_FIRE, 100, 1);
    teActor shot;
    // Group 0, the player's, is the one left out of this list.
    for (int group : {1, 2, 3, 28, 29, 30, 31, -1})
        Touch(*trigger, &shot, group);
    EXPECT_EQ(Enemies(), 0u);
    // A refused touch costs nothing: the budget is still whole after eight of them.
    EXPECT_EQ(trigger->GetSpawner()->GetSpawnBudget(), 100);

    for (int mode : {int(VX_SPAWN_NONE), 4, 99})
    {
        trigger->SetSpawnMode(mode);
        Touch(*trigger, player, 0);
    }
    EXPECT_EQ(Enemies(), 0u);

    // A trigger made by name has no mode until one is set.
    std::unique_ptr<Entity> named(teCreateEntity("Trigger"));
    // This trigger is never added to the world; the unique_ptr owns it. It can still spawn,
    // because its enemies go to the active world.
    auto* byName = dynamic_cast<teTrigger*>(named.get());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetSpawnMode(), VX_SPAWN_NONE);
    byName->SetSpawnBudget(5);
    byName->SetBatchSize(1);
    Touch(*byName, player, 0);
    EXPECT_EQ(Enemies(), 0u);
    byName->SetSpawnMode(VX_SPAWN_ICE);
    Touch(*byName, player, 0);
    // One touch with batch 1 gives one enemy, so the earlier touch without a mode did not use the
    // trigger up.
    EXPECT_EQ(Enemies(), 1u);
    // Its own spawner is in no world; the trigger deletes it (the leak check sees it otherwise).
    EXPECT_EQ(world->FindEntity(static_cast<int>(byName->GetSpawner()->GetId())), nullptr);
}

TEST_F(SpawnTriggerTest, EnemiesStackDownwardWithTheirKindsHealthLightAndBrain)
{
    struct Case
    {
        int mode;
        float radius, intensity;
        D3DXVECTOR3 colour;
        // line expects the AIComponentLine brain and a body without gravity, fixedTurn a body that
        // cannot rotate, and lifetime an enemy that asks for its own removal in time.
        bool line, fixedTurn, lifetime;
        const char* particles;
    };
    const Case cases[] = {
        {VX_SPAWN_FIRE, 5.f, 1.5f, D3DXVECTOR3(1.f, 0.2f, 0.2f), false, false, false, "Fire"},
        {VX_SPAWN_ICE, 8.f, 3.f, D3DXVECTOR3(0.2f, 0.2f, 1.f), false, false, true, "Ice"},
        {VX_SPAWN_DARKNESS, 8.f, 2.f, D3DXVECTOR3(0.5f, 0.f, 0.5f), false, true, false, "Darkness"},
        {VX_SPAWN_LINE_ICE, 8.f, 3.f, D3DXVECTOR3(0.2f, 0.2f, 1.f), true, false, false, "Ice"},
    };
    float x = 0.f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Sets the kinds 100 units apart, as the enemies of earlier rows stay in the world.
        x += 100.f;
        std::set<Entity*> before;
        teTrigger* trigger = MakeTrigger(c.mode, 3, 3, x, 40.f);
        const size_t count = Enemies();
        Touch(*trigger, player, 0);
        ASSERT_EQ(Enemies(), count + 3);
        // The enemies are the newest entities: ids follow the spawn order.
        std::vector<Entity*> made;
        // Starts at the trigger's own id, which is lower than those of its enemies. The cast to
        // teActor drops the other entities made since, such as the trigger and its spawner.
        for (unsigned id = trigger->GetId(); id < Entity::GetNextId(); ++id)
            if (Entity* e = world->FindEntity(static_cast<int>(id)))
                if (dynamic_cast<teActor*>(e) && e != player)
                    made.push_back(e);
        ASSERT_EQ(made.size(), 3u);
        for (size_t n = 0; n < made.size(); ++n)
        {
            Entity* enemy = made[n];
            teRigidBody* body = Body(enemy);
            ASSERT_NE(body, nullptr);
            EXPECT_NEAR(body->GetPosition().x, x, 1e-4f);
            // Each enemy sits 3 x 1.5 = 4.5 below the one before: 40, 35.5, 31.
            EXPECT_NEAR(body->GetPosition().y, 40.f - 3.f * kEnemyRadius * float(n), 1e-4f) << n;
            // The body gives its place in two ways, and both must agree after the spawner has
            // moved it.
            EXPECT_NEAR(body->position.y, body->GetPosition().y, 1e-4f);
            EXPECT_EQ(body->noGravity, c.line);
            // An inverse inertia of zero means that no torque can turn the body.
            EXPECT_EQ(body->invInertia == 0.f, c.fixedTurn);

            auto* life = static_cast<teLifeComponent*>(enemy->GetComponent(CT_LIFE));
            ASSERT_NE(life, nullptr);
            EXPECT_FLOAT_EQ(life->GetHealth(), 10.f);

            auto* light = static_cast<teLightComponent*>(enemy->GetComponent(CT_LIGHT));
            ASSERT_NE(light, nullptr);
            ASSERT_NE(light->GetLight(), nullptr);
            EXPECT_FLOAT_EQ(light->GetLight()->GetRadius(), c.radius);
            EXPECT_FLOAT_EQ(light->GetLight()->GetIntensity(), c.intensity);
            EXPECT_EQ(light->GetLight()->GetColor(), c.colour);

            auto* brain = static_cast<baseAIComponent*>(enemy->GetComponent(CT_AI));
            ASSERT_NE(brain, nullptr);
            EXPECT_EQ(dynamic_cast<AIComponentLine*>(brain) != nullptr, c.line);
            EXPECT_EQ(brain->GetTarget(), player);
            EXPECT_NE(enemy->GetComponent(CT_ACTION), nullptr);

            auto* effects = static_cast<tePSystemComponent*>(enemy->GetComponent(CT_PARTICLESYSTEM));
            ASSERT_NE(effects, nullptr);
            ASSERT_EQ(effects->GetSystemCount(), 1u);
            // Builds a name such as ParticleSystemIceEnemy and makes a sample of it. Comparing
            // typeid asks for exactly that class, where a dynamic_cast would also accept a derived
            // one.
            const std::string kind = std::string("ParticleSystem") + c.particles + "Enemy";
            std::unique_ptr<Entity> sample(teCreateEntity(kind));
            EXPECT_EQ(typeid(*effects->GetSystem(0)), typeid(*sample)) << kind;
        }
        // Only the ice enemies of mode 1 have a life span of 20 s.
        for (int i = 0; i < 3; ++i)
            made[0]->Update(7.f);
        EXPECT_EQ(world->GetPendingRemovalCount() > 0, c.lifetime);
        // Carries out the queued removal. Without it the next row, which expects none pending,
        // would still see the ice enemy's.
        Frames(1);
    }
}

TEST_F(SpawnTriggerTest, AMissingEnemyFileIsSkipped)
{
    std::remove("Resources/Entities/FireEnemy.xml");
    // The second kind of failure: the file is there, but its type is unknown and its text breaks
    // off before the closing tags.
    dir.Write("Resources/Entities/IceEnemy.xml", "<VivoVuruzoSave>\n\t<Entity>\n\t\t<Type>Nobody</Type>\n");
    teTrigger* fire = MakeTrigger(VX_SPAWN_FIRE, 4, 2);
    teTrigger* ice = MakeTrigger(VX_SPAWN_ICE, 4, 2);
    Touch(*fire, player, 0);
    Touch(*ice, player, 0);
    Frames(2);
    EXPECT_EQ(Enemies(), 0u);
    // The count is of enemies made, not of attempts, so a failed read leaves it at zero.
    EXPECT_EQ(fire->GetSpawner()->GetSpawned(), 0);
}

TEST_F(SpawnTriggerTest, TheSpawnerFollowsItsTriggerAndGoesWithIt)
{
    teTrigger* trigger = MakeTrigger(VX_SPAWN_ICE, 2, 1, 10.f, 20.f);
    Spawner* spawner = trigger->GetSpawner();
    spawner->SetOffset(2.f, 3.f);
    EXPECT_FLOAT_EQ(spawner->GetSpawnParamA(), 10.f);
    EXPECT_EQ(world->FindEntity(static_cast<int>(spawner->GetId())), spawner);
    Frames(1);
    // The trigger's place plus the offset: 10 + 2 and 20 + 3.
    EXPECT_EQ(*spawner->GetPosition(), D3DXVECTOR3(12.f, 23.f, 0.f));

    teRigidBody* sensor = Body(trigger);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->CollisionID, 30);
    EXPECT_TRUE(sensor->ghost);
    EXPECT_TRUE(sensor->isStatic);
    // Half extents of 4 and 4 give a bounding radius of sqrt(16 + 16), about 5.66.
    EXPECT_NEAR(sensor->radius, std::sqrt(32.f), 1e-4f); // an 8 x 8 box

    // The id is copied first because the spawner pointer must not be used once the trigger has
    // been removed.
    const int spawnerId = static_cast<int>(spawner->GetId());
    world->RemoveEntity(static_cast<int>(trigger->GetId()));
    Frames(2);
    world->CollectGarbage();
    // A second pass, so that a removal set off by the first is also done before the check.
    world->CollectGarbage();
    EXPECT_EQ(world->FindEntity(spawnerId), nullptr);
}

/// Reports its body count every time the physics world reports a contact to it.
class CountingProbe : public teActor
{
public:
    // Not owned. It has to be set before the first contact, since OnCollision reads through it
    // without a test.
    tePhysicsWorld* physics = nullptr;
    std::vector<std::pair<unsigned, unsigned>> seen; ///< (step, bodies)
    void OnCollision(const teCollisionInfo&) override
    {
        seen.emplace_back(physics->GetStepCount(), physics->GetBodyCount());
    }
};

TEST_F(SpawnTriggerTest, SpawningFromInsideTheContactWalkLeavesTheWalkIntact)
{
    // The player stands in the sensor; every step of contact makes a batch, from inside the
    // physics world's report of that contact, next to other contacts of the same walk.
    teTrigger* trigger = MakeTrigger(VX_SPAWN_ICE, 60, 4, 0.f, 0.f);
    auto* probe = new CountingProbe();
    probe->physics = physics;
    {
        // Its mask holds bit 0, the player's group, so the player standing here touches the probe
        // and the sensor in the same step.
        teActor* shape = MakeActor(7, 1u << 0, D3DXVECTOR2(0.f, 0.f), 1.f);
        // Move the body over to the probe.
        auto* component = static_cast<tePhysicsComponent*>(shape->GetComponent(CT_PHYSICS));
        teRigidBody* body = component->GetBody();
        auto* probeComponent = new tePhysicsComponent(probe);
        probeComponent->SetBody(body, physics);
        probe->AddComponent(probeComponent);
        // The old component lets go of the body before its actor is deleted; otherwise two
        // components would hold one body while one of them is destroyed.
        component->SetBody(nullptr, physics);
        delete shape;
        body->noGravity = true;
        // Without gravity the probe stays beside the player, and without sleep it keeps getting
        // contacts.
        body->NeverSleeps = true;
    }
    world->AddEntity(probe, ET_GENERAL);
    MovePlayer(0.f, 0.f);

    // Taken once the probe and the trigger are in place, so any growth comes from the enemies.
    const unsigned bodiesBefore = physics->GetBodyCount();
    // At 4 enemies a contact the budget of 60 is spent after 15 contacts; the remaining frames
    // show that nothing more is made.
    for (int frame = 0; frame < 30; ++frame)
    {
        MovePlayer(0.f, 0.f); // the newcomers push the player; it stays in the sensor
        Frames(1);
    }
    EXPECT_EQ(trigger->GetSpawner()->GetSpawned(), 60);
    EXPECT_EQ(Enemies(), 60u);
    EXPECT_EQ(physics->GetBodyCount(), bodiesBefore + 60u);

    // Within one step the walk saw one body count: the newcomers joined after it.
    ASSERT_FALSE(probe->seen.empty());
    std::map<unsigned, unsigned> countOfStep;
    for (const auto& s : probe->seen)
    {
        // emplace keeps the first count stored for a step and returns that entry for later
        // contacts, so each one is compared with the first.
        auto found = countOfStep.emplace(s.first, s.second);
        EXPECT_EQ(found.first->second, s.second) << "step " << s.first;
    }
    // Each enemy's body is in the physics world and its entity answers for it.
    for (unsigned id = trigger->GetId(); id < Entity::GetNextId(); ++id)
    {
        auto* enemy = dynamic_cast<teActor*>(world->FindEntity(static_cast<int>(id)));
        teRigidBody* body = enemy ? Body(enemy) : nullptr;
        // Ids that are free, or that belong to entities without a body, are passed over.
        if (body)
        {
            EXPECT_EQ(world->FindEntity(body->entityId), enemy);
        }
    }
    for (int frame = 0; frame < 10; ++frame)
        Frames(1);
}

// --- Win trigger --------------------------------------------------------------------------------

using WinTriggerTest = TriggerWorld;

TEST_F(WinTriggerTest, OnlyThePlayersCollisionIdWinsAndEveryTouchWritesFour)
{
    // The goal writes through this pointer. Starting at 2 makes a write of 4 visible.
    int status = 2;
    auto* goal = new WinTrigger(&status, D3DXVECTOR2(195.f, 80.f), D3DXVECTOR2(100.f, 20.f));
    world->AddEntity(goal, ET_GENERAL);
    teRigidBody* body = Body(goal);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CollisionID, 29);
    EXPECT_TRUE(body->ghost);
    // Only bits 0 and 31 are required here; the rest of the mask is left open.
    EXPECT_EQ(body->CollisionFlags & ((1u << 0) | (1u << 31)), (1u << 0) | (1u << 31));
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(195.f, 80.f));
    EXPECT_EQ(body->invInertia, 0.f);
    EXPECT_EQ(body->restitution, 0.f);

    // The rising flare goes with the goal.
    auto* effects = static_cast<tePSystemComponent*>(goal->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetSystemCount(), 1u);
    ParticleSystem* flare = effects->GetSystem(0);
    ASSERT_EQ(flare->GetEmitterCount(), 1u);
    auto* emitter = dynamic_cast<PlaneEmitter*>(flare->GetEmitter(0));
    ASSERT_NE(emitter, nullptr);
    EXPECT_FLOAT_EQ(emitter->Width, 160.f); // twice the goal's y
    EXPECT_FLOAT_EQ(emitter->Rate, 1000.f);
    EXPECT_TRUE(emitter->IsEmitting());
    // The flare is an entity of the world as well as a part of the goal's component.
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), 1u);

    teActor crate;
    for (int group : {1, 2, 3, 28, 29, 30, 31})
    {
        Touch(*goal, &crate, group);
        EXPECT_EQ(status, 2) << group;
    }
    Touch(*goal, player, 0);
    EXPECT_EQ(status, 4);
    // Changing the value between touches shows that the goal writes again and does not act once
    // only.
    status = 3;
    Touch(*goal, player, 0);
    EXPECT_EQ(status, 4);

    // Through the physics world: the player walking into the box.
    status = 2;
    MovePlayer(195.f, 80.f);
    // The contact is found while the frames run, so moving the player alone would not change the
    // status.
    Frames(2);
    EXPECT_EQ(status, 4);
}

} // namespace

namespace
{

/// The game's own content and links: the real enemy descriptions, the real action.
class SpawnRealContentTest : public TriggerWorld
{
protected:
    TempDir dir;
    void SetUp() override
    {
        TriggerWorld::SetUp();
        // Comes after the base SetUp so that the game's links are the ones in force during the
        // test.
        vxInstallGameTriggerLinks();
        dir.Enter();
        for (const char* name : {"IceEnemy", "FireEnemy", "DarknessEnemy"})
        {
            // Read as binary, so the copy matches byte for byte. A file that cannot be opened
            // yields an empty description, and the search for its enemy then fails.
            std::ifstream in(std::string(TE_SOURCE_DIR) + "/Resources/Entities/" + name + ".xml", std::ios::binary);
            dir.Write(std::string("Resources/Entities/") + name + ".xml",
                      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
    }
};

TEST_F(SpawnRealContentTest, TheShippedDescriptionsMakeArmedEnemiesOfGroupTwo)
{
    struct Case
    {
        int mode;
        const char* projectile;
        float fireRate;
    };
    const Case cases[] = {{VX_SPAWN_FIRE, "FlameProjectile", 1.5f},
                          {VX_SPAWN_ICE, "BoxyProjectile", 1.5f},
                          {VX_SPAWN_DARKNESS, "DarknessProjectile", 1.5f},
                          {VX_SPAWN_LINE_ICE, "BoxyProjectile", 0.f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // No size, position or sensor body is given: Touch reports the contact directly, so none
        // is needed.
        auto* spawner = new Spawner();
        auto* trigger = new teTrigger(spawner);
        trigger->SetSpawnMode(c.mode);
        trigger->SetSpawnBudget(1);
        trigger->SetBatchSize(1);
        world->AddEntity(trigger, ET_GENERAL);
        // Taken after the trigger is in the world, so the search covers only what the touch
        // creates.
        const unsigned first = Entity::GetNextId();
        Touch(*trigger, player, 0);
        teEnemy* enemy = nullptr;
        for (unsigned id = first; id < Entity::GetNextId() && !enemy; ++id)
            enemy = dynamic_cast<teEnemy*>(world->FindEntity(static_cast<int>(id)));
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(Body(enemy), nullptr);
        EXPECT_EQ(Body(enemy)->CollisionID, 2);
        EXPECT_NE(enemy->GetComponent(CT_MODEL), nullptr); // the kind's own mesh
        auto* actions = static_cast<teActionComponent*>(enemy->GetComponent(CT_ACTION));
        ASSERT_NE(actions, nullptr);
        teAction* action = actions->GetSingleAction();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetProjectileType(), c.projectile);
        // Compares function addresses: the action must aim with this very function.
        EXPECT_EQ(action->GetAim(), &teAimAtTarget);
        EXPECT_FLOAT_EQ(action->GetFireRate(), c.fireRate);
        EXPECT_FLOAT_EQ(action->GetMaxSpeed(), 30.f);
        EXPECT_EQ(action->GetTarget(), player);
        EXPECT_TRUE(action->IsMoveEnabled());
    }
    // Lets all four kinds run together for a few frames, with their real brains and actions.
    Frames(3);
}

} // namespace
