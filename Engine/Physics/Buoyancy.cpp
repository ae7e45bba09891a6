#include "Engine/Physics/Buoyancy.h"

#include <cfloat>
#include <cmath>

#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Physics/IntrusiveList.h"
#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

using namespace tePhysicsMath;

// A2 = sum cross(Pi, Pi+1) over the closed loop; area = A2 / 2;
// centroid = sum (Pi + Pi+1) cross(Pi, Pi+1) / (6 area).
void tePolygonAreaCentroid(const D3DXVECTOR2* v, int count, D3DXVECTOR2& centroid, float& area)
{
    float a2 = 0.0f;
    D3DXVECTOR2 sum(0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR2& p = v[i];
        const D3DXVECTOR2& q = v[i + 1 < count ? i + 1 : 0];
        const float d = Cross(p, q);
        a2 += d;
        sum += (p + q) * d;
    }
    if (count < 3 || !(a2 > 0.0f))
    {
        area = 0.0f;
        centroid = D3DXVECTOR2(0.0f, 0.0f);
        return;
    }
    area = a2 * 0.5f;
    centroid = sum * (1.0f / (6.0f * area));
}

bool teSortThreeByHeight(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& c,
                         D3DXVECTOR2& highest, D3DXVECTOR2& middle, D3DXVECTOR2& lowest)
{
    // A stable sort of three by descending y; each exchange flips the permutation's parity.
    const D3DXVECTOR2* p[3] = {&a, &b, &c};
    bool even = true;
    auto order = [&](int i, int j) {
        if (p[j]->y > p[i]->y)
        {
            const D3DXVECTOR2* t = p[i];
            p[i] = p[j];
            p[j] = t;
            even = !even;
        }
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
    highest = *p[0];
    middle = *p[1];
    lowest = *p[2];
    return even;
}

void* teBuoyancy::operator new(std::size_t size)
{
    return tePoolNew(unsigned(size));
}

void teBuoyancy::operator delete(void* p, std::size_t size)
{
    tePoolDelete(p, unsigned(size));
}

namespace
{
/// The point of the edge (p, q) at y = level.
D3DXVECTOR2 Crossing(const D3DXVECTOR2& p, const D3DXVECTOR2& q, float level)
{
    if (p.x == q.x || p.y == q.y)
        return D3DXVECTOR2(p.x, level);
    return D3DXVECTOR2(p.x + (level - p.y) * (q.x - p.x) / (q.y - p.y), level);
}

/// Adds a piece's area and area-weighted centroid to the sums.
void AddPiece(const D3DXVECTOR2* piece, int count, float& area, D3DXVECTOR2& weighted)
{
    D3DXVECTOR2 c;
    float a;
    tePolygonAreaCentroid(piece, count, c, a);
    area += a;
    weighted += c * a;
}
} // namespace

// The fan triangles (P0, Pi, Pi+1) are cut one by one against y = level, with H, M, W their
// highest, middle and lowest corners:
//   level >= H.y  whole triangle (fan order)      level <= W.y  nothing
//   level >= M.y  quadrilateral M, W, X(W-H), X(H-M)
//   otherwise     triangle W, X(W-H), X(W-M)
// each listed in the winding of (H, M, W), reversed when that order turns the other way, so a
// counter-clockwise outline gives counter-clockwise pieces.
void teBuoyancy::ClipSubmerged(const D3DXVECTOR2* v, int count, float& area, D3DXVECTOR2& centroid) const
{
    area = 0.0f;
    centroid = D3DXVECTOR2(0.0f, 0.0f);
    if (count < 3)
        return;
    const float level = waterLevel;
    D3DXVECTOR2 weighted(0.0f, 0.0f);
    for (int i = 1; i + 1 < count; ++i)
    {
        const D3DXVECTOR2 triangle[3] = {v[0], v[i], v[i + 1]};
        D3DXVECTOR2 h, m, w;
        const bool keeps = teSortThreeByHeight(triangle[0], triangle[1], triangle[2], h, m, w);
        if (level >= h.y)
            AddPiece(triangle, 3, area, weighted);
        else if (level <= w.y)
            continue;
        else if (level >= m.y)
        {
            const D3DXVECTOR2 wh = Crossing(w, h, level), hm = Crossing(h, m, level);
            const D3DXVECTOR2 quad[4] = {keeps ? m : w, keeps ? w : m, keeps ? wh : hm, keeps ? hm : wh};
            AddPiece(quad, 4, area, weighted);
        }
        else
        {
            const D3DXVECTOR2 wh = Crossing(w, h, level), wm = Crossing(w, m, level);
            const D3DXVECTOR2 piece[3] = {w, keeps ? wh : wm, keeps ? wm : wh};
            AddPiece(piece, 3, area, weighted);
        }
    }
    if (area > 0.0f)
        centroid = weighted * (1.0f / area);
}

void teBuoyancy::ClipSubmerged(const teShapePolygon& polygon, float& area, D3DXVECTOR2& centroid) const
{
    const int count = polygon.count < 0 ? 0 : (polygon.count > teShapePolygon::MaxVertices ? teShapePolygon::MaxVertices : polygon.count);
    ClipSubmerged(polygon.worldVertices, count, area, centroid);
}

// Buoyancy  F = -g rho a at the centroid c.
// Drag      with vc = v + w x (c - centre of mass): F = -normalize(vc) rho |vc|^2 a DragFactor at c.
// Spin      torque -= sign(w) rho invMass I w^2 a SpinFactor.
bool teBuoyancy::ApplyToBody(teRigidBody& body)
{
    if (body.isStatic || !body.shape || body.shape->type != TE_SHAPE_POLYGON)
        return false;
    // A stack copy: the body's own shape is not touched.
    const teShapePolygon polygon = *static_cast<const teShapePolygon*>(body.shape);
    bool below = false;
    for (int i = 0; i < polygon.count && i < teShapePolygon::MaxVertices; ++i)
        below = below || polygon.worldVertices[i].y < waterLevel;
    if (!below)
        return false;
    float area;
    D3DXVECTOR2 c;
    ClipSubmerged(polygon, area, c);
    if (!(area > FLT_EPSILON))
        return false;

    const D3DXVECTOR2 gravity = world ? world->gravity : D3DXVECTOR2(0.0f, 0.0f);
    body.ApplyForceAtPoint(-gravity * (waterDensity * area), c);

    const float omega = body.GetAngularVelocity();
    const D3DXVECTOR2 vc = body.GetVelocity() + Cross(omega, c - body.GetCentreOfMass());
    D3DXVECTOR2 direction;
    D3DXVec2Normalize(&direction, &vc);
    body.ApplyForceAtPoint(-direction * (waterDensity * LengthSq(vc) * area * DragFactor), c);

    body.asleep = false;
    if (omega != 0.0f)
    {
        const float sign = omega > 0.0f ? 1.0f : -1.0f;
        body.torque -= sign * waterDensity * body.invMass * body.inertia * omega * omega * area * SpinFactor;
    }
    return true;
}

void teBuoyancy::Apply(teIntrusiveList<teRigidBody>& bodies)
{
    for (teRigidBody* body = bodies.head; body; body = body->next)
        ApplyToBody(*body);
}
