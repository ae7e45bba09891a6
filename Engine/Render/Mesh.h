// teMesh: the entity that draws a shared .x mesh resource with an effect, the most common visible
// object (level geometry, props, enemies, items, the point light's volume).
//
// On load it scans the mesh's vertex declaration for the stride and the position's offset and
// computes the box and the sphere of its vertices in model space. Each world-matrix rebuild
// (scale x rotation x translation, no pivot) moves the box into world space (scaled and moved,
// not rotated) so the current camera can cull the mesh with it. Render selects
// "deferredRendererGPass" while the renderer's deferred flag is set, else "forwardRenderer", and
// draws every subset in every pass with its material's diffuse, normal and specular textures. An
// owner-driven mesh (a light volume) only sets "mWorldViewProj" and draws its subsets inside the
// pass its owner has begun. A parent world matrix, when set, replaces the mesh's own for drawing
// (a child mesh drawn in its owner's frame) and the mesh is then not culled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Render/SharedEffect.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ModelComponent.h"
#include "Platform/D3DX9/D3DX9.h"

class teBoundingBox;
class teBoundingSphereP;
class teMeshResource;

/// An axis-aligned box: min x, y, z, max x, y, z.
struct teBoxRecord
{
    float v[6] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
};

/// A sphere: centre and radius.
struct teSphereRecord
{
    D3DXVECTOR3 centre{0.f, 0.f, 0.f};
    float radius = 0.f;
};

/// The stride (offset + size of the last element before D3DDECL_END) and the offset of the last
/// stream-0 POSITION element of a declaration of at most count elements. Without an end marker
/// within count, stride stays 0.
void teScanDeclaration(const D3DVERTEXELEMENT9* elements, unsigned count, uint32_t* stride, uint32_t* positionOffset);
/// The box of count positions read at stride bytes apart.
void teComputeBoundingBox(const void* positions, unsigned count, uint32_t stride, teBoxRecord* box);
/// The sphere of count positions: centre the mean of the points, radius the largest distance.
void teComputeBoundingSphere(const void* positions, unsigned count, uint32_t stride, teSphereRecord* sphere);

class teMesh : public Entity, public teModelChild
{
public:
    /// Transform reset, shown; draws with the manager's "general.fx" (tag 2), referenced.
    teMesh();
    /// Draws with the given effect (not referenced); ownerDriven as given.
    teMesh(teEffect* effect, bool ownerDriven);
    /// Releases the mesh resource reference and the effect's (unless owner-driven).
    ~teMesh() override;

    /// Once: the manager's mesh for the description path (its fallback mesh when that cannot be
    /// loaded), referenced; the declaration scan and the bounds. Later calls do nothing.
    virtual void LoadMesh(const wchar_t* path);
    /// The same by directory (ending in a backslash) and file; the third argument is not used.
    virtual void LoadMesh(const wchar_t* directory, const wchar_t* file, int unused = 0);

    /// Only while dirty: world := scale x Rx x Ry x Rz x translation; UpdateBounds; changed.
    void UpdateWorldMatrix() override;
    /// The components, UpdateWorldMatrix.
    void Update(float dt) override;
    /// The components; then, when shown, loaded and visible (or parented), the mesh's subsets.
    void Render() override;

    /// The world box from the local box through the scale and the translation (no rotation).
    void UpdateBounds();
    /// The same for a given placement (rotation not used).
    void UpdateBoundsAt(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale) override;
    /// Borrowed pointers, kept by the caller while set.
    void SetParentTransform(const D3DXMATRIX* world, const D3DXMATRIX* rotation) override;
    void ClearParentTransform() override;
    /// LoadMesh (directory, file) with both widened (engine paths of plain characters).
    void LoadMeshFrom(const char* directory, const char* fileName) override;
    /// LoadMesh (path).
    void LoadMeshFromDescription(const wchar_t* path) override { LoadMesh(path); }
    /// The world box, once loaded.
    bool GetWorldBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const override;

    /// Null until loaded.
    virtual const teBoxRecord* GetBoxRecord() const { return m_loaded ? &m_worldBox : nullptr; }
    virtual const teSphereRecord* GetSphereRecord() const { return m_loaded ? &m_sphere : nullptr; }
    const teBoxRecord& GetLocalBox() const { return m_localBox; }
    /// The sphere's world centre (position + model centre) and its scale (largest scale axis).
    const D3DXVECTOR3& GetSphereCentre() const { return m_sphereCentre; }
    float GetSphereScale() const { return m_sphereScale; }
    teMeshResource* GetMeshResource() const { return m_mesh; }
    bool IsLoaded() const { return m_loaded; }
    uint32_t GetStride() const { return m_stride; }
    uint32_t GetPositionOffset() const { return m_positionOffset; }
    bool IsOwnerDriven() const { return m_ownerDriven; }
    teEffect* GetEffect() const { return m_effect; }
    /// The wireframe debug volumes, made when the mesh loads (null before; owned).
    virtual teBoundingBox* GetBoundingBox() const { return m_boundingBox.get(); }
    teBoundingSphereP* GetBoundingSphere() const { return m_boundingSphere.get(); }
    /// The outline points the level editor keeps with the mesh (written by Save).
    std::vector<D3DXVECTOR2>& GetCollisionPoints() { return m_collisionPoints; }
    bool IsOverWorldTransform() const { return m_overWorldTransform; }
    void SetOverWorldTransform(bool over) { m_overWorldTransform = over; }

    /// The entity part (Entity::Save), then the mesh's own lines: the component index under its
    /// historical key, the collision points ("SizeOfcPoints", a "CollisionPoints" group with
    /// "Points" for each), and at root level "ValidMesh", "Stride", "PosOffset" and
    /// "OverWorldTransf".
    void Save(teFileIO& file) override;
    /// The entity part and the over-world flag back; the collision points are not read (the
    /// level editor makes them from the outline), and whether a mesh is loaded, its stride and
    /// offset come from the mesh resource, not the file.
    void Load(teFileIO& file) override;
    /// Bit 0 the box, bit 1 the sphere (drawn by the debug volume entities when they exist).
    void SetDebugBounds(unsigned bits) { m_debugBounds = bits & 3u; }
    unsigned GetDebugBounds() const { return m_debugBounds; }

private:
    void Bind(teMeshResource* mesh);

    D3DXMATRIX m_scaleMatrix;
    unsigned m_debugBounds = 0;
    teBoxRecord m_worldBox;
    teBoxRecord m_localBox;
    teSphereRecord m_sphere;
    D3DXVECTOR3 m_sphereCentre{0.f, 0.f, 0.f};
    float m_sphereScale = 1.f;
    std::vector<D3DXVECTOR2> m_collisionPoints;
    std::unique_ptr<teBoundingBox> m_boundingBox;       ///< made at load
    std::unique_ptr<teBoundingSphereP> m_boundingSphere; ///< made at load
    teMeshResource* m_mesh = nullptr; ///< one reference while bound
    bool m_loaded = false;
    uint32_t m_stride = 0;
    uint32_t m_positionOffset = 0;
    const D3DXMATRIX* m_parentWorld = nullptr;    ///< borrowed
    const D3DXMATRIX* m_parentRotation = nullptr; ///< borrowed; read by nothing
    bool m_overWorldTransform = false;
    bool m_ownerDriven = false;
    teSharedEffect m_ownEffect; ///< the general effect of the default constructor
    teEffect* m_effect = nullptr;
};

/// For scripts: a teMesh loaded from the description path, added to the active world in the
/// general category. Nothing without an active world.
void teSpawnStaticMesh(const char* path);
