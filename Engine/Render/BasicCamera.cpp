/*
 * Maintains a camera's view and projection matrices, their product and inverse, and the six
 * frustum planes. Setters store state and raise flags; the per-frame update then takes over
 * tracked entity positions, rebuilds the view, rebuilds the projection if flagged, and derives the
 * frustum and combined matrices from both. The look-at vector has two meanings: a free camera
 * keeps a unit direction there, rebuilt from its three angles, while an aimed camera keeps a
 * target point. Results read between a setter and the next update still describe the earlier
 * state.
 */
#include "Engine/Render/BasicCamera.h"

#include <cmath>

#include "Engine/Core/FileIO.h"
#include "Engine/Physics/GeometryTests.h"

namespace
{
/// Below this length a look-at axis is taken as degenerate.
constexpr float kDegenerateLength = 1e-6f;
} // namespace

teBasicCamera::teBasicCamera(int camType) : m_camType(camType)
{
    m_typeId = ETID_CAMERA;
    switch (camType)
    {
    case CT_BASIC:
        ResetAxes();
        m_lockToAim = false;
        break;
    case CT_AIM:
    case CT_AIM_AND_UP:
        m_lockToAim = true;
        break;
    default:
        break;
    }
    m_eyeOffset = D3DXVECTOR3(0.f, 0.f, 0.f);
    ResetTransform();
    // Placed after ResetTransform so that this starting pose stands. Only CT_AIM gets it;
    // CT_AIM_AND_UP keeps what the reset left.
    if (camType == CT_AIM)
    {
        m_position = D3DXVECTOR3(0.f, 2.f, -5.f);
        m_lookAt = D3DXVECTOR3(0.f, 0.f, 0.f);
    }
    // UpdateViewProjection copies the current product into the previous one, so it needs a defined
    // value here; after construction the previous product is the identity.
    D3DXMatrixIdentity(&m_viewMatrix);
    D3DXMatrixIdentity(&m_projectionMatrix);
    D3DXMatrixIdentity(&m_viewProjection);
    D3DXMatrixIdentity(&m_prevViewProjection);
    D3DXMatrixIdentity(&m_invViewProjection);

    // UpdateWorldMatrix returns early unless the camera is dirty. View and projection must both
    // exist before their product is formed.
    MarkDirty();
    UpdateWorldMatrix();
    RebuildProjection();
    UpdateViewProjection();
}

teBasicCamera::~teBasicCamera() = default;

// --- Entity operations ------------------------------------------------------------------------

void teBasicCamera::UpdateWorldMatrix()
{
    if (!m_dirty)
        return;
    // A camera of another type keeps its view matrix, but the flags below are still updated.
    if (m_camType == CT_BASIC)
        BuildFreeView();
    else if (m_camType == CT_AIM || m_camType == CT_AIM_AND_UP)
        BuildLookAtView();
    m_dirty = false;
    m_changed = true;
}

void teBasicCamera::SetRotationX(float angle, bool set)
{
    if (!IsFree())
        return;
    if (set)
        m_rotation.x = angle;
    else
        m_rotation.x += m_invertY ? angle : -angle;
    // Relative turns are subtracted unless the axis is inverted: adding 0.1 to 0 gives -0.1, or
    // 0.1 with m_invertY. An absolute angle ignores the inversion. Angles are in radians, as the
    // D3DX rotation functions take them.
    MarkDirty();
}

void teBasicCamera::SetRotationY(float angle, bool set)
{
    if (!IsFree())
        return;
    if (set)
        m_rotation.y = angle;
    else
        m_rotation.y += m_invertX ? angle : -angle;
    MarkDirty();
}

void teBasicCamera::SetRotationZ(float angle, bool set)
{
    if (!IsFree())
        return;
    m_rotation.z = set ? angle : m_rotation.z + angle;
    MarkDirty();
}

void teBasicCamera::SetRotation(float x, float y, float z)
{
    SetRotationX(x, true);
    SetRotationY(y, true);
    SetRotationZ(z, true);
}

// The order matters: tracked positions feed the view, and view and projection feed the frustum and
// the product. Moving a later step forward would make it use the previous frame's data.
void teBasicCamera::Update(float dt)
{
    Entity::Update(dt);
    m_changed = false;
    // The position is taken over only when the entity reports a change, so following an entity at
    // rest leaves the camera where it is until that entity moves.
    if (m_ltePosition && m_followed && m_followed->HasChanged())
        m_position = *m_followed->GetPosition() + m_followOffset;
    // This has no effect on a CT_BASIC camera, because BuildFreeView resets m_lookAt before using
    // it.
    if (m_lteAim && m_aimed && m_aimed->HasChanged())
        m_lookAt = *m_aimed->GetPosition();
    // Forces the view to be rebuilt on every update, whether or not a setter was called.
    MarkDirty();
    UpdateWorldMatrix();
    if (m_projectionDirty)
        RebuildProjection();
    BuildFrustum();
    UpdateViewProjection();
    // Stays set until Render or the next Update clears it, so other code can see in between that
    // the camera was updated.
    m_changed = true;
}

