/*
 * Files axis-aligned boxes in a tree by overlap and answers box, ray and frustum queries over
 * them. An item sits in the list of one node, and its node and index fields mirror that list, so
 * filing, removal and splitting update both together. A move rebuilds the item's box, then either
 * widens the reach of the node that keeps it or passes it to the parent's Insert. A parent's reach
 * encloses those of its children, which lets growth, refits and queries stop early.
 */
#include "Engine/Scene/Octree.h"
#include "Platform/D3D9/UntransformedDrawScope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Physics/GeometryTests.h"
#include "Platform/D3D9/D3D9.h"

namespace
{
/// The order in which a node offers an item to its children.
constexpr int kOfferOrder[8] = {1, 0, 3, 2, 5, 4, 7, 6};

// An empty reach is min = +infinity, max = -infinity: HasReach is false for it, and the first
// Widen takes over a box as it is, since min(+inf, 3) = 3 and max(-inf, 5) = 5.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void Widen(D3DXVECTOR3& reachMin, D3DXVECTOR3& reachMax, const D3DXVECTOR3& boxMin,
           const D3DXVECTOR3& boxMax)
{
    reachMin.x = std::min(reachMin.x, boxMin.x);
    reachMin.y = std::min(reachMin.y, boxMin.y);
    reachMin.z = std::min(reachMin.z, boxMin.z);
    reachMax.x = std::max(reachMax.x, boxMax.x);
    reachMax.y = std::max(reachMax.y, boxMax.y);
    reachMax.z = std::max(reachMax.z, boxMax.z);
}

bool Encloses(const D3DXVECTOR3& outerMin, const D3DXVECTOR3& outerMax, const D3DXVECTOR3& boxMin,
              const D3DXVECTOR3& boxMax)
{
    return outerMin.x <= boxMin.x && outerMin.y <= boxMin.y && outerMin.z <= boxMin.z &&
           outerMax.x >= boxMax.x && outerMax.y >= boxMax.y && outerMax.z >= boxMax.z;
}
} // namespace

// With strict comparisons [0, 4] and [4, 8] do not overlap. A box of no width at x = 4 overlaps
// [0, 8] but neither half of it, so such an item stays in the node that was split there.
bool teBoxesOverlap(const D3DXVECTOR3& aMin, const D3DXVECTOR3& aMax, const D3DXVECTOR3& bMin,
                    const D3DXVECTOR3& bMax)
{
    return aMax.x > bMin.x && bMax.x > aMin.x && aMax.y > bMin.y && bMax.y > aMin.y &&
           aMax.z > bMin.z && bMax.z > aMin.z;
}

// --- Debug lines --------------------------------------------------------------------------------

void teAppendBoxLines(std::vector<teTreeLineVertex>& lines, const D3DXVECTOR3& lo,
                      const D3DXVECTOR3& hi, D3DCOLOR colour)
{
    // Corner c has x from bit 0, y from bit 1 and z from bit 2 (0 = minimum, 1 = maximum); an
    // edge joins two corners that differ in one bit.
    const auto corner = [&](int c) {
        return teTreeLineVertex{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z,
                                colour};
    };
    // An edge starts from the corner whose bit is clear, so it is added once: corner 0 starts
    // three, corner 7 none, 12 edges and 24 vertices in all.
    for (int c = 0; c < 8; ++c)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(c & bit))
            {
                lines.push_back(corner(c));
                lines.push_back(corner(c | bit));
            }
}

void teDrawTreeLines(IDirect3DDevice9* device, const std::vector<teTreeLineVertex>& lines)
{
    if (!device || lines.size() < 2)
        return;

    teUntransformedDrawScope scope(device, D3DFVF_XYZ | D3DFVF_DIFFUSE, false);
    // The count is of lines, not vertices: 24 vertices make 12, and the division drops an odd last
    // vertex.
    device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(lines.size() / 2), lines.data(), sizeof(teTreeLineVertex));
}

namespace
{
teTreeLineDrawer g_treeLineDrawer = nullptr;
}

