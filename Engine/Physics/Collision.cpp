#include "Engine/Physics/Collision.h"

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Engine/Physics/Contact.h"
#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

using namespace tePhysicsMath;

namespace
{
/// Tolerance of the support-point search along the contact normal.
constexpr float kSupportTolerance = 0.005f;

struct tePushVector
{
    D3DXVECTOR2 push{0.0f, 0.0f};
    float lengthSq = FLT_MAX;
};

struct tePointPair
{
    D3DXVECTOR2 a;
    D3DXVECTOR2 b;
    float distanceSq;
};

struct teSupportSet
{
    D3DXVECTOR2 points[2];
    int count = 0;
};

/// A point in the body's frame relative to the centroid (the frame of a centred polygon copy).
D3DXVECTOR2 ToPolygonFrame(const teRigidBody& body, const D3DXVECTOR2& centroid,
                           const D3DXVECTOR2& world)
{
    D3DXVECTOR2 local = world - centroid;
    if (const D3DXMATRIX* inverse = body.GetInverseWorldMatrix())
        D3DXVec2TransformCoord(&local, &local, inverse);
    return local;
}

D3DXVECTOR2 FromPolygonFrame(const teRigidBody& body, const D3DXVECTOR2& centroid,
                             const D3DXVECTOR2& local)
{
    D3DXVECTOR2 world;
    D3DXVec2TransformCoord(&world, &local, &body.worldMatrix);
    return world + centroid;
}

D3DXVECTOR2 TurnByBody(const teRigidBody& body, const D3DXVECTOR2& v)
{
    float c, s;
    body.GetCosSin(c, s);
    return Rotate(v, c, s);
}

/// A copy of the polygon with its centroid subtracted from every scaled vertex.
teShapePolygon CentredCopy(const teShapePolygon& polygon)
{
    teShapePolygon copy(polygon);
    for (int i = 0; i < copy.count; ++i)
        copy.scaledVertices[i] -= polygon.centroid;
    return copy;
}

D3DXVECTOR2 ClosestPointOnSegment(const D3DXVECTOR2& x, const D3DXVECTOR2& p, const D3DXVECTOR2& q)
{
    const D3DXVECTOR2 pq = q - p;
    const float lengthSq = LengthSq(pq);
    if (lengthSq <= 0.0f)
        return p;
    float t = Dot(x - p, pq) / lengthSq;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return p + pq * t;
}

/// A polygon's world vertices as rows of x and of y, padded to whole blocks of four with copies
/// of vertex 0 (a repeated vertex changes no minimum or maximum): each projection on an axis is
/// then a few block operations instead of a loop with a branch per vertex.
struct teVertexRows
{
    alignas(16) float x[teShapePolygon::MaxVertices];
    alignas(16) float y[teShapePolygon::MaxVertices];
    int blocks;

    explicit teVertexRows(const teShapePolygon& polygon)
    {
        const int count = polygon.count < teShapePolygon::MaxVertices ? polygon.count : teShapePolygon::MaxVertices;
        blocks = (count + 3) / 4;
        for (int i = 0; i < blocks * 4; ++i)
        {
            const D3DXVECTOR2& v = polygon.worldVertices[i < count ? i : 0];
            x[i] = v.x;
            y[i] = v.y;
        }
    }

    /// Minimum and maximum of dot(vertex, axis), each dot formed as teShapePolygon::Project
    /// forms it (x ax + y ay), so the extremes are the same values.
    void Project(float ax, float ay, float& min, float& max) const
    {
#if defined(__SSE2__)
        const __m128 vax = _mm_set1_ps(ax);
        const __m128 vay = _mm_set1_ps(ay);
        __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(x), vax), _mm_mul_ps(_mm_load_ps(y), vay));
        __m128 lo = d, hi = d;
        for (int b = 1; b < blocks; ++b)
        {
            d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(x + 4 * b), vax), _mm_mul_ps(_mm_load_ps(y + 4 * b), vay));
            lo = _mm_min_ps(lo, d);
            hi = _mm_max_ps(hi, d);
        }
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)));
        hi = _mm_max_ps(hi, _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 3, 0, 1)));
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
        hi = _mm_max_ps(hi, _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 0, 3, 2)));
        min = _mm_cvtss_f32(lo);
        max = _mm_cvtss_f32(hi);
