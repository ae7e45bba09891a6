/*
 * The math half of the D3DX helpers: matrices, quaternions, vectors, planes, colours, ray tests
 * and vertex bounds, all computed on plain floats. Vectors are rows multiplied on the left of a
 * matrix, so translation sits in the fourth row and in a product A B the transform A happens
 * first; the rotation, view and projection builders all depend on this. Most functions take
 * pointers, write the result through pOut and return pOut, so calls can be nested, and the class
 * operators forward to them or loop over the elements. The larger builders are made from the small
 * ones: a full transformation chains translations, rotations and a scaling, and the coordinate
 * transforms go through the four-component one. No state is kept between calls.
 */
#include "Platform/D3DX9/Math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/D3D9/Types.h"

namespace
{
// NaN fails both comparisons and comes back unchanged.
float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Adding 0.5 before the cast, which drops the fraction, rounds to the nearest step: 0.5 gives
// 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. The clamp keeps the result within 8 bits, so
// the shifts that join channels into one DWORD can't spill into a neighbour.
DWORD PackChannel(float v)
{
    return static_cast<DWORD>(Clamp01(v) * 255.0f + 0.5f);
}

/// The matrix that rotates by a quaternion, or identity for null.
D3DXMATRIX RotationOrIdentity(const D3DXQUATERNION* q)
{
    D3DXMATRIX m;
    if (q)
        D3DXMatrixRotationQuaternion(&m, q);
    else
        D3DXMatrixIdentity(&m);
    return m;
}

// The sign lets one centre vector give both the move to the origin (-1) and the move back (+1). A
// null vector gives identity, so an omitted centre or translation drops out of the product it is
// used in.
D3DXMATRIX TranslationOf(const D3DXVECTOR3* v, float sign)
{
    D3DXMATRIX m;
    if (v)
        D3DXMatrixTranslation(&m, sign * v->x, sign * v->y, sign * v->z);
    else
        D3DXMatrixIdentity(&m);
    return m;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// D3DXMATRIX

D3DXMATRIX::D3DXMATRIX()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = 0.0f;
}

// Takes 16 floats row by row: element i goes to row i / 4, column i % 4, so f[12], f[13] and f[14]
// are the translation.
D3DXMATRIX::D3DXMATRIX(const float* f)
{
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = f[i];
}

// The _11 to _44 names are row then column, counted from 1, and must be the same storage as
// m[0][0] to m[3][3]: functions below fill the matrix through m and then set single elements by
// name.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
{
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

// The matrix is both the left factor and the output here, which works because D3DXMatrixMultiply
// builds its result in a local first. The transform in mat happens after the one already held.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat)
{
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] += mat.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] -= mat.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= f;
    return *this;
}

// Divides once and multiplies 16 times, so results can differ in the last bit from dividing each
// element. With f = 0 the factor is infinite, and elements that were 0 become NaN.
D3DXMATRIX& D3DXMATRIX::operator/=(float f)
{
    return *this *= 1.0f / f;
}

// Negates every element, which is not the inverse transform; D3DXMatrixInverse gives that.
D3DXMATRIX D3DXMATRIX::operator-() const
{
    D3DXMATRIX r(*this);
    return r *= -1.0f;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &mat);
    return r;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const
{
    D3DXMATRIX r(*this);
    return r += mat;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const
{
    D3DXMATRIX r(*this);
    return r -= mat;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const
{
    D3DXMATRIX r(*this);
    return r *= f;
}

D3DXMATRIX D3DXMATRIX::operator/(float f) const
{
    D3DXMATRIX r(*this);
    return r /= f;
}

D3DXMATRIX operator*(float f, const D3DXMATRIX& mat)
{
    return mat * f;
}

// Exact comparison with no tolerance: two matrices reached by different calculations may differ in
// the last bit and compare unequal. 0 and -0 are equal, and a matrix holding a NaN is not even
// equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != mat.m[i][j])
                return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// D3DXQUATERNION

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    // The product is written over the left operand while it is being read, so this relies on
    // D3DXQuaternionMultiply copying both inputs first.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}

// ---------------------------------------------------------------------------------------------
// D3DXCOLOR

D3DXCOLOR::D3DXCOLOR(DWORD argb)
{
    // Maps each byte from 0..255 to 0..1. 0x80FF0000 gives a = 128 / 255, about 0.502, r = 1 and g
    // = b = 0.
    const float f = 1.0f / 255.0f;
    r = f * static_cast<float>((argb >> 16) & 0xff);
    g = f * static_cast<float>((argb >> 8) & 0xff);
    b = f * static_cast<float>(argb & 0xff);
    a = f * static_cast<float>((argb >> 24) & 0xff);
}

// Packs as 0xAARRGGBB, the layout the DWORD constructor reads. Channels outside 0..1, which the
// colour arithmetic below can produce, are clamped only at this point.
D3DXCOLOR::operator DWORD() const
{
    return (PackChannel(a) << 24) | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b);
}

// ---------------------------------------------------------------------------------------------
// Two-component vectors

float D3DXVec2Length(const D3DXVECTOR2* pV)
{
    return std::sqrt(pV->x * pV->x + pV->y * pV->y);
}

float D3DXVec2LengthSq(const D3DXVECTOR2* pV)
{
    return pV->x * pV->x + pV->y * pV->y;
}

float D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y;
}

