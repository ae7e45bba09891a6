// teOctree: the scene's octree of entity bounds.
//
// Every entity that has a bounds record (teOctreeItem: an axis-aligned box about the entity's
// position, as wide as its scale) can be filed in a world's octree. A node keeps the items
// that overlap it; when its list reaches the maximum number of objects (and it is above the
// maximum depth) it splits once into eight octants and hands each item to the first octant it
// overlaps, in the order 1, 0, 3, 2, 5, 4, 7, 6. "Overlap" is strict everywhere: boxes that only
// touch do not overlap. An item that no octant overlaps stays in the node; the root keeps items
// outside its box.
//
// Moving an item (the entity's SyncBounds) recomputes its box; once it no longer overlaps its
// node it goes to the node's parent, which hands it down again where it overlaps. Because items
// are filed by overlap, an item may reach past its node's box; each node therefore also keeps
// the box that encloses every item of its subtree (its reach), and the queries prune by that,
// so they find every item whose box meets the query whatever node holds it. The reach grows at
// once as items arrive or move and shrinks when an item leaves a node.
//
// Items belong to their entities (Entity::~Entity deletes its record, which leaves its node);
// nodes belong to their parent, the root to its world. Deleting a node detaches the items it
// still holds. Used on the thread of the world that owns the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/D3D9/Types.h"
#include "Platform/D3DX9/Math.h"

class Entity;
class teOctree;
struct IDirect3DDevice9;

/// A vertex of the trees' debug lines: position and colour (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct teTreeLineVertex
{
    float x, y, z;
    D3DCOLOR colour;
};

/// Appends the twelve edges of the box as line-list pairs.
void teAppendBoxLines(std::vector<teTreeLineVertex>& lines, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax, D3DCOLOR colour);
/// Draws line-list pairs in world space with the device (the current view and projection stay in
/// force; every state it changes is put back). Does nothing without a device or lines.
void teDrawTreeLines(IDirect3DDevice9* device, const std::vector<teTreeLineVertex>& lines);
/// The same through the renderer's device inside a wireframe, no-cull state group (nothing
/// without a renderer); the renderer's state cache is forgotten afterwards. The drawing is the
/// renderer's, installed with teSetTreeLineDrawer when it is made; without one nothing is drawn.
void teDrawTreeLinesWireframe(const std::vector<teTreeLineVertex>& lines);
/// What teDrawTreeLinesWireframe calls (the renderer, which sits above the scene, installs it).
using teTreeLineDrawer = void (*)(const std::vector<teTreeLineVertex>& lines);
void teSetTreeLineDrawer(teTreeLineDrawer drawer);
/// The strict overlap test of the trees: on every axis each box's maximum lies above the other's
/// minimum.
bool teBoxesOverlap(const D3DXVECTOR3& aMin, const D3DXVECTOR3& aMax, const D3DXVECTOR3& bMin,
                    const D3DXVECTOR3& bMax);

/// The bounds record of one entity.
class teOctreeItem
{
public:
    /// entity: borrowed, the owner. Centre and full extents in world units; the box spans
    /// centre -/+ |extents| x 0.5 (a mirrored scale still gives a real box). In no node yet.
    teOctreeItem(Entity* entity, float centreX, float centreY, float centreZ, float extentX,
                 float extentY, float extentZ);
    /// Leaves the node that holds it, so no node keeps a dangling item.
    ~teOctreeItem();
    teOctreeItem(const teOctreeItem&) = delete;
    teOctreeItem& operator=(const teOctreeItem&) = delete;

    /// absolute: centre x := value; else centre x += value. Recomputes the box and re-files the
    /// item through its node's parent once the box no longer overlaps its node.
    void MoveX(float value, bool absolute);
    void MoveY(float value, bool absolute);
    void MoveZ(float value, bool absolute);

