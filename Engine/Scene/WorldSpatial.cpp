// The world's spatial trees: building the octree, filing entities as they come and go, the
// debug drawing and the console's quad-tree switch.
#include <algorithm>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Octree.h"
#include "Engine/Scene/QuadTree.h"
#include "Engine/Scene/World.h"

namespace
{
// "DebugWorldQuadTree" switches the flag of the world active when it is typed.
const bool g_consoleHookRegistered = (teGetConsoleCommandHooks().showWorldQuadTree =
                                          [](bool on) {
                                              if (teWorld* world = teWorld::GetActive())
                                                  world->SetQuadTreeDebug(on);
                                          },
                                      true);
} // namespace

teOctree* teWorld::BuildOctree(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, int maxObjects,
                               uint8_t maxDepth)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    delete m_octree;
    m_octreeMin = boxMin;
    m_octreeMax = boxMax;
    m_octreeMaxObjects = maxObjects;
    m_octreeMaxDepth = maxDepth;
    m_octree = new teOctree(nullptr, boxMin, boxMax, maxObjects, 0, maxDepth);

    // Filed in id order, so a world built twice from the same entities has the same tree.
    std::vector<Entity*> held;
    for (const auto& [entity, holding] : m_holdings)
        if (!holding.buried)
            held.push_back(entity);
    std::sort(held.begin(), held.end(), [](const Entity* a, const Entity* b) { return a->GetId() < b->GetId(); });
    for (Entity* entity : held)
        FileInOctree(entity);
    return m_octree;
}

void teWorld::SetQuadTree(teQuadTree* tree)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (tree == m_quadTree)
        return;
    delete m_quadTree;
    m_quadTree = tree;
}

void teWorld::FileInOctree(Entity* entity)
{
    if (!m_octree || !entity)
        return;
    entity->CreateBounds();
    teOctreeItem* bounds = entity->GetBounds();
    // An entity filed in more than one category is in the tree once.
    if (bounds && !bounds->node)
        m_octree->Insert(bounds);
}

void teWorld::LeaveOctreeIfUnfiled(Entity* entity)
{
    teOctreeItem* bounds = entity ? entity->GetBounds() : nullptr;
    if (!m_octree || !bounds || !bounds->node)
        return;
    const auto found = m_holdings.find(entity);
    if (found != m_holdings.end() &&
        (!found->second.lists.empty() || !found->second.otherCategories.empty() || found->second.camera))
        return; // still filed in a container that keeps it in the scene
    bounds->node->Remove(bounds);
}

void teWorld::ResetSpatialTrees()
{
    // The entities are gone or forgotten: an empty tree of the same shape takes the old one's
    // place, and deleting the old one detaches the records of entities that outlive the world.
    if (m_octree)
    {
        delete m_octree;
        m_octree = new teOctree(nullptr, m_octreeMin, m_octreeMax, m_octreeMaxObjects, 0, m_octreeMaxDepth);
    }
}

void teWorld::DeleteSpatialTrees()
{
    delete m_octree;
    m_octree = nullptr;
    delete m_quadTree;
    m_quadTree = nullptr;
}

void teWorld::DrawSpatialTrees()
{
    if (!m_quadTreeDebug)
        return;
    if (m_quadTree)
        m_quadTree->DebugDraw();
    if (m_octree)
        m_octree->DebugDraw();
}