// The z component of the cross product of the two vectors laid in the plane. With y pointing up it
// is positive when pV2 lies counter-clockwise from pV1: (1, 0) and (0, 1) give 1, swapped they
// give -1, and parallel vectors give 0.
float D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    return pV1->x * pV2->y - pV1->y * pV2->x;
}

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x + pV2->x, pV1->y + pV2->y);
    return pOut;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x - pV2->x, pV1->y - pV2->y);
    return pOut;
}

// Works on each component by itself, so the result may be neither input: (1, 5) and (3, 2) give
// (1, 2). That is what lets the three-component version grow a bounding box.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y);
    return pOut;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y);
    return pOut;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, float s)
{
    *pOut = D3DXVECTOR2(pV->x * s, pV->y * s);
    return pOut;
}

// s is not limited to 0..1; values outside it carry on along the line past either end.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, float s)
{
    *pOut = D3DXVECTOR2(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y));
    return pOut;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    const float length = D3DXVec2Length(pV);
    // A zero vector has no direction, so it comes back as zero instead of the NaN that 0 / 0 would
    // give. Callers that need a unit vector have to check for this case.
    if (length == 0.0f)
        *pOut = D3DXVECTOR2(0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR2(pV->x / length, pV->y / length);
    return pOut;
}

// Treats the input as a point at z = 0 with w = 1, so the translation row applies. All four
// results are kept, and w is not divided out.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 v(pV->x, pV->y, 0.0f, 1.0f);
    return D3DXVec4Transform(pOut, &v, pM);
}

// Transforms as a point and divides by the resulting w, which brings a projected point back to
// ordinary coordinates. With an affine matrix w is 1 and the division changes nothing; w must not
// come out as 0.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 t;
    D3DXVec2Transform(&t, pV, pM);
    *pOut = D3DXVECTOR2(t.x / t.w, t.y / t.w);
    return pOut;
}

// Uses only the upper left 2 x 2 part, so translation has no effect: right for directions and
// offsets, not for positions.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    *pOut = D3DXVECTOR2(pV->x * m._11 + pV->y * m._21, pV->x * m._12 + pV->y * m._22);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Three-component vectors

float D3DXVec3Length(const D3DXVECTOR3* pV)
{
    return std::sqrt(D3DXVec3LengthSq(pV));
}

// Saves the square root where only comparisons are needed, as in the bounding sphere below, which
// takes one root after comparing squares.
float D3DXVec3LengthSq(const D3DXVECTOR3* pV)
{
    return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z;
}

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// Order matters: swapping the inputs flips the sign. X cross Y gives Z. The whole result is built
// before it is stored, so pOut may be one of the inputs.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                        pV1->x * pV2->y - pV1->y * pV2->x);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                        pV1->z < pV2->z ? pV1->z : pV2->z);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                        pV1->z > pV2->z ? pV1->z : pV2->z);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, float s)
{
    *pOut = D3DXVECTOR3(pV->x * s, pV->y * s, pV->z * s);
    return pOut;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, float s)
{
    *pOut = D3DXVECTOR3(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                        pV1->z + s * (pV2->z - pV1->z));
    return pOut;
}

// Returns zero for a zero vector. D3DXPlaneFromPoints and D3DXMatrixLookAtLH pass cross products
// through here, so collinear points or parallel directions show up there as a zero axis rather
// than NaN.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const float length = D3DXVec3Length(pV);
    if (length == 0.0f)
        *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR3(pV->x / length, pV->y / length, pV->z / length);
    return pOut;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 v(pV->x, pV->y, pV->z, 1.0f);
    return D3DXVec4Transform(pOut, &v, pM);
}

// Division by w makes this the call for points through a projection: a point at view depth 10
// leaves a perspective matrix with w = 10, and x, y and z are divided by it. A point with w = 0
// has no finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 t;
    D3DXVec3Transform(&t, pV, pM);
    *pOut = D3DXVECTOR3(t.x / t.w, t.y / t.w, t.z / t.w);
    return pOut;
}

// Rows 1 to 3 only, so directions turn and scale but do not move. The result is not normalized.
// Surface normals stay perpendicular under uneven scaling only if the matrix passed is the inverse
// transpose of the one used for the points.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float x = pV->x, y = pV->y, z = pV->z;
    *pOut = D3DXVECTOR3(x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32,
                        x * m._13 + y * m._23 + z * m._33);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Four-component vectors

float D3DXVec4Length(const D3DXVECTOR4* pV)
{
    return std::sqrt(D3DXVec4LengthSq(pV));
}

float D3DXVec4LengthSq(const D3DXVECTOR4* pV)
{
    return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w;
}

float D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                        pV1->z < pV2->z ? pV1->z : pV2->z, pV1->w < pV2->w ? pV1->w : pV2->w);
    return pOut;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                        pV1->z > pV2->z ? pV1->z : pV2->z, pV1->w > pV2->w ? pV1->w : pV2->w);
    return pOut;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, float s)
{
    *pOut = *pV * s;
    return pOut;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, float s)
{
    *pOut = D3DXVECTOR4(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                        pV1->z + s * (pV2->z - pV1->z), pV1->w + s * (pV2->w - pV1->w));
    return pOut;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV)
{
    const float length = D3DXVec4Length(pV);
    if (length == 0.0f)
        *pOut = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR4(pV->x / length, pV->y / length, pV->z / length, pV->w / length);
    return pOut;
}

// The base of the point transforms and of the plane transform: each output is the row vector times
// one column of the matrix. The inputs are read into locals and the result is built before the
// store, so pOut may be the same vector as pV.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float x = pV->x, y = pV->y, z = pV->z, w = pV->w;
    *pOut = D3DXVECTOR4(x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
                        x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pOut->m[i][j] = i == j ? 1.0f : 0.0f;
    return pOut;
}

