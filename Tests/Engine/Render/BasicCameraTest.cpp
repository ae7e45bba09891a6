// The camera: its views and projection against matrices worked out by hand, the frustum and box
// culling, the kind-specific operations, movement, tracking and its saved lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/FileIO.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Scene/Entity.h"
#include "Tests/Support/TempDir.h"

namespace
{
// An absolute bound. The matrix entries compared here stay below about 6, where neighbouring
// floats lie under 5e-7 apart, so rounding passes while a wrong sign or a missing term does not.
constexpr float kTolerance = 1e-5f;

// Uses EXPECT, not ASSERT, so one run reports every differing element. The label counts from 1 to
// match the D3DX member names: row index 3, column index 2 prints "element 43", which is _43.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], kTolerance)
                << "element " << row + 1 << column + 1;
}

// For degenerate views, where the exact matrix is not pinned down and only NaN or infinity in any
// of the 16 elements counts as failure.
bool IsFinite(const D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// --- Views and projection ---------------------------------------------------------------------

TEST(BasicCamera, FreeViewAtTheResetAxesLooksDownMinusZ)
{
    teBasicCamera camera(CT_BASIC);
    camera.SetPosition(1.f, 2.f, 3.f);
    camera.Update(0.f);
    // right (1, 0, 0), up (0, 1, 0), look (0, 0, -1); the last row is -e . axis.
    ExpectMatrixNear(*camera.GetViewMatrix(), D3DXMATRIX(1, 0, 0, 0,
                                                         0, 1, 0, 0,
                                                         0, 0, -1, 0,
                                                         -1, -2, 3, 1));
}

TEST(BasicCamera, FreeViewTurnsByYawThenPitch)
{
    teBasicCamera camera(CT_BASIC);
    // The second argument chooses between setting the angle (true) and adding to it (false).
    // 1.5707964 is pi/2.
    camera.SetRotationY(1.5707964f, true);
    camera.Update(0.f);
    // Yaw pi/2 about up turns right (1, 0, 0) to (0, 0, -1) and look (0, 0, -1) to (-1, 0, 0).
    ExpectMatrixNear(*camera.GetViewMatrix(), D3DXMATRIX(0, 0, -1, 0,
                                                         0, 1, 0, 0,
                                                         -1, 0, 0, 0,
                                                         0, 0, 0, 1));
    // For a free camera GetLookAt returns the look direction; for the aim kinds it returns the aim
    // point.
    EXPECT_NEAR(camera.GetLookAt().x, -1.f, kTolerance);

    // Replaces all three angles, so the yaw from the first half is gone. The up check below
    // depends on that: with the yaw still in place, up would turn to (1, 0, 0) and its z would be
    // 0.
    camera.SetRotation(1.5707964f, 0.f, 0.f);
    camera.Update(0.f);
    // Pitch pi/2 about right (1, 0, 0) turns up to (0, 0, 1) and look to (0, 1, 0).
    EXPECT_NEAR(camera.GetLookAt().y, 1.f, kTolerance);
    EXPECT_NEAR(camera.GetUp().z, 1.f, kTolerance);
}

TEST(BasicCamera, LookAtViewOfTheDefaultAimCamera)
{
    // No Update is called here: the constructor itself must leave a usable view built from the
    // default eye.
    teBasicCamera camera(CT_AIM);
    EXPECT_FLOAT_EQ(camera.GetPosition()->y, 2.f);
    EXPECT_FLOAT_EQ(camera.GetPosition()->z, -5.f);
    // look = (0, -2, 5) / sqrt 29, right = normalise(look x (0, 1, 0)) = (-1, 0, 0),
    // up = right x look = (0, 5, 2) / sqrt 29; eye (0, 2, -5).
    const float r = std::sqrt(29.f);
    // The last row is -e . axis. For up, -(2 * 5 - 5 * 2) / r = 0; for look, -(2 * -2 + -5 * 5) /
    // r = 29 / r = r, the distance from the eye to the aim.
    ExpectMatrixNear(*camera.GetViewMatrix(), D3DXMATRIX(-1, 0, 0, 0,
                                                         0, 5 / r, -2 / r, 0,
                                                         0, 2 / r, 5 / r, 0,
                                                         0, 0, r, 1));
}

TEST(BasicCamera, EyeOffsetMovesOnlyTheLookAtEye)
{
    teBasicCamera aim(CT_AIM);
    aim.SetPosition(0.f, 0.f, -4.f);
    // The offset is added to the position when the view is built: z = -4 + -1 = -5, which gives
    // the 5 in the last row. Without it that element would be 4.
    aim.SetEyeOffset(0.f, 0.f, -1.f);
    aim.Update(0.f);
    // Eye (0, 0, -5) looking at the origin: look (0, 0, 1), right (-1, 0, 0), up (0, 1, 0).
    ExpectMatrixNear(*aim.GetViewMatrix(), D3DXMATRIX(-1, 0, 0, 0,
                                                      0, 1, 0, 0,
                                                      0, 0, 1, 0,
                                                      0, 0, 5, 1));

    teBasicCamera free(CT_BASIC);
    // With look (0, 0, -1), an eye wrongly moved to z = 7 would show up as _43 = 7.
    free.SetEyeOffset(0.f, 0.f, 7.f);
    free.Update(0.f);
    EXPECT_NEAR(free.GetViewMatrix()->_43, 0.f, kTolerance) << "the free view ignores the eye offset";
}

TEST(BasicCamera, ProjectionIsThePerspectiveOfTheDefaults)
{
    teBasicCamera camera(CT_AIM);
    // A field of view of pi/4 gives 1 / tan(pi/8), about 2.414, and dividing by 16/9 gives an x
    // scale of about 1.358. With near 1 and far 100, depth 1 maps to 100/99 - 100/99 = 0 and depth
    // 100 to (10000 - 100) / 99 / 100 = 1.
    const float yScale = 1.f / std::tan(0.7853982f / 2.f);
    const float xScale = yScale / 1.7777778f;
    ExpectMatrixNear(*camera.GetProjectionMatrix(), D3DXMATRIX(xScale, 0, 0, 0,
                                                               0, yScale, 0, 0,
                                                               0, 0, 100.f / 99.f, 1,
                                                               0, 0, -100.f / 99.f, 0));
    // The two flags are separate: a new camera reports its projection as changed although nothing
    // is waiting to be rebuilt.
    EXPECT_TRUE(camera.ProjectionChanged());
    EXPECT_FALSE(camera.IsProjectionDirty());
}

TEST(BasicCamera, ViewProjectionProductsAndTheirInverse)
{
    teBasicCamera camera(CT_AIM);
    // Copied by value, because the getter gives a pointer to the camera's own matrix and the
    // Update below replaces the contents.
    const D3DXMATRIX first = *camera.GetViewProjectionMatrix();
    // Moves the aim so that the view really changes; otherwise the previous and current products
    // would be equal and a mix-up between them would go unnoticed.
    camera.SetAim(1.f, 0.f, 0.f);
    camera.Update(0.f);
    ExpectMatrixNear(*camera.GetPrevViewProjectionMatrix(), first);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, camera.GetViewMatrix(), camera.GetProjectionMatrix());
    ExpectMatrixNear(*camera.GetViewProjectionMatrix(), product);
    D3DXMATRIX identity, expected;
    // A matrix times its inverse is the identity, so the inverse is checked without working it out
    // by hand. It also has to belong to the current product, not the previous one.
    D3DXMatrixMultiply(&identity, camera.GetViewProjectionMatrix(), camera.GetInverseViewProjectionMatrix());
    D3DXMatrixIdentity(&expected);
    ExpectMatrixNear(identity, expected);
}

