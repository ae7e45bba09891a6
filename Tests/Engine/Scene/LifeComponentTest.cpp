/*
 * Checks when a life component ends its owner's life, by time, by health or by a combination of
 * both, and how the owner then leaves the world. The component's update evaluates its conditions
 * and, once they are met, queues a removal with the active world; the world's own update carries
 * it out. Tests therefore call the two updates separately when they need to see the state in
 * between. The fixture builds one world, one owner and one component, and checks afterwards that
 * no probe entity is left alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::ProbeEntity;

namespace
{

// The world owns the entity and the entity owns the component. The two raw pointers are just for
// access and must not be used once the world has deleted the owner.
class LifeComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static, so it would otherwise carry over from earlier tests and upset the
        // check in TearDown.
        ProbeEntity::Counter() = 0;
        teConsoleMirrorToStdout(false);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_owner = new ProbeEntity();
        m_world->AddEntity(m_owner, ET_GENERAL);
        m_life = new teLifeComponent(m_owner);
        m_owner->AddComponent(m_life);
    }
    void TearDown() override
    {
        // Destroying the world deletes its entities, so the live count is checked after it. The
        // active pointer is cleared too, or it would dangle.
        m_world.reset();
        teWorld::SetActive(nullptr);
        EXPECT_EQ(ProbeEntity::Live(), 0);
        teConsoleMirrorToStdout(true);
    }
    /// One life update, then the world's removals; true once the owner has left its list.
    bool Step(float dt)
    {
        m_life->Update(dt);
        m_world->Update(0.f); // carries out the queued removals
        return Removed();
    }
    // The fixture's owner is the one entity in this category, so an empty list means that it has
    // left.
    bool Removed() const { return m_world->GetCategorySize(ET_GENERAL) == 0; }

    std::unique_ptr<teWorld> m_world;
    ProbeEntity* m_owner = nullptr;
    teLifeComponent* m_life = nullptr;
};

TEST_F(LifeComponentTest, StartsAsAnInertComponentOfItsOwn)
{
    EXPECT_EQ(m_life->GetTypeId(), CT_LIFE);
    EXPECT_EQ(m_life->GetOwner(), nullptr) << "the base's owner stays null";
    EXPECT_EQ(m_life->GetLifeOwner(), m_owner);
    EXPECT_EQ(m_owner->GetRefCount(), 1) << "only the world holds the owner";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(Step(100.f)) << "no condition enabled: the life never ends";
    EXPECT_TRUE(m_life->IsAlive());
}

TEST_F(LifeComponentTest, LifetimeEndsInTheUpdateWhereTheClockReachesTheReference)
{
    // The clock starts at 2 and counts down to the reference 0. The owner lives while 0 is less
    // than the clock: 1.5, 1.0 and 0.5 pass, and the fourth update reaches 0.
    m_life->SetLifetime(2.f, 0.f, LCAO_LESSTHAN);
    EXPECT_FALSE(Step(0.5f));
    EXPECT_FALSE(Step(0.5f));
    EXPECT_FALSE(Step(0.5f));
    // Calls the component alone, not Step, so the queued removal can be counted before the world
    // carries it out.
    m_life->Update(0.5f);
    EXPECT_FALSE(m_life->IsAlive()) << "elapsed reaches 0 and 0 < 0 does not hold";
    EXPECT_EQ(m_world->GetPendingRemovalCount(), 1u);
    m_life->Update(0.5f); // keeps evaluating, asks for nothing more
    EXPECT_TRUE(m_life->GetResult());
    EXPECT_EQ(m_world->GetPendingRemovalCount(), 1u);
    m_world->Update(0.f);
    EXPECT_TRUE(Removed());
}

TEST_F(LifeComponentTest, HealthShowsAfterTheNextUpdateAndEndsTheLifeAtZero)
{
    m_life->SetHealth(10.f, 10.f, 0.f, LCAO_DEFAULT);
    m_life->ChangeHealth(-10.f, false);
    // A change is held until the next update, so the old value still shows.
    EXPECT_FLOAT_EQ(m_life->GetHealth(), 10.f);
    m_life->Update(0.016f);
    EXPECT_FLOAT_EQ(m_life->GetHealth(), 0.f);
    EXPECT_FALSE(m_life->IsAlive()) << "health > 0 no longer holds";
    m_world->Update(0.f);
    EXPECT_TRUE(Removed());
}

TEST_F(LifeComponentTest, ChangeHealthClampsOnlyRelativeChanges)
{
    struct Case
    {
        float amount;
        bool absolute;
        float health;
    };
    // Traced from health 10 with a maximum of 10: 10 + 5 = 15 is cut to 10, 10 - 25 = -15 is
    // raised to 0, and 10 - 4 = 6 needs no clamp.
    const Case cases[] = {
        {5.f, false, 10.f},   // at full health: stays at the maximum
        {-25.f, false, 0.f},  // never below 0
        {25.f, true, 25.f},   // absolute: even above the maximum
        {-3.f, true, -3.f},   // and below 0
        {-4.f, false, 6.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        // The cases share one component, so each starts again from full health.
        m_life->SetHealth(10.f, 10.f, 0.f, LCAO_DEFAULT);
        // Some cases bring health to 0 or below, which must not queue the removal of the shared
        // owner.
        m_life->SetRemoveOwner(false);
        m_life->ChangeHealth(c.amount, c.absolute);
        m_life->Update(0.f);
        EXPECT_FLOAT_EQ(m_life->GetHealth(), c.health);
    }
}

TEST_F(LifeComponentTest, CombinationsDecideWhenHealthAndTimeEndTheLife)
{
    // With "or" the first condition met ends the life, with "and" the later one does: health gone
    // at update 2 and time up at 3 gives 2 or 3. An unknown combination never ends it, even with
    // both conditions met.
    struct Case
    {
        const char* name;
        int combination;
        std::function<void(teLifeComponent&)> hurtAt2; // done before update 2
        int endsAtUpdate;                               // 0: never within 6 updates
    };
    // Lifetime 3 s in 1 s updates: the time condition is met from update 3 on.
    const Case cases[] = {
        {"or, time first", LCO_OR, [](teLifeComponent&) {}, 3},
        {"or, health first", LCO_OR, [](teLifeComponent& l) { l.ChangeHealth(-10.f, false); }, 2},
        {"and, health first", LCO_AND, [](teLifeComponent& l) { l.ChangeHealth(-10.f, false); }, 3},
        {"and, health never", LCO_AND, [](teLifeComponent&) {}, 0},
        {"unknown combination", 7, [](teLifeComponent& l) { l.ChangeHealth(-10.f, false); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* owner = new ProbeEntity();
        // A category of its own keeps this owner apart from the fixture's, so the size checked
        // below is 0 or 1.
        m_world->AddEntity(owner, ET_ENEMY);
        auto* life = new teLifeComponent(owner);
        owner->AddComponent(life);
        life->SetCombination(c.combination);
        life->SetHealth(10.f, 10.f, 0.f, LCAO_DEFAULT);
        life->SetLifetime(3.f, 0.f, LCAO_LESSTHAN);
        int endedAt = 0;
        for (int update = 1; update <= 6 && endedAt == 0; ++update)
        {
            // The hit is queued just before update 2, which applies it and judges the new health
            // at once.
            if (update == 2)
                c.hurtAt2(*life);
            life->Update(1.f);
            if (!life->IsAlive())
                endedAt = update;
        }
        EXPECT_EQ(endedAt, c.endsAtUpdate);
        m_world->Update(0.f);
        EXPECT_EQ(m_world->GetCategorySize(ET_ENEMY), c.endsAtUpdate ? 0u : 1u);
        // An owner that survived would stay in the list and be counted in the next case.
        if (!c.endsAtUpdate)
            m_world->RemoveEntity(static_cast<int>(owner->GetId()));
        m_world->Update(0.f);
        m_world->CollectGarbage();
    }
}

TEST_F(LifeComponentTest, ComparisonKindsNameTheRelationThatKeepsTheOwnerAlive)
{
    // Comparisons such as > and <= are false when one side is NaN, so the relation does not hold
    // and the condition counts as met.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int kind;
        float a, b;
        bool met;
    };
    // The result is the opposite of the named relation: 2 > 1 holds, so the owner lives and the
    // condition is not met, while 1 > 1 fails and is met.
    const Case cases[] = {
        {LCAO_GREATERTHAN, 2.f, 1.f, false}, {LCAO_GREATERTHAN, 1.f, 1.f, true},
        {LCAO_GREATEREQUAL, 1.f, 1.f, false}, {LCAO_GREATEREQUAL, 0.f, 1.f, true},
        {LCAO_EQUAL, 1.f, 1.f, false},       {LCAO_EQUAL, 1.f, 2.f, true},
        {LCAO_LESSTHAN, 0.f, 1.f, false},    {LCAO_LESSTHAN, 1.f, 1.f, true},
        {LCAO_LESSEQUAL, 1.f, 1.f, false},   {LCAO_LESSEQUAL, 2.f, 1.f, true},
        {LCAO_DEFAULT, 2.f, 1.f, true},      {9, 2.f, 1.f, true},
        {LCAO_GREATERTHAN, nan, 1.f, true},  {LCAO_LESSEQUAL, 1.f, nan, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " a " << c.a << " b " << c.b);
        EXPECT_EQ(teLifeComponent::IsMet(c.kind, c.a, c.b), c.met);
    }
}

TEST_F(LifeComponentTest, WithoutRemoveOwnerTheLifeEndsButTheOwnerStays)
{
    m_life->SetRemoveOwner(false);
    m_life->SetLifetime(1.f, 0.f, LCAO_LESSTHAN);
    // One second uses up the whole lifetime, yet Step returns false because the owner is still
    // listed.
    EXPECT_FALSE(Step(1.f));
    EXPECT_FALSE(m_life->IsAlive());
    EXPECT_TRUE(m_life->GetResult());
    EXPECT_EQ(m_world->GetPendingRemovalCount(), 0u);
}

TEST_F(LifeComponentTest, AnOwnerTheWorldDoesNotHoldOrNoActiveWorldIsHarmless)
{
    // Lives on the stack, so no world may ever delete it. Both components are also locals and are
    // not added to it, since an entity deletes the components it holds.
    ProbeEntity loose; // in no world: the removal request is ignored
    teLifeComponent life(&loose);
    life.SetLifetime(0.f, 0.f, LCAO_LESSTHAN);
    life.Update(0.1f);
    EXPECT_FALSE(life.IsAlive());
    m_world->Update(0.f);
    EXPECT_FALSE(Removed()) << "the world's own entity stays";

    // A second component is needed because the first has already ended and made its request.
    teLifeComponent orphan(&loose);
    orphan.SetLifetime(0.f, 0.f, LCAO_LESSTHAN);
    teWorld::SetActive(nullptr);
    orphan.Update(0.1f);
    EXPECT_FALSE(orphan.IsAlive());
    // Puts the active world back, so TearDown finds the state it expects.
    teWorld::SetActive(m_world.get());
}

} // namespace