#else
        min = max = x[0] * ax + y[0] * ay;
        for (int i = 1; i < blocks * 4; ++i)
        {
            const float d = x[i] * ax + y[i] * ay;
            min = d < min ? d : min;
            max = d > max ? d : max;
        }
#endif
    }
};

/// Projects both polygons on the axis; true when they are apart. Otherwise the smaller push of
/// A along the axis that separates them replaces the running minimum when it is shorter.
/// (Which of two equal extremes a projection keeps can differ only in the sign of a zero; a zero
/// push ends the test without a contact either way.)
inline bool SeparatedOnAxis(const teVertexRows& a, const teVertexRows& b, const D3DXVECTOR2& axis,
                            tePushVector& minimum)
{
    const float axisSq = LengthSq(axis);
    if (!(axisSq > 0.0f))
        return false; // repeated vertex: no axis
    float minA, maxA, minB, maxB;
    a.Project(axis.x, axis.y, minA, maxA);
    b.Project(axis.x, axis.y, minB, maxB);
    if (maxB - minA < 0.0f || minB - maxA > 0.0f)
        return true;
    const float d = maxB - minA < maxA - minB ? maxB - minA : minB - maxA;
    const D3DXVECTOR2 push = axis * (d / axisSq);
    const float pushSq = LengthSq(push);
    if (pushSq < minimum.lengthSq)
    {
        minimum.push = push;
        minimum.lengthSq = pushSq;
    }
    return false;
}

bool SeparatedOnEdgesOf(const teShapePolygon& edges, const teVertexRows& a, const teVertexRows& b,
                        tePushVector& minimum)
{
    const int count = edges.count;
    const D3DXVECTOR2* v = edges.worldVertices;
    D3DXVECTOR2 from = v[count - 1];
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR2 e = v[i] - from;
        from = v[i];
        if (SeparatedOnAxis(a, b, D3DXVECTOR2(-e.y, e.x), minimum))
            return true;
    }
    return false;
}

#if defined(__SSE2__)
/// A four-vertex polygon's world vertices as a register of x and one of y.
struct teQuad
{
    __m128 x, y;

    explicit teQuad(const teShapePolygon& polygon)
    {
        const __m128 lo = _mm_loadu_ps(&polygon.worldVertices[0].x); // x0 y0 x1 y1
        const __m128 hi = _mm_loadu_ps(&polygon.worldVertices[2].x); // x2 y2 x3 y3
        x = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        y = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }

    /// The axes of the four edges, edge i running from vertex i - 1 to vertex i: (-e.y, e.x).
    void EdgeAxes(__m128& ax, __m128& ay) const
    {
        const __m128 ex = _mm_sub_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 1, 0, 3)));
        const __m128 ey = _mm_sub_ps(y, _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 1, 0, 3)));
        ax = _mm_xor_ps(ey, _mm_set1_ps(-0.0f));
        ay = ex;
    }

    /// Minimum and maximum of dot(vertex, axis) for four axes at once (one per lane).
    void Project(__m128 ax, __m128 ay, __m128& min, __m128& max) const
    {
        const __m128 d0 = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(x, x, 0x00), ax), _mm_mul_ps(_mm_shuffle_ps(y, y, 0x00), ay));
        const __m128 d1 = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(x, x, 0x55), ax), _mm_mul_ps(_mm_shuffle_ps(y, y, 0x55), ay));
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(x, x, 0xAA), ax), _mm_mul_ps(_mm_shuffle_ps(y, y, 0xAA), ay));
        const __m128 d3 = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(x, x, 0xFF), ax), _mm_mul_ps(_mm_shuffle_ps(y, y, 0xFF), ay));
        min = _mm_min_ps(_mm_min_ps(d0, d1), _mm_min_ps(d2, d3));
        max = _mm_max_ps(_mm_max_ps(d0, d1), _mm_max_ps(d2, d3));
    }
};