TEST(BasicCamera, DegenerateLookAtStaysFinite)
{
    teBasicCamera onAim(CT_AIM);
    // Eye and aim coincide, so the look vector has length 0 and plain normalisation would divide
    // by zero and spread NaN through the view and its inverse.
    onAim.SetPosition(1.f, 1.f, 1.f);
    onAim.SetAim(1.f, 1.f, 1.f);
    onAim.Update(0.f);
    EXPECT_TRUE(IsFinite(*onAim.GetViewMatrix()));
    EXPECT_TRUE(IsFinite(*onAim.GetInverseViewProjectionMatrix()));

    teBasicCamera alongUp(CT_AIM_AND_UP);
    alongUp.SetAim(0.f, 10.f, 0.f);
    alongUp.Update(0.f);
    EXPECT_TRUE(IsFinite(*alongUp.GetViewMatrix()));
    EXPECT_TRUE(IsFinite(*alongUp.GetInverseViewProjectionMatrix()));
    // Being finite is not enough: a right vector left at zero would pass the checks above but has
    // length 0 and flattens the view.
    EXPECT_NEAR(D3DXVec3Length(&alongUp.GetRight()), 1.f, kTolerance);
}

// --- Frustum ----------------------------------------------------------------------------------

TEST(BasicCamera, FrustumIsBuiltAtUpdateWithUnitNormals)
{
    teBasicCamera camera(CT_AIM);
    EXPECT_EQ(camera.GetPlaneIndex(), 0) << "not built before the first Update";
    camera.Update(0.016f);
    EXPECT_EQ(camera.GetPlaneIndex(), 6);
    // With unit normals, a * x + b * y + c * z + d is a distance in world units; with other
    // lengths only its sign would be meaningful.
    for (int i = 0; i < 6; ++i)
    {
        const D3DXPLANE& p = camera.GetFrustum()[i];
        EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.f, kTolerance) << "plane " << i;
    }
}

