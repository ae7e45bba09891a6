// teBasicCamera: the engine's camera.
//
// A camera is an entity whose transform becomes a view instead of a world matrix. Each Update turns
// its position, rotation and settings into a view matrix, a perspective projection, their product,
// the inverse of the product, last frame's product and six normalised frustum planes. Game states
// own their cameras and hand them to the renderer, which makes one the current camera: lights,
// meshes, billboards, particles and the skybox read its matrices and ask it whether a box can be
// seen.
//
// The kind is fixed at construction. CT_BASIC is a free camera turned by the entity's rotation
// angles (pitch about x, yaw about y, roll about z); CT_AIM and CT_AIM_AND_UP look from the position
// at an aim point and behave alike in every operation. Operations of the other kind are ignored.
//
// Both views use the axis convention right = look x up: at the reset axes a free camera looks
// down -z with +x to its right.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"
#include "Platform/D3DX9/Math.h"

class teFileIO;

/// The kinds of camera (a Lua table as well).
enum CameraType
{
    CT_BASIC = 0,
    CT_AIM = 1,
    CT_AIM_AND_UP = 2,
};

/// SetAspectRatio's kinds: CAR_SPECIAL takes the value given, the others their own ratio.
enum CameraAspectRatio
{
    CAR_SPECIAL = 0,
    CAR_4_TO_3 = 1,
    CAR_5_TO_4 = 2,
    CAR_16_TO_9 = 3,
    CAR_16_TO_10 = 4,
};

enum CameraPanDir
{
    CPD_LEFT = 0,
    CPD_RIGHT = 1,
};

enum CameraTiltDir
{
    CTD_UP = 0,
    CTD_DOWN = 1,
};

/// Published to scripts only; no camera operation takes it.
enum CameraTrackState
{
    CTS_POSITION = 0,
    CTS_FULL = 1,
};

/// The order of the planes in the camera's frustum.
enum FrustumPlanes
{
    FP_TOP = 0,
    FP_BOTTOM = 1,
    FP_NEAR = 2,
    FP_FAR = 3,
    FP_RIGHT = 4,
    FP_LEFT = 5,
};

// Camera defaults.
constexpr float teCameraDefaultFOV = 0.7853982f;         ///< radians (pi / 4)
constexpr float teCameraDefaultAspect = 1.7777778f;      ///< 16:9
constexpr float teCameraDefaultFarPlane = 100.f;         ///< world units
constexpr float teCameraDefaultNearPlane = 1.f;          ///< world units
constexpr float teCameraAspect4To3 = 1.3333334f;
constexpr float teCameraAspect5To4 = 1.25f;
constexpr float teCameraAspect16To9 = 1.7777778f;
constexpr float teCameraAspect16To10 = 1.6f;

class teBasicCamera : public Entity
{
public:
    /// A camera of the kind with the default projection (pi / 4, 16:9, planes 1 and 100), its view
    /// and projection built once; the frustum waits for the first Update. A CT_AIM camera stands
    /// at (0, 2, -5) looking at the origin; the others stand at the origin.
    explicit teBasicCamera(int camType);
    /// The camera owns nothing beyond its entity part; followed and aimed entities are borrowed.
    ~teBasicCamera() override;

    // --- Entity operations ----------------------------------------------------------------------

    /// Only while dirty: rebuilds the view (free or look-at by kind), clears dirty, sets changed.
    void UpdateWorldMatrix() override;
    /// Free camera only (otherwise ignored). set: pitch := angle; else pitch += angle with
    /// InvertY, pitch -= angle without. Radians. Marks dirty.
    void SetRotationX(float angle, bool set) override;
    /// Free camera only. The same for yaw with InvertX.
    void SetRotationY(float angle, bool set) override;
    /// Free camera only. set: roll := angle; else roll += angle (never inverted).
    void SetRotationZ(float angle, bool set) override;
    /// Free camera only: the three setters above, each with set.
    void SetRotation(float x, float y, float z) override;
    using Entity::SetRotation;
    /// Once per frame (dt in seconds): the components, the tracked entities (only those that
    /// changed since they were last drawn), the view (always rebuilt), the projection when dirty,
    /// the frustum and the view-projection products. Leaves the camera changed.
    void Update(float dt) override;
    /// The components, then clears changed. The viewport calls it once it has loaded the view.
    void Render() override;
    /// Writes the ten value lines I, camType, InvertY, InvertX, lockToAim, ltePosition, lteAim,
    /// FOV, AspectRatio and FarClipPlane into the group the caller has open.
    virtual void Save(teFileIO& file);
    /// Cameras restore nothing from a file.
    virtual void Load(teFileIO& file);

