// Enemy brains.
//
// baseAIComponent holds its owner and its target (a reference on each), the owner's rigid body
// and the owner's action component. teAIComponent chases its target with forces, hops until it is
// 12 above it and shoots when close; AIComponentLine rises at a constant speed and shoots when the
// target is close above it. Without a target or an own body they do nothing.
#pragma once

#include "Engine/Scene/Component.h"

class teActionComponent;
class teRigidBody;

class baseAIComponent : public Component
{
public:
    /// Type CT_AI; references the owner; takes the body of the owner's physics component and the
    /// owner's action component (each null when absent). Does not attach itself.
    explicit baseAIComponent(Entity* owner);
    /// Releases the owner and the target, once each.
    ~baseAIComponent() override;

    virtual void SetTarget(Entity* target);
    virtual void Steer();
    virtual void CheckArrival();
    virtual void Move();

    void Update(float dt) override;
    void Render() override;

    Entity* GetTarget() const { return m_target; }
    teRigidBody* GetOwnBody() const { return m_ownBody; }

protected:
    /// Drops the current target, then takes the new one when it has a body.
    void AcquireTarget(Entity* target);
    /// True when both bodies are there to work with.
    bool CanAct() const { return m_target && m_ownBody && m_targetBody; }
    /// teAction::Shoot of the owner's single action, if it has exactly one.
    void Shoot(float value);

    Entity* m_target = nullptr;             ///< referenced
    teRigidBody* m_ownBody = nullptr;       ///< borrowed from the owner's physics component
    teRigidBody* m_targetBody = nullptr;    ///< borrowed from the target's physics component
    teActionComponent* m_actions = nullptr; ///< borrowed from the owner
};

class teAIComponent : public baseAIComponent
{
public:
    /// The base, then attaches itself to the owner.
    explicit teAIComponent(Entity* owner);

    /// The entity to chase; one without a physics body leaves the brain without a target.
    virtual void SetChaseTarget(Entity* target);
    /// Pushes upward while less than 12 above the target.
    virtual void Hop();
    /// The first emitter of the owner's first particle system: a blue-grey start fading to
    /// magenta-red (alternate) or to white. Nothing when the owner has no such emitter.
    virtual void SetParticleColours(bool alternate);

    /// Steer, Hop, CheckArrival.
    void Update(float dt) override;
    /// Pulls toward a point 8 above the target (ten times harder when far off horizontally) and
    /// keeps the speed at most 60.
    void Steer() override;
    /// Within squared distance 1000: shoots with 1.
    void CheckArrival() override;
};

class AIComponentLine : public baseAIComponent
{
public:
    /// The base, then attaches itself to the owner.
    explicit AIComponentLine(Entity* owner);

    /// As teAIComponent::SetChaseTarget.
    void SetTarget(Entity* target) override;
    /// Move, CheckArrival.
    void Update(float dt) override;
    /// Within squared distance 2000 and with the target not below: shoots with 3.
    void CheckArrival() override;
    /// Upward at a constant speed of 10 (needs only the own body).
    void Move() override;
};