// A camera at the origin looking down +z: near 1, far 100; at z = 5 the frustum reaches about
// +-2.07 up and down and +-3.68 sideways.
TEST(BasicCamera, BoxCullingAgainstEachPlane)
{
    teBasicCamera camera(CT_AIM);
    camera.SetPosition(0.f, 0.f, 0.f);
    camera.SetAim(0.f, 0.f, 10.f);
    // The planes are built by Update, so it has to come after the position and aim are set and
    // before any box is tested.
    camera.Update(0.f);

    struct Case
    {
        const char* name;
        // Minimum x, y, z followed by maximum x, y, z.
        float box[6];
        bool visible;
    };
    // For the side plane case, the half width is about 2.95 at z = 4 and 4.42 at z = 6, so a box
    // starting at x = 3 still reaches in at its far end. The last box surrounds the frustum
    // without having a single corner in it, so looking only for corners inside would wrongly cull
    // it.
    const Case cases[] = {
        {"inside", {-1, -1, 4, 1, 1, 6}, true},
        {"wholly behind the near plane", {-1, -1, -3, 1, 1, 0.5f}, false},
        {"straddling the near plane", {-1, -1, 0.5f, 1, 1, 2}, true},
        {"beyond the far plane", {-1, -1, 150, 1, 1, 160}, false},
        {"straddling the far plane", {-1, -1, 90, 1, 1, 110}, true},
        {"out on one side", {50, -1, 4, 60, 1, 6}, false},
        {"out on the other side", {-60, -1, 4, -50, 1, 6}, false},
        {"straddling a side plane", {3, -1, 4, 10, 1, 6}, true},
        {"above", {-1, 10, 4, 1, 20, 6}, false},
        {"below", {-1, -20, 4, 1, -10, 6}, false},
        {"straddling the top plane", {-1, 1, 4, 1, 20, 6}, true},
        {"one corner inside, one far outside", {0, 0, 5, 500, 500, 500}, true},
        {"around the whole frustum", {-500, -500, -500, 500, 500, 500}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera.IsBoxVisible(c.box), c.visible) << c.name;
}

// --- Projection settings ----------------------------------------------------------------------

TEST(BasicCamera, AspectKindsTakeEffectAtTheNextUpdate)
{
    struct Case
    {
        int kind;
        float value;
        float expected;
    };
    // The value counts only for CAR_SPECIAL; the other named kinds bring their own ratio and
    // ignore the 2. The unknown kinds 7 and -1 keep the ratio that was there before.
    const Case cases[] = {
        {CAR_SPECIAL, 2.f, 2.f},           {CAR_4_TO_3, 2.f, 1.3333334f}, {CAR_5_TO_4, 2.f, 1.25f},
        {CAR_16_TO_9, 2.f, 1.7777778f},    {CAR_16_TO_10, 2.f, 1.6f},     {7, 2.f, 1.5f},
        {-1, 2.f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        teBasicCamera camera(CT_AIM);
        // The starting ratio 1.5 differs from the value 2 and from each named ratio, so ending at
        // 1.5 can only mean that it was kept.
        camera.SetAspectRatio(CAR_SPECIAL, 1.5f);
        camera.Update(0.f);
        const D3DXMATRIX before = *camera.GetProjectionMatrix();

        camera.SetAspectRatio(c.kind, c.value);
        EXPECT_FLOAT_EQ(camera.GetAspectRatio(), c.expected);
        // The flag is raised for the unknown kinds too, although their ratio does not change.
        EXPECT_TRUE(camera.IsProjectionDirty());
        // The getter must not rebuild on demand: until Update runs, callers keep seeing the
        // projection of the last frame.
        ExpectMatrixNear(*camera.GetProjectionMatrix(), before);
        camera.Update(0.f);
        EXPECT_FALSE(camera.IsProjectionDirty());
        EXPECT_NEAR(camera.GetProjectionMatrix()->_11, camera.GetProjectionMatrix()->_22 / c.expected, kTolerance);
    }
}

TEST(BasicCamera, PlanesTakeEffectAtTheNextUpdate)
{
    teBasicCamera camera(CT_AIM);
    camera.SetNearPlane(2.f);
    camera.SetFarPlane(10.f);
    // Still the default planes, near 1 and far 100. After the Update, _33 is 10 / (10 - 2) = 1.25
    // and _43 is -2 * 10 / 8 = -2.5.
    EXPECT_NEAR(camera.GetProjectionMatrix()->_33, 100.f / 99.f, kTolerance);
    camera.Update(0.f);
    EXPECT_NEAR(camera.GetProjectionMatrix()->_33, 10.f / 8.f, kTolerance);
    EXPECT_NEAR(camera.GetProjectionMatrix()->_43, -20.f / 8.f, kTolerance);
}

// --- Kind-specific operations -----------------------------------------------------------------

TEST(BasicCamera, AimCameraIgnoresTheFreeOrientation)
{
    for (int kind : {CT_AIM, CT_AIM_AND_UP})
    {
        SCOPED_TRACE(kind);
        teBasicCamera camera(kind);
        camera.SetRotationX(0.3f, true);
        camera.SetRotationY(0.3f, false);
        camera.SetRotationZ(0.3f, true);
        camera.SetRotation(0.1f, 0.2f, 0.3f);
        camera.AddRotation(D3DXVECTOR3(1.f, 1.f, 1.f));
        camera.Pan(CPD_LEFT, 0.5f);
        camera.Tilt(CTD_UP, 0.5f);
        const D3DXVECTOR3& rotation = *camera.GetRotation();
        EXPECT_EQ(rotation, D3DXVECTOR3(0.f, 0.f, 0.f));
        // No Update has run, so a clean flag shows that the ignored calls did not even mark the
        // camera for a rebuild.
        EXPECT_FALSE(camera.IsDirty());
    }
}

TEST(BasicCamera, FreeCameraIgnoresTheAim)
{
    teBasicCamera camera(CT_BASIC);
    camera.SetOrAddAimX(3.f, true);
    camera.SetOrAddAimY(3.f, false);
    camera.SetOrAddAimZ(3.f, true);
    camera.SetAim(1.f, 2.f, 3.f);
    EXPECT_EQ(camera.GetLookAt(), D3DXVECTOR3(0.f, 0.f, -1.f));
    EXPECT_FALSE(camera.IsDirty());
}

TEST(BasicCamera, AimCoordinatesSetOrAdd)
{
    teBasicCamera camera(CT_AIM);
    camera.SetAim(1.f, 2.f, 3.f);
    camera.SetOrAddAimX(1.f, false);
    camera.SetOrAddAimY(5.f, true);
    camera.SetOrAddAimZ(-1.f, false);
    // x adds 1 + 1 = 2, y is replaced by 5, z adds 3 - 1 = 2.
    EXPECT_EQ(camera.GetLookAt(), D3DXVECTOR3(2.f, 5.f, 2.f));
    EXPECT_TRUE(camera.IsDirty());
}

TEST(BasicCamera, InvertXDecidesTheSignOfPanAndAddedYaw)
{
    struct Case
    {
        bool invertX;
        int direction;
        float expectedYaw;
    };
    // Panning left adds to the yaw and panning right subtracts; inversion swaps the two. A
    // direction that is neither, such as 9, leaves the yaw alone.
    const Case cases[] = {
        {false, CPD_LEFT, 0.1f}, {true, CPD_LEFT, -0.1f}, {false, CPD_RIGHT, -0.1f},
        {true, CPD_RIGHT, 0.1f}, {false, 9, 0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "invert " << c.invertX << " direction " << c.direction);
        teBasicCamera camera(CT_BASIC);
        camera.SetInvertX(c.invertX);
        camera.Pan(c.direction, 0.1f);
        EXPECT_FLOAT_EQ(camera.GetRotation()->y, c.expectedYaw);
        camera.SetRotationY(0.5f, true);
        EXPECT_FLOAT_EQ(camera.GetRotation()->y, 0.5f) << "a set yaw is never inverted";
    }
}

TEST(BasicCamera, InvertYDecidesTheSignOfTiltAndRollIsNeverInverted)
{
    teBasicCamera camera(CT_BASIC);
    camera.Tilt(CTD_UP, 0.2f);
    EXPECT_FLOAT_EQ(camera.GetRotation()->x, -0.2f);
    // The steps accumulate: up gives -0.2, inverted up adds 0.2 back to 0, inverted down subtracts
    // again to -0.2. InvertY stays on for the two rolls below, which still add up to 0.6.
    camera.SetInvertY(true);
    camera.Tilt(CTD_UP, 0.2f);
    EXPECT_FLOAT_EQ(camera.GetRotation()->x, 0.f);
    camera.Tilt(CTD_DOWN, 0.2f);
    EXPECT_FLOAT_EQ(camera.GetRotation()->x, -0.2f);
    camera.SetRotationZ(0.3f, false);
    camera.SetRotationZ(0.3f, false);
    EXPECT_FLOAT_EQ(camera.GetRotation()->z, 0.6f);
}

// --- Movement ---------------------------------------------------------------------------------

TEST(BasicCamera, MovementByKind)
{
    struct Case
    {
        const char* name;
        int kind;
        void (teBasicCamera::*move)(float);
        D3DXVECTOR3 delta;
    };
    // A free camera moves along its own axes, with look (0, 0, -1) at reset. The aim kinds move
    // along fixed world axes: forward is -z, and left is +x.
    const Case cases[] = {
        {"free forward", CT_BASIC, &teBasicCamera::MoveForward, {0, 0, -1}},
        {"free backward", CT_BASIC, &teBasicCamera::MoveBackward, {0, 0, 1}},
        {"free left", CT_BASIC, &teBasicCamera::StrafeLeft, {-1, 0, 0}},
        {"free right", CT_BASIC, &teBasicCamera::StrafeRight, {1, 0, 0}},
        {"aim forward", CT_AIM, &teBasicCamera::MoveForward, {0, 0, -1}},
        {"aim backward", CT_AIM, &teBasicCamera::MoveBackward, {0, 0, 1}},
        {"aim left", CT_AIM, &teBasicCamera::StrafeLeft, {1, 0, 0}},
        {"aim right", CT_AIM_AND_UP, &teBasicCamera::StrafeRight, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        teBasicCamera camera(c.kind);
        // The aim camera looks along +x, which its movement ignores.
        camera.SetAim(10.f, 2.f, -5.f);
        // Update clears the dirty flag, so finding it set at the end proves that the move itself
        // raised it.
        camera.Update(0.f);
        const D3DXVECTOR3 start = *camera.GetPosition();
        (camera.*c.move)(1.f);
        const D3DXVECTOR3 moved = *camera.GetPosition() - start;
        EXPECT_NEAR(moved.x, c.delta.x, kTolerance);
        EXPECT_NEAR(moved.y, c.delta.y, kTolerance);
        EXPECT_NEAR(moved.z, c.delta.z, kTolerance);
        EXPECT_TRUE(camera.IsDirty());
    }
}

TEST(BasicCamera, FreeCameraMovesAlongItsTurnedLookDirection)
{
    teBasicCamera camera(CT_BASIC);
    camera.SetRotationY(1.5707964f, true);
    camera.Update(0.f);
    // After a yaw of pi/2 the look direction is (-1, 0, 0), so two units forward end at x = -2
    // with z unchanged.
    camera.MoveForward(2.f);
    EXPECT_NEAR(camera.GetPosition()->x, -2.f, kTolerance);
    EXPECT_NEAR(camera.GetPosition()->z, 0.f, kTolerance);
}

TEST(BasicCamera, TranslateNormalisesTheLookVectorOfEveryKind)
{
    teBasicCamera camera(CT_AIM);
    camera.SetAim(0.f, 0.f, 0.f);
    camera.Update(0.f);
    const bool dirtyBefore = camera.IsDirty();
    // The eye goes from z = -5 to -5 + 3 = -2. Normalising suits a free camera, whose look vector
    // is a direction; in an aim camera the same vector is the aim point, so the call moves the aim
    // as well. Unlike the Move and Strafe calls, it leaves the dirty flag as it was.
    camera.Translate(D3DXVECTOR3(0.f, 0.f, 1.f), 3.f);
    EXPECT_FLOAT_EQ(camera.GetPosition()->z, -2.f);
    EXPECT_EQ(camera.GetLookAt(), D3DXVECTOR3(0.f, 0.f, 1.f)) << "the aim point becomes a unit vector";
    EXPECT_EQ(camera.IsDirty(), dirtyBefore);
}

// --- Tracking ---------------------------------------------------------------------------------

TEST(BasicCamera, FollowsOnlyAnEntityThatChanged)
{
    // Declared before the camera and therefore destroyed after it, so the raw pointer handed to
    // the camera stays valid for the camera's whole life.
    std::unique_ptr<Entity> target(new Entity);
    target->SetPosition(5.f, 6.f, 7.f);
    target->UpdateWorldMatrix();
    // Must come after the set-up above, or the entity would still count as changed and the first
    // Update would already move the camera.
    target->ClearChanged();

    teBasicCamera camera(CT_AIM);
    camera.FollowEntity(target.get());
    camera.SetFollowOffset(0.f, 1.f, -10.f);
    camera.Update(0.f);
    EXPECT_EQ(*camera.GetPosition(), D3DXVECTOR3(0.f, 2.f, -5.f)) << "an unchanged entity does not move it";

    target->SetPosition(5.f, 6.f, 8.f);
    target->UpdateWorldMatrix();
    camera.Update(0.f);
    // Entity position plus follow offset: (5, 6, 8) + (0, 1, -10). Once following stops, the
    // camera stays here whatever the entity does.
    EXPECT_EQ(*camera.GetPosition(), D3DXVECTOR3(5.f, 7.f, -2.f));

    camera.StopFollowing();
    EXPECT_EQ(camera.GetFollowed(), nullptr);
    target->SetPosition(0.f, 0.f, 0.f);
    target->UpdateWorldMatrix();
    camera.Update(0.f);
    EXPECT_EQ(*camera.GetPosition(), D3DXVECTOR3(5.f, 7.f, -2.f));
}

TEST(BasicCamera, AimsAtAnEntityThatChanged)
{
    std::unique_ptr<Entity> target(new Entity);
    teBasicCamera camera(CT_AIM);
    camera.AimAtEntity(target.get());
    target->SetPosition(3.f, 0.f, 0.f);
    target->UpdateWorldMatrix();
    camera.Update(0.f);
    EXPECT_EQ(camera.GetLookAt(), D3DXVECTOR3(3.f, 0.f, 0.f));
    camera.StopAiming();
    EXPECT_EQ(camera.GetAimed(), nullptr);
}

TEST(BasicCamera, UpdateLeavesItChangedAndRenderClearsIt)
{
    teBasicCamera camera(CT_BASIC);
    EXPECT_TRUE(camera.HasChanged());
    camera.Render();
    EXPECT_FALSE(camera.HasChanged());
    // No time passes and nothing was moved, yet the changed flag comes back. It is separate from
    // the dirty flag, which the same call clears.
    camera.Update(0.f);
    EXPECT_TRUE(camera.HasChanged()) << "the view is rebuilt every frame";
    EXPECT_FALSE(camera.IsDirty());
}

// --- Persistence ------------------------------------------------------------------------------

std::vector<std::string> ReadLines(const std::string& path)
{
    // Binary mode keeps any carriage return, which the loop then strips, so both line ending
    // styles give the same list. A file that cannot be opened gives an empty list, which fails the
    // comparison.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(BasicCamera, SaveWritesExactlyTheTenLines)
{
    TempDir dir;
    dir.Enter();
    teBasicCamera camera(CT_AIM);
    // Changed from its default, yet no line below holds it: the near plane is not saved, and
    // neither are the position and aim.
    camera.SetNearPlane(0.5f);
    camera.SetInvertX(true);
    // Even a null target makes ltePosition 1 below, while lteAim stays 0 because AimAtEntity is
    // never called.
    camera.FollowEntity(nullptr);
    camera.Update(0.f);
    {
        teFileIO file;
        file.Create("camera.xml");
        file.BeginGroup("Camera");
        camera.Save(file);
        file.EndWrite();
        EXPECT_FALSE(file.WriteFailed());
    }
    // Floats appear with six significant digits, so 1.7777778 is written as 1.77778 and 100 has no
    // decimal point. The comparison covers order, indentation and tag names, so a change to any of
    // them fails here.
    const std::vector<std::string> expected = {
        "<VivoVuruzoSave>",
        "\t<Camera>",
        "\t\t<I>6</I>",
        "\t\t<camType>1</camType>",
        "\t\t<InvertY>0</InvertY>",
        "\t\t<InvertX>1</InvertX>",
        "\t\t<lockToAim>1</lockToAim>",
        "\t\t<ltePosition>1</ltePosition>",
        "\t\t<lteAim>0</lteAim>",
        "\t\t<FOV>0.785398</FOV>",
        "\t\t<AspectRatio>1.77778</AspectRatio>",
        "\t\t<FarClipPlane>100</FarClipPlane>",
        "\t</Camera>",
        "</VivoVuruzoSave>",
    };
    EXPECT_EQ(ReadLines("camera.xml"), expected);
}
} // namespace
