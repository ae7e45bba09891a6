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
    m_bodyWave.clear();
    m_bodyFirstWave.clear();
    m_waves.clear();
    m_waveStarts.clear();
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
        {
            body.solverIndex = ++m_bodyCount;
            m_bodyWave.push_back(0u);
            m_bodyFirstWave.push_back(~0u);
        }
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
            const unsigned bodyA = number(a);
            const unsigned bodyB = number(b);
            AssignWave(bodyA, bodyB);
            m_constraints.push_back({c.bodyA->state,
                                     c.bodyB->state,
                                     {a.invMass, b.invMass, a.invInertia, b.invInertia},
                                     {-c.rA.y, c.rA.x, -c.rB.y, c.rB.x},
                                     {c.rA.x, c.rB.x, c.rA.y, c.rB.y},
                                     {c.normal.x, c.normal.y, c.normalMass, c.tangentMass},
                                     {c.bias, c.friction, c.normalImpulse, c.tangentImpulse},
                                     &c});
        }
    PlanWaves();
}

void teContactManager::AssignWave(unsigned bodyA, unsigned bodyB)
{
    unsigned& a = m_bodyWave[bodyA];
    unsigned& b = m_bodyWave[bodyB];
    const unsigned wave = a > b ? a : b;
    a = b = wave + 1;
    m_bodyFirstWave[bodyA] = std::min(m_bodyFirstWave[bodyA], wave);
    m_bodyFirstWave[bodyB] = std::min(m_bodyFirstWave[bodyB], wave);
    m_waves.push_back(wave);
    if (wave >= m_waveStarts.size())
        m_waveStarts.resize(wave + 1, 0u);
    ++m_waveStarts[wave];
}