    // --- Camera operations ----------------------------------------------------------------------

    /// projection := PerspectiveFovLH(FOV, aspect, near, far); clears the dirty mark.
    virtual void RebuildProjection();
    /// The free view from the rotation angles and the position (the eye offset is not used).
    virtual void BuildFreeView();
    /// The look-at view from position + eye offset towards the aim point.
    virtual void BuildLookAtView();
    /// The six planes of view x projection, in FrustumPlanes order, normalised; I ends at 6.
    virtual void BuildFrustum();
    /// previous := view-projection; view-projection := view x projection; and its inverse.
    virtual void UpdateViewProjection();
    /// Free camera only: rotation += angles (radians), no inversion. Marks dirty.
    virtual void AddRotation(const D3DXVECTOR3& angles);
    /// position += direction x amount and lookAt += direction x amount, then lookAt is normalised
    /// (for any kind). Does not mark dirty.
    virtual void Translate(const D3DXVECTOR3& direction, float amount);
    using Entity::Translate;
    /// Free camera only: CPD_LEFT turns yaw by -amount, CPD_RIGHT by amount, through SetRotationY
    /// (so InvertX decides the sign). Other directions do nothing.
    virtual void Pan(int direction, float amount);
    /// Free camera only: CTD_UP turns pitch by amount, CTD_DOWN by -amount, through SetRotationX.
    virtual void Tilt(int direction, float amount);
    /// Free camera: along lookAt. Aim kinds: position.z -= amount. Marks dirty.
    virtual void MoveForward(float amount);
    /// Free camera: against lookAt. Aim kinds: position.z += amount. Marks dirty.
    virtual void MoveBackward(float amount);
    /// Free camera: against right. Aim kinds: position.x += amount. Marks dirty.
    virtual void StrafeLeft(float amount);
    /// Free camera: along right. Aim kinds: position.x -= amount. Marks dirty.
    virtual void StrafeRight(float amount);
    /// Follows the entity's position (plus the follow offset). Borrowed, not referenced: stop
    /// following before the entity goes away.
    virtual void FollowEntity(Entity* entity);
    virtual void StopFollowing();
    /// Aims at the entity's position. Borrowed, not referenced: stop aiming before it goes away.
    virtual void AimAtEntity(Entity* entity);
    virtual void StopAiming();
    /// Aim kinds only: set (or add to) one coordinate of the aim point. Marks dirty.
    virtual void SetOrAddAimX(float value, bool set);
    virtual void SetOrAddAimY(float value, bool set);
    virtual void SetOrAddAimZ(float value, bool set);
    /// Aim kinds only: the aim point. Marks dirty.
    virtual void SetAim(float x, float y, float z);
    /// A value kept for the camera's owner; the camera never reads it.
    virtual void SetUserValue(int32_t value);
    /// Added to the followed entity's position. Marks dirty.
    virtual void SetFollowOffset(float x, float y, float z);
    virtual void ClearFollowOffset();
    /// The box (min x, min y, min z, max x, max y, max z) is visible unless it lies wholly
    /// behind one frustum plane; a box straddling a plane counts as visible. Uses the planes of
    /// the last Update.
    virtual bool IsBoxVisible(const float box[6]);
    /// lookAt (0, 0, -1), up (0, 1, 0), right (1, 0, 0). Does not mark dirty.
    virtual void ResetAxes();
    virtual void SetInvertY(bool invert);
    virtual void SetInvertX(bool invert);
    /// Added to the position when a look-at view is built. Marks dirty.
    virtual void SetEyeOffset(float x, float y, float z);
    /// True once a projection was built (from construction on: nothing clears it).
    virtual bool ProjectionChanged();

