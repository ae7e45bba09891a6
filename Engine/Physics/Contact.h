// Contacts and their sequential-impulse solver. Collision detection appends contacts to the
// step's `teContactList`; the pre-step computes effective masses, the position-correction bias,
// restitution and the mixed material values once; every iteration then applies normal and
// friction impulses whose running totals are clamped (normal >= 0, |friction| <= mu x normal).
// Contacts are not warm-started. They stay readable until the next step's Clear.
//
// The manager's pre-step copies every responding contact into a flat array of
// `teContactConstraint`s (reused from step to step): the iterations read only that array and
// the bodies' momenta, with the same arithmetic as teContact::ApplyImpulse. The passes run in
// waves: a constraint's wave is one past the latest wave of the earlier constraints that share a
// body with it, so the constraints of one wave touch disjoint bodies and commute exactly; each
// pass starts a fixed number of waves after the one before it, enough for every body to be done
// with the earlier pass first, and the waves of different passes that fall together are again on
// disjoint bodies. Every body thus sees its impulses in pass and contact order, and the results
// are those of one plain pass after the other to the bit, while the processor works on the
// independent impulses side by side: four at a time, one constraint to an SSE lane, each lane
// doing the operations of the one-at-a-time path.
#pragma once

#include <vector>

#include "Platform/D3DX9/Math.h"

class teRigidBody;
class tePhysicsWorld;

class teContact
{
public:
    teRigidBody* bodyA = nullptr; ///< borrowed
    teRigidBody* bodyB = nullptr; ///< borrowed
    D3DXVECTOR2 normal{0.0f, 0.0f}; ///< unit, from B towards A
    D3DXVECTOR2 point{0.0f, 0.0f};  ///< world space
    D3DXVECTOR2 rA{0.0f, 0.0f};     ///< centre of mass of A to the point
    D3DXVECTOR2 rB{0.0f, 0.0f};
    float normalImpulse = 0.0f;     ///< running total of this step, never negative
    float tangentImpulse = 0.0f;
    float normalMass = 0.0f;
    float tangentMass = 0.0f;
    float bias = 0.0f;              ///< target separating speed, m/s
    float penetration = 0.0f;
    float restitution = 0.0f;       ///< min of the two bodies'
    float friction = 0.0f;          ///< sqrt of the product of the two bodies'
    D3DXVECTOR2 relativeVelocity{0.0f, 0.0f}; ///< at the pre-step, A's point minus B's
    bool noResponse = false;        ///< detected and reported, but no impulses

    void Init(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n, const D3DXVECTOR2& p,
              float depth);
    /// Asks the world's contact filter, wakes and counts both bodies, and prepares the impulses
    /// with the world's settings.
    void PreStep(float inverseDt, const tePhysicsWorld& world);
    /// One normal impulse then one friction impulse (skipped without response).
    void ApplyImpulse();
};

class teContactList
{
public:
    static constexpr unsigned InitialCapacity = 64;

    std::vector<teContact> contacts; ///< capacity in use is contacts.size()
    unsigned count = 0;

    teContactList() : contacts(InitialCapacity) {}
    /// The next free contact, initialised; the array doubles when full (earlier pointers into
    /// the list are then invalid).
    teContact* Append(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n, const D3DXVECTOR2& p,
                      float depth);
    /// One impulse pass over the contacts in use, in index order.
    void ApplyImpulses();

private:
    /// Doubles the array (64 when empty).
    void Grow();
};

// Inline: collision detection appends every contact of every step.
inline void teContact::Init(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n, const D3DXVECTOR2& p,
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

inline teContact* teContactList::Append(teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& n,
                                        const D3DXVECTOR2& p, float depth)
{
    if (count == contacts.size())
        Grow();
    teContact* contact = &contacts[count++];
    contact->Init(a, b, n, p, depth);
    return contact;
}

/// What one iteration needs of a responding contact, copied by the manager's pre-step in rows of
/// four, which the solver turns into lanes of four constraints.
struct teContactConstraint
{
    float* stateA;     ///< borrowed: body A's state (momentum and L change)
    float* stateB;     ///< borrowed: body B's state
    float mass[4];     ///< mA^-1, mB^-1, IA^-1, IB^-1
    float arm[4];      ///< -rA.y, rA.x, -rB.y, rB.x: w x r = w arm
    float offset[4];   ///< rA.x, rB.x, rA.y, rB.y
    float normal[4];   ///< n.x, n.y, normal mass, tangent mass
    float values[4];   ///< bias, friction, normal and tangent running totals of this step
    teContact* contact; ///< borrowed: where StoreImpulses writes the totals
};

class teContactManager
{
public:
    std::vector<teContactList> lists{1};
    unsigned count = 0; ///< lists in use

    /// Every list emptied (storage kept); no list in use.
    void Clear();
    /// The next list, taken by the broadphase once per step.
    teContactList* NextList();
    /// teContact::PreStep on every contact in use, then the flat constraints of those that
    /// respond, in contact order, and their waves.
    void PreStep(float inverseDt, const tePhysicsWorld& world);
    /// `passes` impulse passes over the constraints of the last PreStep: each applies every
    /// constraint's impulse once, in contact order as far as any body can tell.
    void ApplyImpulses(unsigned passes = 1);
    /// Copies the constraints' running impulses back into their contacts (after the iterations).
    void StoreImpulses();
    /// Contacts in use over every list.
    unsigned ContactCount() const;

private:
    /// The next constraint's wave, between bodies numbered bodyA and bodyB: one past the latest
    /// wave of either; each body's first and last wave and the wave's size follow it.
    void AssignWave(unsigned bodyA, unsigned bodyB);
    /// From the waves AssignWave gave: the plan in wave order and the shift between passes.
    void PlanWaves();

    // Storage below is kept between steps.
    std::vector<teContactConstraint> m_constraints; ///< contact order
    unsigned m_bodyCount = 0;              ///< bodies met by the constraints
    std::vector<unsigned> m_bodyWave;      ///< per body: one past its last wave
    std::vector<unsigned> m_bodyFirstWave; ///< per body: its first wave
    std::vector<unsigned> m_waves;         ///< per constraint: its wave
    std::vector<unsigned> m_waveStarts;    ///< per wave: its size, then (planned) its first place in
                                           ///< the plan; then the end
    std::vector<unsigned> m_plan;          ///< the constraints, wave by wave
    unsigned m_passShift = 1;              ///< waves between the starts of two passes
    std::vector<teContactConstraint*> m_group; ///< the constraints of one step of the passes
    float m_idleState[8][8] = {};               ///< the bodies of the idle constraints
    teContactConstraint m_idle[4] = {};         ///< lanes that fill up a last group of four
};
