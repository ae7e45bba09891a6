// Narrowphase collision and ray casts against single shapes. A table of four functions chosen by
// the two shapes' kinds (circle 0, polygon 1) turns a touching pair into contacts in the step's
// list. Every contact has body A and body B in the order given, a unit normal from B towards A,
// a positive penetration and a point where the bodies touch.
#pragma once

#include "Platform/D3DX9/Math.h"

class teShape;
class teContactList;
class teShapePolygon;

/// Appends zero, one or two contacts; true when contacts were appended.
using teCollideFunction = bool (*)(teShape* a, teShape* b, teContactList& contacts);

bool teCollideCircles(teShape* a, teShape* b, teContactList& contacts);
/// The circle's body is A. A polygon of two vertices is the segment between them.
bool teCollideCirclePolygon(teShape* a, teShape* b, teContactList& contacts);
/// teCollideCirclePolygon with the arguments exchanged (the circle's body stays A).
bool teCollidePolygonCircle(teShape* a, teShape* b, teContactList& contacts);
/// Separating axes over both polygons' edges; one contact at a corner, two edge against edge.
bool teCollidePolygons(teShape* a, teShape* b, teContactList& contacts);

class teCollisionDispatch
{
public:
    teCollideFunction functions[4];

    teCollisionDispatch();
    /// functions[type(a) x 2 + type(b)]; false for shapes of unknown kinds.
    bool Collide(teShape* a, teShape* b, teContactList& contacts) const;
};

/// A segment query: start x, start y, end x, end y.
struct teRaySegment
{
    float x0, y0, x1, y1;
};

/// Segment against a circle of the body's position. fraction along the segment in [0, 1);
/// a segment starting inside hits where it leaves.
bool teRayCastCircle(const teRaySegment& segment, const teShape* shape, float& fraction,
                     D3DXVECTOR2& normal);
/// Segment against a polygon by clipping with its edges' half-planes; a segment starting inside
/// hits at fraction 0 with edge 0's normal. A two-vertex polygon is hit only between its ends.
bool teRayCastPolygon(const teRaySegment& segment, const teShape* shape, float& fraction,
                      D3DXVECTOR2& normal);
