/*
 * Turns collision outlines into mass, centroid and moment of inertia. A polygon moves through
 * stages: the given vertices times a scale become the scaled vertices, from which the edge normals
 * and mass properties are computed, while projection reads separate world vertices that are
 * cleared and copied here but not computed. Changing the scale leaves normals, centroid and mass
 * as they were, so these must be recomputed afterwards. Density is read from the owning body, so
 * the body pointer has to be set before mass is calculated.
 */
#include "Engine/Physics/Shapes.h"

#include <cfloat>
#include <cmath>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/RigidBody.h"

namespace
{
// A shape without a body counts as density 0, so its mass and inertia come out as 0.
float BodyDensity(const teShape& shape)
{
    return shape.body ? shape.body->density : 0.0f;
}

// Plain average of the points, not weighted by area; a count of 0 returns (0, 0) without dividing.
D3DXVECTOR2 MeanOf(const D3DXVECTOR2* v, int count)
{
    D3DXVECTOR2 sum(0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
        sum += v[i];
    return count > 0 ? sum * (1.0f / float(count)) : sum;
}
} // namespace

void* teShape::operator new(std::size_t size)
{
    return tePoolNew(unsigned(size));
}

// The virtual destructor makes size that of the most derived class, so a sphere deleted through a
// teShape pointer gives the pool the same size that new asked for.
void teShape::operator delete(void* p, std::size_t size)
{
    tePoolDelete(p, unsigned(size));
}

void teShapeSphere::CalculateMassProperties(teMassData& out)
{
    const float r = radius;
    // Radius 2 at density 1 gives mass 12.566 and inertia 12.566 * 4 * 0.4 = 20.106.
    out.mass = BodyDensity(*this) * r * r * 3.1415927f;
    out.inertia = out.mass * r * r * 0.4f;
}

void teShapeSphere::SetScale(float scale)
{
    // Starts from the base radius, so scales do not accumulate: base 2 scaled by 3 and then by 0.5
    // ends at 1, not 3.
    radius = baseRadius * scale;
}

teShapePolygon::teShapePolygon() : teShape(TE_SHAPE_POLYGON)
{
    for (int i = 0; i < MaxVertices; ++i)
        vertices[i] = scaledVertices[i] = normals[i] = worldVertices[i] = D3DXVECTOR2(0.0f, 0.0f);
}

teShapePolygon::teShapePolygon(const teShapePolygon& other) : teShape(TE_SHAPE_POLYGON)
{
    *this = other;
}

teShapePolygon& teShapePolygon::operator=(const teShapePolygon& other)
{
    type = other.type;
    body = other.body;
    centroid = other.centroid;
    // Copies all 16 entries whatever the count; the constructor zeroes them, so the unused ones
    // hold defined values.
    for (int i = 0; i < MaxVertices; ++i)
    {
        vertices[i] = other.vertices[i];
        scaledVertices[i] = other.scaledVertices[i];
        normals[i] = other.normals[i];
        worldVertices[i] = other.worldVertices[i];
    }
    count = other.count;
    return *this;
}

void teShapePolygon::AddVertex(const D3DXVECTOR2& v)
{
    teAssert(count < MaxVertices, "A polygon holds at most 16 vertices!");
    if (count < 0 || count >= MaxVertices)
        return;
    vertices[count] = v;
    // A new vertex enters at scale 1, even if the others were scaled before; ScaleVertices brings
    // them into line.
    scaledVertices[count] = v;
    ++count;
}

void teShapePolygon::SetAsBox(const D3DXVECTOR2& h)
{
    count = 4;
    vertices[0] = D3DXVECTOR2(h.x, h.y);
    vertices[1] = D3DXVECTOR2(-h.x, h.y);
    vertices[2] = D3DXVECTOR2(-h.x, -h.y);
    vertices[3] = D3DXVECTOR2(h.x, -h.y);
    for (int i = 0; i < 4; ++i)
        scaledVertices[i] = vertices[i];
}

void teShapePolygon::SetAsRegular(int sides, float r)
{
    teAssert(sides <= MaxVertices, "A polygon holds at most 16 vertices!");
    if (sides > MaxVertices)
        sides = MaxVertices;
    if (sides < 0)
        sides = 0;
    // With 0 sides the loop below does not run, so 1 / sides is never evaluated.
    count = sides;
    for (int i = 0; i < sides; ++i)
    {
        const float theta = float(i) * (1.0f / float(sides)) * 6.2831855f;
        vertices[i] = D3DXVECTOR2(std::cos(theta) * r, std::sin(theta) * r);
        scaledVertices[i] = vertices[i];
    }
}

void teShapePolygon::ScaleVertices(const D3DXVECTOR2& scale)
{
    // Reads the given vertices, so each call replaces the previous scale and also discards an
    // earlier Transform.
    for (int i = 0; i < count; ++i)
        scaledVertices[i] = D3DXVECTOR2(vertices[i].x * scale.x, vertices[i].y * scale.y);
}

void teShapePolygon::SetScale(float sx, float sy)
{
    ScaleVertices(D3DXVECTOR2(sx, sy));
}

void teShapePolygon::Transform(const D3DXMATRIX& m)
{
    for (int i = 0; i < count; ++i)
        D3DXVec2TransformCoord(&scaledVertices[i], &scaledVertices[i], &m);
}

void teShapePolygon::ComputeNormals()
{
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR2 e = scaledVertices[i + 1 < count ? i + 1 : 0] - scaledVertices[i];
        // Turns the edge a quarter turn clockwise, which points outward on a counter-clockwise
        // outline: the edge (2, -1) to (2, 1) has e = (0, 2) and normal (1, 0).
        const D3DXVECTOR2 n(e.y, -e.x);
        D3DXVec2Normalize(&normals[i], &n);
    }
}

