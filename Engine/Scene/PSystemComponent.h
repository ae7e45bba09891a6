// tePSystemComponent: the particle systems that go with an entity (its trail, its aura, the
// flare of a goal).
//
// The systems themselves live in a world (category ET_PARTICLESYSTEM), which updates and draws
// them; the component counts a reference on each, keeps them at its owner's position and
// rotation and shows or hides them with the owner. When the component goes (its owner was
// removed or deleted) it asks the active world to remove each system and releases it, so an
// effect never outlives what it was attached to. Entity::AddParticleSystem creates the component
// on first use.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"

class Entity;

class tePSystemComponent : public Component
{
public:
    /// Type CT_PARTICLESYSTEM, no systems. Does not attach itself.
    explicit tePSystemComponent(Entity* owner);
    /// Queues the removal of every system from the active world and releases it.
    ~tePSystemComponent() override;

    /// Appends the system and counts a reference on it. Null or a system already held is ignored.
    virtual void AddSystem(Entity* system);
    /// The index-th system in insertion order, or null past the end.
    virtual Entity* GetSystem(unsigned index) const;
    virtual unsigned GetSystemCount() const { return static_cast<unsigned>(m_systems.size()); }

    /// Every system takes the owner's position and rotation (only when they differ, so a system
    /// that does not move is not marked dirty) and the owner's shown state.
    void Update(float dt) override;
    /// Nothing: the world draws the systems.
    void Render() override;

private:
    std::vector<Entity*> m_systems; ///< referenced; owned by their world
};
