// The D3DX maths against hand-computed results: row vectors, left-handed rotations, the
// transformation builders, inverse (also of a singular matrix), projections and the ray tests.
#include "Platform/D3DX9/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Absolute, not relative. Float spacing between 16 and 32 is about 2e-6, so 1e-5 still leaves a
// few rounding steps for the largest coordinates compared here.
constexpr float kTol = 1e-5f;

void ExpectVec2(const D3DXVECTOR2& v, float x, float y)
{
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
}

void ExpectVec3(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
    EXPECT_NEAR(v.z, z, kTol);
}

// The checks are non-fatal, so a mismatch reports each wrong element with its zero-based row and
// column instead of stopping at the first one.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = kTol)
{
    for (UINT i = 0; i < 4; ++i)
        for (UINT j = 0; j < 4; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol) << "element (" << i << ", " << j << ")";
}

// D3DXMatrixIdentity returns the pointer it was given, so dereferencing it copies the local out by
// value before it goes out of scope.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// The point is taken with w = 1 and the result is divided by the transformed w. With a projection
// matrix this therefore yields the final clip coordinates, depth included.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &p, &m);
}
} // namespace

TEST(D3DXVectorTest, OperatorsWorkComponentwise)
{
    const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f), b(4.0f, -1.0f, 0.5f);
    ExpectVec3(a + b, 5.0f, 1.0f, 3.5f);
    ExpectVec3(a - b, -3.0f, 3.0f, 2.5f);
    ExpectVec3(a * 2.0f, 2.0f, 4.0f, 6.0f);
    ExpectVec3(2.0f * a, 2.0f, 4.0f, 6.0f);
    ExpectVec3(a / 4.0f, 0.25f, 0.5f, 0.75f);
    ExpectVec3(-a, -1.0f, -2.0f, -3.0f);
    // The four steps cancel down to b: (5, 1, 3.5), (4, -1, 0.5), (8, -2, 1), (4, -1, 0.5). Each
    // value is exact in binary, which is why the plain == below can be used.
    D3DXVECTOR3 c = a;
    c += b;
    c -= a;
    c *= 2.0f;
    c /= 2.0f;
    EXPECT_TRUE(c == b);
    EXPECT_TRUE(c != a);
    // The implicit conversion exposes the components as an array in x, y, z order, so index 2 is
    // z.
    const float* f = a;
    EXPECT_EQ(f[2], 3.0f);

    const D3DVECTOR plain{7.0f, 8.0f, 9.0f};
    const D3DXVECTOR3 fromPlain(plain);
    const D3DXVECTOR4 widened(plain, 1.0f);
    EXPECT_EQ(fromPlain.y, 8.0f);
    EXPECT_EQ(widened.w, 1.0f);
    // The zero vectors in the normalize test are default-constructed and count on components
    // starting at zero.
    EXPECT_EQ(D3DXVECTOR2().x, 0.0f);
    EXPECT_TRUE(D3DXVECTOR2(1.0f, 2.0f) + D3DXVECTOR2(1.0f, 1.0f) == D3DXVECTOR2(2.0f, 3.0f));
    EXPECT_TRUE(D3DXVECTOR4(1, 2, 3, 4) * 0.5f == D3DXVECTOR4(0.5f, 1.0f, 1.5f, 2.0f));
}

TEST(D3DXVectorTest, LengthDotCrossAndLerp)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), v(1, 2, 2);
    D3DXVECTOR3 out;
    ExpectVec3(*D3DXVec3Cross(&out, &x, &y), 0, 0, 1);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 3.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 9.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &y), 2.0f);
    // Halfway from (1, 0, 0) to (1, 2, 2).
    ExpectVec3(*D3DXVec3Lerp(&out, &x, &v, 0.5f), 1.0f, 1.0f, 1.0f);
    ExpectVec3(*D3DXVec3Minimize(&out, &x, &y), 0, 0, 0);
    ExpectVec3(*D3DXVec3Maximize(&out, &x, &y), 1, 1, 0);

    // The output may alias an input.
    D3DXVECTOR3 a(1, 0, 0);
    // The z result needs the old a.x. If x were written to the output before z was computed, a.x
    // would already be 0 and the result would be (0, 0, 0) instead of (0, 0, 1).
    D3DXVec3Cross(&a, &a, &y);
    ExpectVec3(a, 0, 0, 1);

    const D3DXVECTOR2 p(1, 0), q(0, 1);
    // The 2D cross product p.x * q.y - p.y * q.x, positive because q lies counter-clockwise from
    // p.
    EXPECT_FLOAT_EQ(D3DXVec2CCW(&p, &q), 1.0f);
    EXPECT_FLOAT_EQ(D3DXVec2Dot(&p, &q), 0.0f);
    const D3DXVECTOR4 w(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(D3DXVec4Length(&w), 2.0f);
}