void teShapePolygon::Project(const D3DXVECTOR2& axis, float& min, float& max) const
{
    // Seeding both ends with vertex 0 keeps min <= max, so one value cannot extend both and the
    // else-if suffices.
    min = max = count > 0 ? tePhysicsMath::Dot(worldVertices[0], axis) : 0.0f;
    for (int i = 1; i < count; ++i)
    {
        const float d = tePhysicsMath::Dot(worldVertices[i], axis);
        if (d < min)
            min = d;
        else if (d > max)
            max = d;
    }
}

// Fan of triangles (origin, p, q) over the edges:
//   area     += D / 2                      with D = cross(p, q)
//   centroid += (p + q) (D / 2) / 3        (the origin is the third corner)
//   I        += D (ix + iy),  ix = (p.x^2 + p.x q.x + q.x^2) / 12, iy likewise in y
// I is the second moment about the body origin, not shifted to the centroid.
void teShapePolygon::CalculateMassProperties(teMassData& out)
{
    if (count < 3)
    {
        // A segment has no mass; its midpoint as centroid keeps its bounds around it.
        centroid = count == 2 ? MeanOf(scaledVertices, count) : D3DXVECTOR2(0.0f, 0.0f);
        out.centroid = centroid;
        return;
    }
    D3DXVECTOR2 c(0.0f, 0.0f);
    float area = 0.0f;
    float I = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR2& p = scaledVertices[i];
        const D3DXVECTOR2& q = scaledVertices[i + 1 < count ? i + 1 : 0];
        // A box with half extents (2, 1) has D = 4 on each edge, so area = 4 * 2 = 8 and I = 2 *
        // (7/3 + 13/3) = 13.33.
        const float D = p.x * q.y - p.y * q.x;
        const float a = 0.5f * D;
        area += a;
        c += (p + q) * (a * 0.33333334f);
        const float ix = 0.33333334f * 0.25f * (p.x * p.x + p.x * q.x + q.x * q.x);
        const float iy = 0.33333334f * 0.25f * (p.y * p.y + p.y * q.y + q.y * q.y);
        I += D * (ix + iy);
    }
    teAssert(area > FLT_EPSILON, "Invalid Mass.");
    // Written as a negated comparison so that a NaN area also takes this branch.
    if (!(area > FLT_EPSILON))
    {
        // Clockwise or degenerate: no mass, so the body is static; no division by the area.
        centroid = MeanOf(scaledVertices, count);
        out.centroid = centroid;
        out.mass = 0.0f;
        out.inertia = 0.0f;
        return;
    }
    const float density = BodyDensity(*this);
    out.mass = density * area;
    // Density plays no part here, so the centroid is valid even for a body of density 0.
    centroid = c * (1.0f / area);
    out.centroid = centroid;
    out.inertia = density * I;
}
