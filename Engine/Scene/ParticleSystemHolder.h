// teParticleSystemHolder: what the scene knows of the particle-system component (CT_PARTICLESYSTEM,
// tePSystemComponent in Engine/Render): it takes systems and colours their first emitter. Entity::AddParticleSystem hands a system
// over through it without depending on the renderer, whose registration supplies the component.
#pragma once

class ParticleSystem;

class teParticleSystemHolder
{
public:
    virtual ~teParticleSystemHolder() = default;
    /// Keeps the system (one reference) and moves it with the component's owner.
    virtual void AddSystem(ParticleSystem* system) = 0;
    /// The start and end colour ranges (r, g, b, a) of the first emitter of the first system;
    /// false when there is none.
    virtual bool SetFirstEmitterColors(const float startMin[4], const float startMax[4], const float endMin[4],
                                       const float endMax[4])
    {
        (void)startMin;
        (void)startMax;
        (void)endMin;
        (void)endMax;
        return false;
    }
};