    // --- Matrices and settings ------------------------------------------------------------------

    /// Addresses stay valid for the camera's life; Update refreshes them.
    const D3DXMATRIX* GetViewMatrix() const { return &m_viewMatrix; }
    const D3DXMATRIX* GetProjectionMatrix() const { return &m_projectionMatrix; }
    const D3DXMATRIX* GetViewProjectionMatrix() const { return &m_viewProjection; }
    const D3DXMATRIX* GetPrevViewProjectionMatrix() const { return &m_prevViewProjection; }
    const D3DXMATRIX* GetInverseViewProjectionMatrix() const { return &m_invViewProjection; }

    /// World units; the projection changes at the next Update.
    void SetFarPlane(float distance);
    void SetNearPlane(float distance);
    /// CAR_SPECIAL stores value; the other CameraAspectRatio kinds store their own ratio; an
    /// unknown kind keeps the ratio. Every kind marks the projection dirty.
    void SetAspectRatio(int kind, float value);

    int GetCameraType() const { return m_camType; }
    /// The plane index of the last frustum build: 6 after any Update, 0 before the first.
    int GetPlaneIndex() const { return m_I; }
    const D3DXPLANE* GetFrustum() const { return m_frustum; }
    float GetFOV() const { return m_FOV; }
    float GetAspectRatio() const { return m_aspectRatio; }
    float GetNearPlane() const { return m_nearClipPlane; }
    float GetFarPlane() const { return m_farClipPlane; }
    bool IsProjectionDirty() const { return m_projectionDirty; }
    /// Free camera: the unit look direction. Aim kinds: the aim point.
    const D3DXVECTOR3& GetLookAt() const { return m_lookAt; }
    const D3DXVECTOR3& GetUp() const { return m_up; }
    const D3DXVECTOR3& GetRight() const { return m_right; }
    const D3DXVECTOR3& GetEyeOffset() const { return m_eyeOffset; }
    const D3DXVECTOR3& GetFollowOffset() const { return m_followOffset; }
    bool GetInvertX() const { return m_invertX; }
    bool GetInvertY() const { return m_invertY; }
    int32_t GetUserValue() const { return m_userValue; }
    Entity* GetFollowed() const { return m_followed; }
    Entity* GetAimed() const { return m_aimed; }

private:
    bool IsFree() const { return m_camType == CT_BASIC; }
    /// The view matrix from three axes and an eye point.
    void WriteView(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& look,
                   const D3DXVECTOR3& eye);

    int32_t m_I = 0;
    int32_t m_camType;
    bool m_invertY = false;
    bool m_invertX = false;
    bool m_lockToAim = false; ///< stored and saved only
    bool m_ltePosition = false;
    bool m_lteAim = false;
    D3DXMATRIX m_viewProjection;
    D3DXMATRIX m_prevViewProjection;
    D3DXMATRIX m_invViewProjection;
    D3DXMATRIX m_viewMatrix;
    D3DXMATRIX m_projectionMatrix;
    float m_FOV = teCameraDefaultFOV;
    float m_aspectRatio = teCameraDefaultAspect;
    float m_farClipPlane = teCameraDefaultFarPlane;
    float m_nearClipPlane = teCameraDefaultNearPlane;
    bool m_projectionDirty = false;
    bool m_projectionChanged = false;
    D3DXVECTOR3 m_eyeOffset{0.f, 0.f, 0.f};
    D3DXVECTOR3 m_lookAt{0.f, 0.f, 0.f};
    D3DXVECTOR3 m_up{0.f, 1.f, 0.f};
    D3DXVECTOR3 m_right{1.f, 0.f, 0.f};
    D3DXVECTOR3 m_worldUp{0.f, 1.f, 0.f};
    D3DXVECTOR3 m_followOffset{0.f, 0.f, 0.f};
    Entity* m_followed = nullptr; ///< borrowed
    Entity* m_aimed = nullptr;    ///< borrowed
    int32_t m_userValue = 0;
    D3DXPLANE m_frustum[6];
};
