/*
 * Keeps a list of particle systems and, on each Update, copies the owner entity's place, rotation
 * and visibility onto them. AddSystem takes a reference that only the destructor gives back, so
 * the raw pointers in the list stay usable in between. Without an owner, Update leaves the systems
 * as they are.
 */
#include "Engine/Render/PSystemComponent.h"

#include <algorithm>

#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

tePSystemComponent::tePSystemComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_PARTICLESYSTEM;
}

tePSystemComponent::~tePSystemComponent()
{
    teWorld* world = teWorld::GetActive();
    while (!m_systems.empty())
    {
        // The pointer leaves the list first, and Release comes last because the id and the
        // emitters are still needed before it.
        ParticleSystem* system = m_systems.back();
        m_systems.pop_back();
        if (world)
            world->RemoveEntity(static_cast<int>(system->GetId()));
        system->KillEmitters();
        system->Release();
    }
}

void tePSystemComponent::AddSystem(ParticleSystem* system)
{
    if (!system || std::find(m_systems.begin(), m_systems.end(), system) != m_systems.end())
        return;
    system->AddRef();
    m_systems.push_back(system);
}

ParticleSystem* tePSystemComponent::GetSystem(unsigned index) const
{
    return index < m_systems.size() ? m_systems[index] : nullptr;
}

void tePSystemComponent::Update(float)
{
    if (!m_owner)
        return;
    for (ParticleSystem* system : m_systems)
    {
        if (m_followPosition)
            system->SetPosition(*m_owner->GetPosition());
        if (m_followRotation)
            system->SetRotation(*m_owner->GetRotation());
        if (m_owner->IsShown())
            system->Show();
        else
            system->Hide();
    }
}

void tePSystemComponent::Render()
{
}

bool tePSystemComponent::SetFirstEmitterColors(const float startMin[4], const float startMax[4],
                                               const float endMin[4], const float endMax[4])
{
    // Reaches only emitter 0 of system 0. False means that one of them is missing and nothing was
    // changed. The arrays are read in the order red, green, blue, alpha.
    ParticleSystem* system = GetSystem(0);
    ParticleEmitter* emitter = system ? system->GetEmitter(0) : nullptr;
    if (!emitter)
        return false;
    const auto colour = [](const float* c) { return D3DXCOLOR(c[0], c[1], c[2], c[3]); };
    emitter->SetColors(colour(startMin), colour(startMax), colour(endMin), colour(endMax));
    return true;
}
