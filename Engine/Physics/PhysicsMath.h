// Small 2-D helpers shared by the physics sources: the scalar cross product, omega x r and
// rotation by an angle. Header-only; float32 throughout.
#pragma once

#include <cmath>

#include "Platform/D3DX9/Math.h"

namespace tePhysicsMath
{
/// a.x b.y - a.y b.x
inline float Cross(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.y - a.y * b.x;
}

/// s x v = (-s v.y, s v.x): the velocity of point v on a body turning at s rad/s.
inline D3DXVECTOR2 Cross(float s, const D3DXVECTOR2& v)
{
    return D3DXVECTOR2(-s * v.y, s * v.x);
}

inline float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

inline float LengthSq(const D3DXVECTOR2& v)
{
    return v.x * v.x + v.y * v.y;
}

inline float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(LengthSq(v));
}

/// v turned by the rotation matrix RotationZ(angle) as a row vector: (x c - y s, x s + y c).
inline D3DXVECTOR2 Rotate(const D3DXVECTOR2& v, float c, float s)
{
    return D3DXVECTOR2(v.x * c - v.y * s, v.x * s + v.y * c);
}

/// v turned back by the same rotation.
inline D3DXVECTOR2 RotateInverse(const D3DXVECTOR2& v, float c, float s)
{
    return D3DXVECTOR2(v.x * c + v.y * s, -v.x * s + v.y * c);
}
} // namespace tePhysicsMath
