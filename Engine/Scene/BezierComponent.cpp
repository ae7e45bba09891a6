/*
 * Advances a progress value each update, picks the segment from its whole part and evaluates the
 * cubic curve at its fraction. The result goes to the rigid body found at construction, or to the
 * owner when there was none, so a physics component must be attached before this one.
 */
#include "Engine/Scene/BezierComponent.h"

#include <cmath>

#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"

namespace
{

constexpr float SegmentsPerSecond = 0.25f;

} // namespace

teBezierComponent::teBezierComponent(Entity* owner) : teBezierComponentBase(owner)
{
    m_typeId = CT_BEZIER;
    if (!owner)
        return;
    if (auto* physics = static_cast<tePhysicsComponent*>(owner->GetComponent(CT_PHYSICS)))
        m_body = physics->GetBody();
    owner->AddComponent(this);
}

teBezierComponent::~teBezierComponent() = default;

void teBezierComponent::SetProgress(float t)
{
    // A negative progress would index before the first point.
    m_t = t >= 0.f ? t : 0.f;
}

void teBezierComponent::SetOffset(float x, float y, float z)
{
    m_offsetX = x;
    m_offsetY = y;
    m_offsetZ = z;
}

void teBezierComponent::Update(float dt)
{
    if (!m_running)
        return;
    m_t += dt * SegmentsPerSecond;
    // Written as a negated comparison so that NaN, which fails every comparison, is reset to 0 as
    // well.
    if (!(m_t >= 0.f))
        m_t = 0.f;
    const double segment = std::floor(static_cast<double>(m_t));
    const size_t n = m_points.size();
    // Segment k reads points 3k to 3k + 3, so it needs 3k + 4 points. With 7 points, progress 1.5
    // needs 7 and runs; progress 2 needs 10 and stops. Testing in double before the cast keeps a
    // huge progress from becoming a bad index.
    if (segment * 3.0 + 4.0 > static_cast<double>(n))
    {
        // Progress stays past the end, so with the same points Start alone stops again on the next
        // update; Rewind or SetProgress must come first.
        m_running = false;
        return;
    }
    const size_t k = static_cast<size_t>(segment);
    const float u = m_t - static_cast<float>(segment);
    const float v = 1.f - u;
    const D3DXVECTOR3& p0 = m_points[3 * k];
    const D3DXVECTOR3& p1 = m_points[3 * k + 1];
    const D3DXVECTOR3& p2 = m_points[3 * k + 2];
    const D3DXVECTOR3& p3 = m_points[3 * k + 3];
    // The four weights sum to 1; at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float b0 = v * v * v;
    const float b1 = 3.f * u * v * v;
    const float b2 = 3.f * u * u * v;
    const float b3 = u * u * u;
    const D3DXVECTOR3 p(p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3 + m_offsetX,
                        p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3 + m_offsetY,
                        p0.z * b0 + p1.z * b1 + p2.z * b2 + p3.z * b3 + m_offsetZ);
    if (m_body)
    {
        m_body->state[TE_STATE_X] = p.x;
        m_body->state[TE_STATE_Y] = p.y;
        m_body->position = p;
    }
    else if (m_owner)
    {
        m_owner->SetPosition(p);
    }
}

void teBezierComponent::Render()
{
}

void teBezierComponent::WritePathText(FILE* stream)
{
    m_t = 0.f;
    if (!stream)
        return;
    Component::WriteText(stream);
    teUseLine::WriteText(stream);
}

bool teBezierComponent::ReadText(FILE* stream, int entityId, bool noAttach)
{
    const bool attached = Component::ReadText(stream, entityId, noAttach);
    // The points follow the tag in the stream, so they are read even when the component was not
    // attached.
    if (stream)
        teUseLine::ReadText(stream);
    return attached;
}