TEST(D3DXVectorTest, NormalizeGivesUnitVectorsAndZeroForZero)
{
    D3DXVECTOR2 v2(3.0f, 4.0f);
    D3DXVec2Normalize(&v2, &v2);
    ExpectVec2(v2, 0.6f, 0.8f);
    const D3DXVECTOR2 zero2;
    // Filled with non-zero values first, so the check proves that zeros are written for a zero
    // input and not that the output was merely left alone. The 3D and 4D cases below do the same.
    D3DXVECTOR2 out2(5.0f, 5.0f);
    D3DXVec2Normalize(&out2, &zero2);
    EXPECT_TRUE(out2 == D3DXVECTOR2(0.0f, 0.0f));

    const D3DXVECTOR3 v3(0.0f, -2.0f, 0.0f), zero3;
    D3DXVECTOR3 out3(9, 9, 9);
    ExpectVec3(*D3DXVec3Normalize(&out3, &v3), 0.0f, -1.0f, 0.0f);
    D3DXVec3Normalize(&out3, &zero3);
    EXPECT_TRUE(out3 == D3DXVECTOR3(0, 0, 0));

    const D3DXVECTOR4 zero4;
    D3DXVECTOR4 out4(1, 1, 1, 1);
    D3DXVec4Normalize(&out4, &zero4);
    EXPECT_TRUE(out4 == D3DXVECTOR4(0, 0, 0, 0));
}

TEST(D3DXMatrixTest, RotationsTurnAxesTheLeftHandedWay)
{
    // Half of pi, which is a quarter turn.
    const float half = D3DX_PI / 2.0f;
    struct Case
    {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer. Each one returns its matrix by value because its local dies on return.
        D3DXMATRIX (*make)(float);
        D3DXVECTOR3 in, expected;
    };
    const Case cases[] = {
        {"Z turns x to y", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, a); }, {1, 0, 0}, {0, 1, 0}},
        {"X turns y to z", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, a); }, {0, 1, 0}, {0, 0, 1}},
        {"Y turns z to x", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, a); }, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR3 out = TransformPoint(c.in, c.make(half));
        ExpectVec3(out, c.expected.x, c.expected.y, c.expected.z);
    }

    // RotationZ rows are [c s], [-s c].
    D3DXMATRIX z;
    D3DXMatrixRotationZ(&z, 0.3f);
    // With row vectors, _12 is the share of the input x that goes into the output y. A positive
    // sine there is what turns x towards y; the transposed layout would turn the other way.
    EXPECT_FLOAT_EQ(z._12, std::sin(0.3f));
    EXPECT_FLOAT_EQ(z._21, -std::sin(0.3f));

    // An axis rotation about a (non-unit) z axis is RotationZ; about x it is RotationX.
    D3DXMATRIX axis, expected;
    // Lengths 3 and 2 make the test depend on the axis being normalized inside
    // D3DXMatrixRotationAxis; used as given, it would distort the matrix.
    const D3DXVECTOR3 zAxis(0, 0, 3), xAxis(2, 0, 0);
    // The two calls write to separate matrices because the order in which function arguments are
    // evaluated is not fixed.
    ExpectMatrixNear(*D3DXMatrixRotationAxis(&axis, &zAxis, 0.7f), *D3DXMatrixRotationZ(&expected, 0.7f));
    ExpectMatrixNear(*D3DXMatrixRotationAxis(&axis, &xAxis, -1.1f), *D3DXMatrixRotationX(&expected, -1.1f));
}

TEST(D3DXMatrixTest, MultiplyAppliesTheFirstMatrixFirst)
{
    D3DXMATRIX t, r, tr, rt;
    D3DXMatrixTranslation(&t, 1.0f, 0.0f, 0.0f);
    D3DXMatrixRotationZ(&r, D3DX_PI / 2.0f);
    D3DXMatrixMultiply(&tr, &t, &r);
    D3DXMatrixMultiply(&rt, &r, &t);
    const D3DXVECTOR3 origin(0, 0, 0);
    // Move first: the origin goes to (1, 0, 0) and the quarter turn takes it to (0, 1, 0). In the
    // other order the turn leaves the origin in place and only the move shows.
    ExpectVec3(TransformPoint(origin, tr), 0.0f, 1.0f, 0.0f);
    ExpectVec3(TransformPoint(origin, rt), 1.0f, 0.0f, 0.0f);
    ExpectMatrixNear(t * r, tr);
    D3DXMATRIX inPlace = t;
    inPlace *= r;
    ExpectMatrixNear(inPlace, tr);
    // This overwrites t, so it has to come after the other uses of the plain translation. The
    // product must be complete before the first element is stored, or later rows would read
    // changed input.
    D3DXMatrixMultiply(&t, &t, &r); // aliasing the output
    ExpectMatrixNear(t, tr);
    // operator() counts row and column from zero while the member names count from one, so (3, 1)
    // is _42.
    EXPECT_EQ(tr(3, 1), tr._42);

    D3DXMATRIX transposed;
    D3DXMatrixMultiplyTranspose(&transposed, &r, &r);
    EXPECT_NEAR(transposed._21, (r * r)._12, kTol);
}

