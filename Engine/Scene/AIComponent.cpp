/*
 * Drives enemies by applying forces or writing momentum to their rigid bodies. The shared base
 * looks up the owner's body and action component once, in its constructor, so both must be
 * attached to the owner before the brain is made. AcquireTarget sets the target and its body as a
 * pair, and CanAct gates the steps that need them. Each brain's Update applies its motion first
 * and then tests the distance, sending a shot through the owner's single action.
 */
#include "Engine/Scene/AIComponent.h"

#include <cmath>

#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ParticleSystemHolder.h"
#include "Engine/Scene/PhysicsComponent.h"

namespace
{

constexpr float AimAbove = 8.f;       ///< the chaser aims this far above its target
constexpr float Pull = 5.f;           ///< force per unit mass toward the aim point
constexpr float FarOff = 20.f;        ///< horizontal distance beyond which the pull is ten-fold
constexpr float FarPullFactor = 10.f;
constexpr float MaxSpeed = 60.f;
constexpr float HopHeight = 12.f;     ///< the chaser pushes upward until this far above
constexpr float HopForce = 40.f;      ///< per unit mass
// Both shooting ranges are squared, to match SquaredDistance: 1000 is about 31.6 units and 2000
// about 44.7.
constexpr float ChaseShootRange2 = 1000.f;
constexpr float LineShootRange2 = 2000.f;
constexpr float LineSpeed = 10.f;

teRigidBody* BodyOf(Entity* entity)
{
    if (!entity)
        return nullptr;
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

/// v / |v|, or (0, 0) for a zero vector.
D3DXVECTOR2 Normalised(const D3DXVECTOR2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.f ? D3DXVECTOR2(v.x / length, v.y / length) : D3DXVECTOR2(0.f, 0.f);
}

float SquaredDistance(const teRigidBody& a, const teRigidBody& b)
{
    const float dx = b.state[TE_STATE_X] - a.state[TE_STATE_X];
    const float dy = b.state[TE_STATE_Y] - a.state[TE_STATE_Y];
    return dx * dx + dy * dy;
}

} // namespace

// --- baseAIComponent ----------------------------------------------------------------------------

baseAIComponent::baseAIComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_AI;
    if (!owner)
        return;
    owner->AddRef();
    m_ownBody = BodyOf(owner);
    m_actions = static_cast<teActionComponent*>(owner->GetComponent(CT_ACTION));
}

baseAIComponent::~baseAIComponent()
{
    if (m_owner)
        m_owner->Release();
    if (m_target)
        m_target->Release();
}

// The base ignores the target. AIComponentLine overrides this, while teAIComponent takes its
// target through SetChaseTarget.
void baseAIComponent::SetTarget(Entity*)
{
}

void baseAIComponent::Steer()
{
}

void baseAIComponent::CheckArrival()
{
}

void baseAIComponent::Move()
{
}

void baseAIComponent::Update(float)
{
}

void baseAIComponent::Render()
{
}

void baseAIComponent::AcquireTarget(Entity* target)
{
    if (m_target)
        m_target->Release();
    // Both pointers are cleared before the lookup, so a null target or one without a body leaves
    // CanAct false instead of keeping a stale pair.
    m_target = nullptr;
    m_targetBody = nullptr;
    teRigidBody* body = BodyOf(target);
    if (!body)
        return;
    m_targetBody = body;
    m_target = target;
    m_target->AddRef();
}

void baseAIComponent::Shoot(float value)
{
    // GetSingleAction gives null for zero or several actions, and teShootAction ignores null, so
    // no further check is needed here.
    if (m_actions)
        teShootAction(m_actions->GetSingleAction(), value);
}

// --- teAIComponent ------------------------------------------------------------------------------

teAIComponent::teAIComponent(Entity* owner) : baseAIComponent(owner)
{
    if (owner)
        owner->AddComponent(this);
}

void teAIComponent::SetChaseTarget(Entity* target)
{
    AcquireTarget(target);
}

void teAIComponent::Update(float)
{
    Steer();
    Hop();
    CheckArrival();
}

