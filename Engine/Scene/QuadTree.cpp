/*
 * Walks a tree of boxes recursively to free it, count its objects and outline it. A node owns its
 * children, and its lines come from unsplit nodes, drawn through the callback shared with the
 * octree.
 */
#include "Engine/Scene/QuadTree.h"


teQuadTree::teQuadTree(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) : boxMin(lo), boxMax(hi) {}

teQuadTree::~teQuadTree()
{
    for (teQuadTree* child : children)
        delete child;
}

size_t teQuadTree::CountObjects() const
{
    // Objects held by a split node itself count too, not just those in its children.
    size_t count = items.size();
    if (split)
        for (const teQuadTree* child : children)
            if (child)
                count += child->CountObjects();
    return count;
}

void teQuadTree::BuildDebugLines(std::vector<teTreeLineVertex>& lines) const
{
    if (!split)
    {
        teAppendBoxLines(lines, boxMin, boxMax, debugColour);
        return;
    }
    for (const teQuadTree* child : children)
        if (child)
            child->BuildDebugLines(lines);
}

void teQuadTree::DebugDraw() const
{
    std::vector<teTreeLineVertex> lines;
    BuildDebugLines(lines);
    teDrawTreeLinesWireframe(lines);
}