// Compares exactly, so a rotation multiplied by its inverse can fail this test through rounding
// alone.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (pM->m[i][j] != (i == j ? 1.0f : 0.0f))
                return FALSE;
    return TRUE;
}

// Row by column product, pM1's transform first and pM2's second. Swapping the arguments gives a
// different transform: scaling by 2 then moving by 5 takes x = 1 to 7, moving first takes it to
// 12.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // The result is collected in a local because pOut is often one of the inputs; writing straight
    // to it would change elements that later sums still read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                        pM1->m[i][3] * pM2->m[3][j];
    *pOut = r;
    return pOut;
}

// Transposes the finished product, which gives the layout for code that multiplies a matrix by a
// column vector.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, pM1, pM2);
    return D3DXMatrixTranspose(pOut, &r);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // With pOut equal to pM, writing in place would overwrite the upper half before it had been
    // copied to the lower half, so the result is built apart.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM->m[j][i];
    *pOut = r;
    return pOut;
}

// Inverse by cofactors: with the 2 x 2 minors of rows 0-1 (s0..s5) and rows 2-3 (c0..c5), the
// determinant is s0 c5 - s1 c4 + s2 c3 + s3 c2 - s4 c1 + s5 c0, and each element of the inverse is
// a cofactor built from three of these minors, over the determinant.
namespace
{
// Shared by the determinant and the inverse, so that the 2 x 2 products are computed once.
struct Minors
{
    // Index 0 to 5 stands for the column pairs 1-2, 1-3, 1-4, 2-3, 2-4 and 3-4. Both arrays use
    // this order, so s[i] and c[5 - i] cover complementary columns, which is how the determinant
    // pairs them.
    float s[6];
    float c[6];
};

Minors ComputeMinors(const D3DXMATRIX& a)
{
    Minors n;
    n.s[0] = a._11 * a._22 - a._21 * a._12;
    n.s[1] = a._11 * a._23 - a._21 * a._13;
    n.s[2] = a._11 * a._24 - a._21 * a._14;
    n.s[3] = a._12 * a._23 - a._22 * a._13;
    n.s[4] = a._12 * a._24 - a._22 * a._14;
    n.s[5] = a._13 * a._24 - a._23 * a._14;
    n.c[5] = a._33 * a._44 - a._43 * a._34;
    n.c[4] = a._32 * a._44 - a._42 * a._34;
    n.c[3] = a._32 * a._43 - a._42 * a._33;
    n.c[2] = a._31 * a._44 - a._41 * a._34;
    n.c[1] = a._31 * a._43 - a._41 * a._33;
    n.c[0] = a._31 * a._42 - a._41 * a._32;
    return n;
}

// For a scaling by 2, 3 and 4 only s[0] = 6 and c[5] = 4 are non-zero, so the result is 24.
float DeterminantOf(const Minors& n)
{
    return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
           n.s[5] * n.c[0];
}
} // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return DeterminantOf(ComputeMinors(*pM));
}

// Returns null for a singular matrix and then leaves pOut as it was, so callers must test the
// return value before using the output. The determinant is stored before that test and is
// available in both cases.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    const D3DXMATRIX a = *pM;
    const Minors n = ComputeMinors(a);
    const float det = DeterminantOf(n);
    if (pDeterminant)
        *pDeterminant = det;
    // Only an exact 0 counts as singular. A nearly singular matrix passes and yields very large
    // elements.
    if (det == 0.0f)
        return nullptr;

    const float* s = n.s;
    const float* c = n.c;
    const float inv = 1.0f / det;
    D3DXMATRIX r;
    // Each element combines a row of a with the minors that leave out its own row and column. In
    // the scaling by 2, 3 and 4, _11 is 3 * 4 / 24 = 0.5, the reciprocal of the 2 it undoes. The
    // signs alternate like a chessboard, so a change to one line has to keep that pattern.
    r._11 = (a._22 * c[5] - a._23 * c[4] + a._24 * c[3]) * inv;
    r._12 = (-a._12 * c[5] + a._13 * c[4] - a._14 * c[3]) * inv;
    r._13 = (a._42 * s[5] - a._43 * s[4] + a._44 * s[3]) * inv;
    r._14 = (-a._32 * s[5] + a._33 * s[4] - a._34 * s[3]) * inv;

    r._21 = (-a._21 * c[5] + a._23 * c[2] - a._24 * c[1]) * inv;
    r._22 = (a._11 * c[5] - a._13 * c[2] + a._14 * c[1]) * inv;
    r._23 = (-a._41 * s[5] + a._43 * s[2] - a._44 * s[1]) * inv;
    r._24 = (a._31 * s[5] - a._33 * s[2] + a._34 * s[1]) * inv;

    r._31 = (a._21 * c[4] - a._22 * c[2] + a._24 * c[0]) * inv;
    r._32 = (-a._11 * c[4] + a._12 * c[2] - a._14 * c[0]) * inv;
    r._33 = (a._41 * s[4] - a._42 * s[2] + a._44 * s[0]) * inv;
    r._34 = (-a._31 * s[4] + a._32 * s[2] - a._34 * s[0]) * inv;

    r._41 = (-a._21 * c[3] + a._22 * c[1] - a._23 * c[0]) * inv;
    r._42 = (a._11 * c[3] - a._12 * c[1] + a._13 * c[0]) * inv;
    r._43 = (-a._41 * s[3] + a._42 * s[1] - a._43 * s[0]) * inv;
    r._44 = (a._31 * s[3] - a._32 * s[1] + a._33 * s[0]) * inv;
    *pOut = r;
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    D3DXMatrixIdentity(pOut);
    pOut->_11 = sx;
    pOut->_22 = sy;
    pOut->_33 = sz;
    return pOut;
}

