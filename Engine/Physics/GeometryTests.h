// Small geometry tests used outside the physics: a point in a triangle (the GUI's button hit
// test), a box against the six planes of a view frustum (the camera) and a ray against a box
// (the entity hit test).
#pragma once

#include "Platform/D3DX9/Math.h"

/// True when the angles at p towards the three corners add up to 2 pi within 0.1 (so points
/// just outside an edge also count).
bool tePointInTriangle(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b,
                       const D3DXVECTOR2& c);
/// False when the box lies wholly behind one of the six planes (normals point into the
/// frustum); true when inside or crossing.
bool teAABBInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
/// D3DXBoxBoundProbe; a hit also writes "Holy fuck i was clicked!\n" to the debugger output.
bool teRayHitsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                  const D3DXVECTOR3& boxMax);
