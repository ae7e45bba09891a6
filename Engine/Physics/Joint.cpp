#include "Engine/Physics/Joint.h"

#include <cmath>

#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/RigidBody.h"

using namespace tePhysicsMath;

namespace
{
/// The point (p.x, p.y, 0, 1) times m, without division by w.
D3DXVECTOR2 TransformPoint(const D3DXVECTOR2& p, const D3DXMATRIX& m)
{
    return D3DXVECTOR2(p.x * m._11 + p.y * m._21 + m._41, p.x * m._12 + p.y * m._22 + m._42);
}

D3DXVECTOR2 LocalAnchor(const teRigidBody& body, const D3DXVECTOR2& worldAnchor)
{
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &body.worldMatrix))
        return worldAnchor - body.GetPosition();
    return TransformPoint(worldAnchor, inverse);
}

D3DXVECTOR2 PointVelocity(const teRigidBody& body, const D3DXVECTOR2& r)
{
    return body.GetVelocity() + Cross(body.GetAngularVelocity(), r);
}
} // namespace

teJoint::teJoint(teRigidBody* b1, teRigidBody* b2, const D3DXVECTOR2& worldAnchor)
    : body1(b1), body2(b2), anchor(worldAnchor)
{
    localAnchor1 = LocalAnchor(*b1, worldAnchor);
    localAnchor2 = LocalAnchor(*b2, worldAnchor);
    D3DXMatrixIdentity(&M);
}

// K = [m1 + m2 + i1 r1y^2 + i2 r2y^2,   -i1 r1x r1y - i2 r2x r2y]
//     [-i1 r1x r1y - i2 r2x r2y,        m1 + m2 + i1 r1x^2 + i2 r2x^2]
// M = K^-1 (zero when K is singular: two bodies that cannot move); bias pulls body 1's anchor
// towards body 2's by biasFactor of the gap per step.
void teJoint::PreStep(float inverseDt)
{
    if (body1->asleep && body2->asleep)
    {
        P = D3DXVECTOR2(0.0f, 0.0f);
        return;
    }
    body1->asleep = false;
    body2->asleep = false;
    const float c1 = std::cos(body1->GetAngle()), s1 = std::sin(body1->GetAngle());
    const float c2 = std::cos(body2->GetAngle()), s2 = std::sin(body2->GetAngle());
    r1 = Rotate(localAnchor1, c1, s1);
    r2 = Rotate(localAnchor2, c2, s2);

    const float m1 = body1->invMass, m2 = body2->invMass;
    const float i1 = body1->invInertia, i2 = body2->invInertia;
    const float k11 = m1 + m2 + i1 * r1.y * r1.y + i2 * r2.y * r2.y;
    const float k12 = -i1 * r1.x * r1.y - i2 * r2.x * r2.y;
    const float k22 = m1 + m2 + i1 * r1.x * r1.x + i2 * r2.x * r2.x;
    D3DXMatrixIdentity(&M);
    const float det = k11 * k22 - k12 * k12;
    if (det != 0.0f && std::isfinite(det))
    {
        const float inv = 1.0f / det;
        M._11 = k22 * inv;
        M._12 = -k12 * inv;
        M._21 = -k12 * inv;
        M._22 = k11 * inv;
    }
    else
        M._11 = M._12 = M._21 = M._22 = 0.0f;
    M._11 += softness;
    M._22 += softness;

    const D3DXVECTOR2 p1 = body1->GetPosition() + r1;
    const D3DXVECTOR2 p2 = body2->GetPosition() + r2;
    bias = (p2 - p1) * (biasFactor * inverseDt);

    body1->ApplyImpulseAtPoint(P, p1);
    body2->ApplyImpulseAtPoint(-P, p2);
}

void teJoint::ApplyImpulse()
{
    if (body1->asleep && body2->asleep)
        return;
    const D3DXVECTOR2 dv = PointVelocity(*body1, r1) - PointVelocity(*body2, r2);
    const D3DXVECTOR2 s = bias - dv - P * softness;
    const D3DXVECTOR2 impulse(s.x * M._11 + s.y * M._21, s.x * M._12 + s.y * M._22);
    body1->ApplyImpulseAtPoint(impulse, body1->GetPosition() + r1);
    body2->ApplyImpulseAtPoint(-impulse, body2->GetPosition() + r2);
    P += impulse;
}