void teBasicCamera::Render()
{
    Entity::Render();
    m_changed = false;
}

void teBasicCamera::Save(teFileIO& file)
{
    file.AddData("I", static_cast<int>(m_I));
    file.AddData("camType", static_cast<int>(m_camType));
    file.AddData("InvertY", m_invertY);
    file.AddData("InvertX", m_invertX);
    file.AddData("lockToAim", m_lockToAim);
    file.AddData("ltePosition", m_ltePosition);
    file.AddData("lteAim", m_lteAim);
    file.AddData("FOV", m_FOV);
    file.AddData("AspectRatio", m_aspectRatio);
    file.AddData("FarClipPlane", m_farClipPlane);
}

void teBasicCamera::Load(teFileIO&) {}

// --- Views, projection, frustum ---------------------------------------------------------------

void teBasicCamera::RebuildProjection()
{
    // D3DX takes the vertical field of view in radians and divides by far minus near, so the two
    // plane distances must differ.
    D3DXMatrixPerspectiveFovLH(&m_projectionMatrix, m_FOV, m_aspectRatio, m_nearClipPlane, m_farClipPlane);
    m_projectionChanged = true;
    m_projectionDirty = false;
}

// The axes form the columns because D3DX multiplies row vectors: p x V gives the dot product of p
// with each axis. The last row subtracts the eye's own dot products, so the eye maps to the
// origin.
void teBasicCamera::WriteView(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& look,
                              const D3DXVECTOR3& eye)
{
    m_viewMatrix = D3DXMATRIX(right.x, up.x, look.x, 0.f,
                              right.y, up.y, look.y, 0.f,
                              right.z, up.z, look.z, 0.f,
                              -D3DXVec3Dot(&eye, &right), -D3DXVec3Dot(&eye, &up), -D3DXVec3Dot(&eye, &look), 1.f);
}

// The free view turns the reset axes by yaw about up, then pitch about the new right, then roll
// about the new look direction; the position is the eye.
void teBasicCamera::BuildFreeView()
{
    // Starting from fixed axes makes the angles absolute and keeps rounding errors from building
    // up over frames.
    ResetAxes();
    D3DXMATRIX turn;

    // The turn axis itself is left out of each step since it does not change. A yaw of pi/2 takes
    // the look direction from (0, 0, -1) to (-1, 0, 0) and right from (1, 0, 0) to (0, 0, -1).
    D3DXMatrixRotationAxis(&turn, &m_up, m_rotation.y);
    D3DXVec3TransformCoord(&m_right, &m_right, &turn);
    D3DXVec3TransformCoord(&m_lookAt, &m_lookAt, &turn);

    D3DXMatrixRotationAxis(&turn, &m_right, m_rotation.x);
    D3DXVec3TransformCoord(&m_up, &m_up, &turn);
    D3DXVec3TransformCoord(&m_lookAt, &m_lookAt, &turn);

    D3DXMatrixRotationAxis(&turn, &m_lookAt, m_rotation.z);
    D3DXVec3TransformCoord(&m_right, &m_right, &turn);
    D3DXVec3TransformCoord(&m_up, &m_up, &turn);

    WriteView(m_right, m_up, m_lookAt, m_position);
}

// look = normalise(aim - eye), right = normalise(look x worldUp), up = right x look. An eye on the
// aim point looks along +z, and a look along worldUp takes +z as its up reference, so the view
// stays finite and invertible.
void teBasicCamera::BuildLookAtView()
{
    // The eye offset shifts only the viewpoint; m_position and the target in m_lookAt stay
    // unchanged. With no offset, an eye at (0, 2, -5) aimed at the origin has look (0, -2, 5), or
    // about (0, -0.371, 0.928) once normalised.
    const D3DXVECTOR3 eye = m_position + m_eyeOffset;
    D3DXVECTOR3 look = m_lookAt - eye;
    if (D3DXVec3Length(&look) < kDegenerateLength)
        look = D3DXVECTOR3(0.f, 0.f, 1.f);
    D3DXVec3Normalize(&look, &look);

    D3DXVECTOR3 right;
    D3DXVec3Cross(&right, &look, &m_worldUp);
    if (D3DXVec3Length(&right) < kDegenerateLength)
    {
        const D3DXVECTOR3 alternateUp(0.f, 0.f, 1.f);
        D3DXVec3Cross(&right, &look, &alternateUp);
    }
    D3DXVec3Normalize(&m_right, &right);
    // Right and look are perpendicular unit vectors, so their cross product already has length 1.
    D3DXVec3Cross(&m_up, &m_right, &look);

    WriteView(m_right, m_up, look, eye);
}

