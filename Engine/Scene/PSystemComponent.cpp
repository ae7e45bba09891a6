/*
 * Makes a set of particle-system entities follow their owner. Entity::AddParticleSystem finds or
 * creates the component and hands it the system, which is then held by one counted reference. Each
 * Update copies the owner's position, rotation and shown state to the systems, and destruction
 * gives the references back.
 */
#include "Engine/Scene/PSystemComponent.h"

#include <algorithm>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

tePSystemComponent::tePSystemComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_PARTICLESYSTEM;
}

tePSystemComponent::~tePSystemComponent()
{
    teWorld* world = teWorld::GetActive();
    for (Entity* system : m_systems)
    {
        // Removal comes before Release because the reference held here keeps the system valid
        // while its id is read. With no active world the reference is still released.
        if (world)
            world->RemoveEntity(static_cast<int>(system->GetId()));
        system->Release();
    }
}

void tePSystemComponent::AddSystem(Entity* system)
{
    if (!system || std::find(m_systems.begin(), m_systems.end(), system) != m_systems.end())
        return;
    system->AddRef();
    m_systems.push_back(system);
}

Entity* tePSystemComponent::GetSystem(unsigned index) const
{
    return index < m_systems.size() ? m_systems[index] : nullptr;
}

void tePSystemComponent::Update(float)
{
    if (!m_owner)
        return;
    const D3DXVECTOR3 position = *m_owner->GetPosition();
    const D3DXVECTOR3 rotation = *m_owner->GetRotation();
    for (Entity* system : m_systems)
    {
        if (*system->GetPosition() != position)
            system->SetPosition(position);
        if (*system->GetRotation() != rotation)
            system->SetRotation(rotation);
        if (m_owner->IsShown())
            system->Show();
        else
            system->Hide();
    }
}

void tePSystemComponent::Render() {}

void Entity::AddParticleSystem(Entity* system)
{
    if (!system)
        return;
    auto* component = static_cast<tePSystemComponent*>(GetComponent(CT_PARTICLESYSTEM));
    if (!component)
    {
        component = static_cast<tePSystemComponent*>(teCreateComponent(CT_PARTICLESYSTEM, this));
        if (!component)
            return;
        // A non-zero result means the entity did not take the component, so it is deleted here; it
        // holds no systems yet.
        if (AddComponent(component) != 0)
        {
            delete component;
            return;
        }
    }
    component->AddSystem(system);
}
