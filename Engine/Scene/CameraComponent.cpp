/*
 * Computes a target point from the owner's body on each update and moves the camera most of the
 * way there. The body is looked up every time, so the physics component may be attached after the
 * camera component. The position kept from one update feeds the dead zone of the next.
 */
#include "Engine/Scene/CameraComponent.h"

#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"

namespace
{

constexpr float DeadZone = 0.01f;       ///< body movement below this keeps the previous x / y
constexpr float LookAheadLimit = 50.f;  ///< speed clamp for the look-ahead
constexpr float LookAheadScale = 0.02f * 3.5f;
constexpr float HeightAbove = 5.f;
constexpr float DistanceBehind = 30.f;
constexpr float Remaining = 0.05f;      ///< share of the distance to the target left per update
constexpr float TurnScale = -2.5e-6f;

void AttachAndHold(Component* component, Entity* owner)
{
    if (!owner)
        return;
    owner->AddComponent(component);
    owner->AddRef();
}

} // namespace

teCameraComponent::teCameraComponent(Entity* owner) : Component(owner)
{
    AttachAndHold(this, owner);
}

teCameraComponent::~teCameraComponent()
{
    if (m_owner)
        m_owner->Release();
}

void teCameraComponent::Update(float)
{
    if (!m_camera || !m_owner)
        return;
    auto* physics = static_cast<tePhysicsComponent*>(m_owner->GetComponent(CT_PHYSICS));
    if (!physics || !physics->GetBody())
        return;
    const teRigidBody& body = *physics->GetBody();

    float x = body.position.x;
    float y = body.position.y;
    const float z = body.position.z;
    // A dead zone keeps the target from jittering with a body that barely moves.
    const float dx = x - m_lastX;
    // The kept value is compared, not the last raw one, so slow drift is not lost: from 10, a body
    // at 10.005 still counts as 10, but at 10.02 the target moves.
    if (dx > -DeadZone && dx < DeadZone)
        x = m_lastX;
    const float dy = y - m_lastY;
    if (dy > -DeadZone && dy < DeadZone)
        y = m_lastY;

    // Velocity is momentum times inverse mass. Only the look-ahead uses the clamped copy; the turn
    // below uses the full vx.
    const float vx = body.state[TE_STATE_PX] * body.invMass;
    float lookAhead = vx;
    if (lookAhead < -LookAheadLimit)
        lookAhead = -LookAheadLimit;
    else if (lookAhead > LookAheadLimit)
        lookAhead = LookAheadLimit;

    // At the clamp of 50 the look-ahead is 50 * 0.07 = 3.5 units.
    const float tx = x + lookAhead * LookAheadScale;
    const float ty = y + HeightAbove;
    const float tz = z + DistanceBehind;
    const D3DXVECTOR3 camera = *m_camera->GetPosition();
    // Each update leaves 5% of the gap: a camera at 0 with its target at 100 moves to 95, then
    // 99.75. The share is per update and does not depend on the frame time.
    m_camera->SetPosition(tx + (camera.x - tx) * Remaining, ty + (camera.y - ty) * Remaining,
                          tz + (camera.z - tz) * Remaining);
    // The turn is odd in vx, so it flips with the direction, and grows roughly with the cube: vx
    // 20 gives 20 * 401 * -2.5e-6, about -0.02.
    m_camera->SetRotationY(vx * (vx * vx + 1.f) * TurnScale, true);

    m_lastX = x;
    m_lastY = y;
    m_lastZ = z;
}

void teCameraComponent::Render()
{
}

teKolmCameraComponent::teKolmCameraComponent(Entity* owner) : Component(owner)
{
    AttachAndHold(this, owner);
}

teKolmCameraComponent::~teKolmCameraComponent()
{
    if (m_owner)
        m_owner->Release();
}

void teKolmCameraComponent::Update(float)
{
}

void teKolmCameraComponent::Render()
{
}
