/*
 * Carries a rigid body from its shape and accumulated forces to a new place and outline. Finalize
 * derives the mass values, outline and bounds once; its order matters, because the transform and
 * the bounds both read the local centre that the mass pass stores. After that, Integrate advances
 * the six-float state and rebuilds the display position, matrix and polygon outline from it.
 * Forces added between two steps act in the next one and are then wiped. The matrix and the
 * outline share one cached cosine and sine.
 */
#include "Engine/Physics/RigidBody.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Physics/ODE.h"
#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/Shapes.h"

using namespace tePhysicsMath;

void teRigidBodyDerivative(const float* s, float* d, void* context, float)
{
    const teRigidBody* body = static_cast<const teRigidBody*>(context);
    d[TE_STATE_X] = s[TE_STATE_PX] * body->invMass;
    d[TE_STATE_Y] = s[TE_STATE_PY] * body->invMass;
    d[TE_STATE_PX] = body->force.x;
    d[TE_STATE_PY] = body->force.y;
    d[TE_STATE_ANGLE] = s[TE_STATE_L] * body->invInertia;
    d[TE_STATE_L] = body->torque;
}

void* teRigidBody::operator new(std::size_t size)
{
    return tePoolNew(unsigned(size));
}

void teRigidBody::operator delete(void* p, std::size_t size)
{
    tePoolDelete(p, unsigned(size));
}

teRigidBody::teRigidBody()
{
    D3DXMatrixIdentity(&worldMatrix);
    // The integrator keeps this body's address as its context, so a body can't be moved or copied
    // in memory.
    integrator = new teODERK4(TE_STATE_COUNT, teRigidBodyDerivative, this);
}

teRigidBody::~teRigidBody()
{
    delete shape;
    delete integrator;
}

teShape* teRigidBody::SetShape(teShape* newShape)
{
    // Null is accepted and leaves the body without a shape. A replaced shape still points back to
    // this body.
    if (newShape)
        newShape->body = this;
    shape = newShape;
    return newShape;
}

void teRigidBody::SetDensity(float d)
{
    teAssert(d >= 0.0f, "Attempting to set a negative density!");
    density = d;
}

void teRigidBody::ApplyForceAtPoint(const D3DXVECTOR2& f, const D3DXVECTOR2& point)
{
    // Only awake bodies are integrated, so without this the force would sit unused in the
    // accumulator.
    asleep = false;
    force += f;
    torque += Cross(point - GetCentreOfMass(), f);
}

void teRigidBody::ClearForces()
{
    acceleration = D3DXVECTOR2(0.0f, 0.0f);
    force = D3DXVECTOR2(0.0f, 0.0f);
    torque = 0.0f;
}

void teRigidBody::CalculateMassProperties()
{
    teAssert(shape, "Shape not set!");
    // Without a shape the mass values and the static flag stay as they were.
    if (!shape)
        return;
    teMassData data;
    shape->CalculateMassProperties(data);
    localCentre = data.centroid;
    // Written as a negation so that a NaN mass also ends up static, along with zero and negative
    // ones.
    if (!(data.mass > 0.0f))
    {
        mass = 0.0f;
        invMass = 0.0f;
    }
    else
    {
        mass = data.mass;
        invMass = 1.0f / mass;
    }
    if (mass == 0.0f)
    {
        inertia = 0.0f;
        invInertia = 0.0f;
        // The flag is derived on each call, so a value set by hand before Finalize is lost.
        isStatic = true;
    }
    else
    {
        inertia = data.inertia;
        // Zero inertia gives a body that moves but doesn't turn under torque.
        invInertia = inertia != 0.0f ? 1.0f / inertia : 0.0f;
        isStatic = false;
    }
}