// The offsets go in the fourth row, where a row vector with w = 1 picks them up and a direction
// with w = 0 does not.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    D3DXMatrixIdentity(pOut);
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

// Angles are in radians, as in the other rotation builders. A positive angle turns +Y towards +Z:
// at a quarter turn the second row is (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(pOut);
    pOut->_22 = c;
    pOut->_23 = s;
    pOut->_32 = -s;
    pOut->_33 = c;
    return pOut;
}

// The minus sign is in the first row here, unlike the X and Z versions, because the cycle runs
// from +Z to +X: a quarter turn takes (0, 0, 1) to (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(pOut);
    pOut->_11 = c;
    pOut->_13 = -s;
    pOut->_31 = s;
    pOut->_33 = c;
    return pOut;
}

// A positive angle turns +X towards +Y; the first row at a quarter turn is (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(pOut);
    pOut->_11 = c;
    pOut->_12 = s;
    pOut->_21 = -s;
    pOut->_22 = c;
    return pOut;
}

// Rodrigues' formula in row-vector form. For the axis (0, 0, 1) it reduces to D3DXMatrixRotationZ:
// t * z * z + c = 1 in _33, s in _12 and -s in _21.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle)
{
    D3DXVECTOR3 v;
    // The formula holds only for a unit axis, so any non-zero length is accepted and scaled to 1
    // in a copy. A zero axis stays zero and leaves cos(angle) on the diagonal, which is not a
    // rotation.
    D3DXVec3Normalize(&v, pV);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    D3DXMatrixIdentity(pOut);
    pOut->_11 = t * v.x * v.x + c;
    pOut->_12 = t * v.x * v.y + s * v.z;
    pOut->_13 = t * v.x * v.z - s * v.y;
    pOut->_21 = t * v.x * v.y - s * v.z;
    pOut->_22 = t * v.y * v.y + c;
    pOut->_23 = t * v.y * v.z + s * v.x;
    pOut->_31 = t * v.x * v.z + s * v.y;
    pOut->_32 = t * v.y * v.z - s * v.x;
    pOut->_33 = t * v.z * v.z + c;
    return pOut;
}

// Assumes a unit quaternion; nothing is normalized here, and another length would mix scaling and
// distortion into the result. With z = w = 0.7071, _11 is 1 - 2 * 0.5 = 0 and _12 is 2 * 0.5 = 1,
// a quarter turn about Z.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    D3DXMatrixIdentity(pOut);
    pOut->_11 = 1.0f - 2.0f * (y * y + z * z);
    pOut->_12 = 2.0f * (x * y + z * w);
    pOut->_13 = 2.0f * (x * z - y * w);
    pOut->_21 = 2.0f * (x * y - z * w);
    pOut->_22 = 1.0f - 2.0f * (x * x + z * z);
    pOut->_23 = 2.0f * (y * z + x * w);
    pOut->_31 = 2.0f * (x * z + y * w);
    pOut->_32 = 2.0f * (y * z - x * w);
    pOut->_33 = 1.0f - 2.0f * (x * x + y * y);
    return pOut;
}

// The arguments are named yaw, pitch, roll but are applied in reverse: roll about Z, then pitch
// about X, then yaw about Y. D3DXQuaternionRotationYawPitchRoll uses the same order, and the two
// must stay in step.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll)
{
    D3DXMATRIX rz, rx, ry;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    // pOut holds the roll and pitch product for a moment and is then multiplied in place, which
    // D3DXMatrixMultiply allows.
    D3DXMatrixMultiply(pOut, &rz, &rx);
    return D3DXMatrixMultiply(pOut, pOut, &ry);
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation)
{
    // Scaling happens in the frame of the scaling rotation about the scaling centre: move the
    // centre to the origin, undo the scaling rotation, scale, redo it, move back.
    const D3DXMATRIX toScalingCenter = TranslationOf(pScalingCenter, -1.0f);
    const D3DXMATRIX fromScalingCenter = TranslationOf(pScalingCenter, 1.0f);
    const D3DXMATRIX scalingRotation = RotationOrIdentity(pScalingRotation);
    D3DXMATRIX scalingRotationInverse;
    // A rotation's transpose is its inverse, and cheaper to get. This holds only if the scaling
    // rotation is a unit quaternion.
    D3DXMatrixTranspose(&scalingRotationInverse, &scalingRotation);
    D3DXMATRIX scaling;
    if (pScaling)
        D3DXMatrixScaling(&scaling, pScaling->x, pScaling->y, pScaling->z);
    else
        D3DXMatrixIdentity(&scaling);

    const D3DXMATRIX toRotationCenter = TranslationOf(pRotationCenter, -1.0f);
    const D3DXMATRIX fromRotationCenter = TranslationOf(pRotationCenter, 1.0f);
    const D3DXMATRIX rotation = RotationOrIdentity(pRotation);
    const D3DXMATRIX translation = TranslationOf(pTranslation, 1.0f);

    // The factors are applied to a point from top to bottom, so this order is the meaning of the
    // function. The rotation centre is used on the already scaled point, and the translation comes
    // last so that neither scaling nor rotation affects it.
    D3DXMATRIX r = toScalingCenter;
    r *= scalingRotationInverse;
    r *= scaling;
    r *= scalingRotation;
    r *= fromScalingCenter;
    r *= toRotationCenter;
    r *= rotation;
    r *= fromRotationCenter;
    r *= translation;
    *pOut = r;
    return pOut;
}