/// The separating-axis test of two four-vertex polygons with the eight edge axes taken four to a
/// register: each lane does what SeparatedOnAxis does for its axis. The pair is apart when any
/// axis separates it (the ordered test stops at the first, with the same answer); otherwise the
/// shortest push is taken over the axes in their order, A's edges then B's, the earlier axis
/// winning a tie, as the ordered test takes it. True when apart.
bool SeparatedQuads(const teShapePolygon& pa, const teShapePolygon& pb, tePushVector& minimum)
{
    const teQuad a(pa), b(pb);
    alignas(16) float pushX[8], pushY[8], pushSq[8];
    int valid = 0;
    for (int group = 0; group < 2; ++group)
    {
        __m128 ax, ay;
        (group == 0 ? a : b).EdgeAxes(ax, ay);
        __m128 minA, maxA, minB, maxB;
        a.Project(ax, ay, minA, maxA);
        b.Project(ax, ay, minB, maxB);
        const __m128 zero = _mm_setzero_ps();
        const __m128 axisSq = _mm_add_ps(_mm_mul_ps(ax, ax), _mm_mul_ps(ay, ay));
        const __m128 used = _mm_cmpgt_ps(axisSq, zero); // a repeated vertex gives no axis
        const __m128 t1 = _mm_sub_ps(maxB, minA);
        const __m128 t2 = _mm_sub_ps(minB, maxA);
        const __m128 apart = _mm_and_ps(used, _mm_or_ps(_mm_cmplt_ps(t1, zero), _mm_cmpgt_ps(t2, zero)));
        if (_mm_movemask_ps(apart) != 0)
            return true;
        const __m128 firstShorter = _mm_cmplt_ps(t1, _mm_sub_ps(maxA, minB));
        const __m128 d = _mm_or_ps(_mm_and_ps(firstShorter, t1), _mm_andnot_ps(firstShorter, t2));
        const __m128 q = _mm_div_ps(d, axisSq);
        const __m128 px = _mm_mul_ps(ax, q);
        const __m128 py = _mm_mul_ps(ay, q);
        _mm_store_ps(pushX + 4 * group, px);
        _mm_store_ps(pushY + 4 * group, py);
        _mm_store_ps(pushSq + 4 * group, _mm_add_ps(_mm_mul_ps(px, px), _mm_mul_ps(py, py)));
        valid |= _mm_movemask_ps(used) << (4 * group);
    }
    for (int k = 0; k < 8; ++k)
        if ((valid & (1 << k)) && pushSq[k] < minimum.lengthSq)
        {
            minimum.push = D3DXVECTOR2(pushX[k], pushY[k]);
            minimum.lengthSq = pushSq[k];
        }
    return false;
}
#endif

/// The (at most two) world vertices deepest along the direction, in vertex order, over the
/// first count vertices (a constant count lets the loops unroll).
template <typename Count>
inline teSupportSet SupportPointsOf(const teShapePolygon& polygon, const D3DXVECTOR2& direction, Count count)
{
    teSupportSet set;
    float dots[teShapePolygon::MaxVertices];
    float m = FLT_MAX;
    for (int i = 0; i < count; ++i)
    {
        dots[i] = Dot(polygon.worldVertices[i], direction);
        m = dots[i] < m ? dots[i] : m;
    }
    const float limit = m + kSupportTolerance;
    for (int i = 0; i < count && set.count < 2; ++i)
        if (dots[i] < limit)
            set.points[set.count++] = polygon.worldVertices[i];
    return set;
}

teSupportSet SupportPoints(const teShapePolygon& polygon, const D3DXVECTOR2& direction)
{
    if (polygon.count == 4)
        return SupportPointsOf(polygon, direction, std::integral_constant<int, 4>());
    return SupportPointsOf(polygon, direction, polygon.count);
}

bool PairGreater(const tePointPair& x, const tePointPair& y)
{
    return x.distanceSq > y.distanceSq;
}

