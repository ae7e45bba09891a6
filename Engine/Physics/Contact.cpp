#include "Engine/Physics/Contact.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

void teContactList::Grow()
{
    contacts.resize(contacts.empty() ? InitialCapacity : contacts.size() * 2);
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
    m_plan.clear();
    m_waveStarts.clear();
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
    m_bodies.clear();
    // Bodies are numbered as the constraints meet them (solverIndex: 1 + the number; 0 for none).
    for (unsigned l = 0; l < count; ++l)
        for (unsigned i = 0; i < lists[l].count; ++i)
        {
            teContact& c = lists[l].contacts[i];
            c.bodyA->solverIndex = 0;
            c.bodyB->solverIndex = 0;
        }
    m_bodyCount = 0;
    const auto number = [this](teRigidBody& body) {
        if (body.solverIndex == 0)
            body.solverIndex = ++m_bodyCount;
        return body.solverIndex - 1;
    };
    for (unsigned l = 0; l < count; ++l)
        for (unsigned i = 0; i < lists[l].count; ++i)
        {
            teContact& c = lists[l].contacts[i];
            Prepare(c, inverseDt, world);
            if (c.noResponse)
                continue;
            teRigidBody& a = *c.bodyA;
            teRigidBody& b = *c.bodyB;
            m_bodies.push_back(number(a));
            m_bodies.push_back(number(b));
            m_constraints.push_back({c.bodyA->state,
                                     c.bodyB->state,
                                     {a.invMass, a.invMass, b.invMass, b.invMass},
                                     {a.invInertia, b.invInertia, 0.0f, 0.0f},
                                     {-c.rA.y, c.rA.x, -c.rB.y, c.rB.x},
                                     {c.rA.x, c.rB.x, 0.0f, 0.0f},
                                     {c.rA.y, c.rB.y, 0.0f, 0.0f},
                                     {c.normal.x, c.normal.y, 0.0f, 0.0f},
                                     {c.normal.y, -c.normal.x, 0.0f, 0.0f},
                                     c.normalMass,
                                     c.tangentMass,
                                     c.bias,
                                     c.friction,
                                     c.normalImpulse,
                                     c.tangentImpulse,
                                     &c});
        }
    PlanWaves();
}

void teContactManager::PlanWaves()
{
    const size_t n = m_constraints.size();
    // Each constraint's wave, and each body's first and last wave.
    m_bodyWave.assign(m_bodyCount, 0u);
    m_bodyFirstWave.assign(m_bodyCount, ~0u);
    m_waves.resize(n);
    m_waveStarts.clear();
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned bodyA = m_bodies[2 * i];
        const unsigned bodyB = m_bodies[2 * i + 1];
        unsigned& a = m_bodyWave[bodyA];
        unsigned& b = m_bodyWave[bodyB];
        const unsigned wave = a > b ? a : b;
        a = b = wave + 1;
        m_bodyFirstWave[bodyA] = std::min(m_bodyFirstWave[bodyA], wave);
        m_bodyFirstWave[bodyB] = std::min(m_bodyFirstWave[bodyB], wave);
        m_waves[i] = wave;
        if (wave >= m_waveStarts.size())
            m_waveStarts.resize(wave + 1, 0u);
        ++m_waveStarts[wave];
    }
    // A pass may start this many waves after the one before it: every body's last wave of a pass
    // then comes before its first wave of the next.
    m_passShift = 1;
    for (unsigned body = 0; body < m_bodyCount; ++body)
        m_passShift = std::max(m_passShift, m_bodyWave[body] - m_bodyFirstWave[body]);
    // A counting sort: the waves' starts, then each constraint to its wave's next free place.
    unsigned start = 0;
    for (unsigned& entry : m_waveStarts)
    {
        const unsigned size = entry;
        entry = start;
        start += size;
    }
    m_waveStarts.push_back(start);
    m_plan.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_plan[m_waveStarts[m_waves[i]]++] = static_cast<unsigned>(i);
    // The starts have moved on to the next wave's: shift them back.
    for (size_t w = m_waveStarts.size() - 1; w > 0; --w)
        m_waveStarts[w] = m_waveStarts[w - 1];
    m_waveStarts[0] = 0;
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
#if defined(__SSE2__)
/// One axis of a contact's impulse, the two bodies side by side in the lanes: P = (PA, PB) and
/// L = (LA, LB). Returns the new running total through `total` after `limit` turns the raw
/// value into it.
template <typename Limit>
inline void AxisImpulse(const teContactConstraint& c, const __m128 axis, float target, float mass,
                        float& total, Limit limit, __m128& P, __m128& L)
{
    const __m128 im = _mm_loadu_ps(c.invMass);
    const __m128 w = _mm_mul_ps(L, _mm_loadu_ps(c.invInertia));           // wA, wB
    const __m128 ww = _mm_unpacklo_ps(w, w);                               // wA, wA, wB, wB
    const __m128 pv = _mm_add_ps(_mm_mul_ps(P, im), _mm_mul_ps(ww, _mm_loadu_ps(c.arm)));
    const __m128 dv = _mm_sub_ps(pv, _mm_movehl_ps(pv, pv));               // dv.x, dv.y
    const __m128 t = _mm_mul_ps(dv, axis);
    const float v = _mm_cvtss_f32(t) + _mm_cvtss_f32(_mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1)));
    const float old = total;
    total = limit(old - (v - target) * mass);
    const __m128 p = _mm_mul_ps(axis, _mm_set1_ps(total - old));          // p.x, p.y
    const __m128 both = _mm_movelh_ps(p, _mm_xor_ps(p, _mm_set1_ps(-0.0f))); // p, -p
    P = _mm_add_ps(P, both);
    const __m128 py = _mm_shuffle_ps(both, both, _MM_SHUFFLE(3, 1, 3, 1)); // p.y, -p.y
    const __m128 px = _mm_shuffle_ps(both, both, _MM_SHUFFLE(2, 0, 2, 0)); // p.x, -p.x
    L = _mm_add_ps(L, _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(c.armX), py), _mm_mul_ps(_mm_loadu_ps(c.armY), px)));
}

