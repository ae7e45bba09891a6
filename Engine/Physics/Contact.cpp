#include "Engine/Physics/Contact.h"

#include <algorithm>
#include <cmath>

#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"

using namespace tePhysicsMath;

namespace
{
/// Velocity of the body's material point at arm r from its centre of mass.
D3DXVECTOR2 PointVelocity(const teRigidBody& body, const D3DXVECTOR2& r)
{
    return body.GetVelocity() + Cross(body.GetAngularVelocity(), r);
}

float EffectiveMass(const teRigidBody& a, const teRigidBody& b, const D3DXVECTOR2& rA,
                    const D3DXVECTOR2& rB, const D3DXVECTOR2& axis)
{
    const float ca = Cross(rA, axis);
    const float cb = Cross(rB, axis);
    const float k = a.invMass + b.invMass + a.invInertia * ca * ca + b.invInertia * cb * cb;
    return k > 0.0f ? 1.0f / k : 0.0f;
}
} // namespace

void teContact::Init(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n, const D3DXVECTOR2& p,
                     float depth)
{
    bodyA = a;
    bodyB = b;
    normal = n;
    point = p;
    penetration = depth;
    noResponse = false;
    normalImpulse = tangentImpulse = 0.0f;
}

void teContact::PreStep(float inverseDt, const tePhysicsWorld& world)
{
    const tePhysicsSettings& settings = world.settings;
    noResponse = !world.ShouldRespond(this);
    teRigidBody& a = *bodyA;
    teRigidBody& b = *bodyB;
    a.asleep = false;
    b.asleep = false;
    ++a.contactCount;
    ++b.contactCount;

    friction = std::sqrt(a.friction * b.friction);
    restitution = std::min(a.restitution, b.restitution);
    rA = point - a.GetCentreOfMass();
    rB = point - b.GetCentreOfMass();
    normalMass = EffectiveMass(a, b, rA, rB, normal);
    const D3DXVECTOR2 tangent(normal.y, -normal.x);
    tangentMass = EffectiveMass(a, b, rA, rB, tangent);

    relativeVelocity = PointVelocity(a, rA) - PointVelocity(b, rB);
    const float vn = Dot(relativeVelocity, normal);
    bias = 0.0f;
    if (penetration > settings.Slop)
        bias = (penetration + 0.01f) * settings.VelocityBias * inverseDt;
    if (vn < settings.VelocityThreshold)
        bias -= restitution * vn;
    normalImpulse = 0.0f;
    tangentImpulse = 0.0f;
}

void teContact::ApplyImpulse()
{
    if (noResponse)
        return;
    teRigidBody& a = *bodyA;
    teRigidBody& b = *bodyB;

    D3DXVECTOR2 dv = PointVelocity(a, rA) - PointVelocity(b, rB);
    const float vn = Dot(dv, normal);
    const float oldNormal = normalImpulse;
    normalImpulse = std::max(oldNormal - (vn - bias) * normalMass, 0.0f);
    const D3DXVECTOR2 pn = normal * (normalImpulse - oldNormal);
    a.ApplyImpulseAtPoint(pn, point);
    b.ApplyImpulseAtPoint(-pn, point);

    const D3DXVECTOR2 tangent(normal.y, -normal.x);
    dv = PointVelocity(a, rA) - PointVelocity(b, rB);
    const float vt = Dot(dv, tangent);
    const float limit = friction * normalImpulse;
    const float oldTangent = tangentImpulse;
    tangentImpulse = std::clamp(oldTangent - vt * tangentMass, -limit, limit);
    const D3DXVECTOR2 pt = tangent * (tangentImpulse - oldTangent);
    a.ApplyImpulseAtPoint(pt, point);
    b.ApplyImpulseAtPoint(-pt, point);
}

teContact* teContactList::Append(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n,
                                 const D3DXVECTOR2& p, float depth)
{
    if (count == contacts.size())
        contacts.resize(contacts.empty() ? InitialCapacity : contacts.size() * 2);
    teContact* contact = &contacts[count++];
    contact->Init(a, b, n, p, depth);
    return contact;
}

void teContactList::ApplyImpulses()
{
    for (unsigned i = 0; i < count; ++i)
        contacts[i].ApplyImpulse();
}

void teContactManager::Clear()
{
    for (teContactList& list : lists)
        list.count = 0;
    count = 0;
}

teContactList* teContactManager::NextList()
{
    if (count == lists.size())
        lists.emplace_back();
    return &lists[count++];
}

void teContactManager::PreStep(float inverseDt, const tePhysicsWorld& world)
{
    for (unsigned l = 0; l < count; ++l)
        for (unsigned i = 0; i < lists[l].count; ++i)
            lists[l].contacts[i].PreStep(inverseDt, world);
}

void teContactManager::ApplyImpulses()
{
    for (unsigned l = 0; l < count; ++l)
        lists[l].ApplyImpulses();
}

unsigned teContactManager::ContactCount() const
{
    unsigned total = 0;
    for (unsigned l = 0; l < count; ++l)
        total += lists[l].count;
    return total;
}