void teAIComponent::Steer()
{
    if (!CanAct())
        return;
    teRigidBody& own = *m_ownBody;
    const D3DXVECTOR2 o = own.GetPosition();
    const D3DXVECTOR2 g = m_targetBody->GetPosition();
    // With the owner at (0, 0) and the target at (30, 32), d is (30, 40) and n is (0.6, 0.8), so
    // the base pull is (3, 4) per unit mass.
    const D3DXVECTOR2 d(g.x - o.x, g.y + AimAbove - o.y);
    const D3DXVECTOR2 n = Normalised(d);
    own.ApplyForceAtPoint(n * (Pull * own.mass), o);
    const D3DXVECTOR2 v = own.GetVelocity();
    // The far pull is added to the base pull: beyond 20 units sideways the total is 5 + 50 = 55
    // per unit mass. Height alone does not trigger it.
    if (d.x > FarOff || d.x < -FarOff)
        own.ApplyForceAtPoint(n * (Pull * own.mass * FarPullFactor), o);
    if (v.x * v.x + v.y * v.y > MaxSpeed * MaxSpeed)
    {
        // The state holds momentum, so the capped velocity is multiplied by the mass. The
        // direction is kept: a velocity of (0, 100) becomes (0, 60). The body is marked awake
        // because its state is written directly.
        const D3DXVECTOR2 capped = Normalised(v) * MaxSpeed * own.mass;
        own.state[TE_STATE_PX] = capped.x;
        own.state[TE_STATE_PY] = capped.y;
        own.asleep = false;
    }
}

void teAIComponent::Hop()
{
    if (!CanAct())
        return;
    teRigidBody& own = *m_ownBody;
    // The test is also true when the chaser is below its target. Between 8 and 12 above, this push
    // opposes Steer: straight above at height 10, 40 up against 5 down leaves 35 up per unit mass.
    if (own.state[TE_STATE_Y] - m_targetBody->state[TE_STATE_Y] < HopHeight)
        own.ApplyForceAtPoint(D3DXVECTOR2(0.f, HopForce * own.mass), own.GetPosition());
}

void teAIComponent::CheckArrival()
{
    if (!CanAct())
        return;
    // Nothing here limits the rate; a shot is requested on every update spent within range.
    if (SquaredDistance(*m_ownBody, *m_targetBody) < ChaseShootRange2)
        Shoot(1.f);
}

// --- AIComponentLine ----------------------------------------------------------------------------

AIComponentLine::AIComponentLine(Entity* owner) : baseAIComponent(owner)
{
    if (owner)
        owner->AddComponent(this);
}

void AIComponentLine::SetTarget(Entity* target)
{
    AcquireTarget(target);
}

void AIComponentLine::Update(float)
{
    Move();
    CheckArrival();
}

void AIComponentLine::Move()
{
    if (!m_ownBody)
        return;
    // Momentum is overwritten on every update, which discards sideways motion and any speed gained
    // from other forces. A mass of 2 gives an upward momentum of 20. No target is needed, so the
    // owner rises even without one.
    m_ownBody->asleep = false;
    m_ownBody->state[TE_STATE_PX] = 0.f;
    m_ownBody->state[TE_STATE_PY] = LineSpeed * m_ownBody->mass;
}

void AIComponentLine::CheckArrival()
{
    if (!CanAct())
        return;
    if (SquaredDistance(*m_ownBody, *m_targetBody) < LineShootRange2 &&
        m_targetBody->state[TE_STATE_Y] >= m_ownBody->state[TE_STATE_Y])
        Shoot(3.f);
}

void teAIComponent::SetParticleColours(bool alternate)
{
    auto* holder = m_owner ? dynamic_cast<teParticleSystemHolder*>(m_owner->GetComponent(CT_PARTICLESYSTEM)) : nullptr;
    if (!holder)
        return;
    const float v = 0.50196081f; // 128 / 255
    const float start[4] = {v, v, 1.f, 1.f};
    const float alternateMin[4] = {1.f, 0.f, 1.f, 0.f};
    const float alternateMax[4] = {1.f, 0.f, 0.f, 0.f};
    const float white[4] = {1.f, 1.f, 1.f, 1.f};
    // Both start arguments are the same colour, and white also fills both end arguments. Only the
    // alternate choice passes two different end colours.
    holder->SetFirstEmitterColors(start, start, alternate ? alternateMin : white, alternate ? alternateMax : white);
}
