/*
 * Casts pick rays by undoing the projection's scale and then the view transform, and carries 2-D
 * points through 4 x 4 matrices as row vectors.
 */
#include "Engine/Core/MathHelpers.h"

#include <cmath>

void teScreenToWorldRay(float x, float y, float width, float height, const D3DXMATRIX& projection,
                        const D3DXMATRIX& view, teRay& ray)
{
    // With width 800, x = 600 gives 0.5 before the division by _11; y is negated because client
    // rows grow downward.
    const D3DXVECTOR3 direction((2.0f * x / width - 1.0f) / projection._11,
                                -(2.0f * y / height - 1.0f) / projection._22, 1.0f);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &view))
        D3DXMatrixIdentity(&inverse);
    D3DXVec3TransformCoord(&ray.origin, &origin, &inverse);
    D3DXVec3TransformNormal(&ray.direction, &direction, &inverse);
}

void teTransformPoint2D(D3DXVECTOR2& out, const D3DXVECTOR2& p, const D3DXMATRIX& m)
{
    const D3DXVECTOR4 point(p.x, p.y, 0.0f, 1.0f);
    D3DXVECTOR4 result;
    D3DXVec4Transform(&result, &point, &m);
    out = D3DXVECTOR2(result.x, result.y);
}