// With c1..c4 the columns of M = view x projection, a point p is inside when, for its clip
// coordinates (x, y, z, w) = p x M: -w <= x <= w, -w <= y <= w, 0 <= z <= w. Each inequality is a
// plane through the columns.
void teBasicCamera::BuildFrustum()
{
    D3DXMATRIX m;
    // Multiplied afresh because Update calls this before UpdateViewProjection, when
    // m_viewProjection still holds the previous frame's product.
    D3DXMatrixMultiply(&m, &m_viewMatrix, &m_projectionMatrix);
    const D3DXPLANE c1(m._11, m._21, m._31, m._41);
    const D3DXPLANE c2(m._12, m._22, m._32, m._42);
    const D3DXPLANE c3(m._13, m._23, m._33, m._43);
    const D3DXPLANE c4(m._14, m._24, m._34, m._44);
    auto difference = [](const D3DXPLANE& p, const D3DXPLANE& q, float sign) {
        return D3DXPLANE(p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d);
    };
    // Written so that inside gives a value >= 0: y <= w becomes w - y >= 0, hence c4 - c2 for the
    // top. The near plane is c3 alone because Direct3D depth starts at 0, not at -w.
    m_frustum[FP_TOP] = difference(c4, c2, -1.f);
    m_frustum[FP_BOTTOM] = difference(c4, c2, 1.f);
    m_frustum[FP_NEAR] = c3;
    m_frustum[FP_FAR] = difference(c4, c3, -1.f);
    m_frustum[FP_RIGHT] = difference(c4, c1, -1.f);
    m_frustum[FP_LEFT] = difference(c4, c1, 1.f);
    // Dividing by the normal's length makes a plane's value at a point a true signed distance. The
    // counter is a member and is left at 6, the value Save then writes.
    for (m_I = 0; m_I < 6; ++m_I)
        D3DXPlaneNormalize(&m_frustum[m_I], &m_frustum[m_I]);
}

void teBasicCamera::UpdateViewProjection()
{
    // Saved before the product is overwritten. A second call without a camera change would make
    // the previous and current products equal, losing the frame-to-frame difference.
    m_prevViewProjection = m_viewProjection;
    D3DXMatrixMultiply(&m_viewProjection, &m_viewMatrix, &m_projectionMatrix);
    // D3DXMatrixInverse returns null for a matrix that cannot be inverted; the identity then keeps
    // the result finite.
    if (!D3DXMatrixInverse(&m_invViewProjection, nullptr, &m_viewProjection))
        D3DXMatrixIdentity(&m_invViewProjection);
}

// --- Orientation and movement -----------------------------------------------------------------

void teBasicCamera::AddRotation(const D3DXVECTOR3& angles)
{
    if (!IsFree())
        return;
    // Adds the angles as given; the X and Y inversion flags that apply to relative SetRotationX
    // and SetRotationY calls are not used.
    m_rotation += angles;
    MarkDirty();
}

void teBasicCamera::Translate(const D3DXVECTOR3& direction, float amount)
{
    m_position += direction * amount;
    m_lookAt += direction * amount;
    D3DXVec3Normalize(&m_lookAt, &m_lookAt);
}

void teBasicCamera::Pan(int direction, float amount)
{
    if (!IsFree())
        return;
    // The sign is flipped again in SetRotationY: panning left by 0.1 passes -0.1, which raises the
    // yaw by 0.1 unless m_invertX is set, turning the look direction from -z towards -x.
    if (direction == CPD_LEFT)
        SetRotationY(-amount, false);
    else if (direction == CPD_RIGHT)
        SetRotationY(amount, false);
}

void teBasicCamera::Tilt(int direction, float amount)
{
    if (!IsFree())
        return;
    if (direction == CTD_UP)
        SetRotationX(amount, false);
    else if (direction == CTD_DOWN)
        SetRotationX(-amount, false);
}

void teBasicCamera::MoveForward(float amount)
{
    // A free camera moves along the unit look direction from its last view build, so a rotation
    // set just before the move does not steer it yet. An aimed camera holds a point in m_lookAt,
    // which cannot serve as a direction.
    if (IsFree())
        m_position += m_lookAt * amount;
    else
        m_position.z -= amount;
    MarkDirty();
}