// Lifts the 2-D parameters into the XY plane and hands them to the 3-D version: z offsets are 0, z
// scale is 1 and both rotations are about Z, so z passes through unchanged.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter,
                                       float scalingRotation, const D3DXVECTOR2* pScaling,
                                       const D3DXVECTOR2* pRotationCenter, float rotation,
                                       const D3DXVECTOR2* pTranslation)
{
    // Scaling starts at 1 on each axis so that a null pScaling keeps the size.
    D3DXVECTOR3 scalingCenter, scaling(1.0f, 1.0f, 1.0f), rotationCenter, translation;
    if (pScalingCenter)
        scalingCenter = D3DXVECTOR3(pScalingCenter->x, pScalingCenter->y, 0.0f);
    if (pScaling)
        scaling = D3DXVECTOR3(pScaling->x, pScaling->y, 1.0f);
    if (pRotationCenter)
        rotationCenter = D3DXVECTOR3(pRotationCenter->x, pRotationCenter->y, 0.0f);
    if (pTranslation)
        translation = D3DXVECTOR3(pTranslation->x, pTranslation->y, 0.0f);

    const D3DXVECTOR3 zAxis(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION scalingQuat, rotationQuat;
    D3DXQuaternionRotationAxis(&scalingQuat, &zAxis, scalingRotation);
    D3DXQuaternionRotationAxis(&rotationQuat, &zAxis, rotation);
    return D3DXMatrixTransformation(pOut, &scalingCenter, &scalingQuat, &scaling, &rotationCenter, &rotationQuat,
                                    &translation);
}

// Builds the view matrix: the camera's axes go in the columns, and the fourth row moves the eye to
// the origin. Seen from (0, 0, -5) towards the origin with Y up, the axes are the world's own and
// _43 is 5, so the origin lies 5 in front of the camera.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    const D3DXVECTOR3 look = *pAt - *pEye;
    D3DXVec3Normalize(&zAxis, &look);
    // pUp needs neither unit length nor a right angle to the view direction, since only its part
    // across that direction survives. It must not be parallel to it, and pEye must differ from
    // pAt: otherwise this product is zero and so are the x and y axes.
    D3DXVec3Cross(&xAxis, pUp, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // No normalization is needed, because z and x are already unit vectors at right angles.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *pOut = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                       xAxis.y, yAxis.y, zAxis.y, 0.0f,
                       xAxis.z, yAxis.z, zAxis.z, 0.0f,
                       -D3DXVec3Dot(&xAxis, pEye), -D3DXVec3Dot(&yAxis, pEye), -D3DXVec3Dot(&zAxis, pEye), 1.0f);
    return pOut;
}

// fovy is the full vertical angle in radians and aspect is width over height. Depth maps zn to 0
// and zf to 1: with zn = 1 and zf = 5, _33 is 1.25 and _43 is -1.25, so z = 1 gives 0 and z = 5
// gives 5, divided by w = 5. zn and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / aspect;
    *pOut = D3DXMATRIX();
    pOut->_11 = xScale;
    pOut->_22 = yScale;
    pOut->_33 = zf / (zf - zn);
    // Copies view depth into w, which the later division uses to shrink distant things. _44 has to
    // be 0 for that, which is why the matrix starts as all zeros and not as identity.
    pOut->_34 = 1.0f;
    pOut->_43 = -zn * zf / (zf - zn);
    return pOut;
}

// w and h are the size of the view volume at the near plane: a point at x = w / 2, z = zn comes
// out with x = zn and w = zn, so 1 after the division. The depth terms equal those of the
// field-of-view version.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    *pOut = D3DXMATRIX();
    pOut->_11 = 2.0f * zn / w;
    pOut->_22 = 2.0f * zn / h;
    pOut->_33 = zf / (zf - zn);
    pOut->_34 = 1.0f;
    pOut->_43 = zn * zf / (zn - zf);
    return pOut;
}

// No perspective: w stays 1, so size does not depend on depth. x from -w / 2 to w / 2 maps to
// -1..1, and z from zn to zf maps to 0..1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    D3DXMatrixIdentity(pOut);
    pOut->_11 = 2.0f / w;
    pOut->_22 = 2.0f / h;
    pOut->_33 = 1.0f / (zf - zn);
    pOut->_43 = zn / (zn - zf);
    return pOut;
}

// Maps l..r and b..t to -1..1. With l = 0, r = 800, t = 0 and b = 600 it turns pixel positions, y
// growing downwards, into clip space: x = 800 gives 2 - 1 = 1 and y = 600 gives -2 + 1 = -1.
// Opposite edges must not be equal.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn, float zf)
{
    D3DXMatrixIdentity(pOut);
    pOut->_11 = 2.0f / (r - l);
    pOut->_22 = 2.0f / (t - b);
    pOut->_33 = 1.0f / (zf - zn);
    pOut->_41 = (l + r) / (l - r);
    pOut->_42 = (t + b) / (b - t);
    pOut->_43 = zn / (zn - zf);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Quaternions

float D3DXQuaternionLength(const D3DXQUATERNION* pQ)
{
    return std::sqrt(D3DXQuaternionLengthSq(pQ));
}

float D3DXQuaternionLengthSq(const D3DXQUATERNION* pQ)
{
    return pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z + pQ->w * pQ->w;
}

float D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2)
{
    return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut)
{
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

// Exact test. (0, 0, 0, -1) is the same rotation as identity but returns FALSE.
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* pQ)
{
    return pQ->x == 0.0f && pQ->y == 0.0f && pQ->z == 0.0f && pQ->w == 1.0f;
}