/// The two closest points of segments A and B, both on B: the pairs of each end point with
/// the other segment's nearest point, ordered by distance by a selection sort that moves the
/// first of the largest remaining records to the end.
std::pair<D3DXVECTOR2, D3DXVECTOR2> ClosestPointsBetweenSegments(const teSupportSet& a,
                                                                 const teSupportSet& b)
{
    tePointPair pairs[4];
    const D3DXVECTOR2 nearA0 = ClosestPointOnSegment(a.points[0], b.points[0], b.points[1]);
    const D3DXVECTOR2 nearA1 = ClosestPointOnSegment(a.points[1], b.points[0], b.points[1]);
    const D3DXVECTOR2 nearB0 = ClosestPointOnSegment(b.points[0], a.points[0], a.points[1]);
    const D3DXVECTOR2 nearB1 = ClosestPointOnSegment(b.points[1], a.points[0], a.points[1]);
    pairs[0] = {a.points[0], nearA0, LengthSq(nearA0 - a.points[0])};
    pairs[1] = {a.points[1], nearA1, LengthSq(nearA1 - a.points[1])};
    pairs[2] = {nearB0, b.points[0], LengthSq(b.points[0] - nearB0)};
    pairs[3] = {nearB1, b.points[1], LengthSq(b.points[1] - nearB1)};
    for (int end = 3; end > 0; --end)
    {
        int largest = 0;
        for (int k = 1; k <= end; ++k)
            if (PairGreater(pairs[k], pairs[largest]))
                largest = k;
        std::swap(pairs[largest], pairs[end]);
    }
    return {pairs[0].b, pairs[1].b};
}
/// A two-vertex polygon's half-planes meet only on its line, so it is hit where the query crosses
/// that line between the segment's ends, from the side the query comes from.
bool RayCastSegment(const teRigidBody& body, const teShapePolygon& segment, const D3DXVECTOR2& start,
                    const D3DXVECTOR2& d, float& fraction, D3DXVECTOR2& normal)
{
    const D3DXVECTOR2& v0 = segment.scaledVertices[0];
    const D3DXVECTOR2 edge = segment.scaledVertices[segment.count > 1 ? 1 : 0] - v0;
    const float edgeSq = LengthSq(edge);
    if (!(edgeSq > 0.0f))
        return false;
    const D3DXVECTOR2 n0 = segment.normals[0];
    const float den = Dot(n0, d);
    if (std::fabs(den) <= FLT_EPSILON)
        return false;
    const float t = Dot(n0, v0 - start) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    const float s = Dot(start + d * t - v0, edge) / edgeSq;
    if (s < 0.0f || s > 1.0f)
        return false;
    fraction = t;
    normal = TurnByBody(body, den < 0.0f ? n0 : -n0);
    return true;
}
} // namespace

bool teCollideCircles(teShape* a, teShape* b, teContactList& contacts)
{
    const teShapeSphere* ca = static_cast<const teShapeSphere*>(a);
    const teShapeSphere* cb = static_cast<const teShapeSphere*>(b);
    teRigidBody* bodyA = a->body;
    teRigidBody* bodyB = b->body;
    const D3DXVECTOR2 d = bodyA->GetPosition() - bodyB->GetPosition();
    const float rsum = ca->radius + cb->radius;
    const float distanceSq = LengthSq(d);
    if (distanceSq >= rsum * rsum)
        return false;
    const float distance = std::sqrt(distanceSq);
    // Concentric circles get an upward normal, so they still separate.
    D3DXVECTOR2 n(0.0f, 1.0f);
    if (distance > FLT_EPSILON)
        D3DXVec2Normalize(&n, &d);
    const D3DXVECTOR2 point = bodyA->GetPosition() - n * ca->radius;
    contacts.Append(bodyA, bodyB, n, point, rsum - distance);
    return true;
}