TEST(D3DXMatrixTest, InverseUndoesTheMatrixAndReportsTheDeterminant)
{
    D3DXMATRIX s, inv;
    float det = 0.0f;
    D3DXMatrixScaling(&s, 2.0f, 4.0f, 8.0f);
    // On success the return value is the output pointer itself. The determinant of the scaling is
    // 2 * 4 * 8 = 64.
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &s), &inv);
    EXPECT_FLOAT_EQ(det, 64.0f);
    D3DXMATRIX expected;
    ExpectMatrixNear(inv, *D3DXMatrixScaling(&expected, 0.5f, 0.25f, 0.125f));

    // A general matrix: rotation, scale and translation with a perspective column.
    const D3DXMATRIX m(2.0f, 0.5f, 0.0f, 0.1f,
                       -1.0f, 3.0f, 0.25f, 0.0f,
                       0.0f, 1.0f, 1.5f, 0.2f,
                       4.0f, -2.0f, 7.0f, 1.0f);
    // Fatal on failure, because the products below would otherwise be computed from a matrix that
    // was not written for m.
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, D3DXMatrixDeterminant(&m), kTol);
    // Checked from both sides, with m on the left and then on the right.
    ExpectMatrixNear(m * inv, Identity(), 1e-5f);
    ExpectMatrixNear(inv * m, Identity(), 1e-5f);

    // The inverse may be written over its input.
    D3DXMATRIX copy = m;
    // The determinant pointer may be null. Writing over the input works only if the input is fully
    // read before the first result is stored.
    D3DXMatrixInverse(&copy, nullptr, &copy);
    ExpectMatrixNear(copy, inv);
}

TEST(D3DXMatrixTest, InverseOfASingularMatrixIsNullAndLeavesTheOutput)
{
    D3DXMATRIX flat, out = Identity();
    D3DXMatrixScaling(&flat, 1.0f, 0.0f, 1.0f);
    // Starts at a non-zero value to show that the determinant is still reported, as 0, when the
    // inverse fails. The output matrix, in contrast, must keep its old contents.
    float det = 5.0f;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(out == Identity());

    // Two equal rows.
    const D3DXMATRIX twin(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);
    // The entries are small integers, so the equal rows cancel without rounding and the
    // determinant can be compared with exactly 0.
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &twin), nullptr);
    EXPECT_EQ(D3DXMatrixDeterminant(&twin), 0.0f);
}

TEST(D3DXMatrixTest, TransposeIdentityAndYawPitchRoll)
{
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    // 5 sits in row 2, column 1 of m and 4 in row 1, column 4; both swap their indices.
    EXPECT_EQ(t._12, 5.0f);
    EXPECT_EQ(t._41, 4.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&t) == FALSE);
    const D3DXMATRIX id = Identity();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&id) == TRUE);

    // Roll, then pitch, then yaw.
    D3DXMATRIX ypr, rz, rx, ry;
    // The arguments come as yaw, pitch, roll, the reverse of the order in which the turns are
    // applied. The product below therefore reads Z, X, Y from left to right.
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.4f, -0.9f, 1.3f);
    D3DXMatrixRotationZ(&rz, 1.3f);
    D3DXMatrixRotationX(&rx, -0.9f);
    D3DXMatrixRotationY(&ry, 0.4f);
    ExpectMatrixNear(ypr, rz * rx * ry);
}

