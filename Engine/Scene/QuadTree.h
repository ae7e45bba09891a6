// teQuadTree: a quadtree node of entity bounds records.
//
// Only counting, debug drawing and destruction exist: nothing inserts into a quadtree or splits
// one, so whoever builds a tree fills its items and children directly. A world that is given a
// quadtree draws its leaves' boxes while the world's quad-tree debug flag is on.
#pragma once

#include <cstddef>
#include <vector>

#include "Engine/Scene/Octree.h"

class teQuadTree
{
public:
    /// The colour of a node's debug box.
    static constexpr D3DCOLOR NodeColour = 0x501E1EFF;

    /// A leaf spanning the box, no items.
    teQuadTree(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
    /// Deletes the four children; the items are not deleted.
    ~teQuadTree();
    teQuadTree(const teQuadTree&) = delete;
    teQuadTree& operator=(const teQuadTree&) = delete;

    /// A leaf: its item count; a split node: its own items plus its four children's counts.
    size_t CountObjects() const;
    /// Appends the boxes of the leaves (a split node descends into its children in order).
    void BuildDebugLines(std::vector<teTreeLineVertex>& lines) const;
    /// Draws the leaves' boxes through the renderer's device inside a render-state group
    /// (wireframe, no culling). Without a renderer nothing is drawn.
    void DebugDraw() const;

    D3DCOLOR debugColour = NodeColour;
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    bool split = false;
    teQuadTree* children[4] = {};       ///< owned; null where missing
    std::vector<teOctreeItem*> items;   ///< borrowed
};
