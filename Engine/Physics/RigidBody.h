// A rigid body of the 2-D physics: position, linear momentum, angle and angular momentum
// integrated together by an RK4 step, force accumulators, mass properties from its shape,
// material values, collision category and mask, sleep and behaviour flags, rotation-invariant
// bounds and the links of the physics world's body list.
//
// The state holds the reference point (x, y); the centre of mass is (x, y) + local centre, taken
// unrotated, and polygons turn about it. Velocity = momentum x inverse mass, angular velocity =
// L x inverse inertia. Fields are public: creators and gameplay code write material values,
// flags, category, angle and momentum directly, then the world's AddBody calls Finalize.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Physics/PhysicsMath.h"
#include "Platform/D3DX9/Math.h"

class teShape;
class teODERK4;

/// Indices into teRigidBody::state.
enum teRigidBodyState
{
    TE_STATE_X = 0,
    TE_STATE_Y = 1,
    TE_STATE_PX = 2,
    TE_STATE_PY = 3,
    TE_STATE_ANGLE = 4,
    TE_STATE_L = 5,
    TE_STATE_COUNT = 6,
};

class teRigidBody
{
public:
    D3DXVECTOR2 localCentre{0.0f, 0.0f}; ///< centre of mass in the body frame
    D3DXMATRIX worldMatrix;              ///< RotationZ(angle) x Translation(x, y, 0)
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f}; ///< display position: x, y follow the state; z is the creator's depth
    float state[TE_STATE_COUNT] = {};    ///< x, y, Px, Py, angle (rad), L
    D3DXVECTOR2 acceleration{0.0f, 0.0f}; ///< m/s^2 of the current step (gravity)
    D3DXVECTOR2 force{0.0f, 0.0f};       ///< N, accumulated until the next integration
    float torque = 0.0f;                 ///< N m, accumulated until the next integration
    float density = 0.0f;                ///< kg/m^2; 0 makes the body static
    float mass = 0.0f;
    float invMass = 0.0f;
    float inertia = 0.0f;
    float invInertia = 0.0f;
    float restitution = 0.5f;
    float friction = 0.5f;
    bool noGravity = false;
    int contactCount = 0;                ///< contacts found for the body in the current step
    unsigned solverIndex = 0;            ///< the contact solver's scratch: 1 + the body's number in the step
    bool asleep = false;
    bool NeverSleeps = false;
    bool isStatic = false;               ///< mass 0; never integrated, counts as asleep
    bool ghost = false;                  ///< detected and reported, never pushed; ray casts skip it
    bool disabled = false;               ///< no collision detection, no ray casts
    int CollisionID = -1;                ///< category: bit (CollisionID & 31)
    unsigned CollisionFlags = 0;         ///< bit k set: collides with category k
    teShape* shape = nullptr;            ///< owned
    D3DXVECTOR3 boundsMin{0.0f, 0.0f, 0.0f}; ///< relative to (x, y); valid at any angle
    D3DXVECTOR3 boundsMax{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;                 ///< bounding radius
    int entityId = -1;                   ///< the owning entity, -1 for none
    teODERK4* integrator = nullptr;      ///< owned
    teRigidBody* next = nullptr;         ///< links of the world's body list
    teRigidBody* prev = nullptr;

    /// Defaults as listed above; creates the integrator over the six-float state.
    teRigidBody();
    /// Deletes the shape and the integrator.
    ~teRigidBody();
    teRigidBody(const teRigidBody&) = delete;
    teRigidBody& operator=(const teRigidBody&) = delete;

    /// Bodies live in the pooled memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    /// Takes ownership of the shape and returns it. Nothing is recomputed; a shape set before is
    /// not deleted (the caller keeps it).
    teShape* SetShape(teShape* newShape);
    /// Reports a negative density (and stores it all the same). Mass follows at Finalize.
    void SetDensity(float d);
    /// Wakes the body; force += F, torque += cross(point - centre of mass, F). Point in world space.
    void ApplyForceAtPoint(const D3DXVECTOR2& f, const D3DXVECTOR2& point);
    /// Wakes the body; momentum += J, L += cross(point - centre of mass, J).
    void ApplyImpulseAtPoint(const D3DXVECTOR2& j, const D3DXVECTOR2& point);
    /// Acceleration, force and torque := 0.
    void ClearForces();
    /// Mass, inertia, inverses, local centre and the static flag from the shape.
    void CalculateMassProperties();
    /// World matrix and, for a polygon, its world vertices.
    void UpdateTransform();
    /// One step of dt seconds: gravity into momentum, RK4, display position, transform, clear.
    void Integrate(float dt);
    /// Bounds and radius from the shape; independent of the angle.
    void UpdateBounds();
    /// CalculateMassProperties, UpdateTransform, UpdateBounds and, for a polygon, its normals.
    void Finalize();

    D3DXVECTOR2 GetPosition() const { return D3DXVECTOR2(state[TE_STATE_X], state[TE_STATE_Y]); }
    void SetPosition(const D3DXVECTOR2& p)
    {
        state[TE_STATE_X] = p.x;
        state[TE_STATE_Y] = p.y;
    }
    float GetAngle() const { return state[TE_STATE_ANGLE]; }
    D3DXVECTOR2 GetMomentum() const { return D3DXVECTOR2(state[TE_STATE_PX], state[TE_STATE_PY]); }
    D3DXVECTOR2 GetVelocity() const { return GetMomentum() * invMass; }
    float GetAngularVelocity() const { return state[TE_STATE_L] * invInertia; }
    /// Position + local centre.
    D3DXVECTOR2 GetCentreOfMass() const { return GetPosition() + localCentre; }

    /// D3DXMatrixInverse of the world matrix, or null when it has none. Kept until the world
    /// matrix changes: a polygon met by several circles in a step inverts its matrix once.
    const D3DXMATRIX* GetInverseWorldMatrix() const;
    /// std::cos and std::sin of the angle, kept until the angle changes.
    void GetCosSin(float& c, float& s) const;

private:
    // Caches of the two questions above, each with the value it was answered for.
    mutable D3DXMATRIX m_inverseOf;
    mutable D3DXMATRIX m_inverse;
    mutable bool m_inverseKnown = false;
    mutable bool m_inverseExists = false;
    mutable uint32_t m_trigAngleBits = 0;
    mutable bool m_trigKnown = false;
    mutable float m_cos = 1.0f;
    mutable float m_sin = 0.0f;
};

// Inline: the contact solver calls it twice per contact per iteration.
inline void teRigidBody::ApplyImpulseAtPoint(const D3DXVECTOR2& j, const D3DXVECTOR2& point)
{
    asleep = false;
    state[TE_STATE_PX] += j.x;
    state[TE_STATE_PY] += j.y;
    state[TE_STATE_L] += tePhysicsMath::Cross(point - GetCentreOfMass(), j);
}

/// d(x, y) = P / m; d(P) = force; d(angle) = L / I; d(L) = torque. context is the body.
void teRigidBodyDerivative(const float* state, float* derivative, void* context, float t);
