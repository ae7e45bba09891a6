// tePSystemComponent: particle systems that follow their entity.
//
// The systems are world entities of their own (category ET_PARTICLESYSTEM), drawn by the world;
// the component only holds one reference on each and, every frame, moves and turns them to its
// owner and shows or hides them with it. When the component goes it asks the active world to
// remove its systems, stops their emitters and releases them. Entity::AddParticleSystem makes the
// component on demand (through the component registry, which the renderer fills); it never
// attaches itself.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/ParticleSystemHolder.h"

class tePSystemComponent : public Component, public teParticleSystemHolder
{
public:
    /// Type CT_PARTICLESYSTEM, no systems, follows position and rotation. Does not attach itself.
    explicit tePSystemComponent(Entity* owner);
    /// From the last system to the first: queued for removal from the active world, emitters
    /// stopped, reference released.
    ~tePSystemComponent() override;

    /// Appends the system and counts a reference on it. Null, or a system held already, is
    /// ignored (a system is released once per holding).
    void AddSystem(ParticleSystem* system) override;
    bool SetFirstEmitterColors(const float startMin[4], const float startMax[4], const float endMin[4],
                               const float endMax[4]) override;
    /// Present for the editors; does nothing.
    virtual void RemoveSystem(int) {}
    /// The system at the index, or null when the index is not below the count.
    ParticleSystem* GetSystem(unsigned index) const;
    unsigned GetSystemCount() const { return static_cast<unsigned>(m_systems.size()); }

    void SetFollowPosition(bool follow) { m_followPosition = follow; }
    void SetFollowRotation(bool follow) { m_followRotation = follow; }
    bool IsFollowingPosition() const { return m_followPosition; }
    bool IsFollowingRotation() const { return m_followRotation; }

    /// Each system in order: the owner's position and rotation (as the follow flags say), then
    /// shown or hidden as the owner is.
    void Update(float dt) override;
    /// Nothing: the world draws the systems.
    void Render() override;

private:
    std::vector<ParticleSystem*> m_systems; ///< one reference each
    bool m_followPosition = true;
    bool m_followRotation = true;
};