inline void ApplyConstraintImpulse(teContactConstraint& c)
{
    float* const sa = c.stateA;
    float* const sb = c.stateB;
    __m128 P = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(sa + TE_STATE_PX)),
                            reinterpret_cast<const __m64*>(sb + TE_STATE_PX));
    __m128 L = _mm_unpacklo_ps(_mm_load_ss(sa + TE_STATE_L), _mm_load_ss(sb + TE_STATE_L));
    // std::max(raw, 0) without a branch: MAXSS gives its second operand unless the first is
    // larger, so a negative zero and a NaN pass as they do through std::max.
    AxisImpulse(c, _mm_loadu_ps(c.normal), c.bias, c.normalMass, c.normalImpulse,
                [](float raw) { return _mm_cvtss_f32(_mm_max_ss(_mm_setzero_ps(), _mm_set_ss(raw))); }, P, L);
    const float limit = c.friction * c.normalImpulse;
    AxisImpulse(c, _mm_loadu_ps(c.tangent), 0.0f, c.tangentMass, c.tangentImpulse,
                [limit](float raw) { return std::clamp(raw, -limit, limit); }, P, L);
    _mm_storel_pi(reinterpret_cast<__m64*>(sa + TE_STATE_PX), P);
    _mm_storeh_pi(reinterpret_cast<__m64*>(sb + TE_STATE_PX), P);
    _mm_store_ss(sa + TE_STATE_L, L);
    _mm_store_ss(sb + TE_STATE_L, _mm_shuffle_ps(L, L, _MM_SHUFFLE(1, 1, 1, 1)));
}
#else
/// One axis of a contact's impulse, body by body (see the lane version above).
template <typename Limit>
inline void AxisImpulse(const teContactConstraint& c, const float* axis, float target, float mass,
                        float& total, Limit limit, float* P, float* L)
{
    const float wA = L[0] * c.invInertia[0];
    const float wB = L[1] * c.invInertia[1];
    const float dvx = (P[0] * c.invMass[0] + wA * c.arm[0]) - (P[2] * c.invMass[2] + wB * c.arm[2]);
    const float dvy = (P[1] * c.invMass[1] + wA * c.arm[1]) - (P[3] * c.invMass[3] + wB * c.arm[3]);
    const float v = dvx * axis[0] + dvy * axis[1];
    const float old = total;
    total = limit(old - (v - target) * mass);
    const float d = total - old;
    const float px = axis[0] * d, py = axis[1] * d;
    P[0] += px;
    P[1] += py;
    P[2] += -px;
    P[3] += -py;
    L[0] += c.armX[0] * py - c.armY[0] * px;
    L[1] += c.armX[1] * -py - c.armY[1] * -px;
}

inline void ApplyConstraintImpulse(teContactConstraint& c)
{
    float* const sa = c.stateA;
    float* const sb = c.stateB;
    float P[4] = {sa[TE_STATE_PX], sa[TE_STATE_PY], sb[TE_STATE_PX], sb[TE_STATE_PY]};
    float L[2] = {sa[TE_STATE_L], sb[TE_STATE_L]};
    AxisImpulse(c, c.normal, c.bias, c.normalMass, c.normalImpulse,
                [](float raw) { return std::max(raw, 0.0f); }, P, L);
    const float limit = c.friction * c.normalImpulse;
    AxisImpulse(c, c.tangent, 0.0f, c.tangentMass, c.tangentImpulse,
                [limit](float raw) { return std::clamp(raw, -limit, limit); }, P, L);
    sa[TE_STATE_PX] = P[0];
    sa[TE_STATE_PY] = P[1];
    sb[TE_STATE_PX] = P[2];
    sb[TE_STATE_PY] = P[3];
    sa[TE_STATE_L] = L[0];
    sb[TE_STATE_L] = L[1];
}
#endif
} // namespace

// Where the processor has AVX the same operations run VEX-encoded: three-operand forms need
// fewer register copies, so more impulses are in flight at once; the values are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx", "default")))
#endif
void teContactManager::ApplyImpulses(unsigned passes)
{
    teContactConstraint* const constraints = m_constraints.data();
    const unsigned* const plan = m_plan.data();
    const unsigned* const starts = m_waveStarts.data();
    const unsigned waves = static_cast<unsigned>(m_waveStarts.size()) - 1;
    if (m_waveStarts.empty() || waves == 0 || passes == 0)
        return;
    // Step t runs wave t - k shift of every pass k: a set of constraints on disjoint bodies.
    const unsigned steps = waves + (passes - 1) * m_passShift;
    for (unsigned t = 0; t < steps; ++t)
        for (unsigned k = 0; k < passes && k * m_passShift <= t; ++k)
        {
            const unsigned wave = t - k * m_passShift;
            if (wave >= waves)
                continue;
            for (unsigned i = starts[wave]; i < starts[wave + 1]; ++i)
                ApplyConstraintImpulse(constraints[plan[i]]);
        }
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
