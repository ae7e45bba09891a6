// The particle-system component: made on demand by Entity::AddParticleSystem, it moves, turns,
// shows and hides its systems with the owner, and when it goes the systems leave the world with
// their emitters stopped and their references given back.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/AIComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Scene/World.h"

namespace
{

class PSystemComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_world = std::make_unique<teWorld>();
        // SetActive stores a plain pointer to a world the fixture owns, so TearDown clears it; the
        // next test would otherwise start with a dead world as the active one.
        teWorld::SetActive(m_world.get());
    }
    void TearDown() override
    {
        m_world.reset();
        teWorld::SetActive(nullptr);
    }

    /// A preset with emitters, filed in the world as a particle system.
    ParticleSystem* AddSystem()
    {
        // The world holds the one reference at this point. The pointer returned is borrowed and
        // ends with the world or its garbage collection.
        auto* system = new ParticleSystemExplosion();
        m_world->AddEntity(system, ET_PARTICLESYSTEM);
        return system;
    }

    std::unique_ptr<teWorld> m_world;
};

TEST_F(PSystemComponentTest, AddParticleSystemMakesOneComponentAndCountsEachSystemOnce)
{
    auto* owner = new Entity();
    m_world->AddEntity(owner, ET_GENERAL);
    ParticleSystem* first = AddSystem();
    ParticleSystem* second = AddSystem();

    // Comes before the first real system, so a component made too early would be seen.
    owner->AddParticleSystem(nullptr);
    EXPECT_EQ(owner->GetComponent(CT_PARTICLESYSTEM), nullptr) << "a null system makes nothing";

    owner->AddParticleSystem(first);
    owner->AddParticleSystem(second);
    // A second reference here would raise the count checked below from 2 to 3, and the system
    // would outlive its removal from the world.
    owner->AddParticleSystem(first); // held already: no second reference
    EXPECT_EQ(owner->GetComponentCount(), 1);
    auto* component = static_cast<tePSystemComponent*>(owner->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetOwner(), owner);
    EXPECT_EQ(component->GetSystemCount(), 2u);
    EXPECT_EQ(component->GetSystem(0), first);
    EXPECT_EQ(component->GetSystem(1), second);
    // An index past the end gives null, so callers can walk the systems without asking for the
    // count.
    EXPECT_EQ(component->GetSystem(2), nullptr);
    EXPECT_EQ(first->GetRefCount(), 2) << "the world's and the component's";
    EXPECT_EQ(second->GetRefCount(), 2);
}

TEST_F(PSystemComponentTest, SystemsFollowTheOwnersPlaceTurnAndVisibility)
{
    // This owner is not filed in the world, so the test drives it by hand. The system takes on the
    // new values in owner.Update, not in the setters.
    Entity owner;
    ParticleSystem* system = AddSystem();
    owner.AddParticleSystem(system);
    auto* component = static_cast<tePSystemComponent*>(owner.GetComponent(CT_PARTICLESYSTEM));

    owner.SetPosition(3.f, -2.f, 1.f);
    owner.SetRotation(0.f, 0.f, 1.25f);
    owner.Hide();
    owner.Update(0.016f);
    EXPECT_EQ(*system->GetPosition(), D3DXVECTOR3(3.f, -2.f, 1.f));
    EXPECT_EQ(*system->GetRotation(), D3DXVECTOR3(0.f, 0.f, 1.25f));
    EXPECT_FALSE(system->IsShown());

    owner.Show();
    // Position and rotation have a switch each, and both are turned off here. Visibility is still
    // passed on, so the system shows again while it keeps its old place and turn.
    component->SetFollowPosition(false);
    component->SetFollowRotation(false);
    owner.SetPosition(9.f, 9.f, 9.f);
    owner.SetRotation(0.f, 0.f, 0.f);
    owner.Update(0.016f);
    EXPECT_EQ(*system->GetPosition(), D3DXVECTOR3(3.f, -2.f, 1.f)) << "position no longer followed";
    EXPECT_EQ(*system->GetRotation(), D3DXVECTOR3(0.f, 0.f, 1.25f)) << "rotation no longer followed";
    EXPECT_TRUE(system->IsShown());

    owner.DeleteComponents();
}

