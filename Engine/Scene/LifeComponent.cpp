/*
 * Setters store a value, its reference and a comparison kind and switch that condition on. Update
 * then advances the clock, refreshes the derived differences, lets Evaluate combine the enabled
 * conditions and, the first time they are met, has the active world remove the owner by id.
 * ChangeHealth alters just the stored health, so a drop to zero ends no life before the next
 * Update.
 */
#include "Engine/Scene/LifeComponent.h"

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

teLifeComponent::teLifeComponent(Entity* owner) : m_lifeOwner(owner)
{
    m_typeId = CT_LIFE;
}

void teLifeComponent::SetHealth(float health, float maximum, float threshold, int kind)
{
    m_healthEnabled = true;
    if (kind != LCAO_DEFAULT)
        m_healthKind = kind;
    m_maxHealth = maximum;
    m_health = health;
    m_threshold = threshold;
    m_healthAboveThreshold = health - threshold;
}

void teLifeComponent::SetLifetime(float lifetime, float reference, int kind)
{
    m_timeEnabled = true;
    if (kind != LCAO_DEFAULT)
        m_timeKind = kind;
    // The clock starts below its reference and counts up: lifetime 2 with reference 0 and
    // LCAO_LESSTHAN starts at -2, and the condition is met once two seconds of dt bring it to 0.
    m_elapsed = -lifetime;
    m_duration = reference;
}

void teLifeComponent::ChangeHealth(float amount, bool absolute)
{
    if (absolute)
    {
        m_health = amount;
        return;
    }
    m_health += amount;
    if (m_health > m_maxHealth)
        m_health = m_maxHealth;
    if (m_health < 0.f)
        m_health = 0.f;
}

bool teLifeComponent::Evaluate() const
{
    // The conditions in a fixed order; AND stops at the first one not met, OR at the first met.
    const bool enabled[] = {m_healthEnabled, m_signedEnabled, m_timeEnabled, m_unsignedEnabled};
    const bool met[] = {
        m_healthEnabled && IsMet(m_healthKind, m_health, m_threshold),
        m_signedEnabled && IsMet(m_signedKind, m_signedA, m_signedB),
        m_timeEnabled && IsMet(m_timeKind, m_elapsed, m_duration),
        m_unsignedEnabled && IsMet(m_unsignedKind, m_unsignedA, m_unsignedB),
    };
    if (m_combination != LCO_AND && m_combination != LCO_OR)
        return false;
    // Stays false when no condition is enabled, so such a component never ends a life, under
    // LCO_AND as well.
    bool result = false;
    for (int i = 0; i < 4; ++i)
    {
        if (!enabled[i])
            continue;
        result = met[i];
        if (m_combination == LCO_AND ? !result : result)
            break;
    }
    return result;
}

void teLifeComponent::Update(float dt)
{
    // Differences wrap as the counters do.
    m_signedDifference = static_cast<int32_t>(static_cast<uint32_t>(m_signedA) -
                                              static_cast<uint32_t>(m_signedB));
    m_elapsed += dt;
    m_healthAboveThreshold = m_health - m_threshold;
    m_timeLeft = m_elapsed - m_duration;
    m_unsignedDifference = m_unsignedB - m_unsignedA;

    m_result = Evaluate();
    if (!m_result || !m_alive)
        return;
    if (m_removeOwner && m_lifeOwner)
    {
        teWorld* world = teWorld::GetActive();
        if (world)
            world->RemoveEntity(static_cast<int>(m_lifeOwner->GetId()));
    }
    // Cleared even when no world is active or removal is switched off, so the removal is not tried
    // again later.
    m_alive = false;
}

void teLifeComponent::Render() {}