TEST(D3DXMatrixTest, Transformation2DScalesInTheTurnedFrameThenRotatesAboutTheCentre)
{
    // Scaling rotation 1 radian with scaling (2, 1) shears: the x axis goes to (1 + c^2, c s) and
    // the y axis to (c s, 1 + s^2) with c = cos 1, s = sin 1; then a quarter turn about (1, 1) and
    // a move by (10, 20).
    const D3DXVECTOR2 scaling(2.0f, 1.0f), centre(1.0f, 1.0f), move(10.0f, 20.0f);
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 1.0f, &scaling, &centre, D3DX_PI / 2.0f, &move);
    struct Case
    {
        D3DXVECTOR2 in, expected;
    };
    // For (1, 0) the shear gives (1.2919266, 0.4546487). Relative to the centre that is
    // (0.2919266, -0.5453513), the quarter turn maps (x, y) to (-y, x), giving (0.5453513,
    // 0.2919266), and adding the centre and the move gives (11.5453513, 21.2919266).
    const Case cases[] = {
        {{0.0f, 0.0f}, {12.0f, 20.0f}},
        {{1.0f, 0.0f}, {11.5453513f, 21.2919266f}},
        {{0.0f, 1.0f}, {10.2919266f, 20.4546487f}},
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR4 out;
        D3DXVec2Transform(&out, &c.in, &m);
        EXPECT_NEAR(out.x, c.expected.x, kTol) << c.in.x << ", " << c.in.y;
        EXPECT_NEAR(out.y, c.expected.y, kTol) << c.in.x << ", " << c.in.y;
        // The 2D point enters with z = 0 and w = 1, and a 2D transformation must leave both as
        // they are.
        EXPECT_NEAR(out.z, 0.0f, kTol);
        EXPECT_NEAR(out.w, 1.0f, kTol);
    }

    // A uniform scaling is not changed by the scaling rotation; null arguments change nothing.
    const D3DXVECTOR2 uniform(3.0f, 3.0f);
    D3DXMATRIX expected;
    D3DXMatrixTransformation2D(&m, nullptr, 1.0f, &uniform, nullptr, 0.0f, nullptr);
    ExpectMatrixNear(m, *D3DXMatrixScaling(&expected, 3.0f, 3.0f, 1.0f));
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, nullptr, nullptr, 0.0f, nullptr);
    ExpectMatrixNear(m, Identity());

    // The scaling centre stays where it is.
    const D3DXVECTOR2 scaleCentre(5.0f, -2.0f);
    // With scaling (2, 1) and no centre, x = 5 would go to 10, so the point stays put only if the
    // centre is subtracted before scaling and added back afterwards.
    D3DXMatrixTransformation2D(&m, &scaleCentre, 0.0f, &scaling, nullptr, 0.0f, nullptr);
    D3DXVECTOR2 fixed;
    ExpectVec2(*D3DXVec2TransformCoord(&fixed, &scaleCentre, &m), 5.0f, -2.0f);
}

TEST(D3DXMatrixTest, TransformationComposesScaleRotationAndTranslation)
{
    const D3DXVECTOR3 scaling(2.0f, 3.0f, 4.0f), move(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 axis(0, 1, 0);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, 0.6f);
    D3DXMATRIX m, s, r, t;
    // The nulls stand for the scaling centre, the scaling rotation and the rotation centre. The
    // scaling is uneven on purpose: s * r then differs from r * s, so the comparison also fixes
    // the order.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scaling, nullptr, &q, &move);
    D3DXMatrixScaling(&s, 2.0f, 3.0f, 4.0f);
    D3DXMatrixRotationY(&r, 0.6f);
    D3DXMatrixTranslation(&t, 1.0f, 2.0f, 3.0f);
    ExpectMatrixNear(m, s * r * t);
}