    int32_t index = -1;        ///< position in its node's item list; -1 in none
    teOctree* node = nullptr;  ///< the node that holds it (borrowed), or null
    Entity* entity;            ///< the owner (borrowed)
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    D3DXVECTOR3 centre;
    D3DXVECTOR3 pendingMove;   ///< the last value given to each move operation
    D3DXVECTOR3 extents;       ///< full widths of the box
    bool moved = false;        ///< while set, moves shift the box by the pending moves instead

private:
    void UpdateBox();
    void Refile();
};

/// One node of the octree.
class teOctree
{
public:
    /// The colour of a node's own debug box; each child gets its octant's colour.
    static constexpr D3DCOLOR NodeColour = 0x501E1EFF;
    static const D3DCOLOR ChildColours[8];

    /// parent: borrowed, null for the root. maxObjects: the item count at which it splits;
    /// a node at maxDepth never splits. Unsplit, no items.
    teOctree(teOctree* parent, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, int maxObjects,
             uint8_t depth, uint8_t maxDepth);
    /// Detaches the items it holds (they stay their entities'), then deletes the children in the
    /// order 1, 0, 3, 2, 5, 4, 7, 6.
    ~teOctree();
    teOctree(const teOctree&) = delete;
    teOctree& operator=(const teOctree&) = delete;

    /// Files the item here or in the first child it overlaps; may split this node. An item that
    /// another node holds leaves that node first, so no item is ever listed twice.
    void Insert(teOctreeItem* item);
    /// Takes the item out of this node's list (the last item takes its place); false when this
    /// node does not hold it. O(1) unless the item lay on the edge of the node's reach: then the
    /// reaches up to the root are refitted (each reads its node's items).
    bool Remove(teOctreeItem* item);

    /// Appends every item of the subtree whose box overlaps the box (strict test).
    void QueryBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                  std::vector<teOctreeItem*>& found) const;
    /// Appends every item of the subtree whose box the ray meets (from origin along direction,
    /// not behind it; a ray starting inside a box meets it).
    void QueryRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                  std::vector<teOctreeItem*>& found) const;
    /// Appends every item of the subtree not wholly behind one of the six planes (normals point
    /// into the frustum; teAABBInFrustum).
    void QueryFrustum(const D3DXPLANE planes[6], std::vector<teOctreeItem*>& found) const;

    /// Items in the subtree.
    size_t CountItems() const;
    /// Nodes in the subtree, this one included.
    size_t CountNodes() const;
    /// Appends the boxes of the subtree's leaves, each in its debug colour.
    void BuildDebugLines(std::vector<teTreeLineVertex>& lines) const;
    /// Draws the leaves' boxes through the renderer's device inside a render-state group
    /// (wireframe, no culling). Without a renderer nothing is drawn.
    void DebugDraw() const;

    D3DCOLOR debugColour = NodeColour;
    int32_t maxObjects;
    uint8_t depth;
    uint8_t maxDepth;
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    bool split = false;
    teOctree* parent;                   ///< borrowed; null for the root
    teOctree* children[8] = {};         ///< owned; null until split
    std::vector<teOctreeItem*> items;   ///< borrowed

private:
    /// The first child (in offering order) whose box overlaps the item's, or null.
    teOctree* ChildFor(const teOctreeItem& item) const;
    void Append(teOctreeItem* item);
    void Split();
    /// Widens the reach of this node and its ancestors to hold the box.
    void GrowReach(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
    /// Whether the box reaches the edge of this node's reach (so taking it out may shrink it).
    bool TouchesReach(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax) const;
    /// Recomputes the reach of this node and its ancestors from their items and children.
    void RefitReach();
    bool HasReach() const { return m_reachMin.x <= m_reachMax.x; }

    template <typename Meets>
    void Query(const Meets& meets, std::vector<teOctreeItem*>& found) const;

    friend class teOctreeItem;

    D3DXVECTOR3 m_reachMin; ///< encloses every item of the subtree; empty while min > max
    D3DXVECTOR3 m_reachMax;
};