// Reverses the rotation when the quaternion has unit length; for other lengths
// D3DXQuaternionInverse also divides by the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
    return pOut;
}

// Q1 then Q2 is the Hamilton product Q2 Q1.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2)
{
    // Copies, because pOut may be either input. The swap of names puts the product in the same
    // order as matrices: the rotation in pQ1 acts first.
    const D3DXQUATERNION a = *pQ2, b = *pQ1;
    *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float length = D3DXQuaternionLength(pQ);
    if (length == 0.0f)
        *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXQUATERNION(pQ->x / length, pQ->y / length, pQ->z / length, pQ->w / length);
    return pOut;
}

// The conjugate over the squared length, so the product with pQ is identity for any length except
// 0, which the caller must rule out.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float lengthSq = D3DXQuaternionLengthSq(pQ);
    *pOut = D3DXQUATERNION(-pQ->x / lengthSq, -pQ->y / lengthSq, -pQ->z / lengthSq, pQ->w / lengthSq);
    return pOut;
}

// A quaternion stores half the angle: a quarter turn about Z gives z = sin 45 degrees and w = cos
// 45 degrees, both about 0.7071. The axis may have any length but 0.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle)
{
    D3DXVECTOR3 v;
    D3DXVec3Normalize(&v, pV);
    const float s = std::sin(angle / 2.0f);
    *pOut = D3DXQUATERNION(s * v.x, s * v.y, s * v.z, std::cos(angle / 2.0f));
    return pOut;
}

// Expects a pure rotation in the upper 3 x 3 part; scaling has to be removed first. Each branch
// divides by a number that is four times one component, and the branches exist to pick a component
// well away from 0.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const float trace = m._11 + m._22 + m._33;
    if (trace > 0.0f)
    {
        // For a rotation, trace + 1 is 4 w^2, so s is 4 w. Identity has trace 3, giving s = 4 and
        // w = 1.
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        *pOut = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    }
    else if (m._11 >= m._22 && m._11 >= m._33)
    {
        // Here s is 4 x. A half turn about X has the diagonal 1, -1, -1 and trace -1, so w is 0
        // and can't be the divisor; s = 2 * sqrt(4) = 4 gives x = 1. The next two branches do the
        // same for y and z.
        const float s = 2.0f * std::sqrt(1.0f + m._11 - m._22 - m._33);
        *pOut = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    }
    else if (m._22 >= m._33)
    {
        const float s = 2.0f * std::sqrt(1.0f + m._22 - m._11 - m._33);
        *pOut = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    }
    else
    {
        const float s = 2.0f * std::sqrt(1.0f + m._33 - m._11 - m._22);
        *pOut = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
    }
    return pOut;
}

// The product of the three half-angle quaternions written out, with roll acting first, then pitch,
// then yaw.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch, float roll)
{
    const float sy = std::sin(yaw / 2.0f), cy = std::cos(yaw / 2.0f);
    const float sp = std::sin(pitch / 2.0f), cp = std::cos(pitch / 2.0f);
    const float sr = std::sin(roll / 2.0f), cr = std::cos(roll / 2.0f);
    *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                           cy * cp * cr + sy * sp * sr);
    return pOut;
}

// Moves along the arc between two unit quaternions at an even angular speed, with t = 0 giving
// pQ1. The result is not normalized again.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                    float t)
{
    float dot = D3DXQuaternionDot(pQ1, pQ2);
    float sign = 1.0f;
    if (dot < 0.0f)
    {
        // q and -q are the same rotation, so a negative dot product means the direct path would go
        // the long way round. Flipping the second weight takes the short way; at t = 1 the result
        // is then -pQ2, which still rotates like pQ2.
        sign = -1.0f;
        dot = -dot;
    }
    // Nearly equal rotations interpolate linearly: sin(theta) would be too close to 0 to divide by.
    float w1 = 1.0f - t, w2 = t;
    // A dot product that rounding has pushed just above 1 also fails this test, so acos is not
    // given a value above 1.
    if (1.0f - dot > 0.001f)
    {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        w1 = std::sin(theta * (1.0f - t)) / sinTheta;
        w2 = std::sin(theta * t) / sinTheta;
    }
    w2 *= sign;
    *pOut = D3DXQUATERNION(w1 * pQ1->x + w2 * pQ2->x, w1 * pQ1->y + w2 * pQ2->y, w1 * pQ1->z + w2 * pQ2->z,
                           w1 * pQ1->w + w2 * pQ2->w);
    return pOut;
}

// For a unit quaternion. The axis is the raw vector part, of length sin(angle / 2), so callers
// needing a unit axis must normalize it. Either output may be null.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, float* pAngle)
{
    if (pAxis)
        *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
    if (pAngle)
        *pAngle = 2.0f * std::acos(pQ->w);
}

// ---------------------------------------------------------------------------------------------
// Planes

float D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

// Treats the vector as a point with w = 1. On a normalized plane the result is the signed
// distance, positive on the side the normal points to.
float D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