TEST(D3DXMatrixTest, ViewAndProjectionMatrices)
{
    // Looking from (0, 0, -5) at the origin: axes unchanged, the world moves 5 along +z.
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, expected;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectMatrixNear(view, *D3DXMatrixTranslation(&expected, 0, 0, 5));

    // Looking along +x: world +x becomes view +z, world -z becomes view +x.
    const D3DXVECTOR3 ahead(1, 0, -5);
    D3DXMatrixLookAtLH(&view, &eye, &ahead, &up);
    // Both test points lie one unit from the eye, so the results are the pure directions with the
    // eye's offset already removed.
    ExpectVec3(TransformPoint(D3DXVECTOR3(1, 0, -5), view), 0, 0, 1);
    ExpectVec3(TransformPoint(D3DXVECTOR3(0, 0, -6), view), 1, 0, 0);

    // 90 degrees, aspect 2, depth 1..101: x scale 0.5, y scale 1, depth 0 at near and 1 at far.
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(proj._11, 0.5f, kTol);
    EXPECT_NEAR(proj._22, 1.0f, kTol);
    // far / (far - near) = 101 / 100, and _43 is that times -near. At z = 101 the depth is (101 *
    // 1.01 - 1.01) / 101 = 1.
    EXPECT_NEAR(proj._33, 1.01f, kTol);
    EXPECT_NEAR(proj._43, -1.01f, kTol);
    // Copies the view depth into w, which is what makes the later division by w produce
    // perspective. _44 must be 0 so that w is the depth alone.
    EXPECT_EQ(proj._34, 1.0f);
    EXPECT_EQ(proj._44, 0.0f);
    EXPECT_NEAR(TransformPoint(D3DXVECTOR3(0, 0, 1), proj).z, 0.0f, kTol);
    EXPECT_NEAR(TransformPoint(D3DXVECTOR3(0, 0, 101), proj).z, 1.0f, kTol);

    // Here the arguments are the width and height of the view at the near plane, not an angle: 2 *
    // 1 / 2 = 1 across and 2 * 1 / 1 = 2 up.
    D3DXMatrixPerspectiveLH(&proj, 2.0f, 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(proj._11, 1.0f, kTol);
    EXPECT_NEAR(proj._22, 2.0f, kTol);

    // Screen pixels to clip space: (0, 0) top left, y down.
    D3DXMATRIX ortho;
    // Passing a bottom (600) larger than the top (0) is what flips y, so that pixel rows counted
    // downwards end up the right way round.
    D3DXMatrixOrthoOffCenterLH(&ortho, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 1.0f);
    ExpectVec3(TransformPoint(D3DXVECTOR3(0, 0, 0), ortho), -1, 1, 0);
    ExpectVec3(TransformPoint(D3DXVECTOR3(800, 600, 1), ortho), 1, -1, 1);
    // The volume is centred on the origin, so half the width and half the height reach the edges,
    // and depth 5 of 0..10 becomes 0.5.
    D3DXMatrixOrthoLH(&ortho, 800.0f, 600.0f, 0.0f, 10.0f);
    ExpectVec3(TransformPoint(D3DXVECTOR3(400, -300, 5), ortho), 1, -1, 0.5f);
}

TEST(D3DXMatrixTest, VectorTransformsTreatPointsAndDirectionsApart)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 5, 6, 7);
    m._14 = 1.0f; // w = x + 1
    const D3DXVECTOR3 p(1, 2, 3);
    D3DXVECTOR4 v4;
    // (1, 2, 3) becomes (6, 8, 10) with w = 2. D3DXVec3Transform keeps that w, the coordinate
    // transform divides by it to give (3, 4, 5), and the normal transform uses neither the
    // translation nor w.
    D3DXVec3Transform(&v4, &p, &m);
    EXPECT_NEAR(v4.x, 6, kTol);
    EXPECT_NEAR(v4.w, 2, kTol);
    ExpectVec3(TransformPoint(p, m), 3.0f, 4.0f, 5.0f);
    D3DXVECTOR3 n;
    ExpectVec3(*D3DXVec3TransformNormal(&n, &p, &m), 1, 2, 3);

    const D3DXVECTOR2 p2(1, 2);
    D3DXVECTOR2 out2;
    ExpectVec2(*D3DXVec2TransformCoord(&out2, &p2, &m), 3.0f, 4.0f);
    ExpectVec2(*D3DXVec2TransformNormal(&out2, &p2, &m), 1.0f, 2.0f);

    // With w = 0 the translation row drops out, so x stays 1, but _14 still feeds x into the
    // resulting w.
    const D3DXVECTOR4 dir(1, 0, 0, 0);
    D3DXVec4Transform(&v4, &dir, &m);
    EXPECT_NEAR(v4.x, 1, kTol);
    EXPECT_NEAR(v4.w, 1, kTol);
}

TEST(D3DXQuaternionTest, RotationsAgreeWithTheMatrixForms)
{
    D3DXQUATERNION q;
    D3DXMATRIX fromQ, expected;

    D3DXQuaternionRotationYawPitchRoll(&q, 0.4f, -0.9f, 1.3f);
    EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, kTol);
    ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&fromQ, &q),
                     *D3DXMatrixRotationYawPitchRoll(&expected, 0.4f, -0.9f, 1.3f));

    // Q1 * Q2 turns by Q1 first.
    const D3DXVECTOR3 zAxis(0, 0, 1), xAxis(1, 0, 0);
    D3DXQUATERNION qz, qx;
    D3DXQuaternionRotationAxis(&qz, &zAxis, D3DX_PI / 2.0f);
    D3DXQuaternionRotationAxis(&qx, &xAxis, D3DX_PI / 2.0f);
    D3DXMATRIX rz, rx;
    D3DXMatrixRotationZ(&rz, D3DX_PI / 2.0f);
    D3DXMatrixRotationX(&rx, D3DX_PI / 2.0f);
    // The quaternion product reads left to right like the matrix product, so qz * qx matches rz *
    // rx. Swapping either pair would describe a different rotation.
    const D3DXQUATERNION both = qz * qx;
    ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&fromQ, &both), rz * rx);

    // Matrix to quaternion and back, on each branch of the trace test.
    const float angles[][3] = {{0.1f, 0.2f, 0.3f}, {3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    for (const auto& a : angles)
    {
        D3DXMATRIX m;
        D3DXMatrixRotationYawPitchRoll(&m, a[0], a[1], a[2]);
        D3DXQuaternionRotationMatrix(&q, &m);
        // Compared as matrices because q and -q are the same rotation, so the sign of the
        // recovered quaternion does not matter.
        ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&fromQ, &q), m);
    }
}