TEST_F(PSystemComponentTest, TheComponentTakesItsSystemsOutOfTheWorldWhenItGoes)
{
    // Held by a unique_ptr so that the test decides when the owner, and its component with it, is
    // destroyed.
    auto owner = std::make_unique<Entity>();
    ParticleSystem* system = AddSystem();
    owner->AddParticleSystem(system);
    ASSERT_GT(system->GetEmitterCount(), 0u);
    // The emitter must be running first, or finding it stopped later would prove nothing.
    ASSERT_TRUE(system->GetEmitter(0)->IsActive());

    owner.reset(); // deletes the component
    EXPECT_EQ(system->GetRefCount(), 1) << "only the world holds it now";
    EXPECT_FALSE(system->GetEmitter(0)->IsActive()) << "its emitters were stopped";
    // The removal is queued and not done at once, which is why the system can still be looked at
    // here.
    EXPECT_EQ(m_world->GetPendingRemovalCount(), 1u);

    // The id is read first because the system is deleted by the two calls below; its pointer must
    // not be used after them. Update works through the queued removal, and CollectGarbage frees
    // what was taken out.
    const unsigned id = system->GetId();
    m_world->Update(0.f);
    m_world->CollectGarbage();
    EXPECT_EQ(m_world->FindEntity(static_cast<int>(id)), nullptr) << "removed and deleted";
}

} // namespace

TEST_F(PSystemComponentTest, TheBrainColoursTheFirstEmitterOfTheFirstSystem)
{
    Entity owner;
    auto* brain = new teAIComponent(&owner);
    brain->SetParticleColours(true); // no particle-system component yet: nothing happens

    ParticleSystem* system = AddSystem();
    // The second emitter is the control: it must exist so that the test can show it was left
    // alone.
    ASSERT_GE(system->GetEmitterCount(), 2u);
    owner.AddParticleSystem(system);
    ParticleEmitter* first = system->GetEmitter(0);
    // A copy, not the pointer, so that a later change to the emitter cannot change the value
    // compared against.
    const D3DXCOLOR secondBefore = *system->GetEmitter(1)->GetColorEndMin();
    const float v = 128.f / 255.f;
    // The flag changes the end colours alone; the start colours are (v, v, 1, 1) in both cases,
    // with v = 128 / 255, about 0.502.
    struct Case
    {
        bool alternate;
        D3DXCOLOR endMin;
        D3DXCOLOR endMax;
    };
    // The alternate colours come first, so the second case also shows that turning them off sets
    // the end colours back to opaque white.
    for (const Case& c : {Case{true, D3DXCOLOR(1.f, 0.f, 1.f, 0.f), D3DXCOLOR(1.f, 0.f, 0.f, 0.f)},
                          Case{false, D3DXCOLOR(1.f, 1.f, 1.f, 1.f), D3DXCOLOR(1.f, 1.f, 1.f, 1.f)}})
    {
        SCOPED_TRACE(c.alternate);
        brain->SetParticleColours(c.alternate);
        // Both arrays run start min, start max, end min, end max, so the index in a failure
        // message names the colour.
        const D3DXCOLOR* colours[] = {first->GetColorStartMin(), first->GetColorStartMax(), first->GetColorEndMin(),
                                      first->GetColorEndMax()};
        const D3DXCOLOR expected[] = {D3DXCOLOR(v, v, 1.f, 1.f), D3DXCOLOR(v, v, 1.f, 1.f), c.endMin, c.endMax};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(colours[i]->r, expected[i].r) << i;
            EXPECT_FLOAT_EQ(colours[i]->g, expected[i].g) << i;
            EXPECT_FLOAT_EQ(colours[i]->b, expected[i].b) << i;
            EXPECT_FLOAT_EQ(colours[i]->a, expected[i].a) << i;
        }
    }
    const D3DXCOLOR secondAfter = *system->GetEmitter(1)->GetColorEndMin();
    // Compared exactly and not within a tolerance, since nothing should have written to these
    // values.
    EXPECT_EQ(secondAfter.r, secondBefore.r) << "only the first emitter";
    EXPECT_EQ(secondAfter.a, secondBefore.a);
}
