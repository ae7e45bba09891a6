// The engine's small vector helpers beside the D3DX maths: the pick ray through a screen point,
// the two-dimensional cross products and perpendicular the physics builds on, and the 2-D point
// transform by a 4 x 4 matrix, and the bound check that file readers put on the numbers they load.
// All stateless.
#pragma once

#include <cmath>

#include "Platform/D3DX9/Math.h"

/// A world-space ray: origin, then direction (not normalised).
struct teRay
{
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
};

/// The ray through client pixel (x, y) of a width x height view with projection P and view V:
/// it starts at the camera's position and its direction maps to the pixel (length not 1). A view
/// matrix with no inverse gives a ray from the origin along the view-space direction.
void teScreenToWorldRay(float x, float y, float width, float height, const D3DXMATRIX& projection,
                        const D3DXMATRIX& view, teRay& ray);

/// a.x * b.y - a.y * b.x.
inline float teCross2D(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.y - a.y * b.x;
}

/// v x s: (s * v.y, -s * v.x).
inline void teCrossVectorScalar(D3DXVECTOR2& out, const D3DXVECTOR2& v, float s)
{
    out = D3DXVECTOR2(s * v.y, -s * v.x);
}

/// s x v: (-s * v.y, s * v.x), the velocity of a point at v turning at s radians per second.
inline void teCrossScalarVector(D3DXVECTOR2& out, float s, const D3DXVECTOR2& v)
{
    out = D3DXVECTOR2(-s * v.y, s * v.x);
}

/// v turned a quarter counter-clockwise: (-v.y, v.x).
inline void tePerpendicular2D(D3DXVECTOR2& out, const D3DXVECTOR2& v)
{
    out = D3DXVECTOR2(-v.y, v.x);
}

/// (p.x, p.y, 0, 1) * m; x and y of the result, without division by w.
void teTransformPoint2D(D3DXVECTOR2& out, const D3DXVECTOR2& p, const D3DXMATRIX& m);

/// True when each of the count numbers is finite and lies within [-limit, limit]; an infinite
/// limit checks finiteness only.
/// (Inline: the readers that use it are built alone into the fuzz targets too.)
inline bool teIsBounded(const float* numbers, int count, float limit)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(numbers[i]) || std::fabs(numbers[i]) > limit)
            return false;
    return true;
}