void teSetTreeLineDrawer(teTreeLineDrawer drawer)
{
    g_treeLineDrawer = drawer;
}

void teDrawTreeLinesWireframe(const std::vector<teTreeLineVertex>& lines)
{
    if (g_treeLineDrawer)
        g_treeLineDrawer(lines);
}

// --- Items --------------------------------------------------------------------------------------

teOctreeItem::teOctreeItem(Entity* owner, float centreX, float centreY, float centreZ, float extentX,
                           float extentY, float extentZ)
    : entity(owner), centre(centreX, centreY, centreZ), pendingMove(0.f, 0.f, 0.f),
      extents(std::fabs(extentX), std::fabs(extentY), std::fabs(extentZ))
{
    UpdateBox();
}

teOctreeItem::~teOctreeItem()
{
    if (node)
        node->Remove(this);
}

void teOctreeItem::UpdateBox()
{
    if (moved)
    {
        boxMin += pendingMove;
        boxMax += pendingMove;
        // Cleared once applied, or the next move on another axis would shift the box by this
        // amount again.
        pendingMove = D3DXVECTOR3(0.f, 0.f, 0.f);
        return;
    }
    const D3DXVECTOR3 half = extents * 0.5f;
    boxMin = centre - half;
    boxMax = centre + half;
}

// The centre changes before Refile, which rebuilds the box from it while moved is clear. Each axis
// is filed on its own, so a move on all three can take the item through several nodes.
void teOctreeItem::MoveX(float value, bool absolute)
{
    pendingMove.x = value;
    centre.x = absolute ? value : centre.x + value;
    Refile();
}

void teOctreeItem::MoveY(float value, bool absolute)
{
    pendingMove.y = value;
    centre.y = absolute ? value : centre.y + value;
    Refile();
}

void teOctreeItem::MoveZ(float value, bool absolute)
{
    pendingMove.z = value;
    centre.z = absolute ? value : centre.z + value;
    Refile();
}

void teOctreeItem::Refile()
{
    UpdateBox();
    if (!node)
        return;
    if (teBoxesOverlap(boxMin, boxMax, node->boxMin, node->boxMax) || !node->parent)
    {
        // It stays: its node's reach must still cover it where it went.
        node->GrowReach(boxMin, boxMax);
        return;
    }
    // Read before Remove, which sets the item's node to null. The item climbs one level per call.
    teOctree* parent = node->parent;
    node->Remove(this);
    parent->Insert(this);
}

// --- Nodes --------------------------------------------------------------------------------------

const D3DCOLOR teOctree::ChildColours[8] = {0x50FF1E1E, 0x501EFF1E, 0x50FFFF1E, 0x50FF1EFF,
                                            0x509B0F0F, 0x500F9B0F, 0x509B9B0F, 0x509B0F9B};

teOctree::teOctree(teOctree* parentNode, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, int objects,
                   uint8_t nodeDepth, uint8_t deepest)
    : maxObjects(objects), depth(nodeDepth), maxDepth(deepest), boxMin(lo), boxMax(hi),
      parent(parentNode), m_reachMin(kInfinity, kInfinity, kInfinity),
      m_reachMax(-kInfinity, -kInfinity, -kInfinity)
{
}

// Items are detached first: one that still pointed here would call Remove on freed memory from its
// own destructor.
teOctree::~teOctree()
{
    for (teOctreeItem* item : items)
    {
        item->node = nullptr;
        item->index = -1;
    }
    items.clear();
    for (int i : kOfferOrder)
        delete children[i];
}

// An item that overlaps several children goes to the first in the order, so it is listed once and
// a query cannot report it twice. Where children 0 and 1 meet at x = 4, a box from 3 to 5 within
// their y and z range goes to child 1, the high x half.
teOctree* teOctree::ChildFor(const teOctreeItem& item) const
{
    for (int i : kOfferOrder)
        if (children[i] && teBoxesOverlap(item.boxMin, item.boxMax, children[i]->boxMin, children[i]->boxMax))
            return children[i];
    return nullptr;
}