// In the polygon's frame (relative to its centroid) with c the circle's centre:
//   polygon: s_i = dot(n_i, c - v_i); no contact when any s_i > r; the largest s_i gives the
//            normal n_k and penetration r - s_k (only edge normals are tested);
//   segment: the closest point q of the segment to c; no contact when |c - q| > r; the normal
//            is (c - q) / |c - q| and the penetration r - |c - q|, which in the segment's face
//            region is the edge-normal result and beyond its ends is the distance to the end.
// The point is the circle's point deepest towards the polygon, c - n r, back in world space.
bool teCollideCirclePolygon(teShape* a, teShape* b, teContactList& contacts)
{
    const teShapeSphere* circle = static_cast<const teShapeSphere*>(a);
    // The vertices relative to the centroid, formed on the way instead of in a copy.
    const teShapePolygon& polygon = *static_cast<const teShapePolygon*>(b);
    if (polygon.count <= 0)
        return false;
    const D3DXVECTOR2 centroid = polygon.centroid;
    teRigidBody* bodyA = a->body;
    teRigidBody* bodyB = b->body;
    const float r = circle->radius;
    const D3DXVECTOR2 c = ToPolygonFrame(*bodyB, centroid, bodyA->GetPosition());

    D3DXVECTOR2 localNormal;
    float penetration;
    if (polygon.count >= 3)
    {
        float largest = -FLT_MAX;
        int kept = 0;
        for (int i = 0; i < polygon.count; ++i)
        {
            const float s = Dot(polygon.normals[i], c - (polygon.scaledVertices[i] - centroid));
            if (s > r)
                return false;
            if (s > largest)
            {
                largest = s;
                kept = i;
            }
        }
        localNormal = polygon.normals[kept];
        penetration = r - largest;
    }
    else
    {
        const D3DXVECTOR2 v0 = polygon.scaledVertices[0] - centroid;
        const D3DXVECTOR2 v1 = polygon.scaledVertices[polygon.count > 1 ? 1 : 0] - centroid;
        const D3DXVECTOR2 d = c - ClosestPointOnSegment(c, v0, v1);
        const float distanceSq = LengthSq(d);
        if (distanceSq > r * r)
            return false;
        const float distance = std::sqrt(distanceSq);
        if (distance > FLT_EPSILON)
            localNormal = d * (1.0f / distance);
        else if (polygon.count > 1 && LengthSq(polygon.normals[0]) > 0.0f)
            localNormal = polygon.normals[0];
        else
            localNormal = D3DXVECTOR2(0.0f, 1.0f);
        penetration = r - distance;
    }
    const D3DXVECTOR2 n = TurnByBody(*bodyB, localNormal);
    const D3DXVECTOR2 point = FromPolygonFrame(*bodyB, centroid, c - localNormal * r);
    contacts.Append(bodyA, bodyB, n, point, penetration);
    return true;
}

bool teCollidePolygonCircle(teShape* a, teShape* b, teContactList& contacts)
{
    return teCollideCirclePolygon(b, a, contacts);
}

bool teCollidePolygons(teShape* a, teShape* b, teContactList& contacts)
{
    const teShapePolygon& pa = *static_cast<const teShapePolygon*>(a);
    const teShapePolygon& pb = *static_cast<const teShapePolygon*>(b);
    teRigidBody* bodyA = a->body;
    teRigidBody* bodyB = b->body;
    if (pa.count <= 0 || pb.count <= 0)
        return false;

    tePushVector minimum;
#if defined(__SSE2__)
    if (pa.count == 4 && pb.count == 4)
    {
        if (SeparatedQuads(pa, pb, minimum))
            return false;
    }
    else
#endif
    {
        const teVertexRows rowsA(pa);
        const teVertexRows rowsB(pb);
        if (SeparatedOnEdgesOf(pa, rowsA, rowsB, minimum) || SeparatedOnEdgesOf(pb, rowsA, rowsB, minimum))
            return false;
    }
    if (minimum.lengthSq < FLT_EPSILON)
        return false;
    D3DXVECTOR2 n;
    D3DXVec2Normalize(&n, &minimum.push);
    const float penetration = std::sqrt(minimum.lengthSq);

    const teSupportSet supportA = SupportPoints(pa, n);
    if (supportA.count == 1)
    {
        contacts.Append(bodyA, bodyB, n, supportA.points[0], penetration);
        return true;
    }
    const teSupportSet supportB = SupportPoints(pb, -n);
    if (supportB.count == 1)
    {
        contacts.Append(bodyA, bodyB, n, supportB.points[0], penetration);
        return true;
    }
    const std::pair<D3DXVECTOR2, D3DXVECTOR2> points =
        ClosestPointsBetweenSegments(supportA, supportB);
    contacts.Append(bodyA, bodyB, n, points.first, penetration);
    contacts.Append(bodyA, bodyB, n, points.second, penetration);
    return true;
}

