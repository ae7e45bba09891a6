// Entity: the base class of everything that lives in a world.
//
// An entity carries what every object of a scene shares: a process-wide unique id, a transform
// (position, Euler rotation in radians, scale and a pivot offset) whose world matrix is composed
// lazily when something changed, an ordered list of owned components to which Update and Render
// are forwarded, and a reference count through which worlds and components keep it alive. Nothing
// here deletes an entity: a world deletes a removed entity once its count is 0 (teWorld).
//
// Entities come from the pooled memory and return it with the size of their own class. Ids are
// taken from one counter that is safe for the background loader thread; the rest of an entity is
// used on the thread of the world that holds it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/D3DX9/Math.h"

class Component;
class ParticleSystem;
struct teCollisionInfo;
class teFileIO;
class teMessage;

/// The kinds of entity a subclass declares itself as (Entity::IsTypeID).
enum EntityTypeID
{
    ETID_UNKNOWN = 0,
    ETID_PRIMITIVE = 1,
    ETID_BILLBOARD = 2,
    ETID_SKYBOX = 3,
    ETID_MESH = 4,
    ETID_CAMERA = 5,
    ETID_TERRAIN = 6,
    ETID_TEXT = 7,
    ETID_VIEWPORT = 8,
    ETID_TRIGGER = 9,
    ETID_COLLISION = 10,
    ETID_ROOM = 11,
};

/// Message codes every entity answers (Entity::HandleMessage).
constexpr uint32_t teMessageCodeSleep = 0xF00DF00D;
constexpr uint32_t teMessageCodeWake = 0xF11DF11D;

/// The largest id an entity may carry: ids are also handled as signed 32-bit numbers.
constexpr unsigned teMaxEntityId = 0x7FFFFFFF;

/// The most components one entity holds (the count is 8 bits wide).
constexpr int teMaxComponents = 255;

class teDataTable;
class teOctreeItem;

class Entity
{
public:
    /// Takes the next id, shown and enabled, no components, references 0, identity world matrix,
    /// identity transform (dirty, so the first UpdateWorldMatrix composes it).
    Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // --- Virtual operations ---------------------------------------------------------------------

    /// Moves the bounds record to the current position when the entity has one (which re-files
    /// it in its tree).
    virtual void SyncBounds();
    /// Only while dirty: composes World = S * T(pivot) * Rx * Ry * Rz * T(position), clears dirty,
    /// sets changed and calls SyncBounds. Returns at once on a clean entity.
    virtual void UpdateWorldMatrix();
    /// Deletes the remaining components. Releases no references and touches no world; an
    /// override must not reach other entities either (release them in DeleteComponents instead).
    virtual ~Entity();

    /// rotation := (0, 0, 0) without marking dirty.
    virtual void ClearRotation();
    /// absolute: the coordinate := value; else the coordinate += value. Marks dirty.
    virtual void SetPositionX(float value, bool absolute);
    virtual void SetPositionY(float value, bool absolute);
    virtual void SetPositionZ(float value, bool absolute);
    /// position += v. Marks dirty.
    virtual void Translate(const D3DXVECTOR3& v);
    /// Radians. absolute: the angle := value; else the angle += value. Marks dirty.
    virtual void SetRotationX(float radians, bool absolute);
    virtual void SetRotationY(float radians, bool absolute);
    virtual void SetRotationZ(float radians, bool absolute);
    /// rotation += v (radians). Marks dirty.
    virtual void Rotate(const D3DXVECTOR3& v);
    /// absolute: the component := value; else the component *= value. Marks dirty.
    virtual void SetScaleX(float value, bool absolute);
    virtual void SetScaleY(float value, bool absolute);
    virtual void SetScaleZ(float value, bool absolute);
    /// scale *= v component by component. Marks dirty.
    virtual void Scale(const D3DXVECTOR3& v);
    virtual void SetPosition(const D3DXVECTOR3& v);
    virtual void SetPosition(float x, float y, float z);
    virtual void SetRotation(const D3DXVECTOR3& v);
    virtual void SetRotation(float x, float y, float z);
    virtual void SetScale(const D3DXVECTOR3& v);
    virtual void SetScale(float x, float y, float z);
    /// Reserved hook; returns 0.
    virtual float UserHookA(int32_t value);
    /// Calls UpdateWorldMatrix.
    virtual void RefreshTransform();
    /// picked := the value (model children follow once the model component exists).
    virtual void SetPicked(bool picked);
    /// Ray against the entity's model (origin and direction in world space). Without a model
    /// component nothing is hit.
    virtual bool HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
    /// The world box picking tests: that of the first shown child of the model component. False
    /// without a model component, without a shown child, or when that child has no box.
    bool GetPickBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const;
    /// Creates the bounds record for the spatial trees (centre: the position, extents: the
    /// scale) unless the entity has one; it is in no tree until a tree inserts it.
    virtual void CreateBounds();
    /// Damage dealt by source; the base takes none.
    virtual void Damage(int32_t value, Entity* source, float amount);
    /// Reserved hook; does nothing.
    virtual void UserHookB();
    /// Deletes every component in list order and empties the list. The world calls it when it
    /// takes a removed entity out of its lists, and on every entity before it deletes any at
    /// teardown, so component destructors may still reach other entities of the world.
    virtual void DeleteComponents();
    /// A contact reported by the physics world; the base ignores it.
    virtual void OnCollision(const teCollisionInfo& info);
    /// Prints "%i going to sleep!" with the id.
    virtual void OnSleep();
    /// Prints "%i waking up!" with the id.
    virtual void OnWake();
    /// Reserved hook; does nothing.
    virtual void UserHookC();
    /// Updates every component in list order (dt in seconds). Does not compose the world matrix.
    virtual void Update(float dt);
    /// Renders every component in list order; does not test the shown flag.
    virtual void Render();
    /// teMessageCodeSleep calls OnSleep, teMessageCodeWake calls OnWake; other codes do nothing.
    virtual void HandleMessage(const teMessage& message);

