// teParticleSystemHolder: what the scene knows of the particle-system component (CT_PARTICLESYSTEM,
// tePSystemComponent in Engine/Render): it takes systems. Entity::AddParticleSystem hands a system
// over through it without depending on the renderer, whose registration supplies the component.
#pragma once

class ParticleSystem;

class teParticleSystemHolder
{
public:
    virtual ~teParticleSystemHolder() = default;
    /// Keeps the system (one reference) and moves it with the component's owner.
    virtual void AddSystem(ParticleSystem* system) = 0;
};