TEST(D3DXQuaternionTest, SlerpNormalizeInverse)
{
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQUATERNION id, quarter, half, expected;
    D3DXQuaternionIdentity(&id);
    EXPECT_TRUE(D3DXQuaternionIsIdentity(&id) == TRUE);
    D3DXQuaternionRotationAxis(&quarter, &zAxis, D3DX_PI / 2.0f);
    // Halfway to a quarter turn is a turn by pi / 4, so z is sin(pi / 8), about 0.383, and w is
    // cos(pi / 8), about 0.924.
    D3DXQuaternionSlerp(&half, &id, &quarter, 0.5f);
    D3DXQuaternionRotationAxis(&expected, &zAxis, D3DX_PI / 4.0f);
    EXPECT_NEAR(half.z, expected.z, kTol);
    EXPECT_NEAR(half.w, expected.w, kTol);

    // The shorter arc: -quarter is the same rotation.
    const D3DXQUATERNION negated = -quarter;
    D3DXQuaternionSlerp(&half, &id, &negated, 0.5f);
    // Absolute values accept either sign of the result. Going the long way round would swap the
    // sizes, with w near 0.383 and z near 0.924, so the check still tells the arcs apart.
    EXPECT_NEAR(std::fabs(half.w), expected.w, kTol);
    EXPECT_NEAR(std::fabs(half.z), expected.z, kTol);

    const D3DXQUATERNION zero, scaled(0, 0, 0, 2);
    D3DXQUATERNION n(1, 1, 1, 1);
    D3DXQuaternionNormalize(&n, &zero);
    EXPECT_TRUE(n == D3DXQUATERNION(0, 0, 0, 0));
    D3DXQuaternionNormalize(&n, &scaled);
    EXPECT_TRUE(n == D3DXQUATERNION(0, 0, 0, 1));

    D3DXQUATERNION inv, product;
    D3DXQuaternionInverse(&inv, &quarter);
    // A rotation followed by its inverse is the identity, with w = 1 and no vector part.
    D3DXQuaternionMultiply(&product, &quarter, &inv);
    EXPECT_NEAR(product.w, 1.0f, kTol);
    EXPECT_NEAR(product.z, 0.0f, kTol);

    D3DXVECTOR3 axis;
    float angle = 0.0f;
    D3DXQuaternionToAxisAngle(&quarter, &axis, &angle);
    EXPECT_NEAR(angle, D3DX_PI / 2.0f, kTol);
}

TEST(D3DXPlaneTest, NormalizeFromPointsAndDistances)
{
    D3DXPLANE p(0.0f, 0.0f, 2.0f, 4.0f), n;
    // All four coefficients are divided by the length of the normal, here 2, so d goes from 4 to 2
    // and the plane itself does not move.
    D3DXPlaneNormalize(&n, &p);
    EXPECT_TRUE(n == D3DXPLANE(0.0f, 0.0f, 1.0f, 2.0f));
    const D3DXPLANE flat(0, 0, 0, 3);
    // A plane without a normal has no length to divide by; the result is all zeros, and d = 3 is
    // dropped too.
    D3DXPlaneNormalize(&n, &flat);
    EXPECT_TRUE(n == D3DXPLANE(0, 0, 0, 0));

    const D3DXVECTOR3 a(0, 0, 1), b(1, 0, 1), c(0, 1, 1);
    // The order of the points decides which way the normal faces: (b - a) x (c - a) is +z here.
    // Swapping b and c would flip the signs of both c and d.
    D3DXPlaneFromPoints(&p, &a, &b, &c);
    EXPECT_NEAR(p.c, 1.0f, kTol);
    EXPECT_NEAR(p.d, -1.0f, kTol);
    const D3DXVECTOR3 above(5, 5, 4);
    // D3DXPlaneDotCoord includes d, giving the signed distance 4 - 1 = 3. D3DXPlaneDotNormal
    // leaves d out and gives 4, the same as D3DXPlaneDot with w = 0.
    EXPECT_NEAR(D3DXPlaneDotCoord(&p, &above), 3.0f, kTol);
    EXPECT_NEAR(D3DXPlaneDotNormal(&p, &above), 4.0f, kTol);
    const D3DXVECTOR4 w0(5, 5, 4, 0);
    EXPECT_NEAR(D3DXPlaneDot(&p, &w0), 4.0f, kTol);

    D3DXVECTOR3 hit;
    const D3DXVECTOR3 from(2, 3, -1), to(2, 3, 5);
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &p, &from, &to), nullptr);
    ExpectVec3(hit, 2, 3, 1);
    // Same z as the start point, so the line runs parallel to the plane and there is no point to
    // return.
    const D3DXVECTOR3 along(7, 3, -1);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &p, &from, &along), nullptr);

    // Moving the plane z = 1 up by 2 with the inverse transpose of the move gives z = 3.
    D3DXMATRIX move, inv;
    D3DXMatrixTranslation(&move, 0, 0, 2);
    D3DXMatrixInverse(&inv, nullptr, &move);
    D3DXMatrixTranspose(&inv, &inv);
    // The inverse move carries -2 in _43, and transposing puts it in _34, where it is added
    // through the normal: d = 1 * -2 + -1 * 1 = -3.
    D3DXPlaneTransform(&n, &p, &inv);
    EXPECT_NEAR(n.d, -3.0f, kTol);
}

