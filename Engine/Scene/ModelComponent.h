// teModelComponent: child entities (in practice meshes) drawn in their owner's frame.
//
// The component owns its children: it counts a reference on each and deletes them with itself.
// While a child is drawn it sees the owner's world and rotation matrices and refreshes its bounds
// at the owner's transform; a child class takes part in that by implementing teModelChild (the
// mesh does). Entity::AddModel creates the component on demand.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"
#include "Platform/D3DX9/Math.h"

class Entity;

/// What a model child does around its draw in the owner's frame, and how a description file's
/// mesh is loaded into it. Implemented by the mesh entity next to its Entity base.
class teModelChild
{
public:
    virtual ~teModelChild() = default;
    /// Draw in the parent's frame: both matrices are borrowed until ClearParentTransform.
    virtual void SetParentTransform(const D3DXMATRIX* world, const D3DXMATRIX* rotation) = 0;
    /// Moves the child's bounds to the parent's position, rotation (radians) and scale.
    virtual void UpdateBoundsAt(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                                const D3DXVECTOR3& scale) = 0;
    /// Forgets the parent matrices.
    virtual void ClearParentTransform() = 0;
    /// Loads the mesh file name from the directory (engine paths; the directory ends in a
    /// separator).
    virtual void LoadMeshFrom(const char* directory, const char* fileName) = 0;
    /// Loads the mesh of a mesh description file (an engine path); nothing for other children.
    virtual void LoadMeshFromDescription(const wchar_t* path) { (void)path; }
    /// The child's axis-aligned box in world space; false while it has none (nothing loaded).
    virtual bool GetWorldBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const
    {
        (void)boxMin;
        (void)boxMax;
        return false;
    }
};

class teModelComponent : public Component
{
public:
    /// Type CT_MODEL, no children. Does not attach itself.
    explicit teModelComponent(Entity* owner);
    /// Deletes every child.
    ~teModelComponent() override;

    /// Appends the child and counts a reference on it; the component owns it from now on. A null
    /// child is ignored; a child already held is refused (asserted), so none is deleted twice.
    virtual void AddChild(Entity* child);
    /// Deletes the last child with that id and takes exactly that entry out of the list; other
    /// entries with the id stay. Nothing when no child has the id.
    virtual void RemoveChild(int id);
    virtual int GetChildCount() const;
    /// The child at the index, or null when the index is not below the count.
    virtual Entity* GetChild(unsigned index) const;
    /// owner := the argument (borrowed); the component is not moved to its list.
    virtual void SetOwner(Entity* owner);

    /// Entity::Update of every child in order (dt in seconds).
    void Update(float dt) override;
    /// Nothing while the owner is hidden; otherwise every shown child is drawn in the owner's
    /// frame (teModelChild) and rendered.
    void Render() override;

private:
    std::vector<Entity*> m_children; ///< owned, one reference each
};
