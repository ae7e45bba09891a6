// teLifeComponent: decides when an entity's life ends.
//
// It holds a health value and a lifetime clock (and two counter pairs that nothing enables),
// compares each enabled one with its reference every frame and combines the results by AND or OR.
// When the combination is met the owner is removed from the active world, once. Projectiles and
// effects live a fixed number of seconds, characters while their health stays above a threshold.
//
// A comparison kind names the relation that keeps the owner alive; a condition is met (the life
// ends as far as it goes) when that relation does not hold. A comparison with NaN never holds.
#pragma once

#include <cstdint>

#include "Engine/Scene/Component.h"

/// Comparison kinds (scripts see them as the table LifeCAOp).
enum LifeCAOp
{
    LCAO_DEFAULT = 0, ///< in a setter: keep the current kind; in a condition: always met
    LCAO_GREATERTHAN = 1,
    LCAO_GREATEREQUAL = 2,
    LCAO_EQUAL = 3,
    LCAO_LESSTHAN = 4,
    LCAO_LESSEQUAL = 5,
};

/// Combinations of the enabled conditions (scripts see them as the table LifeCLOp).
enum LifeCLOp
{
    LCO_AND = 0, ///< the life ends when every enabled condition is met
    LCO_OR = 1,  ///< the life ends when one enabled condition is met
};

class teLifeComponent : public Component
{
public:
    /// Type CT_LIFE; every condition disabled, combination LCO_OR, removes its owner. Keeps the
    /// owner in its own field (the base's owner stays null); counts no reference and does not
    /// attach itself.
    explicit teLifeComponent(Entity* owner);
    ~teLifeComponent() override = default;

    /// Enables the health condition (alive while health <kind> threshold); kind LCAO_DEFAULT
    /// keeps the current one. The game uses (10, 10, 0, 0): alive while health > 0.
    void SetHealth(float health, float maximum, float threshold, int kind);
    /// Enables the time condition: elapsed := -lifetime, compared with reference (seconds); kind
    /// LCAO_DEFAULT keeps the current one. (seconds, 0, LCAO_LESSTHAN) ends the life after that
    /// many seconds of updates.
    void SetLifetime(float lifetime, float reference, int kind);
    /// absolute: health := amount, unclamped; otherwise health += amount, clamped to
    /// [0, maximum]. GetHealth shows it after the next Update.
    void ChangeHealth(float amount, bool absolute);
    /// Health minus threshold as of the last SetHealth or Update.
    float GetHealth() const { return m_healthAboveThreshold; }
    /// Whether the owner is removed from the world when the life ends (default true).
    void SetRemoveOwner(bool remove) { m_removeOwner = remove; }
    /// LCO_AND or LCO_OR; any other value never ends the life.
    void SetCombination(int combination) { m_combination = combination; }
    bool IsAlive() const { return m_alive; }
    /// Whether the combination was met at the last Update.
    bool GetResult() const { return m_result; }
    Entity* GetLifeOwner() const { return m_lifeOwner; }

    /// Advances the clock by dt seconds, refreshes the derived values and evaluates the
    /// combination; the first time it is met the owner is removed (when so set) and the life
    /// ends. Later updates evaluate but remove nothing.
    void Update(float dt) override;
    /// Nothing.
    void Render() override;

    /// Whether the relation of the kind fails for a and b (kinds outside 1 to 5 always do).
    template <typename T> static bool IsMet(int kind, T a, T b);

private:
    bool Evaluate() const;

    Entity* m_lifeOwner; ///< borrowed
    bool m_alive = true;
    bool m_removeOwner = true;
    int32_t m_combination = LCO_OR;

    bool m_healthEnabled = false;
    float m_maxHealth = 3.4028235e38f;
    float m_healthAboveThreshold = 0.f;
    float m_health = 0.f;
    float m_threshold = 0.f;
    int32_t m_healthKind = LCAO_GREATERTHAN;

    bool m_signedEnabled = false;
    int32_t m_signedLimit = 2147483647;
    int32_t m_signedDifference = 0;
    int32_t m_signedA = 0;
    int32_t m_signedB = 0;
    int32_t m_signedKind = LCAO_GREATERTHAN;

    float m_timeLeft = 0.f;
    bool m_timeEnabled = false;
    float m_elapsed = 0.f;
    float m_duration = 0.f;
    int32_t m_timeKind = LCAO_GREATERTHAN;

    bool m_unsignedEnabled = false;
    uint32_t m_unsignedDifference = 0;
    uint32_t m_unsignedA = 0;
    uint32_t m_unsignedB = 0;
    int32_t m_unsignedKind = LCAO_LESSTHAN;

    bool m_result = false;
};

template <typename T> bool teLifeComponent::IsMet(int kind, T a, T b)
{
    switch (kind)
    {
    case LCAO_GREATERTHAN: return !(a > b);
    case LCAO_GREATEREQUAL: return !(a >= b);
    case LCAO_EQUAL: return !(a == b);
    case LCAO_LESSTHAN: return !(a < b);
    case LCAO_LESSEQUAL: return !(a <= b);
    default: return true;
    }
}
