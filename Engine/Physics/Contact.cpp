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

namespace
{
/// The contact filter: tePhysicsWorld::ShouldRespond, asked only when a ghost or the player's
/// category is involved (every other contact responds).
inline bool Responds(const teContact& contact, const tePhysicsWorld& world)
{
    const teRigidBody& a = *contact.bodyA;
    const teRigidBody& b = *contact.bodyB;
    if (!a.ghost && !b.ghost && a.CollisionID != 0 && b.CollisionID != 0)
        return true;
    return world.ShouldRespond(&contact);
}

inline void Prepare(teContact& contact, float inverseDt, const tePhysicsWorld& world)
{
    const tePhysicsSettings& settings = world.settings;
    contact.noResponse = !Responds(contact, world);
    teRigidBody& a = *contact.bodyA;
    teRigidBody& b = *contact.bodyB;
    a.asleep = false;
    b.asleep = false;
    ++a.contactCount;
    ++b.contactCount;

    contact.friction = std::sqrt(a.friction * b.friction);
    contact.restitution = std::min(a.restitution, b.restitution);
    contact.rA = contact.point - a.GetCentreOfMass();
    contact.rB = contact.point - b.GetCentreOfMass();
    contact.normalMass = EffectiveMass(a, b, contact.rA, contact.rB, contact.normal);
    const D3DXVECTOR2 tangent(contact.normal.y, -contact.normal.x);
    contact.tangentMass = EffectiveMass(a, b, contact.rA, contact.rB, tangent);

    contact.relativeVelocity = PointVelocity(a, contact.rA) - PointVelocity(b, contact.rB);
    const float vn = Dot(contact.relativeVelocity, contact.normal);
    contact.bias = 0.0f;
    if (contact.penetration > settings.Slop)
        contact.bias = (contact.penetration + 0.01f) * settings.VelocityBias * inverseDt;
    if (vn < settings.VelocityThreshold)
        contact.bias -= contact.restitution * vn;
    contact.normalImpulse = 0.0f;
    contact.tangentImpulse = 0.0f;
}
} // namespace

void teContact::PreStep(float inverseDt, const tePhysicsWorld& world)
{
    Prepare(*this, inverseDt, world);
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
    m_constraints.clear();
}

teContactList* teContactManager::NextList()
{
    if (count == lists.size())
        lists.emplace_back();
    return &lists[count++];
}

void teContactManager::PreStep(float inverseDt, const tePhysicsWorld& world)
{
    m_constraints.clear();
    for (unsigned l = 0; l < count; ++l)
        for (unsigned i = 0; i < lists[l].count; ++i)
        {
            teContact& c = lists[l].contacts[i];
            Prepare(c, inverseDt, world);
            if (c.noResponse)
                continue;
            const teRigidBody& a = *c.bodyA;
            const teRigidBody& b = *c.bodyB;
            m_constraints.push_back({c.bodyA->state, c.bodyB->state, a.invMass, a.invInertia, b.invMass,
                                     b.invInertia, c.normal, c.rA, c.rB, c.normalMass, c.tangentMass,
                                     c.bias, c.friction, c.normalImpulse, c.tangentImpulse, &c});
        }
}

// The arithmetic of teContact::ApplyImpulse, written out on the flat record: with
// v = P m^-1 and w = L I^-1 of each body,
//   dv = (vA + wA x rA) - (vB + wB x rB)
//   normal:  jn' = max(jn - (dv.n - bias) mn, 0);          p = n (jn' - jn)
//   tangent: jt' = clamp(jt - dv.t mt, -mu jn', mu jn');  p = t (jt' - jt),  t = (n.y, -n.x)
//   A: P += p, L += rA x p;   B: P += -p, L += rB x -p
// Every value is formed as the general path forms it, so the results are the same to the bit.
// The bodies were woken by the pre-step, so the impulses need not wake them again.
namespace
{
inline void ApplyConstraintImpulse(teContactConstraint& c)
{
    // The two bodies are distinct: their momenta stay in registers from the first read to the
    // last write.
    float* const sa = c.stateA;
    float* const sb = c.stateB;
    float pAx = sa[TE_STATE_PX], pAy = sa[TE_STATE_PY], lA = sa[TE_STATE_L];
    float pBx = sb[TE_STATE_PX], pBy = sb[TE_STATE_PY], lB = sb[TE_STATE_L];
    const float imA = c.invMassA, iiA = c.invInertiaA, imB = c.invMassB, iiB = c.invInertiaB;
    const float nx = c.normal.x, ny = c.normal.y;
    const float rAx = c.rA.x, rAy = c.rA.y, rBx = c.rB.x, rBy = c.rB.y;

    float wA = lA * iiA;
    float wB = lB * iiB;
    float dvx = (pAx * imA + -wA * rAy) - (pBx * imB + -wB * rBy);
    float dvy = (pAy * imA + wA * rAx) - (pBy * imB + wB * rBx);
    const float vn = dvx * nx + dvy * ny;
    const float oldNormal = c.normalImpulse;
    const float normalImpulse = std::max(oldNormal - (vn - c.bias) * c.normalMass, 0.0f);
    c.normalImpulse = normalImpulse;
    const float dn = normalImpulse - oldNormal;
    float px = nx * dn, py = ny * dn;
    pAx += px;
    pAy += py;
    lA += rAx * py - rAy * px;
    float mx = -px, my = -py;
    pBx += mx;
    pBy += my;
    lB += rBx * my - rBy * mx;

    const float tx = ny, ty = -nx;
    wA = lA * iiA;
    wB = lB * iiB;
    dvx = (pAx * imA + -wA * rAy) - (pBx * imB + -wB * rBy);
    dvy = (pAy * imA + wA * rAx) - (pBy * imB + wB * rBx);
    const float vt = dvx * tx + dvy * ty;
    const float limit = c.friction * normalImpulse;
    const float oldTangent = c.tangentImpulse;
    const float tangentImpulse = std::clamp(oldTangent - vt * c.tangentMass, -limit, limit);
    c.tangentImpulse = tangentImpulse;
    const float dt = tangentImpulse - oldTangent;
    px = tx * dt;
    py = ty * dt;
    pAx += px;
    pAy += py;
    lA += rAx * py - rAy * px;
    mx = -px;
    my = -py;
    pBx += mx;
    pBy += my;
    lB += rBx * my - rBy * mx;

    sa[TE_STATE_PX] = pAx;
    sa[TE_STATE_PY] = pAy;
    sa[TE_STATE_L] = lA;
    sb[TE_STATE_PX] = pBx;
    sb[TE_STATE_PY] = pBy;
    sb[TE_STATE_L] = lB;
}
} // namespace

void teContactManager::ApplyImpulses()
{
    teContactConstraint* const constraints = m_constraints.data();
    const size_t n = m_constraints.size();
    for (size_t i = 0; i < n; ++i)
        ApplyConstraintImpulse(constraints[i]);
}

void teContactManager::StoreImpulses()
{
    for (const teContactConstraint& c : m_constraints)
    {
        c.contact->normalImpulse = c.normalImpulse;
        c.contact->tangentImpulse = c.tangentImpulse;
    }
}

unsigned teContactManager::ContactCount() const
{
    unsigned total = 0;
    for (unsigned l = 0; l < count; ++l)
        total += lists[l].count;
    return total;
}