void teOctree::Append(teOctreeItem* item)
{
    item->index = static_cast<int32_t>(items.size());
    item->node = this;
    items.push_back(item);
    GrowReach(item->boxMin, item->boxMax);
}

void teOctree::Insert(teOctreeItem* item)
{
    if (!item)
        return;
    if (item->node)
        item->node->Remove(item);
    if (split)
    {
        if (teOctree* child = ChildFor(*item))
        {
            child->Insert(item);
            return;
        }
    }
    Append(item);
    // With a maximum of 4 the fourth item triggers the split. The depth limit ends the recursion
    // for items that share one box: they all go to the same child, which fills up and splits in
    // its turn.
    if (!split && static_cast<int64_t>(items.size()) >= maxObjects && depth < maxDepth)
        Split();
}

bool teOctree::Remove(teOctreeItem* item)
{
    if (!item || item->node != this)
        return false;
    // The index is kept current, but an item is found by pointer should it ever be stale.
    size_t at = static_cast<size_t>(item->index);
    if (item->index < 0 || at >= items.size() || items[at] != item)
    {
        const auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end())
            return false;
        at = static_cast<size_t>(found - items.begin());
    }
    // The last item fills the gap, so no other index changes: removing index 1 of 4 moves index 3
    // to 1. The removed item's fields are reset afterwards, because when it is itself the last one
    // this step writes its index again.
    items[at] = items.back();
    items[at]->index = static_cast<int32_t>(at);
    items.pop_back();
    item->node = nullptr;
    item->index = -1;
    // The reach only shrinks when the item lay on its edge: otherwise the rest still span it,
    // and the refit (which reads every item of the node) is skipped.
    if (TouchesReach(item->boxMin, item->boxMax))
        RefitReach();
    return true;
}

// Split: h := half the box per axis; child i spans [min, min + h] ("low") or [min + h, max]
// ("high") on each axis as the octant table gives (x high for odd i, y high for i & 2 clear,
// z high for i >= 4). Then every item is offered to the children; those taken leave the list in
// order, the rest keep their places.
void teOctree::Split()
{
    split = true;
    const D3DXVECTOR3 h = (boxMax - boxMin) * 0.5f;
    const D3DXVECTOR3 mid = boxMin + h;
    for (int i = 0; i < 8; ++i)
    {
        // For a box from 0 to 8 on each axis, mid is 4: child 1 takes x 4..8, y 4..8, z 0..4, and
        // child 6 takes x 0..4, y 0..4, z 4..8. Neighbours use the same mid, so they share a face
        // without a gap.
        const bool highX = (i & 1) != 0;
        const bool highY = (i & 2) == 0;
        const bool highZ = i >= 4;
        const D3DXVECTOR3 lo(highX ? mid.x : boxMin.x, highY ? mid.y : boxMin.y, highZ ? mid.z : boxMin.z);
        const D3DXVECTOR3 hi(highX ? boxMax.x : mid.x, highY ? boxMax.y : mid.y, highZ ? boxMax.z : mid.z);
        children[i] = new teOctree(this, lo, hi, maxObjects, static_cast<uint8_t>(depth + 1), maxDepth);
        children[i]->debugColour = ChildColours[i];
    }

    std::vector<teOctreeItem*> kept;
    kept.reserve(items.size());
    std::vector<teOctreeItem*> offered;
    offered.swap(items);
    for (teOctreeItem* item : offered)
    {
        // Cleared so that the child's Insert does not first search this node for the item; the
        // list here is already swapped out.
        item->node = nullptr;
        if (teOctree* child = ChildFor(*item))
            child->Insert(item);
        else
        {
            item->node = this;
            item->index = static_cast<int32_t>(kept.size());
            kept.push_back(item);
        }
    }
    items.swap(kept);
    // The subtree holds the same items as before, so this can only tighten a reach that earlier
    // moves left too wide.
    RefitReach();
}

void teOctree::GrowReach(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi)
{
    for (teOctree* node = this; node; node = node->parent)
    {
        // Once one node's reach holds the box, those of its ancestors do too, so the walk can end.
        if (node->HasReach() && Encloses(node->m_reachMin, node->m_reachMax, lo, hi))
            return;
        Widen(node->m_reachMin, node->m_reachMax, lo, hi);
    }
}