// The world matrix is RotationZ(angle) x Translation(x, y, 0) as D3DXMatrixMultiply forms it,
// element by element with the same products and sums, from one cosine and sine of the angle
// (the ones the outline turns with).
void teRigidBody::UpdateTransform()
{
    float c, s;
    GetCosSin(c, s);
    const float x = state[TE_STATE_X];
    const float y = state[TE_STATE_Y];
    // Rows of the rotation: (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1); of the
    // translation: the identity with (x, y, 0, 1) as its last row.
    const float r[4][4] = {{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    const float t[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {x, y, 0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            worldMatrix.m[i][j] = r[i][0] * t[0][j] + r[i][1] * t[1][j] + r[i][2] * t[2][j] + r[i][3] * t[3][j];
    if (!shape || shape->type != TE_SHAPE_POLYGON)
        return;
    // The outline turns about the centre of mass.
    teShapePolygon* polygon = static_cast<teShapePolygon*>(shape);
    // The matrix turns about (x, y) instead, so the two agree only when the local centre or the
    // angle is zero. With position (10, 0), local centre (1, 0) and half a turn, vertex (2, 0)
    // lands at (10, 0) here, while the matrix would put it at (8, 0).
    const D3DXVECTOR2 pivot = GetCentreOfMass();
    for (int i = 0; i < polygon->count; ++i)
        polygon->worldVertices[i] = Rotate(polygon->scaledVertices[i] - localCentre, c, s) + pivot;
}

const D3DXMATRIX* teRigidBody::GetInverseWorldMatrix() const
{
    // worldMatrix is public, so its bytes are compared rather than trusting a dirty flag. A failed
    // inversion is remembered too.
    if (!m_inverseKnown || std::memcmp(&m_inverseOf, &worldMatrix, sizeof worldMatrix) != 0)
    {
        m_inverseOf = worldMatrix;
        m_inverseExists = D3DXMatrixInverse(&m_inverse, nullptr, &worldMatrix) != nullptr;
        m_inverseKnown = true;
    }
    return m_inverseExists ? &m_inverse : nullptr;
}

void teRigidBody::GetCosSin(float& c, float& s) const
{
    const float angle = state[TE_STATE_ANGLE];
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    // Comparing bits lets a NaN angle match itself and keeps -0 apart from 0, whose sines differ
    // in sign.
    if (!m_trigKnown || bits != m_trigAngleBits)
    {
        m_cos = std::cos(angle);
        m_sin = std::sin(angle);
        m_trigAngleBits = bits;
        m_trigKnown = true;
    }
    c = m_cos;
    s = m_sin;
}

namespace
{
/// teODERK4::Solve over the body's own derivative, with the derivative written in: the same
/// sums in the same order, without the four calls through the callback.
void SolveRK4(float* y, float invMass, float invInertia, const D3DXVECTOR2& force, float torque, float h)
{
    float k1[TE_STATE_COUNT], k2[TE_STATE_COUNT], k3[TE_STATE_COUNT], k4[TE_STATE_COUNT];
    float trial[TE_STATE_COUNT];
    // Must stay in step with teRigidBodyDerivative, which it replaces.
    const auto derivative = [&](const float* s, float* d) {
        d[TE_STATE_X] = s[TE_STATE_PX] * invMass;
        d[TE_STATE_Y] = s[TE_STATE_PY] * invMass;
        d[TE_STATE_PX] = force.x;
        d[TE_STATE_PY] = force.y;
        d[TE_STATE_ANGLE] = s[TE_STATE_L] * invInertia;
        d[TE_STATE_L] = torque;
    };
    const float half = h * 0.5f;
    derivative(y, k1);
    for (int i = 0; i < TE_STATE_COUNT; ++i)
        trial[i] = y[i] + k1[i] * half;
    derivative(trial, k2);
    for (int i = 0; i < TE_STATE_COUNT; ++i)
        trial[i] = y[i] + k2[i] * half;
    derivative(trial, k3);
    for (int i = 0; i < TE_STATE_COUNT; ++i)
        trial[i] = y[i] + k3[i] * h;
    derivative(trial, k4);
    const float sixth = h * 0.16666667f;
    // With mass 2, force 4, h 0.5 and starting at rest, the x slopes are 0, 0.5, 0.5 and 1, so x
    // gains 3 * 0.5 / 6 = 0.25, and momentum gains 2.
    for (int i = 0; i < TE_STATE_COUNT; ++i)
        y[i] = y[i] + ((k2[i] + k3[i]) * 2.0f + k1[i] + k4[i]) * sixth;
}
} // namespace

void teRigidBody::Integrate(float dt)
{
    // Gravity enters momentum before the solve, so the position already moves with the full gain:
    // mass 2, acceleration -10 and dt 0.1 give momentum -2, velocity -1 and a drop of 0.1 from
    // rest.
    state[TE_STATE_PX] += acceleration.x * (mass * dt);
    state[TE_STATE_PY] += acceleration.y * (mass * dt);
    // The written-in solver is valid only for the integrator as the constructor made it; a changed
    // derivative, context or size takes the general route.
    if (integrator->derivative == teRigidBodyDerivative && integrator->context == this &&
        integrator->size == TE_STATE_COUNT)
        SolveRK4(state, invMass, invInertia, force, torque, dt);
    else
        integrator->Solve(state, state, 0.0f, dt);
    position.x = state[TE_STATE_X];
    position.y = state[TE_STATE_Y];
    UpdateTransform();
    ClearForces();
}

// The bounds are a square about the point the outline turns about (the local centre), wide
// enough for the outline at any angle, so they need no update while the body moves.
void teRigidBody::UpdateBounds()
{
    // Stays 0 without a shape, which leaves bounds of no size at the reference point.
    float r = 0.0f;
    D3DXVECTOR2 centre(0.0f, 0.0f);
    if (shape && shape->type == TE_SHAPE_CIRCLE)
        r = static_cast<const teShapeSphere*>(shape)->radius;
    else if (shape && shape->type == TE_SHAPE_POLYGON)
    {
        const teShapePolygon* polygon = static_cast<const teShapePolygon*>(shape);
        centre = localCentre;
        for (int i = 0; i < polygon->count; ++i)
        {
            // Corners at (±3, ±4) around the centre give a radius of 5 and bounds from -5 to 5 on
            // both axes.
            const float d = Length(polygon->scaledVertices[i] - centre);
            if (d > r)
                r = d;
        }
    }
    boundsMin = D3DXVECTOR3(centre.x - r, centre.y - r, 0.0f);
    boundsMax = D3DXVECTOR3(centre.x + r, centre.y + r, 0.0f);
    radius = r;
}

void teRigidBody::Finalize()
{
    CalculateMassProperties();
    UpdateTransform();
    UpdateBounds();
    if (shape && shape->type == TE_SHAPE_POLYGON)
        static_cast<teShapePolygon*>(shape)->ComputeNormals();
}
