/*
 * Carries a player's body along a chain of axis-aligned legs. Contact reports set the touched flag
 * and Update clears it at its end, so an update that finds the inside flag set without a fresh
 * touch treats the player as gone. The first contact of a visit puts the body on point 0; later
 * updates step it from point to point. Leaving gives gravity back but does not stop a move under
 * way.
 */
#include "Vexil/Entities/DirectiveTrigger.h"

#include <cmath>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Vexil/Entities/TriggerLinks.h"

namespace
{
constexpr int kPlayerGroup = 0;
constexpr int kLightSphere = 0;

void ZeroMomentum(teRigidBody* body)
{
    // Cleared at entry, on each accepted contact and before each step, so leftover momentum does
    // not add to the scripted movement.
    body->state[TE_STATE_PX] = 0.f;
    body->state[TE_STATE_PY] = 0.f;
    body->asleep = false;
}
} // namespace

void teDirectiveTrigger::AddPoint(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 p = point;
    if (!m_points.empty())
    {
        const D3DXVECTOR3& previous = m_points.back();
        // The comparison uses the stored, already aligned point. After (0, 0), the input (10, 3)
        // is stored as (10, 0); then (12, 9) has dx 2 and dy 9 and becomes (10, 9).
        if (std::fabs(p.x - previous.x) > std::fabs(p.y - previous.y))
            p.y = previous.y;
        else
            p.x = previous.x;
    }
    m_points.push_back(p);
}

D3DXVECTOR3 teDirectiveTrigger::StepToward(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float length)
{
    D3DXVECTOR3 d = to - from;
    const float norm = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negation so that a NaN length also gives the zero step.
    if (!(norm > 0.f))
        return D3DXVECTOR3(0.f, 0.f, 0.f);
    return d * (length / norm);
}

void teDirectiveTrigger::PlaceBody(teRigidBody* body, const D3DXVECTOR3& point)
{
    body->SetPosition(D3DXVECTOR2(point.x, point.y));
    body->position = point;
}

void teDirectiveTrigger::OnCollision(const teCollisionInfo& info)
{
    // A path of one point has nowhere to carry the player.
    if (m_points.size() < 2 || info.otherCollisionID != kPlayerGroup || vxTriggerPlayerMorph(info.other) != kLightSphere)
        return;
    // Both flags must be clear, so contacts repeated during one stay do not restart the path.
    if (!m_touched && !m_inside)
    {
        if (!m_heldBody)
            m_heldBody = BodyOf(info.other);
        if (!m_heldBody)
            return;
        PlaceBody(m_heldBody, m_points[0]);
        m_step = StepToward(m_points[0], m_points[1], m_speed);
        m_heldBody->noGravity = true;
        ZeroMomentum(m_heldBody);
        m_pointIndex = 0;
        m_moving = true;
        OnEnter(info.other);
    }
    m_inside = 1;
    m_touched = 1;
    if (m_heldBody)
        ZeroMomentum(m_heldBody);
}

void teDirectiveTrigger::Update(float dt)
{
    if (!m_touched && m_inside)
        OnExit();
    if (m_moving && m_heldBody && m_pointIndex + 1 < m_points.size())
    {
        ZeroMomentum(m_heldBody);
        const D3DXVECTOR3& target = m_points[m_pointIndex + 1];
        const bool onX = m_step.x != 0.f;
        const float at = onX ? m_heldBody->state[TE_STATE_X] : m_heldBody->state[TE_STATE_Y];
        const float goal = onX ? target.x : target.y;
        const float direction = onX ? m_step.x : m_step.y;
        // Reached when the whole-number parts agree, or when the body has gone past the point
        // (a step longer than one unit can jump over the whole-number match).
        const bool reached = std::trunc(at) == std::trunc(goal) || (goal - at) * direction <= 0.f;
        if (reached)
        {
            // Snapping to the target drops any overshoot, so errors do not add up over the legs.
            PlaceBody(m_heldBody, target);
            ++m_pointIndex;
            if (m_pointIndex + 1 < m_points.size())
                m_step = StepToward(m_points[m_pointIndex], m_points[m_pointIndex + 1], m_speed * dt);
            else
            {
                m_moving = false;
                m_pointIndex = 0;
            }
        }
        else
        {
            m_heldBody->state[TE_STATE_X] += m_step.x;
            m_heldBody->state[TE_STATE_Y] += m_step.y;
            m_heldBody->position += m_step;
        }
    }
    m_touched = 0;
    baseTrigger::Update(dt);
}

void teDirectiveTrigger::OnExit()
{
    m_touched = 0;
    m_inside = 0;
    if (m_heldBody)
        m_heldBody->noGravity = false;
}
