// teStateMachineComponent: the script component (CT_SCRIPT) that lets Lua state machines drive
// a particle system frame by frame. Its users build it directly with the owner; it attaches
// itself. Owns its machines; each machine sees the owner as the script global "Self". Main
// thread only.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"

class ParticleSystem;
class teStateMachine;

class teStateMachineComponent : public Component
{
public:
    /// Adds itself to the owner's components (a null owner leaves it unattached).
    explicit teStateMachineComponent(ParticleSystem* owner);
    /// Each machine destroyed and deleted, in order.
    ~teStateMachineComponent() override;

    /// One frame of every machine, in the order added (dt is not used).
    void Update(float dt) override;
    void Render() override {}

    /// A new machine built from the machine file (an engine path) with the owner, appended.
    /// Returns it (an unusable file gives an inert machine, reported on the console).
    teStateMachine* AddStateMachine(const char* file);
    /// Machines are only added; this does nothing.
    void RemoveStateMachine(int) {}
    unsigned GetStateMachineCount() const { return static_cast<unsigned>(m_machines.size()); }
    /// The machine at the index, or null past the end.
    teStateMachine* GetStateMachine(unsigned index) const;
    /// The Component base's owner (the machines keep the particle system they were built with).
    void SetOwner(Entity* owner) { m_owner = owner; }

private:
    std::vector<teStateMachine*> m_machines; ///< owned
    ParticleSystem* m_system = nullptr;      ///< borrowed: "Self" of every machine
};
