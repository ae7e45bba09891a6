/*
 * Stateless predicates: the triangle test sums angles, the frustum test checks one box corner per
 * plane, and the ray test defers to D3DX.
 */
#include "Engine/Physics/GeometryTests.h"

#include <algorithm>
#include <cmath>

#include "Platform/Win32/Debug.h"

namespace
{
double AngleBetween(const D3DXVECTOR2& x, const D3DXVECTOR2& y)
{
    const double dot = double(x.x) * double(y.x) + double(x.y) * double(y.y);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    return std::acos(std::clamp(dot, -1.0, 1.0));
}
} // namespace

bool tePointInTriangle(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b,
                       const D3DXVECTOR2& c)
{
    D3DXVECTOR2 u = p - a, v = p - b, w = p - c;
    D3DXVec2Normalize(&u, &u);
    D3DXVec2Normalize(&v, &v);
    D3DXVec2Normalize(&w, &w);
    const double sum = AngleBetween(w, v) + AngleBetween(v, u) + AngleBetween(w, u);
    // From an equilateral triangle's centre, three 120-degree angles make 2 pi; from outside, the
    // sum is twice the largest angle, so less.
    return std::fabs(sum - 6.2831855) < 0.1;
}

bool teAABBInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax)
{
    for (int i = 0; i < 6; ++i)
    {
        const D3DXPLANE& p = planes[i];
        // Takes the corner farthest along the normal (a = -1 picks boxMin.x); if that is behind,
        // the whole box is.
        const float x = p.a >= 0.0f ? boxMax.x : boxMin.x;
        const float y = p.b >= 0.0f ? boxMax.y : boxMin.y;
        const float z = p.c >= 0.0f ? boxMax.z : boxMin.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0.0f)
            return false;
    }
    return true;
}

bool teRayHitsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                  const D3DXVECTOR3& boxMax)
{
    const bool hit = D3DXBoxBoundProbe(&boxMin, &boxMax, &origin, &direction) != FALSE;
    if (hit)
        OutputDebugStringA("Holy fuck i was clicked!\n");
    return hit;
}
