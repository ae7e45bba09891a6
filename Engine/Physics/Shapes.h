// The outlines of rigid bodies: the circle `teShapeSphere` and the convex polygon `teShapePolygon`
// (at most 16 vertices, counter-clockwise). A shape gives its body mass, centre of mass and
// moment of inertia; collision, ray casts and bounds dispatch on the `type` field, not on the
// class, and polygons are copied by value into those routines.
#pragma once

#include <cstddef>

#include "Platform/D3DX9/Math.h"

class teRigidBody;

/// A shape's mass computation: centroid, mass (kg), moment of inertia (kg m^2).
struct teMassData
{
    D3DXVECTOR2 centroid{0.0f, 0.0f};
    float mass = 0.0f;
    float inertia = 0.0f;
};

enum teShapeType
{
    TE_SHAPE_CIRCLE = 0,
    TE_SHAPE_POLYGON = 1,
};

class teShape
{
public:
    int type;
    teRigidBody* body = nullptr;        ///< borrowed: the body that owns this shape
    D3DXVECTOR2 centroid{0.0f, 0.0f};   ///< centre of mass in the body frame

    explicit teShape(int shapeType) : type(shapeType) {}
    virtual ~teShape() = default;
    /// Fills mass, inertia and (for polygons) the centroid from the body's density.
    virtual void CalculateMassProperties(teMassData& out) = 0;

    /// Shapes live in the pooled memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

class teShapeSphere : public teShape
{
public:
    float radius = 0.0f;
    float baseRadius = 0.0f; ///< the radius that SetScale multiplies

    teShapeSphere() : teShape(TE_SHAPE_CIRCLE) {}
    /// mass = density pi r^2; inertia = 0.4 m r^2 (the solid sphere's factor).
    void CalculateMassProperties(teMassData& out) override;
    /// radius := base radius x scale. Mass and bounds follow at the next Finalize.
    virtual void SetScale(float scale);
};

class teShapePolygon : public teShape
{
public:
    static constexpr int MaxVertices = 16;

    D3DXVECTOR2 vertices[MaxVertices];       ///< as given by the creator
    D3DXVECTOR2 scaledVertices[MaxVertices]; ///< given x scale: the outline in the body frame
    D3DXVECTOR2 normals[MaxVertices];        ///< normal i: outward unit normal of edge i -> i + 1
    D3DXVECTOR2 worldVertices[MaxVertices];  ///< refreshed by teRigidBody::UpdateTransform
    int count = 0;

    teShapePolygon();
    teShapePolygon(const teShapePolygon& other);
    teShapePolygon& operator=(const teShapePolygon& other);

    /// Appends a vertex. A 17th vertex is reported and ignored.
    void AddVertex(const D3DXVECTOR2& v);
    /// Four vertices (hx, hy), (-hx, hy), (-hx, -hy), (hx, -hy).
    void SetAsBox(const D3DXVECTOR2& halfExtents);
    /// n vertices on a circle of radius r, vertex 0 at (r, 0), counter-clockwise. n is limited
    /// to 16 (reported) and to at least 0.
    void SetAsRegular(int sides, float radius);
    /// Scaled vertex i := (given i.x sx, given i.y sy).
    void ScaleVertices(const D3DXVECTOR2& scale);
    /// ScaleVertices; normals, mass and bounds follow at the next Finalize.
    void SetScale(float sx, float sy);
    /// Every scaled vertex := D3DXVec2TransformCoord(vertex, m). For copies of a shape.
    void Transform(const D3DXMATRIX& m);
    /// Rebuilds the edge normals from the scaled vertices.
    void ComputeNormals();
    /// Minimum and maximum of dot(world vertex, axis) over the vertices in use.
    void Project(const D3DXVECTOR2& axis, float& min, float& max) const;
    /// Fan integration over the scaled vertices. Fewer than three vertices give no mass (a
    /// segment's centroid is its midpoint, which keeps its bounds tight); a polygon without
    /// positive area (clockwise or degenerate) is reported and gets no mass either, so its body
    /// is static, with the centroid at the mean of its vertices.
    void CalculateMassProperties(teMassData& out) override;
};