void teBasicCamera::MoveBackward(float amount)
{
    if (IsFree())
        m_position -= m_lookAt * amount;
    else
        m_position.z += amount;
    MarkDirty();
}

void teBasicCamera::StrafeLeft(float amount)
{
    if (IsFree())
        m_position -= m_right * amount;
    else
        m_position.x += amount;
    MarkDirty();
}

void teBasicCamera::StrafeRight(float amount)
{
    if (IsFree())
        m_position += m_right * amount;
    else
        m_position.x -= amount;
    MarkDirty();
}

// --- Tracking and settings --------------------------------------------------------------------

void teBasicCamera::FollowEntity(Entity* entity)
{
    m_ltePosition = true;
    // The entity is not owned, and Update dereferences it each frame, so call StopFollowing before
    // it is destroyed. The same rule holds for AimAtEntity and StopAiming.
    m_followed = entity;
}

void teBasicCamera::StopFollowing()
{
    m_ltePosition = false;
    m_followed = nullptr;
}

void teBasicCamera::AimAtEntity(Entity* entity)
{
    m_lteAim = true;
    m_aimed = entity;
}

void teBasicCamera::StopAiming()
{
    m_lteAim = false;
    m_aimed = nullptr;
}

void teBasicCamera::SetOrAddAimX(float value, bool set)
{
    // For a free camera m_lookAt is a direction recomputed from the angles, so a target written
    // here would be lost at the next rebuild.
    if (IsFree())
        return;
    m_lookAt.x = set ? value : m_lookAt.x + value;
    MarkDirty();
}

void teBasicCamera::SetOrAddAimY(float value, bool set)
{
    if (IsFree())
        return;
    m_lookAt.y = set ? value : m_lookAt.y + value;
    MarkDirty();
}

void teBasicCamera::SetOrAddAimZ(float value, bool set)
{
    if (IsFree())
        return;
    m_lookAt.z = set ? value : m_lookAt.z + value;
    MarkDirty();
}

void teBasicCamera::SetAim(float x, float y, float z)
{
    if (IsFree())
        return;
    m_lookAt = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

void teBasicCamera::SetUserValue(int32_t value) { m_userValue = value; }

// Only stores the offset; Update adds it when it next copies the followed entity's position, so
// the camera shifts once that entity reports a change.
void teBasicCamera::SetFollowOffset(float x, float y, float z)
{
    m_followOffset = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

void teBasicCamera::ClearFollowOffset()
{
    m_followOffset = D3DXVECTOR3(0.f, 0.f, 0.f);
    MarkDirty();
}

// Takes two corner points, x, y, z each, and tests them against the planes of the last Update; the
// constructor does not build the planes, so update the camera first.
bool teBasicCamera::IsBoxVisible(const float box[6])
{
    return teAABBInFrustum(m_frustum, D3DXVECTOR3(box[0], box[1], box[2]), D3DXVECTOR3(box[3], box[4], box[5]));
}

void teBasicCamera::ResetAxes()
{
    m_lookAt = D3DXVECTOR3(0.f, 0.f, -1.f);
    m_up = D3DXVECTOR3(0.f, 1.f, 0.f);
    m_right = D3DXVECTOR3(1.f, 0.f, 0.f);
}

void teBasicCamera::SetInvertY(bool invert) { m_invertY = invert; }
void teBasicCamera::SetInvertX(bool invert) { m_invertX = invert; }

void teBasicCamera::SetEyeOffset(float x, float y, float z)
{
    m_eyeOffset = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

bool teBasicCamera::ProjectionChanged() { return m_projectionChanged; }

void teBasicCamera::SetFarPlane(float distance)
{
    m_farClipPlane = distance;
    // The matrix is rebuilt in the next Update, so several projection setters in one frame cost a
    // single rebuild.
    m_projectionDirty = true;
}

void teBasicCamera::SetNearPlane(float distance)
{
    m_nearClipPlane = distance;
    m_projectionDirty = true;
}

// The value is read only for CAR_SPECIAL. An unknown kind keeps the current ratio but still
// requests a rebuild.
void teBasicCamera::SetAspectRatio(int kind, float value)
{
    switch (kind)
    {
    case CAR_SPECIAL: m_aspectRatio = value; break;
    case CAR_4_TO_3: m_aspectRatio = teCameraAspect4To3; break;
    case CAR_5_TO_4: m_aspectRatio = teCameraAspect5To4; break;
    case CAR_16_TO_9: m_aspectRatio = teCameraAspect16To9; break;
    case CAR_16_TO_10: m_aspectRatio = teCameraAspect16To10; break;
    default: break;
    }
    m_projectionDirty = true;
}