teCollisionDispatch::teCollisionDispatch()
{
    functions[0] = teCollideCircles;
    functions[1] = teCollideCirclePolygon;
    functions[2] = teCollidePolygonCircle;
    functions[3] = teCollidePolygons;
}

bool teCollisionDispatch::Collide(teShape* a, teShape* b, teContactList& contacts) const
{
    const unsigned ta = unsigned(a->type);
    const unsigned tb = unsigned(b->type);
    if (ta > 1 || tb > 1)
        return false;
    return functions[ta * 2 + tb](a, b, contacts);
}

// With d = end - start and m = start - centre: |m + d t|^2 = r^2 gives
//   t = (-b -/+ sqrt(b^2 - (|m|^2 - r^2) |d|^2)) / |d|^2,  b = dot(d, m).
// The entry (smaller root) wins when it lies ahead; otherwise the exit (a start inside).
bool teRayCastCircle(const teRaySegment& segment, const teShape* shape, float& fraction,
                     D3DXVECTOR2& normal)
{
    const teShapeSphere* circle = static_cast<const teShapeSphere*>(shape);
    const D3DXVECTOR2 start(segment.x0, segment.y0);
    const D3DXVECTOR2 d(segment.x1 - segment.x0, segment.y1 - segment.y0);
    const D3DXVECTOR2 centre = shape->body->GetPosition();
    const D3DXVECTOR2 m = start - centre;
    const float b = Dot(d, m);
    const float dd = LengthSq(d);
    const float r = circle->radius;
    const float disc = b * b - (LengthSq(m) - r * r) * dd;
    if (disc < FLT_EPSILON || !(dd > 0.0f))
        return false;
    const float root = std::sqrt(disc);
    const float t1 = (root - b) / dd;
    const float t2 = (-b - root) / dd;
    float t = (t1 > 0.0f && t1 < FLT_MAX) ? t1 : FLT_MAX;
    if (t2 > 0.0f && t2 < t)
        t = t2;
    if (t >= 1.0f)
        return false;
    fraction = t;
    const D3DXVECTOR2 offset = start + d * t - centre;
    D3DXVec2Normalize(&normal, &offset);
    return true;
}

// Clips the segment, in the polygon's frame, by each edge's half-plane dot(n_i, x - v_i) <= 0:
// entering planes raise the lower bound, leaving planes lower the upper bound.
bool teRayCastPolygon(const teRaySegment& segment, const teShape* shape, float& fraction,
                      D3DXVECTOR2& normal)
{
    const teRigidBody& body = *shape->body;
    const teShapePolygon polygon = CentredCopy(*static_cast<const teShapePolygon*>(shape));
    if (polygon.count <= 0)
        return false;
    const D3DXVECTOR2 start = ToPolygonFrame(body, shape->centroid, D3DXVECTOR2(segment.x0, segment.y0));
    const D3DXVECTOR2 end = ToPolygonFrame(body, shape->centroid, D3DXVECTOR2(segment.x1, segment.y1));
    const D3DXVECTOR2 d = end - start;
    if (polygon.count < 3)
        return RayCastSegment(body, polygon, start, d, fraction, normal);
    float lower = 0.0f;
    float upper = 1.0f;
    int index = 0;
    for (int i = 0; i < polygon.count; ++i)
    {
        const float den = Dot(polygon.normals[i], d);
        const float num = Dot(polygon.normals[i], polygon.scaledVertices[i] - start);
        if (den < -FLT_EPSILON)
        {
            const float t = num / den;
            if (t > lower)
            {
                lower = t;
                index = i;
            }
        }
        else if (den > FLT_EPSILON)
        {
            const float t = num / den;
            if (t < upper)
                upper = t;
        }
        else if (num < 0.0f)
            return false;
        if (lower > upper)
            return false;
    }
    fraction = lower;
    normal = TurnByBody(body, polygon.normals[index]);
    return true;
}