    // --- Files ----------------------------------------------------------------------------------

    /// Writes the entity's state into a file its caller created: the group "Entity" (ID,
    /// UserType, Shown, Scale, Rotation, Position, ComponentNumber and one "Component" summary
    /// per component), then EndWrite + BeginWrite and, outside any group, RGUID, TypeID, Picked,
    /// Changed, References and DistanceToCamera. Subclasses append their own values after
    /// calling it; the caller ends the file. The file's exceptions pass to the caller.
    virtual void Save(teFileIO& file);
    /// Reads what Save wrote from a file open for reading. The id is restored through RestoreId
    /// (the counter moves past it); no component is restored and the reference count stays the
    /// live one (the saved count is read and dropped). Values go straight into the fields: the
    /// transform is not marked dirty. Meant for an entity in no world yet. The file's exceptions
    /// (a missing value) pass to the caller.
    virtual void Load(teFileIO& file);
    /// The level editor's own text record of the entity; the base writes nothing.
    virtual void WriteText(FILE* stream);
    /// Reads the record WriteText wrote; the base reads nothing.
    virtual void ReadText(FILE* stream);
    /// Fills an entity fresh from its constructor from an open entity description file: scale
    /// and rotation (group "Entity"), a mesh child (group "Mesh", skipped when absent) and a body
    /// in the active world's physics world bound through a physics component (group "Physics").
    /// A failure in the Entity part, or a physics value the body cannot be built without, passes
    /// the file's exception to the caller (the body is then deleted again).
    virtual void LoadDescription(teFileIO& file);
    /// Hands the child to the CT_MODEL component, creating one (through the component registry)
    /// when there is none; the component counts a reference on the child and owns it.
    void AddModel(Entity* child);
    /// Hands the system to the CT_PARTICLESYSTEM component, creating one when there is none; the
    /// component counts a reference on the system, moves it with the entity and removes it from
    /// the active world when it goes. A null system does nothing.
    void AddParticleSystem(ParticleSystem* system);

    // --- References -----------------------------------------------------------------------------

    /// references += 1. Safe from the loader thread.
    void AddRef() { m_references.fetch_add(1); }
    /// references -= 1; never deletes. Releasing an entity that nobody holds is asserted and the
    /// count stays 0, so an unbalanced holder can neither keep it forever nor go below zero.
    void Release();
    /// The live count of holders. It is state of the running program, never restored from a file.
    int GetRefCount() const { return m_references.load(); }

    // --- Identity and flags ---------------------------------------------------------------------

    unsigned GetId() const { return m_id; }
    /// Gives the entity an id read back from a file. The id counter moves past it (never back),
    /// so entities created later never repeat it. An id above teMaxEntityId (which includes the
    /// directory's reserved keys) is refused with a console error and the entity keeps its id;
    /// returns false.
    bool RestoreId(unsigned id);
    /// The id the next entity will get.
    static unsigned GetNextId() { return NextId.load(); }

    bool IsTypeID(int id) const { return m_typeId == id; }
    int GetTypeID() const { return m_typeId; }
    uint32_t GetUserType() const { return m_userType; }
    void SetUserType(uint32_t userType) { m_userType = userType; }
    uint32_t GetRGUID() const { return m_rguid; }
    void SetRGUID(uint32_t rguid) { m_rguid = rguid; }

