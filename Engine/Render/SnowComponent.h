// teSnowComponent: snow falling above an entity.
//
// Inert until Start, which builds a wide plane emitter of slow grey flakes and hands it to the
// active world as a particle system. Each update then keeps the emitter at a fixed height of 100,
// 20 in front of the owner along z. The component holds a reference on the emitter and, when it
// goes, releases it and asks the active world to remove it.
#pragma once

#include "Engine/Scene/Component.h"

class PlaneEmitter;

class teSnowComponent : public Component
{
public:
    /// Not started, no emitter; attaches itself to the owner.
    explicit teSnowComponent(Entity* owner);
    /// With an emitter: releases it and queues its removal from the active world.
    ~teSnowComponent() override;

    /// Builds and starts the emitter (rate in particles per second) and adds it to the active
    /// world; the game calls it as (20, 5000). A second call, or one without an active world,
    /// does nothing.
    void Start(float firstValue, float rate);
    /// Once started: emitter position := (owner x, 100, owner z - 20).
    void Update(float dt) override;
    /// Nothing: the world draws the emitter.
    void Render() override;

    bool IsStarted() const { return m_started; }
    PlaneEmitter* GetEmitter() const { return m_emitter; }

private:
    bool m_started = false;
    float m_firstValue = 0.f; ///< kept; nothing reads it
    float m_rate = 0.f;
    PlaneEmitter* m_emitter = nullptr; ///< referenced; owned by the world
};
