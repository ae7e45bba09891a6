/*
 * Sets an actor's start state, turns damage into a negative relative change of health, and
 * refreshes the world matrix after the components have run.
 */
#include "Vexil/Entities/Actor.h"

#include "Engine/Scene/Component.h"
#include "Engine/Scene/LifeComponent.h"

teActor::teActor()
{
    ResetTransform();
    Show();
    m_airborne = 0;
}

void teActor::Damage(int32_t value, Entity* source, float amount)
{
    auto* life = static_cast<teLifeComponent*>(GetComponent(CT_LIFE));
    if (life)
        life->ChangeHealth(-amount, false);
}

void teActor::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}
