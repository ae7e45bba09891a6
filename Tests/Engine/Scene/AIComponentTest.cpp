/*
 * Tests the action component and the two brains, teAIComponent and AIComponentLine, without a
 * physics step or real actions. Positions and momenta are written straight into the bodies' state,
 * a brain is updated or one of its steps called directly, and the resulting force, momentum or
 * shot is read back. Actions are mere addresses, and the hooks set in SetUp write each call the
 * engine makes on them into a global log. Components hold references on entities, so TearDown
 * deletes them before it checks that the counts are back at zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/AIComponent.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::ProbeEntity;

namespace
{

/// Records what the engine asks of the game's actions; the actions are addresses in a buffer.
struct ActionLog
{
    std::vector<std::pair<int, float>> updates; ///< action index, dt
    std::vector<std::pair<int, float>> shots;   ///< action index, value
    // Action indices in the order in which they were destroyed.
    std::vector<int> destroyed;
};

// Only the addresses matter. The elements are one byte wide, so the distance from the start of the
// array is the action's index.
char g_actionSlots[4];
// Global because the hooks capture nothing; SetUp empties it so that no test sees the calls of
// another.
ActionLog g_log;

teAction* FakeAction(int index)
{
    // The result must never be dereferenced, only handed to the engine and back to IndexOf; the
    // index has to stay within 0 to 3.
    return reinterpret_cast<teAction*>(&g_actionSlots[index]);
}
int IndexOf(teAction* action)
{
    // Undoes FakeAction, and is meaningful only for pointers that came from it.
    return static_cast<int>(reinterpret_cast<char*>(action) - g_actionSlots);
}

class AIComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeEntity::Counter() = 0;
        teConsoleMirrorToStdout(false);
        g_log = ActionLog{};
        teActionCalls calls;
        calls.update = [](teAction* a, float dt) { g_log.updates.emplace_back(IndexOf(a), dt); };
        calls.shoot = [](teAction* a, float v) { g_log.shots.emplace_back(IndexOf(a), v); };
        calls.destroy = [](teAction* a) { g_log.destroyed.push_back(IndexOf(a)); };
        teSetActionCalls(&calls);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
    }
    void TearDown() override
    {
        // Both entities lose their components before either count is checked, since a brain on the
        // owner also holds the target. The action hooks must still be set here, because deleting
        // an action component destroys its actions through them.
        m_owner.DeleteComponents();
        m_target.DeleteComponents();
        EXPECT_EQ(m_owner.GetRefCount(), 0);
        EXPECT_EQ(m_target.GetRefCount(), 0);
        m_world.reset();
        teWorld::SetActive(nullptr);
        teSetActionCalls(nullptr);
        teConsoleMirrorToStdout(true);
    }
    /// Gives the entity a physics component with the body (mass 2, in no physics world).
    static void GiveBody(ProbeEntity& entity, teRigidBody& body)
    {
        // The two masses have to agree: velocity is read back from the stored momentum, so a
        // momentum of 20 means a speed of 10.
        body.mass = 2.f;
        body.invMass = 0.5f;
        auto* physics = new tePhysicsComponent(&entity);
        physics->SetBody(&body, nullptr);
        entity.AddComponent(physics);
    }
    static void Place(teRigidBody& body, float x, float y)
    {
        // No physics step runs in these tests, so the body stays where it is put.
        body.state[TE_STATE_X] = x;
        body.state[TE_STATE_Y] = y;
    }

    std::unique_ptr<teWorld> m_world;
    // The bodies are declared before the entities and therefore outlive them, as the physics
    // components only point at them.
    teRigidBody m_ownBody;
    teRigidBody m_targetBody;
    ProbeEntity m_owner;
    ProbeEntity m_target;
};

TEST_F(AIComponentTest, ActionComponentOwnsAndTicksItsActions)
{
    auto* actions = new teActionComponent(&m_owner);
    EXPECT_EQ(actions->GetTypeId(), CT_ACTION);
    EXPECT_EQ(m_owner.GetComponent(CT_ACTION), actions) << "attaches itself";
    EXPECT_EQ(actions->GetTarget(), &m_owner);
    EXPECT_EQ(actions->GetSingleAction(), nullptr);
    actions->AddAction(FakeAction(0));
    EXPECT_EQ(actions->GetSingleAction(), FakeAction(0));
    actions->AddAction(FakeAction(1));
    // A null action is ignored, so the count below stays at two.
    actions->AddAction(nullptr);
    EXPECT_EQ(actions->GetActionCount(), 2);
    EXPECT_EQ(actions->GetSingleAction(), nullptr) << "only one of exactly one";

    actions->Update(0.5f);
    EXPECT_EQ(g_log.updates, (std::vector<std::pair<int, float>>{{0, 0.5f}, {1, 0.5f}}));
    // Deleting the component destroys its actions through the hook, in the order they were added.
    m_owner.DeleteComponents();
    EXPECT_EQ(g_log.destroyed, (std::vector<int>{0, 1}));
}

TEST_F(AIComponentTest, ChaserPullsTowardAPointAboveItsTargetAndHops)
{
    GiveBody(m_owner, m_ownBody);
    GiveBody(m_target, m_targetBody);
    auto* brain = new teAIComponent(&m_owner);
    brain->SetChaseTarget(&m_target);
    struct Case
    {
        const char* name;
        D3DXVECTOR2 target;
        D3DXVECTOR2 force; ///< own mass 2
    };
    // The aim point lies 8 above the target, so a target at y = -8 puts it level with the own
    // body, and the vertical force is the hop's 80 alone. The plain pull has length 10 whatever
    // the distance, as the targets 10 to the right and 12 below show; at 25 a further 100 is
    // added. With the target at y = -12 the aim point is 4 below, which leaves the pull of -10 and
    // no hop.
    const Case cases[] = {
        {"25 to the right: pulled ten-fold more, hops", {25.f, -8.f}, {10.f + 100.f, 80.f}},
        {"25 to the left", {-25.f, -8.f}, {-110.f, 80.f}},
        {"10 to the right: the plain pull", {10.f, -8.f}, {10.f, 80.f}},
        {"the aim point itself: no pull, no NaN", {0.f, -8.f}, {0.f, 80.f}},
        {"12 below: no hop", {0.f, -12.f}, {0.f, -10.f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Place(m_ownBody, 0.f, 0.f);
        Place(m_targetBody, c.target.x, c.target.y);
        // Nothing here clears the force between cases, so each one starts from zero; the body is
        // put to sleep to show that Update wakes it.
        m_ownBody.force = D3DXVECTOR2(0.f, 0.f);
        m_ownBody.asleep = true;
        brain->Update(0.016f);
        EXPECT_NEAR(m_ownBody.force.x, c.force.x, 1e-4f);
        EXPECT_NEAR(m_ownBody.force.y, c.force.y, 1e-4f);
        EXPECT_FALSE(m_ownBody.asleep);
    }
}

TEST_F(AIComponentTest, ChaserSpeedIsCappedAtSixtyAlongItsMotion)
{
    GiveBody(m_owner, m_ownBody);
    GiveBody(m_target, m_targetBody);
    auto* brain = new teAIComponent(&m_owner);
    brain->SetChaseTarget(&m_target);
    Place(m_targetBody, 0.f, -8.f);
    struct Case
    {
        D3DXVECTOR2 velocity;
        D3DXVECTOR2 after;
    };
    // The first velocity has length 70 and is scaled by 60 / 70, which keeps its direction; the
    // last has length 50 and stays as it is.
    for (const Case& c : {Case{{42.f, 56.f}, {36.f, 48.f}}, Case{{-70.f, 0.f}, {-60.f, 0.f}},
                          Case{{30.f, 40.f}, {30.f, 40.f}}})
    {
        SCOPED_TRACE(c.velocity.x);
        // The state holds momentum, so the velocity is multiplied by the mass of 2; GetVelocity
        // divides it out again.
        m_ownBody.state[TE_STATE_PX] = c.velocity.x * 2.f;
        m_ownBody.state[TE_STATE_PY] = c.velocity.y * 2.f;
        brain->Steer();
        EXPECT_NEAR(m_ownBody.GetVelocity().x, c.after.x, 1e-4f);
        EXPECT_NEAR(m_ownBody.GetVelocity().y, c.after.y, 1e-4f);
    }
}

TEST_F(AIComponentTest, BrainsShootWithTheOwnersSingleActionWhenClose)
{
    GiveBody(m_owner, m_ownBody);
    GiveBody(m_target, m_targetBody);
    auto* actions = new teActionComponent(&m_owner);
    actions->AddAction(FakeAction(2));
    // Both brains sit on the same owner and share its one action, so every shot is logged under
    // index 2; the value tells them apart, 1 for the chaser and 3 for the line.
    auto* chaser = new teAIComponent(&m_owner);
    chaser->SetChaseTarget(&m_target);
    auto* line = new AIComponentLine(&m_owner);
    line->SetTarget(&m_target);

    struct Case
    {
        baseAIComponent* brain;
        D3DXVECTOR2 target;
        bool shoots;
        float value;
    };
    // The limits apply to the squared distance and are exclusive: 30 * 30 + 9.9 * 9.9 = 998.01
    // shoots, 900 + 100 = 1000 does not. The line brain also needs its target level with it or
    // higher.
    const Case cases[] = {
        {chaser, {30.f, 9.9f}, true, 1.f},  // 998: below 1000
        {chaser, {30.f, 10.f}, false, 0.f}, // exactly 1000
        {line, {0.f, 44.f}, true, 3.f},      // 1936, above
        {line, {0.f, -44.f}, false, 0.f},    // same distance, below
        {line, {0.f, 0.f}, true, 3.f},       // level counts as above
        {line, {20.f, 40.f}, false, 0.f},    // exactly 2000
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target.y);
        g_log.shots.clear();
        Place(m_ownBody, 0.f, 0.f);
        Place(m_targetBody, c.target.x, c.target.y);
        // Called directly rather than through Update, so no steering is mixed in.
        c.brain->CheckArrival();
        if (c.shoots)
            EXPECT_EQ(g_log.shots, (std::vector<std::pair<int, float>>{{2, c.value}}));
        else
            EXPECT_TRUE(g_log.shots.empty());
    }

    // Two actions: nobody shoots.
    actions->AddAction(FakeAction(3));
    g_log.shots.clear();
    // One unit above is within reach of both brains, so their silence can only come from the
    // second action.
    Place(m_targetBody, 0.f, 1.f);
    chaser->CheckArrival();
    line->CheckArrival();
    EXPECT_TRUE(g_log.shots.empty());
}

TEST_F(AIComponentTest, LineRisesAtConstantSpeed)
{
    GiveBody(m_owner, m_ownBody);
    auto* line = new AIComponentLine(&m_owner);
    // A sideways momentum that the line brain has to overwrite, not merely add to.
    m_ownBody.state[TE_STATE_PX] = 5.f;
    m_ownBody.asleep = true;
    line->Update(0.016f);
    EXPECT_FLOAT_EQ(m_ownBody.state[TE_STATE_PX], 0.f);
    // Momentum again: with mass 2 this is a speed of 10.
    EXPECT_FLOAT_EQ(m_ownBody.state[TE_STATE_PY], 20.f);
    EXPECT_FALSE(m_ownBody.asleep);
}

TEST_F(AIComponentTest, BrainsHoldOwnerAndTargetOnceEach)
{
    GiveBody(m_owner, m_ownBody);
    GiveBody(m_target, m_targetBody);
    ProbeEntity bodiless;
    // The counts are compared with these bases, as the physics components already hold references
    // of their own.
    const int ownerBase = m_owner.GetRefCount();   // the physics component's
    const int targetBase = m_target.GetRefCount();
    auto* brain = new teAIComponent(&m_owner);
    EXPECT_EQ(m_owner.GetComponent(CT_AI), brain);
    EXPECT_EQ(m_owner.GetRefCount(), ownerBase + 1);
    brain->SetChaseTarget(&m_target);
    // Setting the same target twice must not take a second reference.
    brain->SetChaseTarget(&m_target);
    EXPECT_EQ(m_target.GetRefCount(), targetBase + 1);

    // Refusing the new target still releases the old one, and the refused entity is not held.
    brain->SetChaseTarget(&bodiless);
    EXPECT_EQ(brain->GetTarget(), nullptr) << "a target without a body is no target";
    EXPECT_EQ(bodiless.GetRefCount(), 0);
    EXPECT_EQ(m_target.GetRefCount(), targetBase);
    brain->Update(0.016f); // nothing to do
    EXPECT_EQ(m_ownBody.force, D3DXVECTOR2(0.f, 0.f));

    brain->SetChaseTarget(&m_target);
    // Deleting the brain has to give back both references, the owner's and that of the target set
    // just before.
    m_owner.DeleteComponentsOfType(CT_AI);
    EXPECT_EQ(m_owner.GetRefCount(), ownerBase);
    EXPECT_EQ(m_target.GetRefCount(), targetBase);
}

TEST_F(AIComponentTest, BrainWithoutABodyDoesNothing)
{
    GiveBody(m_target, m_targetBody);
    auto* brain = new teAIComponent(&m_owner);
    auto* line = new AIComponentLine(&m_owner);
    EXPECT_EQ(brain->GetOwnBody(), nullptr);
    brain->SetChaseTarget(&m_target);
    line->SetTarget(&m_target);
    brain->Update(0.016f);
    line->Update(0.016f);
    // Only the target has a body here; the brains must not push that one in place of their own.
    EXPECT_EQ(m_targetBody.force, D3DXVECTOR2(0.f, 0.f));
}

TEST_F(AIComponentTest, RegistryBuildsAttachedActionAndChaserComponents)
{
    Component* actions = teCreateComponent(CT_ACTION, &m_owner);
    ASSERT_NE(dynamic_cast<teActionComponent*>(actions), nullptr);
    Component* brain = teCreateComponent(CT_AI, &m_owner);
    ASSERT_NE(dynamic_cast<teAIComponent*>(brain), nullptr);
    // The registry's components attach themselves, so nothing is added by hand and TearDown
    // deletes them with the owner.
    EXPECT_EQ(m_owner.GetComponentCount(), 2);
    EXPECT_EQ(m_owner.GetRefCount(), 1) << "the brain's";
}

} // namespace
