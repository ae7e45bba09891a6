/*
 * Pins down how a body derives mass, inertia, bounds and static state from its shape and density,
 * and how integration, forces and impulses change its state. Bodies come from the fixtures or are
 * put together by hand, and Finalize must run before their derived values are read. The state
 * holds momenta rather than velocities, which is why expected values are multiplied by mass. Tests
 * that provoke assertion reports keep a ReportCounter alive meanwhile. The RK4 solver is checked
 * separately, against equations whose step is known exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Engine/Physics/ODE.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"

using namespace physics_test;

namespace
{
/// Keeps assertion sites active (Continue instead of Ignore) and counts reports.
class ReportCounter
{
public:
    // The message box count runs for the whole process, so the starting value is kept and Count
    // covers just this object's lifetime.
    ReportCounter() : m_start(WinMessageBoxCount()) { WinSetHeadlessMessageBoxAnswer(IDRETRY); }
    // Sets the answer to 0 rather than to its previous value, so an inner counter would end the
    // effect of an outer one.
    ~ReportCounter() { WinSetHeadlessMessageBoxAnswer(0); }
    int Count() const { return WinMessageBoxCount() - m_start; }
    // With Count at 0 this text may still be that of a box shown before the counter existed.
    std::wstring LastText() const { return WinLastMessageBox().text; }

private:
    int m_start;
};

TEST(RigidBody, MassAndInertiaOfCirclesBoxesAndRegularPolygons)
{
    struct Case
    {
        const char* name;
        int sides;      // 0: a circle of that radius; 4 with half extents: a box
        float size;     // radius or half extent
        float density;
        float mass;
        float inertia;
    };
    const float pi = 3.1415927f;
    // Regular n-gon of circumradius R: area n R^2 sin(2 pi / n) / 2, polar moment about its
    // centre m R^2 (1 + 2 cos^2(pi / n)) / 6.
    auto ngonMass = [&](int n, float r) { return n * r * r * std::sin(2 * pi / n) / 2; };
    // Both formulas assume density 1, so the 16-gon row scales them by 0.5. Check with a square, n
    // = 4 and R = 1: mass 4 x 1 / 2 = 2 and inertia 2 x (1 + 2 x 0.5) / 6 = 0.667, which equals m
    // s^2 / 6 for side 1.414.
    auto ngonInertia = [&](int n, float r) {
        return ngonMass(n, r) * r * r * (1 + 2 * std::cos(pi / n) * std::cos(pi / n)) / 6;
    };
    // The circle rows follow I = 0.4 m r^2: for radius 0.5 and density 2 the mass is 1.5708, and
    // 0.4 x 1.5708 x 0.25 = 0.15708. The box rows follow I = 2 m h^2 / 3 for half extent h: 2 x 3
    // x 0.25 / 3 = 0.5.
    const Case cases[] = {
        {"circle r1", 0, 1.0f, 1.0f, 3.1415927f, 1.2566371f},
        {"circle r0.5 d2", 0, 0.5f, 2.0f, 1.5707964f, 0.15707964f},
        {"box 1x1", -1, 1.0f, 1.0f, 4.0f, 2.6666667f},
        {"box 0.5 d3", -1, 0.5f, 3.0f, 3.0f, 0.5f},
        {"triangle", 3, 1.0f, 1.0f, ngonMass(3, 1), ngonInertia(3, 1)},
        {"hexagon r2", 6, 2.0f, 1.0f, ngonMass(6, 2), ngonInertia(6, 2)},
        {"16-gon", 16, 1.0f, 0.5f, 0.5f * ngonMass(16, 1), 0.5f * ngonInertia(16, 1)},
    };
    for (const Case& c : cases)
    {
        // The sign of sides picks the builder: 0 makes a circle, a negative value a box with size
        // as both half extents, and a positive value a regular polygon with size as its
        // circumradius.
        std::unique_ptr<teRigidBody> body;
        if (c.sides == 0)
            body.reset(MakeCircle(0, 0, c.size, c.density));
        else if (c.sides < 0)
            body.reset(MakeBox(0, 0, c.size, c.size, c.density));
        else
        {
            body.reset(new teRigidBody());
            teShapePolygon* polygon = new teShapePolygon();
            polygon->SetAsRegular(c.sides, c.size);
            body->SetShape(polygon);
            body->density = c.density;
            body->Finalize();
        }
        // The tolerance is relative, so light and heavy shapes are held to the same precision.
        EXPECT_NEAR(body->mass, c.mass, 1e-5f * c.mass) << c.name;
        EXPECT_NEAR(body->inertia, c.inertia, 1e-5f * c.inertia) << c.name;
        EXPECT_FLOAT_EQ(body->invMass, 1.0f / body->mass) << c.name;
        EXPECT_FALSE(body->isStatic) << c.name;
        EXPECT_NEAR(body->localCentre.x, 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(body->localCentre.y, 0.0f, 1e-6f) << c.name;
    }
}

TEST(RigidBody, BoxBoundsHoldAtAnyAngle)
{
    for (float angle : {0.0f, 0.7f, 2.0f})
    {
        std::unique_ptr<teRigidBody> box(MakeBox(3, 4, 1, 1, 1, angle));
        // Bounds are relative to the body's position, so (3, 4) does not show in them. They reach
        // as far as the farthest corner, sqrt(1 + 1) = 1.4142, which makes them valid for every
        // rotation without being recomputed.
        EXPECT_FLOAT_EQ(box->boundsMin.x, -1.4142135f);
        EXPECT_FLOAT_EQ(box->boundsMax.y, 1.4142135f);
        EXPECT_FLOAT_EQ(box->radius, 1.4142135f);
        EXPECT_EQ(box->boundsMin.z, 0.0f);
        const teShapePolygon* polygon = static_cast<const teShapePolygon*>(box->shape);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_LE(std::fabs(polygon->worldVertices[i].x - 3), box->radius + 1e-5f);
            // A corner that keeps its distance from (3, 4) shows that the outline was moved and
            // turned but not stretched.
            EXPECT_NEAR(std::hypot(polygon->worldVertices[i].x - 3, polygon->worldVertices[i].y - 4),
                        1.4142135f, 1e-5f);
        }
    }
}

TEST(RigidBody, WithoutMassABodyIsStatic)
{
    ReportCounter reports;
    std::unique_ptr<teRigidBody> noDensity(MakeBox(0, 0, 1, 1, 0.0f));
    EXPECT_TRUE(noDensity->isStatic);
    // The mass is 0 here and 1 / mass would be infinite, so the inverses have to be stored as 0.
    EXPECT_EQ(noDensity->invMass, 0.0f);
    EXPECT_EQ(noDensity->invInertia, 0.0f);

    std::unique_ptr<teRigidBody> segment(MakeSegment(D3DXVECTOR2(-1, 0), D3DXVECTOR2(3, 0)));
    EXPECT_TRUE(segment->isStatic);
    EXPECT_EQ(reports.Count(), 0) << "a segment is static without a report";

    // Clockwise: reported, static.
    std::unique_ptr<teRigidBody> clockwise(new teRigidBody());
    // The signed area of these vertices is (-2 - 2 + 0) / 2 = -2, while the opposite order would
    // give +2.
    teShapePolygon* cw = new teShapePolygon();
    cw->AddVertex(D3DXVECTOR2(1, 1));
    cw->AddVertex(D3DXVECTOR2(1, -1));
    cw->AddVertex(D3DXVECTOR2(-1, -1));
    clockwise->SetShape(cw);
    clockwise->density = 1;
    clockwise->Finalize();
    EXPECT_TRUE(clockwise->isStatic);
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_NE(reports.LastText().find(L"Invalid Mass."), std::wstring::npos);

    // Zero area (three points on a line): static, with a finite centre.
    std::unique_ptr<teRigidBody> flat(new teRigidBody());
    teShapePolygon* line = new teShapePolygon();
    line->AddVertex(D3DXVECTOR2(0, 0));
    line->AddVertex(D3DXVECTOR2(1, 0));
    line->AddVertex(D3DXVECTOR2(2, 0));
    flat->SetShape(line);
    flat->density = 1;
    flat->Finalize();
    EXPECT_TRUE(flat->isStatic);
    // The usual centroid formula divides by the area, which is 0 for this shape, so an unguarded
    // division would leave NaN in the centre.
    EXPECT_TRUE(std::isfinite(flat->localCentre.x) && std::isfinite(flat->localCentre.y));
    EXPECT_TRUE(std::isfinite(flat->radius));
    // The count is a running total: one report for the clockwise triangle and one for the flat
    // one.
    EXPECT_EQ(reports.Count(), 2);
}

TEST(RigidBody, ReportsMisuseAndBacksOut)
{
    ReportCounter reports;
    teRigidBody body;
    body.CalculateMassProperties();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_NE(reports.LastText().find(L"Shape not set!"), std::wstring::npos);
    body.SetDensity(-1.0f);
    // Only one report is added. The body still has no shape, so a mass calculation here would have
    // added another.
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_NE(reports.LastText().find(L"Attempting to set a negative density!"), std::wstring::npos);
    EXPECT_EQ(body.density, -1.0f);
}

TEST(ShapePolygon, NeverTakesMoreThanSixteenVertices)
{
    ReportCounter reports;
    teShapePolygon polygon;
    for (int i = 0; i < 20; ++i)
        polygon.AddVertex(D3DXVECTOR2(float(i), 1));
    EXPECT_EQ(polygon.count, 16);
    // Four of the twenty vertices are refused, but the test leaves open how many reports that
    // makes.
    EXPECT_GE(reports.Count(), 1);

    teShapePolygon regular;
    regular.SetAsRegular(40, 1.0f);
    EXPECT_EQ(regular.count, 16);
    // The same polygon is used again, so the count falling from 16 to 0 also shows that
    // SetAsRegular replaces the old vertices instead of appending. A negative number of sides
    // becomes 0.
    regular.SetAsRegular(-3, 1.0f);
    EXPECT_EQ(regular.count, 0);

    regular.SetAsRegular(4, 1.0f);
    // Vertices start at (1, 0) and run counter-clockwise, the winding that a positive mass needs.
    const D3DXVECTOR2 expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(regular.vertices[i].x, expected[i].x, 1e-6f);
        EXPECT_NEAR(regular.vertices[i].y, expected[i].y, 1e-6f);
    }
}

TEST(ShapePolygon, ScaleWaitsForFinalize)
{
    std::unique_ptr<teRigidBody> box(MakeBox(0, 0, 1, 1));
    teShapePolygon* polygon = static_cast<teShapePolygon*>(box->shape);
    // SetScale refreshes the scaled vertices at once, but mass and radius keep their old values
    // until the body is finalized again.
    polygon->SetScale(2, 3);
    EXPECT_FLOAT_EQ(polygon->scaledVertices[0].x, 2);
    EXPECT_FLOAT_EQ(polygon->scaledVertices[0].y, 3);
    EXPECT_FLOAT_EQ(box->mass, 4.0f);
    EXPECT_FLOAT_EQ(box->radius, 1.4142135f);
    box->Finalize();
    // The scaled half extents are 2 and 3, so the area is 4 x 6 = 24 and the farthest corner lies
    // sqrt(4 + 9) away.
    EXPECT_FLOAT_EQ(box->mass, 24.0f);
    EXPECT_FLOAT_EQ(box->radius, std::sqrt(13.0f));
}

TEST(ODERK4, MatchesTheFourthOrderTaylorStep)
{
    // y' = y: one RK4 step of h is exactly 1 + h + h^2/2 + h^3/6 + h^4/24.
    auto exponential = [](const float* s, float* d, void*, float) {
        d[0] = s[0];
        d[1] = -2.0f * s[1];
    };
    std::unique_ptr<teODERK4> ode(new teODERK4(2, exponential, nullptr));
    float state[2] = {1.0f, 1.0f};
    const float h = 0.1f;
    // The same array is input and output, so the solver may not overwrite it while later stages
    // still need the starting values.
    ode->Solve(state, state, 0.0f, h);
    EXPECT_NEAR(state[0], 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24, 1e-6f);
    // For y' = -2y the same series runs in k = -0.2: 1 - 0.2 + 0.02 - 0.00133 + 0.00007 = 0.81873.
    // The differing rates also show that the two components do not mix.
    const float k = -2 * h;
    EXPECT_NEAR(state[1], 1 + k + k * k / 2 + k * k * k / 6 + k * k * k * k / 24, 1e-6f);
}

TEST(RigidBody, OneStepUnderGravityChangesMomentumFirst)
{
    std::unique_ptr<teRigidBody> body(MakeCircle(0, 10, 0.5f, 2.0f));
    const float dt = 0.016666668f;
    body->acceleration = D3DXVECTOR2(0, -10);
    body->Integrate(dt);
    EXPECT_FLOAT_EQ(body->state[TE_STATE_PY], body->mass * -10 * dt);
    // Position moves with the momentum already updated: the new velocity is -10 x dt = -0.16667,
    // which lowers y by 0.00278 to 9.99722. Moving the position first would leave it at 10.
    EXPECT_FLOAT_EQ(body->state[TE_STATE_Y], 10 - 10 * dt * dt);
    EXPECT_FLOAT_EQ(body->position.y, body->state[TE_STATE_Y]);
    // A step uses up the acceleration, so it must be set again before each step that should feel
    // it.
    EXPECT_EQ(body->acceleration.y, 0.0f);

    // Constant momentum moves by P / m dt per step.
    body->state[TE_STATE_PX] = 3.0f * body->mass;
    const float x0 = body->state[TE_STATE_X];
    body->Integrate(dt);
    EXPECT_FLOAT_EQ(body->state[TE_STATE_X], x0 + 3.0f * dt);
}

TEST(RigidBody, ForcesAndImpulsesAtPointsTurnAboutTheCentreOfMass)
{
    std::unique_ptr<teRigidBody> body(MakeBox(1, 2, 1, 1));
    body->asleep = true;
    // The point is in world coordinates. Seen from the centre at (1, 2) the lever arm is (1, 0).
    body->ApplyForceAtPoint(D3DXVECTOR2(0, 2), D3DXVECTOR2(2, 2));
    EXPECT_FALSE(body->asleep);
    EXPECT_FLOAT_EQ(body->force.y, 2);
    EXPECT_FLOAT_EQ(body->torque, 2); // cross((1, 0), (0, 2))
    body->asleep = true;
    // An impulse goes straight into the momentum entries of the state, whereas the force above
    // went into force and torque.
    body->ApplyImpulseAtPoint(D3DXVECTOR2(3, 0), D3DXVECTOR2(1, 3));
    EXPECT_FALSE(body->asleep);
    EXPECT_FLOAT_EQ(body->state[TE_STATE_PX], 3);
    EXPECT_FLOAT_EQ(body->state[TE_STATE_L], -3); // cross((0, 1), (3, 0))
    body->ClearForces();
    EXPECT_EQ(body->force.y, 0.0f);
    EXPECT_EQ(body->torque, 0.0f);
}

TEST(RigidBody, PolygonOutlineTurnsAboutItsCentreOfMass)
{
    // A box whose centre of mass is off the reference point: (2, 0) in the body frame.
    std::unique_ptr<teRigidBody> body(new teRigidBody());
    teShapePolygon* box = new teShapePolygon();
    box->AddVertex(D3DXVECTOR2(3, 1));
    box->AddVertex(D3DXVECTOR2(1, 1));
    box->AddVertex(D3DXVECTOR2(1, -1));
    box->AddVertex(D3DXVECTOR2(3, -1));
    body->SetShape(box);
    body->density = 1;
    body->state[TE_STATE_ANGLE] = 3.1415927f / 2;
    body->Finalize();
    // The centre is kept in the body frame, so the quarter turn leaves it at (2, 0). Turned about
    // the reference point instead, vertex (3, 1) would land on (-1, 3).
    EXPECT_NEAR(body->localCentre.x, 2, 1e-6f);
    // Vertex (3, 1) is (1, 1) from the centre; turned a quarter: (-1, 1) from (2, 0).
    EXPECT_NEAR(box->worldVertices[0].x, 1, 1e-5f);
    EXPECT_NEAR(box->worldVertices[0].y, 1, 1e-5f);
    // The bounds contain the outline at any angle.
    for (int i = 0; i < 4; ++i)
    {
        // The body stands at the origin, so its world vertices can be compared directly with the
        // relative bounds.
        EXPECT_GE(box->worldVertices[i].x, body->boundsMin.x - 1e-5f);
        EXPECT_LE(box->worldVertices[i].x, body->boundsMax.x + 1e-5f);
    }
}
} // namespace