TEST(D3DXColorTest, ConvertsToAndFromPackedColours)
{
    const D3DXCOLOR c(D3DCOLOR_ARGB(0x80, 0xff, 0x40, 0x00));
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(static_cast<DWORD>(c), 0x80ff4000u);

    // Clamped, times 255, plus 0.5, truncated.
    struct Case
    {
        D3DXCOLOR in;
        DWORD packed;
    };
    // In the third row 0.998 * 255 + 0.5 = 254.99 truncates to 0xfe, 0.001 gives 0.755 and so 0,
    // and 0.0039 gives 1.49 and so 1. In the first, 0.5 gives 128, which is 0x80.
    const Case cases[] = {
        {{1.5f, 0.5f, -1.0f, 1.0f}, 0xffff8000u},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{0.998f, 0.001f, 0.0039f, 0.5f}, 0x80fe0001u},
    };
    for (const Case& k : cases)
        EXPECT_EQ(static_cast<DWORD>(k.in), k.packed) << std::hex << k.packed;

    // Each channel runs through all 256 byte values. The added 0.5 is what makes the trip exact: v
    // / 255 * 255 may land just below v, and truncation alone would then lose one step.
    for (DWORD v = 0; v < 256; ++v)
    {
        const DWORD packed = D3DCOLOR_ARGB(v, 255 - v, v, v ^ 0x5a);
        EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(packed)), packed);
    }

    const D3DCOLORVALUE& value = c;
    EXPECT_EQ(value.g, c.g);
    D3DXCOLOR out;
    const D3DXCOLOR grey(0.5f, 0.5f, 0.5f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    D3DXColorModulate(&out, &grey, &red);
    EXPECT_TRUE(out == D3DXCOLOR(0.5f, 0.0f, 0.0f, 1.0f));
    D3DXColorNegative(&out, &red);
    EXPECT_TRUE(out == D3DXCOLOR(0.0f, 1.0f, 1.0f, 1.0f));
    D3DXColorLerp(&out, &grey, &red, 0.5f);
    EXPECT_NEAR(out.r, 0.75f, kTol);
    // Contrast scales the distance from mid grey: 0.5 + 0.5 * (1 - 0.5) = 0.75 for red and 0.5 +
    // 0.5 * (0 - 0.5) = 0.25 for green.
    D3DXColorAdjustContrast(&out, &red, 0.5f);
    EXPECT_NEAR(out.r, 0.75f, kTol);
    EXPECT_NEAR(out.g, 0.25f, kTol);
    // A grey already equals its own luminance, so no saturation factor can move it.
    D3DXColorAdjustSaturation(&out, &grey, 3.0f);
    EXPECT_NEAR(out.r, 0.5f, kTol);
}