bool teOctree::TouchesReach(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) const
{
    // Equality counts, since the item that sets an edge lies exactly on it: in a reach of 0..10 a
    // box 9..10 may be what holds the 10, while 3..5 cannot be.
    return lo.x <= m_reachMin.x || lo.y <= m_reachMin.y || lo.z <= m_reachMin.z || hi.x >= m_reachMax.x ||
           hi.y >= m_reachMax.y || hi.z >= m_reachMax.z;
}

void teOctree::RefitReach()
{
    for (teOctree* node = this; node; node = node->parent)
    {
        D3DXVECTOR3 lo(kInfinity, kInfinity, kInfinity);
        D3DXVECTOR3 hi(-kInfinity, -kInfinity, -kInfinity);
        for (const teOctreeItem* item : node->items)
            Widen(lo, hi, item->boxMin, item->boxMax);
        for (const teOctree* child : node->children)
            if (child && child->HasReach())
                Widen(lo, hi, child->m_reachMin, child->m_reachMax);
        // Bounds are copied, not summed, so exact comparison works. If this node's reach is
        // unchanged, its ancestors have nothing new to take up.
        if (lo == node->m_reachMin && hi == node->m_reachMax)
            return;
        node->m_reachMin = lo;
        node->m_reachMax = hi;
    }
}

// --- Queries ------------------------------------------------------------------------------------

template <typename Meets>
void teOctree::Query(const Meets& meets, std::vector<teOctreeItem*>& found) const
{
    // Depth first with an explicit stack: a subtree whose reach the query misses holds nothing
    // it could find.
    std::vector<const teOctree*> pending{this};
    while (!pending.empty())
    {
        const teOctree* node = pending.back();
        pending.pop_back();
        // The test must hold for a box whenever it holds for one inside it, or pruning would lose
        // items. Nodes without a reach are skipped first, so the test is not given the infinite
        // empty box.
        if (!node->HasReach() || !meets(node->m_reachMin, node->m_reachMax))
            continue;
        for (teOctreeItem* item : node->items)
            if (meets(item->boxMin, item->boxMax))
                found.push_back(item);
        for (const teOctree* child : node->children)
            if (child)
                pending.push_back(child);
    }
}

void teOctree::QueryBox(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, std::vector<teOctreeItem*>& found) const
{
    Query([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return teBoxesOverlap(a, b, lo, hi); }, found);
}

void teOctree::QueryRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        std::vector<teOctreeItem*>& found) const
{
    // No hit distance is kept: items come in the order the tree is walked, not nearest first.
    Query([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return D3DXBoxBoundProbe(&a, &b, &origin, &direction) != FALSE;
    },
          found);
}

void teOctree::QueryFrustum(const D3DXPLANE planes[6], std::vector<teOctreeItem*>& found) const
{
    Query([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return teAABBInFrustum(planes, a, b); }, found);
}

// --- Counts and drawing -------------------------------------------------------------------------

size_t teOctree::CountItems() const
{
    size_t count = items.size();
    for (const teOctree* child : children)
        if (child)
            count += child->CountItems();
    return count;
}

size_t teOctree::CountNodes() const
{
    size_t count = 1;
    for (const teOctree* child : children)
        if (child)
            count += child->CountNodes();
    return count;
}

void teOctree::BuildDebugLines(std::vector<teTreeLineVertex>& lines) const
{
    // Inner nodes add no box of their own; a root split once gives 8 boxes of 24 vertices, 192 in
    // all.
    if (!split)
    {
        teAppendBoxLines(lines, boxMin, boxMax, debugColour);
        return;
    }
    for (const teOctree* child : children)
        if (child)
            child->BuildDebugLines(lines);
}

void teOctree::DebugDraw() const
{
    std::vector<teTreeLineVertex> lines;
    BuildDebugLines(lines);
    // The list is local, so a drawer must finish with it before returning.
    teDrawTreeLinesWireframe(lines);
}