void teContactManager::PlanWaves()
{
    const size_t n = m_constraints.size();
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
/// The state of one body as the impulses see it: momentum and angular momentum.
struct teMomenta
{
    float px, py, l;
};

/// One axis of a constraint's impulse on both bodies; `total` is the axis's running total,
/// which `limit` turns the raw value into.
template <typename Limit>
inline void AxisImpulse(const teContactConstraint& c, float ax, float ay, float target, float mass, float& total,
                        Limit limit, teMomenta& a, teMomenta& b)
{
    const float wA = a.l * c.mass[2];
    const float wB = b.l * c.mass[3];
    const float dvx = (a.px * c.mass[0] + wA * c.arm[0]) - (b.px * c.mass[1] + wB * c.arm[2]);
    const float dvy = (a.py * c.mass[0] + wA * c.arm[1]) - (b.py * c.mass[1] + wB * c.arm[3]);
    const float v = dvx * ax + dvy * ay;
    const float old = total;
    total = limit(old - (v - target) * mass);
    const float d = total - old;
    const float px = ax * d, py = ay * d;
    a.px += px;
    a.py += py;
    b.px += -px;
    b.py += -py;
    a.l += c.offset[0] * py - c.offset[2] * px;
    b.l += c.offset[1] * -py - c.offset[3] * -px;
}

inline float MaxWithZero(float raw)
{
#if defined(__SSE2__)
    // std::max(raw, 0) without a branch: MAXSS gives its second operand unless the first is
    // larger, so a negative zero and a NaN pass as they do through std::max.
    return _mm_cvtss_f32(_mm_max_ss(_mm_setzero_ps(), _mm_set_ss(raw)));
#else
    return std::max(raw, 0.0f);
#endif
}

inline void ApplyConstraintImpulse(teContactConstraint& c)
{
    float* const sa = c.stateA;
    float* const sb = c.stateB;
    teMomenta a{sa[TE_STATE_PX], sa[TE_STATE_PY], sa[TE_STATE_L]};
    teMomenta b{sb[TE_STATE_PX], sb[TE_STATE_PY], sb[TE_STATE_L]};
    const float nx = c.normal[0], ny = c.normal[1];
    AxisImpulse(c, nx, ny, c.values[0], c.normal[2], c.values[2], MaxWithZero, a, b);
    const float limit = c.values[1] * c.values[2];
    AxisImpulse(c, ny, -nx, 0.0f, c.normal[3], c.values[3],
                [limit](float raw) { return std::clamp(raw, -limit, limit); }, a, b);
    sa[TE_STATE_PX] = a.px;
    sa[TE_STATE_PY] = a.py;
    sa[TE_STATE_L] = a.l;
    sb[TE_STATE_PX] = b.px;
    sb[TE_STATE_PY] = b.py;
    sb[TE_STATE_L] = b.l;
}

#if defined(__SSE2__)
/// Four constraints on disjoint bodies at once, one to a lane: each lane forms what
/// ApplyConstraintImpulse forms for its constraint, value for value.
struct teFourConstraints
{
    __m128 imA, imB, iiA, iiB;       ///< inverse masses and inertias
    __m128 armAx, armAy, armBx, armBy; ///< w x r = w arm
    __m128 rAx, rBx, rAy, rBy;       ///< the offsets
    __m128 nx, ny, nm, tm;           ///< normal and the two effective masses
    __m128 bias, friction, jn, jt;   ///< target, friction and the running totals
    __m128 paX, paY, angleA, lA;     ///< body A: the state from the momentum on
    __m128 pbX, pbY, angleB, lB;     ///< body B

    static void Rows(const float* r0, const float* r1, const float* r2, const float* r3, __m128& a, __m128& b,
                     __m128& c, __m128& d)
    {
        a = _mm_loadu_ps(r0);
        b = _mm_loadu_ps(r1);
        c = _mm_loadu_ps(r2);
        d = _mm_loadu_ps(r3);
        _MM_TRANSPOSE4_PS(a, b, c, d);
    }

    static void Store(float* r0, float* r1, float* r2, float* r3, __m128 a, __m128 b, __m128 c, __m128 d)
    {
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(r0, a);
        _mm_storeu_ps(r1, b);
        _mm_storeu_ps(r2, c);
        _mm_storeu_ps(r3, d);
    }

    explicit teFourConstraints(teContactConstraint* const* c)
    {
        Rows(c[0]->mass, c[1]->mass, c[2]->mass, c[3]->mass, imA, imB, iiA, iiB);
        Rows(c[0]->arm, c[1]->arm, c[2]->arm, c[3]->arm, armAx, armAy, armBx, armBy);
        Rows(c[0]->offset, c[1]->offset, c[2]->offset, c[3]->offset, rAx, rBx, rAy, rBy);
        Rows(c[0]->normal, c[1]->normal, c[2]->normal, c[3]->normal, nx, ny, nm, tm);
        Rows(c[0]->values, c[1]->values, c[2]->values, c[3]->values, bias, friction, jn, jt);
        Rows(c[0]->stateA + TE_STATE_PX, c[1]->stateA + TE_STATE_PX, c[2]->stateA + TE_STATE_PX,
             c[3]->stateA + TE_STATE_PX, paX, paY, angleA, lA);
        Rows(c[0]->stateB + TE_STATE_PX, c[1]->stateB + TE_STATE_PX, c[2]->stateB + TE_STATE_PX,
             c[3]->stateB + TE_STATE_PX, pbX, pbY, angleB, lB);
    }

    void StoreBack(teContactConstraint* const* c) const
    {
        Store(c[0]->values, c[1]->values, c[2]->values, c[3]->values, bias, friction, jn, jt);
        Store(c[0]->stateA + TE_STATE_PX, c[1]->stateA + TE_STATE_PX, c[2]->stateA + TE_STATE_PX,
              c[3]->stateA + TE_STATE_PX, paX, paY, angleA, lA);
        Store(c[0]->stateB + TE_STATE_PX, c[1]->stateB + TE_STATE_PX, c[2]->stateB + TE_STATE_PX,
              c[3]->stateB + TE_STATE_PX, pbX, pbY, angleB, lB);
    }

    template <typename Limit>
    void Axis(__m128 ax, __m128 ay, __m128 target, __m128 mass, __m128& total, Limit limit)
    {
        const __m128 wA = _mm_mul_ps(lA, iiA);
        const __m128 wB = _mm_mul_ps(lB, iiB);
        const __m128 dvx = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(paX, imA), _mm_mul_ps(wA, armAx)),
                                      _mm_add_ps(_mm_mul_ps(pbX, imB), _mm_mul_ps(wB, armBx)));
        const __m128 dvy = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(paY, imA), _mm_mul_ps(wA, armAy)),
                                      _mm_add_ps(_mm_mul_ps(pbY, imB), _mm_mul_ps(wB, armBy)));
        const __m128 v = _mm_add_ps(_mm_mul_ps(dvx, ax), _mm_mul_ps(dvy, ay));
        const __m128 old = total;
        total = limit(_mm_sub_ps(old, _mm_mul_ps(_mm_sub_ps(v, target), mass)));
        const __m128 d = _mm_sub_ps(total, old);
        const __m128 px = _mm_mul_ps(ax, d);
        const __m128 py = _mm_mul_ps(ay, d);
        const __m128 sign = _mm_set1_ps(-0.0f);
        const __m128 npx = _mm_xor_ps(px, sign);
        const __m128 npy = _mm_xor_ps(py, sign);
        paX = _mm_add_ps(paX, px);
        paY = _mm_add_ps(paY, py);
        pbX = _mm_add_ps(pbX, npx);
        pbY = _mm_add_ps(pbY, npy);
        lA = _mm_add_ps(lA, _mm_sub_ps(_mm_mul_ps(rAx, py), _mm_mul_ps(rAy, px)));
        lB = _mm_add_ps(lB, _mm_sub_ps(_mm_mul_ps(rBx, npy), _mm_mul_ps(rBy, npx)));
    }

    void Apply()
    {
        const __m128 zero = _mm_setzero_ps();
        // max(zero, raw) is std::max(raw, 0); min(hi, max(lo, raw)) is std::clamp(raw, lo, hi).
        Axis(nx, ny, bias, nm, jn, [zero](__m128 raw) { return _mm_max_ps(zero, raw); });
        const __m128 limit = _mm_mul_ps(friction, jn);
        const __m128 low = _mm_xor_ps(limit, _mm_set1_ps(-0.0f));
        Axis(ny, _mm_xor_ps(nx, _mm_set1_ps(-0.0f)), zero, tm, jt,
             [limit, low](__m128 raw) { return _mm_min_ps(limit, _mm_max_ps(low, raw)); });
    }
};
#endif
} // namespace

