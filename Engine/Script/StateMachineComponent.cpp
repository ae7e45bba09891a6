/*
 * Owns the state machines of one particle system and steps them in the order added, passing that
 * system to each as its script owner.
 */
#include "Engine/Script/StateMachineComponent.h"

#include "Engine/Render/ParticleSystem.h"
#include "Engine/Script/StateMachine.h"

teStateMachineComponent::teStateMachineComponent(ParticleSystem* owner) : Component(owner), m_system(owner)
{
    m_typeId = CT_SCRIPT;
    if (owner)
        owner->AddComponent(this);
}

teStateMachineComponent::~teStateMachineComponent()
{
    for (teStateMachine* machine : m_machines)
    {
        // The destructor calls Destroy again, which then finds nothing left to free.
        machine->Destroy();
        delete machine;
    }
    m_machines.clear();
}

void teStateMachineComponent::Update(float)
{
    for (teStateMachine* machine : m_machines)
        machine->Update();
}

teStateMachine* teStateMachineComponent::AddStateMachine(const char* file)
{
    auto* machine = new teStateMachine(file, m_system);
    // Inert machines are kept too, so they count towards the indices.
    m_machines.push_back(machine);
    return machine;
}

teStateMachine* teStateMachineComponent::GetStateMachine(unsigned index) const
{
    return index < m_machines.size() ? m_machines[index] : nullptr;
}