// Leaves out d, so it measures a direction against the normal; 0 means parallel to the plane.
float D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    // Only the normal's length counts, but d is divided by it too, which keeps the plane in the
    // same place: (0, 0, 2, -10) becomes (0, 0, 1, -5), still z = 5.
    const float length = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
    if (length == 0.0f)
        *pOut = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXPLANE(pP->a / length, pP->b / length, pP->c / length, pP->d / length);
    return pOut;
}

// d is chosen so that the point gives 0 in D3DXPlaneDotCoord. The normal is stored as given, not
// normalized.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal)
{
    *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
    return pOut;
}

// The order of the points picks the side the normal faces: (0, 0, 0), (0, 1, 0), (1, 0, 0) give
// (0, 0, -1), and swapping two points flips it. Points on one line have no plane and give all
// zeros.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3)
{
    const D3DXVECTOR3 edge1 = *pV2 - *pV1, edge2 = *pV3 - *pV1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    const D3DXVECTOR3 point = *pV1;
    return D3DXPlaneFromPointNormal(pOut, &point, &normal);
}

// Works on the endless line through both points, so the hit may lie outside the segment. For the
// plane z = 5 and points at z = 1 and z = 3, along is 2 and t is 4 / 2 = 2, past pV2.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 direction = *pV2 - *pV1;
    const float along = D3DXPlaneDotNormal(pP, &direction);
    // A line parallel to the plane returns null and leaves pOut alone, even when it lies within
    // the plane.
    if (along == 0.0f)
        return nullptr;
    const float t = -D3DXPlaneDotCoord(pP, pV1) / along;
    *pOut = *pV1 + direction * t;
    return pOut;
}

// Multiplies the four coefficients as a row vector. To move a plane along with points transformed
// by M, the caller passes the inverse transpose of M: for a shift of 2 along x that has _14 = -2,
// and the plane x = 5, (1, 0, 0, -5), becomes (1, 0, 0, -7), x = 7.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 v(pP->a, pP->b, pP->c, pP->d);
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &v, pM);
    *pOut = D3DXPLANE(r.x, r.y, r.z, r.w);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Colours

D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC)
{
    *pOut = D3DXCOLOR(1.0f - pC->r, 1.0f - pC->g, 1.0f - pC->b, pC->a);
    return pOut;
}

D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = *pC1 + *pC2;
    return pOut;
}

D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = *pC1 - *pC2;
    return pOut;
}

D3DXCOLOR* D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float s)
{
    *pOut = *pC * s;
    return pOut;
}

D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = D3DXCOLOR(pC1->r * pC2->r, pC1->g * pC2->g, pC1->b * pC2->b, pC1->a * pC2->a);
    return pOut;
}

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, float s)
{
    *pOut = D3DXCOLOR(pC1->r + s * (pC2->r - pC1->r), pC1->g + s * (pC2->g - pC1->g), pC1->b + s * (pC2->b - pC1->b),
                      pC1->a + s * (pC2->a - pC1->a));
    return pOut;
}

// s = 0 gives grey, 1 the original colour, and larger values push the channels further from grey.
// Nothing is clamped, and alpha is kept.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float s)
{
    // Brightness weights for red, green and blue. They add up to 1, so a colour that is already
    // grey stays as it is for any s.
    const float grey = pC->r * 0.2125f + pC->g * 0.7154f + pC->b * 0.0721f;
    *pOut = D3DXCOLOR(grey + s * (pC->r - grey), grey + s * (pC->g - grey), grey + s * (pC->b - grey), pC->a);
    return pOut;
}

// Spreads the channels around the middle value 0.5: with c = 2, 0.75 becomes 1.0 and 0.25 becomes
// 0. c = 0 turns all three to 0.5. Alpha is kept and results may leave 0..1.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float c)
{
    *pOut = D3DXCOLOR(0.5f + c * (pC->r - 0.5f), 0.5f + c * (pC->g - 0.5f), 0.5f + c * (pC->b - 0.5f), pC->a);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// Ray tests

// Slab test: on each axis the ray is inside the box's slab for t in [near, far]; the ray meets the
// box when the intersection of the three intervals and [0, inf) is not empty. A direction parallel
// to a slab keeps the whole line when the position lies in the slab, none of it otherwise.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* pMin, const D3DXVECTOR3* pMax, const D3DXVECTOR3* pRayPosition,
                       const D3DXVECTOR3* pRayDirection)
{
    // The vectors are viewed as float arrays so that one loop can handle the three axes.
    const float* lo = *pMin;
    const float* hi = *pMax;
    const float* p = *pRayPosition;
    const float* d = *pRayDirection;
    // Starting at 0 cuts off everything behind the ray's start. A start inside the box counts as a
    // hit, and so does a box at any distance, as the far end starts at infinity.
    float tNear = 0.0f;
    float tFar = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Dividing by 0 is avoided here. If all three components are 0, the test comes down to
        // whether the position is inside the box.
        if (d[axis] == 0.0f)
        {
            if (p[axis] < lo[axis] || p[axis] > hi[axis])
                return FALSE;
            continue;
        }
        const float inv = 1.0f / d[axis];
        float t0 = (lo[axis] - p[axis]) * inv;
        float t1 = (hi[axis] - p[axis]) * inv;
        // A negative direction meets the upper face first, so the two distances are put in order
        // before narrowing the interval.
        if (t0 > t1)
        {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        if (t0 > tNear)
            tNear = t0;
        if (t1 < tFar)
            tFar = t1;
        // Only a strict crossing is a miss, so a ray that just touches an edge or corner counts as
        // a hit.
        if (tNear > tFar)
            return FALSE;
    }
    return TRUE;
}