void teContactManager::ApplyImpulses(unsigned passes)
{
    teContactConstraint* const constraints = m_constraints.data();
    const unsigned* const plan = m_plan.data();
    const unsigned* const starts = m_waveStarts.data();
    if (m_waveStarts.size() < 2 || passes == 0)
        return;
    const unsigned waves = static_cast<unsigned>(m_waveStarts.size()) - 1;
    m_group.resize(m_constraints.size() + 3);
    for (int lane = 0; lane < 4; ++lane)
    {
        m_idle[lane] = teContactConstraint{};
        m_idle[lane].stateA = m_idleState[2 * lane];
        m_idle[lane].stateB = m_idleState[2 * lane + 1];
    }
    teContactConstraint** const group = m_group.data();
    // Step t runs wave t - k shift of every pass k: a set of constraints on disjoint bodies.
    const unsigned steps = waves + (passes - 1) * m_passShift;
    for (unsigned t = 0; t < steps; ++t)
    {
        size_t size = 0;
        for (unsigned k = 0; k < passes && k * m_passShift <= t; ++k)
        {
            const unsigned wave = t - k * m_passShift;
            if (wave < waves)
                for (unsigned i = starts[wave]; i < starts[wave + 1]; ++i)
                    group[size++] = &constraints[plan[i]];
        }
        size_t i = 0;
#if defined(__SSE2__)
        // A last group of two or three is filled up with idle constraints (no mass, no normal,
        // on a body of their own) rather than solved one at a time.
        if (size % 4 >= 2)
            for (size_t lane = size % 4; lane < 4; ++lane)
                group[size++] = &m_idle[lane];
        for (; i + 4 <= size; i += 4)
        {
            teFourConstraints four(group + i);
            four.Apply();
            four.StoreBack(group + i);
        }
#endif
        for (; i < size; ++i)
            ApplyConstraintImpulse(*group[i]);
    }
}

void teContactManager::StoreImpulses()
{
    for (const teContactConstraint& c : m_constraints)
    {
        c.contact->normalImpulse = c.values[2];
        c.contact->tangentImpulse = c.values[3];
    }
}

unsigned teContactManager::ContactCount() const
{
    unsigned total = 0;
    for (unsigned l = 0; l < count; ++l)
        total += lists[l].count;
    return total;
}
