// teActor: the entity of everything in a level that walks, jumps and takes damage. The player and
// the enemies derive from it; it adds a tag and an airborne flag to Entity and routes damage into
// the entity's own life component.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class teActor : public Entity
{
public:
    /// Identity transform, shown, not airborne.
    teActor();

    /// Takes the amount from the life component (CT_LIFE) as a relative change of health; does
    /// nothing without one. The first two arguments are not used here.
    void Damage(int32_t value, Entity* source, float amount) override;
    /// Every component first, then the world matrix.
    void Update(float dt) override;
    /// Present in every actor's table; does nothing.
    virtual void ActorHook(int a, int b, int c) {}

    void SetTag(int32_t tag) { m_tag = tag; }
    int32_t GetTag() const { return m_tag; }

    /// Set by a jump (teAction::Jump refuses to jump while set); landing clears it.
    bool IsAirborne() const { return m_airborne != 0; }
    void SetAirborne(bool airborne) { m_airborne = airborne ? 1 : 0; }

private:
    int32_t m_tag = 0;
    uint8_t m_airborne = 0;
};