    void Hide() { m_shown = false; }
    void Show() { m_shown = true; }
    bool IsShown() const { return m_shown; }
    /// The entity's own data table (null when the pool had no memory for it).
    teDataTable* GetDataTable() const { return m_dataTable; }
    void Disable() { m_enabled = false; }
    void Enable() { m_enabled = true; }
    bool IsEnabled() const { return m_enabled; }
    bool IsPicked() const { return m_picked; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    /// True once the world matrix has been composed; cameras and viewports clear it themselves.
    bool HasChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    bool IsDirty() const { return m_dirty; }

    // --- Transform ------------------------------------------------------------------------------

    /// Position and rotation (0, 0, 0), scale (1, 1, 1) through the virtual setters; pivot offset
    /// (0, 0, 0); distance to camera 0; dirty.
    void ResetTransform();
    /// As of the last composition.
    const D3DXMATRIX* GetWorldMatrix() const { return &m_world; }
    const D3DXMATRIX* GetRotationMatrix() const { return &m_rotationMatrix; }
    const D3DXMATRIX* GetTranslationMatrix() const { return &m_translationMatrix; }
    /// Writing through these changes the entity without marking it dirty.
    D3DXVECTOR3* GetPosition() { return &m_position; }
    D3DXVECTOR3* GetRotation() { return &m_rotation; }
    D3DXVECTOR3* GetScale() { return &m_scale; }
    D3DXVECTOR3* GetPivotOffset() { return &m_pivot; }
    /// Sets the pivot offset (the point the model turns about, in model space). Marks dirty.
    void SetPivotOffset(const D3DXVECTOR3& pivot);
    float GetDistanceToCamera() const { return m_distanceToCamera; }
    void SetDistanceToCamera(float distance) { m_distanceToCamera = distance; }

    // --- Components -----------------------------------------------------------------------------

    /// The first component in list order whose type id equals type, or null.
    Component* GetComponent(int type) const;
    Component* GetRenderComponent() const;
    /// Takes ownership: a CT_PHYSICS component goes to the front, any other to the end; returns 0.
    /// A null component, or one more than teMaxComponents, is refused (-1) and stays the
    /// caller's; the overflow is asserted.
    int AddComponent(Component* component);
    /// Deletes and removes every component of that type id; returns 0.
    int DeleteComponentsOfType(int type);
    /// Number of components (at most teMaxComponents).
    uint8_t GetComponentCount() const { return static_cast<uint8_t>(m_components.size()); }
    /// The component at a list index, or null past the end.
    Component* GetComponentAt(unsigned index) const;

    // --- Spatial trees --------------------------------------------------------------------------

    /// The bounds record (owned; deleted with the entity, which takes it out of its tree), or
    /// null before CreateBounds.
    teOctreeItem* GetBounds() const { return m_bounds; }

    /// Entities come from the pooled memory and go back to it with their own class's size.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

protected:
    void MarkDirty() { m_dirty = true; }
    /// Deletes the bounds record, which leaves its tree.
    void DeleteBounds();

    uint32_t m_userType = 0; ///< for the game's own classification; saved and loaded
    uint32_t m_rguid = 0;    ///< saved and loaded
    int32_t m_typeId = ETID_UNKNOWN;
    uint32_t m_id = 0;
    bool m_shown = true;
    bool m_enabled = true; ///< read by nothing in the scene
    bool m_picked = false;
    bool m_locked = false; ///< set by the level editor; picking prefers unlocked entities
    bool m_dirty = true;   ///< the transform changed since the last composition
    bool m_changed = false;
    D3DXMATRIX m_world;
    D3DXMATRIX m_translationMatrix;
    D3DXMATRIX m_rotationMatrix;
    D3DXVECTOR3 m_scale;
    std::vector<Component*> m_components; ///< owned, in update order
    std::atomic<int32_t> m_references{0}; ///< holders: worlds and components
    float m_distanceToCamera = 0.f;
    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_rotation; ///< radians about x, y and z
    D3DXVECTOR3 m_pivot;    ///< the physics component writes the negated centroid here
    teOctreeItem* m_bounds = nullptr; ///< owned; see CreateBounds
    teDataTable* m_dataTable = nullptr; ///< owned; null when the pool had no memory for it

private:
    /// The class-wide id counter: 0 at start, never reset, never saved; shared by the threads.
    static std::atomic<uint32_t> NextId;
};