TEST(D3DXProbeTest, RaysAgainstBoxesSpheresAndTriangles)
{
    const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
    struct Case
    {
        const char* name;
        D3DXVECTOR3 pos, dir;
        bool hit;
    };
    // The parallel cases have zero direction components, where a slab test cannot simply divide.
    // The last case needs a parameter of about 49000 to reach the box, so the direction must not
    // be treated as a segment or assumed to have unit length.
    const Case boxCases[] = {
        {"towards the box", {0, 0, -5}, {0, 0, 1}, true},
        {"away from the box", {0, 0, -5}, {0, 0, -1}, false},
        {"from inside", {0.5f, 0.5f, 0.5f}, {1, 2, 3}, true},
        {"parallel inside the slabs", {0.5f, -5, 0}, {0, 1, 0}, true},
        {"parallel outside a slab", {1.5f, -5, 0}, {0, 1, 0}, false},
        {"passing beside", {3, 0, -5}, {0, 0.1f, 1}, false},
        {"diagonal through a corner region", {-3, -3, -3}, {1, 1, 1}, true},
        {"short direction still a ray", {0, 0, -50}, {0, 0, 0.001f}, true},
    };
    for (const Case& c : boxCases)
        EXPECT_EQ(D3DXBoxBoundProbe(&lo, &hi, &c.pos, &c.dir) != FALSE, c.hit) << c.name;

    const D3DXVECTOR3 centre(0, 0, 10);
    // The sphere covers z from 8 to 12. Starting at z = 20 and heading to +z, the line would meet
    // it only at negative parameters, which does not count as a hit.
    const Case sphereCases[] = {
        {"through the centre", {0, 0, 0}, {0, 0, 1}, true},
        {"behind the ray", {0, 0, 20}, {0, 0, 1}, false},
        {"from inside", {0, 0.5f, 10}, {0, 0, -1}, true},
        {"missing to the side", {3, 0, 0}, {0, 0, 1}, false},
    };
    for (const Case& c : sphereCases)
        EXPECT_EQ(D3DXSphereBoundProbe(&centre, 2.0f, &c.pos, &c.dir) != FALSE, c.hit) << c.name;

    const D3DXVECTOR3 p0(0, 0, 5), p1(4, 0, 5), p2(0, 4, 5), pos(1, 2, 0), dir(0, 0, 2);
    float u = 0, v = 0, dist = 0;
    // The hit (1, 2, 5) is p0 + 0.25 * (p1 - p0) + 0.5 * (p2 - p0). The distance is in multiples
    // of dir, which has length 2, so 5 units become 2.5.
    ASSERT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &pos, &dir, &u, &v, &dist));
    EXPECT_NEAR(u, 0.25f, kTol);
    EXPECT_NEAR(v, 0.5f, kTol);
    EXPECT_NEAR(dist, 2.5f, kTol);
    const D3DXVECTOR3 outside(3, 3, 0), back(0, 0, -1);
    // At (3, 3) both weights are 0.75. Each is below 1, but their sum of 1.5 puts the point beyond
    // the slanted edge. The three output pointers may be null.
    EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &outside, &dir, nullptr, nullptr, nullptr));
    EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &pos, &back, nullptr, nullptr, nullptr));
}

TEST(D3DXMathTest, AngleConversions)
{
    EXPECT_NEAR(D3DXToRadian(180.0f), 3.14159265f, kTol);
    // Near 90 neighbouring floats are about 7.6e-6 apart, so kTol would barely allow one rounding
    // step; hence the wider tolerance.
    EXPECT_NEAR(D3DXToDegree(D3DX_PI / 2.0f), 90.0f, 1e-4f);
}

TEST(D3DXBoundsTest, BoxAndSphereOfStridedPositions)
{
    // Positions inside a 20-byte vertex (position, then two floats of something else).
    struct Vertex
    {
        float x, y, z, u, v;
    };
    const Vertex vertices[] = {{-1, 0, 2, 9, 9}, {3, -4, 0, 9, 9}, {1, 2, -2, 9, 9}, {1, 2, 4, 9, 9}};
    // Only the first position is addressed directly; the stride passed below leads to the others.
    // Stepping by 12 bytes instead would read the 9s as coordinates, and they would show up in the
    // upper bound.
    const auto* first = reinterpret_cast<const D3DXVECTOR3*>(&vertices[0].x);
    D3DXVECTOR3 lo, hi;
    ASSERT_EQ(D3DXComputeBoundingBox(first, 4, sizeof(Vertex), &lo, &hi), S_OK);
    ExpectVec3(lo, -1, -4, -2);
    ExpectVec3(hi, 3, 2, 4);

    D3DXVECTOR3 centre;
    float radius = 0.0f;
    ASSERT_EQ(D3DXComputeBoundingSphere(first, 4, sizeof(Vertex), &centre, &radius), S_OK);
    ExpectVec3(centre, 1, 0, 1); // the mean, not the box centre
    // From the mean (1, 0, 1) the offset is (2, -4, -1), hence the squares 4, 16 and 1.
    EXPECT_NEAR(radius, std::sqrt(4.0f + 16.0f + 1.0f), kTol); // (3, -4, 0) is farthest

    const D3DXVECTOR3 untouched(7, 7, 7);
    // Reset to a known value, so the last check can show that a call with no points fails without
    // writing the lower bound.
    lo = untouched;
    EXPECT_TRUE(FAILED(D3DXComputeBoundingBox(first, 0, sizeof(Vertex), &lo, &hi)));
    EXPECT_TRUE(FAILED(D3DXComputeBoundingSphere(nullptr, 4, sizeof(Vertex), &centre, &radius)));
    EXPECT_TRUE(lo == untouched);
}