// |p + t d - c|^2 = r^2 is a t^2 + 2 b t + k = 0 with a = d.d, b = (p - c).d, k = |p - c|^2 - r^2;
// the ray meets the sphere when the larger root (-b + sqrt(b^2 - a k)) / a is real and not negative.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* pCenter, float radius, const D3DXVECTOR3* pRayPosition,
                          const D3DXVECTOR3* pRayDirection)
{
    const D3DXVECTOR3 offset = *pRayPosition - *pCenter;
    const float a = D3DXVec3LengthSq(pRayDirection);
    const float b = D3DXVec3Dot(&offset, pRayDirection);
    const float k = D3DXVec3LengthSq(&offset) - radius * radius;
    // With no direction there is no quadratic to solve; the position itself must be inside or on
    // the sphere.
    if (a == 0.0f)
        return k <= 0.0f;
    const float discriminant = b * b - a * k;
    if (discriminant < 0.0f)
        return FALSE;
    // Same as asking for the larger root to be at least 0, without the division, since a is
    // positive. With the centre 10 ahead and radius 2, b is -10 and the root is 2, a hit; looking
    // the other way b is 10, a miss. From inside, k is negative, so the root exceeds b.
    return std::sqrt(discriminant) >= b;
}

// Moeller-Trumbore: solve position + dist * dir = p0 + u e1 + v e2 by Cramer's rule.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, float* pU, float* pV, float* pDist)
{
    const D3DXVECTOR3 e1 = *p1 - *p0, e2 = *p2 - *p0;
    D3DXVECTOR3 pv;
    D3DXVec3Cross(&pv, pRayDir, &e2);
    const float det = D3DXVec3Dot(&e1, &pv);
    // Zero means the ray is parallel to the triangle or the triangle has no area. Negative values
    // go on, so both sides of the triangle can be hit.
    if (det == 0.0f)
        return FALSE;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 tv = *pRayPos - *p0;
    const float u = D3DXVec3Dot(&tv, &pv) * inv;
    // u is the weight of p1 and v the weight of p2, leaving 1 - u - v for p0. The point is inside
    // when none is negative, which this test and the one on v check together.
    if (u < 0.0f || u > 1.0f)
        return FALSE;
    D3DXVECTOR3 qv;
    D3DXVec3Cross(&qv, &tv, &e1);
    const float v = D3DXVec3Dot(pRayDir, &qv) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return FALSE;
    // Measured in lengths of pRayDir, so it is a true distance only for a unit direction. From
    // (0.25, 0.25, -1) along +Z to the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), u and v are 0.25
    // and dist is 1.
    const float dist = D3DXVec3Dot(&e2, &qv) * inv;
    if (dist < 0.0f)
        return FALSE;
    // The outputs are written only on a hit and each may be null; after a miss they keep their old
    // values.
    if (pU)
        *pU = u;
    if (pV)
        *pV = v;
    if (pDist)
        *pDist = dist;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Bounds

namespace
{
// stride is in bytes from one vertex to the next, so the positions can sit inside larger vertices:
// index 3 with stride 32 reads at byte 96. Copying the bytes avoids any demand on alignment, and
// widening index to size_t comes before the multiplication. x, y and z must lie next to each
// other.
D3DXVECTOR3 PositionAt(const D3DXVECTOR3* first, DWORD index, DWORD stride)
{
    D3DXVECTOR3 p;
    std::memcpy(&p.x, reinterpret_cast<const unsigned char*>(first) + size_t(index) * stride, 3 * sizeof(float));
    return p;
}
} // namespace

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride,
                               D3DXVECTOR3* pMin, D3DXVECTOR3* pMax)
{
    // An empty set has no box, so it is refused; this also guarantees that vertex 0 can be read as
    // the starting value below.
    if (!pFirstPosition || !pMin || !pMax || numVertices == 0)
        return D3DERR_INVALIDCALL;
    // Starting from a real vertex, not from 0, keeps the origin out of the box when all the
    // vertices lie to one side of it.
    D3DXVECTOR3 lo = PositionAt(pFirstPosition, 0, stride), hi = lo;
    for (DWORD i = 1; i < numVertices; ++i)
    {
        const D3DXVECTOR3 p = PositionAt(pFirstPosition, i, stride);
        D3DXVec3Minimize(&lo, &lo, &p);
        D3DXVec3Maximize(&hi, &hi, &p);
    }
    *pMin = lo;
    *pMax = hi;
    return D3D_OK;
}

// Centres the sphere on the mean of the vertices and reaches to the farthest one. It holds every
// vertex, up to rounding, but need not be the smallest: for x = 0, 0 and 3 the centre is 1 and the
// radius 2, where 1.5 would do.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride,
                                  D3DXVECTOR3* pCenter, float* pRadius)
{
    if (!pFirstPosition || !pCenter || !pRadius || numVertices == 0)
        return D3DERR_INVALIDCALL;
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (DWORD i = 0; i < numVertices; ++i)
        sum += PositionAt(pFirstPosition, i, stride);
    const D3DXVECTOR3 centre = sum * (1.0f / static_cast<float>(numVertices));
    float radiusSq = 0.0f;
    // A second pass is needed because the distances can be measured only once the centre is known.
    for (DWORD i = 0; i < numVertices; ++i)
    {
        const D3DXVECTOR3 offset = PositionAt(pFirstPosition, i, stride) - centre;
        radiusSq = std::max(radiusSq, D3DXVec3LengthSq(&offset));
    }
    *pCenter = centre;
    *pRadius = std::sqrt(radiusSq);
    return D3D_OK;
}
