// baseTrigger: the invisible rectangle every trigger volume of a level is made of.
//
// A trigger is an entity with a sensor body (collision group 30, empty mask: it meets only
// bodies whose own mask holds group 30); the physics world reports a touching body once per
// step through OnCollision, and the kinds (TriggerKinds.h, DirectiveTrigger.h,
// PostProcessorTrigger.h) decide what that does. The base keeps the bookkeeping the kinds share:
// whether it fired (Triggered), a value of the creator's (Value), its size, and the entering and
// leaving flags of the kinds that act on enter and exit.
//
// Creators place and turn the trigger, call BuildSensor with the size, set the kind's value and
// add it to the world in an updated category (ET_GENERAL): the kinds that act on leaving find the
// exit in their Update. The sensor body belongs to the trigger's physics component.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class teRigidBody;

class baseTrigger : public Entity
{
public:
    baseTrigger();
    ~baseTrigger() override;

    /// Marks the trigger fired (the kinds call it at the end of their own contact handling).
    void OnCollision(const teCollisionInfo& info) override;
    /// UpdateWorldMatrix, then Entity::Update.
    void Update(float dt) override;
    /// The toucher has left (called by the kinds' Update); empty here.
    virtual void OnExit();
    /// An accepted toucher came in; empty here.
    virtual void OnEnter(Entity* toucher);
    /// Stores the size and gives the trigger a physics component with a new sensor body: a box
    /// of half extents (width / 2, height / 2), density 0, at the trigger's position, turned by
    /// its rotation about z, collision group 30, empty mask, added to the active world's physics
    /// world. Nothing more without an active world; a second call replaces the body.
    virtual void BuildSensor(float width, float height);
    virtual void SetValue(int value) { m_value = value; }

    bool IsTriggered() const { return m_triggered != 0; }
    int GetValue() const { return m_value; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    bool IsInside() const { return m_inside != 0; }
    bool IsTouched() const { return m_touched != 0; }
    bool HasExited() const { return m_exited != 0; }
    /// The sensor body, or null before BuildSensor.
    teRigidBody* GetSensorBody() const;

protected:
    /// The toucher's rigid body, or null.
    static teRigidBody* BodyOf(Entity* entity);

    uint8_t m_triggered = 0;
    int32_t m_value = 0;
    float m_height = 1.f;
    float m_width = 1.f;
    uint8_t m_inside = 0;
    uint8_t m_touched = 0; ///< a contact in the current frame
    uint8_t m_exited = 0;
};
