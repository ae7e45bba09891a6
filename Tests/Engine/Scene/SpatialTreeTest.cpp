// The spatial trees: the octree's filing, splitting and re-filing of moved items, removal, the
// queries against a brute-force check on random scenes, the quadtree's count and the leaf boxes;
// and the world's side: entities filed as they are added, moved and removed, torn down and
// outliving the world, and the console's quad-tree switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/GeometryTests.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Octree.h"
#include "Engine/Scene/QuadTree.h"
#include "Engine/Scene/World.h"

namespace
{

using Items = std::vector<teOctreeItem*>;

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

/// An item of the given centre and full widths, owned by no entity.
std::unique_ptr<teOctreeItem> Item(float x, float y, float z, float w = 1.f)
{
    return std::make_unique<teOctreeItem>(nullptr, x, y, z, w, w, w);
}

/// A root over [-10, 10]^3.
std::unique_ptr<teOctree> Root(int maxObjects, uint8_t maxDepth)
{
    return std::make_unique<teOctree>(nullptr, V(-10, -10, -10), V(10, 10, 10), maxObjects, 0, maxDepth);
}

/// Checks the bookkeeping of every node: each listed item names this node and its position, a
/// node below the root holds only items that overlap it, children are one level deeper.
void ExpectConsistent(const teOctree& node)
{
    for (size_t i = 0; i < node.items.size(); ++i)
    {
        const teOctreeItem* item = node.items[i];
        EXPECT_EQ(item->node, &node);
        EXPECT_EQ(item->index, static_cast<int32_t>(i));
    }
    for (const teOctree* child : node.children)
    {
        EXPECT_EQ(child != nullptr, node.split);
        if (!child)
            continue;
        EXPECT_EQ(child->parent, &node);
        EXPECT_EQ(child->depth, node.depth + 1);
        ExpectConsistent(*child);
    }
}

std::set<const teOctreeItem*> AsSet(const Items& items)
{
    const std::set<const teOctreeItem*> set(items.begin(), items.end());
    EXPECT_EQ(set.size(), items.size()) << "an item was reported twice";
    return set;
}

// --- Filing -------------------------------------------------------------------------------------

TEST(OctreeTest, BoxesOverlapOnlyWhenTheyShareVolume)
{
    struct Case
    {
        D3DXVECTOR3 min, max;
        bool overlaps;
    };
    const D3DXVECTOR3 lo = V(0, 0, 0), hi = V(1, 1, 1);
    const Case cases[] = {
        {V(0.5f, 0.5f, 0.5f), V(2, 2, 2), true},   // corner inside
        {V(-1, -1, -1), V(2, 2, 2), true},         // encloses
        {V(1, 0, 0), V(2, 1, 1), false},           // touches along a face
        {V(1, 1, 1), V(2, 2, 2), false},           // touches at a corner
        {V(0, 0, 1.0001f), V(1, 1, 2), false},     // apart on z only
        {V(0.999f, 0.999f, 0.999f), V(3, 3, 3), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(teBoxesOverlap(lo, hi, c.min, c.max), c.overlaps) << c.min.x << "," << c.min.z;
        EXPECT_EQ(teBoxesOverlap(c.min, c.max, lo, hi), c.overlaps);
    }
}

TEST(OctreeTest, ItemBoxSpansHalfTheExtentsAboutTheCentreEvenForMirroredScale)
{
    teOctreeItem item(nullptr, 1, 2, 3, 2, -4, 6);
    EXPECT_EQ(item.boxMin, V(0, 0, 0));
    EXPECT_EQ(item.boxMax, V(2, 4, 6));
    EXPECT_FALSE(item.moved);
    EXPECT_EQ(item.node, nullptr);
}

TEST(OctreeTest, ReachingMaximumObjectsSplitsIntoOctantsAndHandsItemsToTheFirstOverlappingChild)
{
    auto root = Root(2, 1);
    auto a = Item(-5, 5, -5); // octant 0: x low, y high, z low
    auto b = Item(5, -5, 5);  // octant 7: x high, y low, z high
    root->Insert(a.get());
    EXPECT_FALSE(root->split);
    root->Insert(b.get());
    ASSERT_TRUE(root->split);
    EXPECT_TRUE(root->items.empty());
    EXPECT_EQ(a->node, root->children[0]);
    EXPECT_EQ(b->node, root->children[7]);

    // One straddling the centre overlaps every octant and goes to child 1, the first offered.
    auto c = Item(0, 0, 0, 2);
    root->Insert(c.get());
    EXPECT_EQ(c->node, root->children[1]);

    // The octants and their colours.
    const D3DXVECTOR3 expectedMin[8] = {V(-10, 0, -10), V(0, 0, -10), V(-10, -10, -10), V(0, -10, -10),
                                        V(-10, 0, 0),   V(0, 0, 0),   V(-10, -10, 0),   V(0, -10, 0)};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(root->children[i]->boxMin, expectedMin[i]) << i;
        EXPECT_EQ(root->children[i]->boxMax, expectedMin[i] + V(10, 10, 10)) << i;
        EXPECT_EQ(root->children[i]->debugColour, teOctree::ChildColours[i]);
        EXPECT_FALSE(root->children[i]->split) << "depth 1 is the maximum";
    }
    EXPECT_EQ(root->debugColour, teOctree::NodeColour);
    ExpectConsistent(*root);
}

TEST(OctreeTest, ANodeAtItsMaximumDepthKeepsEveryItem)
{
    auto root = Root(1, 0);
    std::vector<std::unique_ptr<teOctreeItem>> items;
    for (int i = 0; i < 5; ++i)
    {
        items.push_back(Item(float(i), 0, 0));
        root->Insert(items.back().get());
    }
    EXPECT_FALSE(root->split);
    EXPECT_EQ(root->items.size(), 5u);
    ExpectConsistent(*root);
}

TEST(OctreeTest, AnItemThatOverlapsNoOctantStaysInTheSplitNode)
{
    auto root = Root(2, 3);
    auto outside = Item(50, 50, 50);
    auto a = Item(-5, -5, -5);
    root->Insert(outside.get());
    root->Insert(a.get());
    ASSERT_TRUE(root->split);
    EXPECT_EQ(outside->node, root.get());
    EXPECT_EQ(outside->index, 0);
    EXPECT_EQ(a->node, root->children[2]);
}

// --- Moving and removing ------------------------------------------------------------------------

TEST(OctreeTest, AnItemMovedOutOfItsNodeIsRefiledThroughTheParentAndARootItemStays)
{
    auto root = Root(2, 1);
    auto a = Item(-5, 5, -5);
    auto b = Item(5, -5, 5);
    root->Insert(a.get());
    root->Insert(b.get());
    ASSERT_EQ(a->node, root->children[0]);

    a->MoveX(-6, true); // still in octant 0
    EXPECT_EQ(a->node, root->children[0]);
    EXPECT_EQ(a->pendingMove.x, -6.f);
    a->MoveX(11, false); // centre x 5: octant 1
    EXPECT_EQ(a->centre.x, 5.f);
    EXPECT_EQ(a->node, root->children[1]);
    EXPECT_TRUE(root->children[0]->items.empty());

    // Out of the root's box: it climbs to the root, which keeps it however far it goes.
    a->MoveY(100, true);
    EXPECT_EQ(a->node, root.get());
    a->MoveZ(-300, true);
    EXPECT_EQ(a->node, root.get());
    // Back inside the root's box it stays in the root: only a re-filing through a parent or a
    // split hands items down.
    a->MoveY(5, true);
    a->MoveZ(-5, true);
    EXPECT_EQ(a->node, root.get());
    ExpectConsistent(*root);
}

TEST(OctreeTest, RemovalKeepsTheOtherItemsIndicesCurrent)
{
    auto root = Root(100, 0);
    std::vector<std::unique_ptr<teOctreeItem>> items;
    for (int i = 0; i < 6; ++i)
    {
        items.push_back(Item(float(i), 0, 0));
        root->Insert(items.back().get());
    }
    // Remove from the middle, then the item that took its place, then the last: each removal
    // finds its own item.
    EXPECT_TRUE(root->Remove(items[2].get()));
    ExpectConsistent(*root);
    EXPECT_TRUE(root->Remove(root->items[2]));
    EXPECT_TRUE(root->Remove(root->items.back()));
    ExpectConsistent(*root);
    EXPECT_EQ(root->items.size(), 3u);
    EXPECT_FALSE(root->Remove(items[2].get())) << "no longer held";
    EXPECT_EQ(items[2]->node, nullptr);
    EXPECT_EQ(items[2]->index, -1);

    // Deleting an item takes it out; deleting the tree detaches the rest.
    teOctreeItem* first = root->items[0];
    for (auto& item : items)
        if (item.get() == first)
            item.reset();
    EXPECT_EQ(root->CountItems(), 2u);
    ExpectConsistent(*root);
    root.reset();
    for (auto& item : items)
        if (item)
        {
            EXPECT_EQ(item->node, nullptr);
        }
}

TEST(OctreeTest, InsertingAnItemHeldElsewhereMovesItInsteadOfListingItTwice)
{
    auto one = Root(10, 0);
    auto two = Root(10, 0);
    auto a = Item(0, 0, 0);
    one->Insert(a.get());
    two->Insert(a.get());
    EXPECT_TRUE(one->items.empty());
    EXPECT_EQ(a->node, two.get());
    two->Insert(a.get());
    EXPECT_EQ(two->items.size(), 1u);
}

// --- Queries against brute force ----------------------------------------------------------------

class OctreeRandomSceneTest : public ::testing::Test
{
protected:
    std::mt19937 random{20261221};
    std::unique_ptr<teOctree> root = std::make_unique<teOctree>(nullptr, V(-100, -100, -100), V(100, 100, 100), 4, 0, 5);
    std::vector<std::unique_ptr<teOctreeItem>> items;

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

    /// Items mostly inside the root, some reaching past it or wholly outside.
    void Populate(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const float w = Uniform(0.5f, i % 10 == 0 ? 60.f : 8.f);
            items.push_back(std::make_unique<teOctreeItem>(nullptr, Uniform(-130, 130), Uniform(-130, 130),
                                                           Uniform(-130, 130), w, w * Uniform(0.2f, 1.5f), w));
            root->Insert(items.back().get());
        }
    }

    /// Moves some items by small steps and some by jumps, deletes a few and adds a few.
    void Shuffle()
    {
        for (auto& item : items)
        {
            if (!item)
                continue;
            const int what = static_cast<int>(random() % 10);
            if (what < 5)
            {
                item->MoveX(Uniform(-3, 3), false);
                item->MoveY(Uniform(-3, 3), false);
                item->MoveZ(Uniform(-3, 3), false);
            }
            else if (what < 7)
            {
                item->MoveX(Uniform(-140, 140), true);
                item->MoveY(Uniform(-140, 140), true);
                item->MoveZ(Uniform(-140, 140), true);
            }
            else if (what == 7)
                item.reset();
        }
        Populate(20);
    }

    template <typename Meets>
    std::set<const teOctreeItem*> BruteForce(const Meets& meets) const
    {
        std::set<const teOctreeItem*> found;
        for (const auto& item : items)
            if (item && meets(item->boxMin, item->boxMax))
                found.insert(item.get());
        return found;
    }

    void CheckQueries(int rounds)
    {
        for (int q = 0; q < rounds; ++q)
        {
            const D3DXVECTOR3 c(Uniform(-120, 120), Uniform(-120, 120), Uniform(-120, 120));
            const D3DXVECTOR3 h(Uniform(1, 40), Uniform(1, 40), Uniform(1, 40));
            Items box;
            root->QueryBox(c - h, c + h, box);
            EXPECT_EQ(AsSet(box), BruteForce([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
                          return teBoxesOverlap(a, b, c - h, c + h);
                      }));

            D3DXVECTOR3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if (q % 7 == 0)
                direction = V(0, 0, 1); // axis-aligned rays too
            Items ray;
            root->QueryRay(c, direction, ray);
            EXPECT_EQ(AsSet(ray), BruteForce([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
                          return D3DXBoxBoundProbe(&a, &b, &c, &direction) != FALSE;
                      }));

            // Six planes facing a region about c (normals point inwards).
            D3DXPLANE planes[6];
            for (D3DXPLANE& plane : planes)
            {
                D3DXVECTOR3 n(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
                D3DXVec3Normalize(&n, &n);
                const float reach = Uniform(10, 80);
                plane = D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(&n, &c) + reach);
            }
            Items frustum;
            root->QueryFrustum(planes, frustum);
            EXPECT_EQ(AsSet(frustum), BruteForce([&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
                          return teAABBInFrustum(planes, a, b);
                      }));
        }
    }
};

TEST_F(OctreeRandomSceneTest, QueriesFindExactlyWhatABruteForceScanFindsAsItemsMoveComeAndGo)
{
    Populate(400);
    ASSERT_TRUE(root->split);
    ExpectConsistent(*root);
    CheckQueries(40);
    for (int round = 0; round < 6; ++round)
    {
        Shuffle();
        ExpectConsistent(*root);
        size_t alive = 0;
        for (const auto& item : items)
            alive += item ? 1 : 0;
        EXPECT_EQ(root->CountItems(), alive);
        CheckQueries(15);
    }
}

TEST_F(OctreeRandomSceneTest, ThousandsOfItemsSpreadOverManyNodes)
{
    Populate(5000);
    ExpectConsistent(*root);
    EXPECT_EQ(root->CountItems(), 5000u);
    EXPECT_GT(root->CountNodes(), 200u);
    // A small box in the middle meets a small share of the scene.
    Items found;
    root->QueryBox(V(-10, -10, -10), V(10, 10, 10), found);
    EXPECT_LT(found.size(), 500u);
}

// --- Debug lines and the quadtree ---------------------------------------------------------------

TEST(OctreeTest, DebugLinesAreTheTwelveEdgesOfEachLeafInItsColour)
{
    auto root = Root(2, 1);
    std::vector<teTreeLineVertex> lines;
    root->BuildDebugLines(lines);
    ASSERT_EQ(lines.size(), 24u);
    for (size_t i = 0; i < lines.size(); i += 2)
    {
        EXPECT_EQ(lines[i].colour, teOctree::NodeColour);
        // Every edge runs along one axis, the full width of the box.
        const float dx = std::fabs(lines[i].x - lines[i + 1].x), dy = std::fabs(lines[i].y - lines[i + 1].y),
                    dz = std::fabs(lines[i].z - lines[i + 1].z);
        EXPECT_EQ(dx + dy + dz, 20.f);
        EXPECT_EQ(std::max({dx, dy, dz}), 20.f);
    }

    auto a = Item(-5, 5, -5);
    auto b = Item(5, -5, 5);
    root->Insert(a.get());
    root->Insert(b.get());
    lines.clear();
    root->BuildDebugLines(lines);
    ASSERT_EQ(lines.size(), 8u * 24u) << "only the leaves are drawn";
    for (int child = 0; child < 8; ++child)
        EXPECT_EQ(lines[child * 24].colour, teOctree::ChildColours[child]);
    root->DebugDraw(); // no renderer: nothing to draw with, and no harm
}

TEST(QuadTreeTest, CountsItemsOfLeavesAndOfSplitNodesAndDrawsOnlyLeaves)
{
    auto a = Item(0, 0, 0), b = Item(1, 0, 0), c = Item(2, 0, 0);
    teQuadTree root(V(-10, -10, 0), V(10, 10, 0));
    root.items = {a.get(), b.get(), c.get()};
    EXPECT_EQ(root.CountObjects(), 3u);

    root.split = true;
    for (int i = 0; i < 4; ++i)
        root.children[i] = new teQuadTree(V(float(i), 0, 0), V(float(i) + 1, 1, 0));
    root.children[1]->items = {a.get()};
    root.children[3]->items = {b.get(), c.get()};
    EXPECT_EQ(root.CountObjects(), 6u);

    std::vector<teTreeLineVertex> lines;
    root.BuildDebugLines(lines);
    EXPECT_EQ(lines.size(), 4u * 24u);
}

// --- The world's trees --------------------------------------------------------------------------

class WorldSpatialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        teConsoleCapture(true);
        world = std::make_unique<teWorld>();
        teWorld::SetActive(world.get());
    }
    void TearDown() override
    {
        world.reset();
        teWorld::SetActive(nullptr);
        teConsoleTakeCaptured();
        teConsoleCapture(false);
    }

    Entity* Make(float x, float y, int category = ET_GENERAL)
    {
        Entity* entity = new Entity();
        entity->SetPosition(x, y, 0);
        entity->UpdateWorldMatrix();
        world->AddEntity(entity, category);
        return entity;
    }

    std::set<const Entity*> EntitiesIn(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) const
    {
        Items found;
        world->GetOctree()->QueryBox(lo, hi, found);
        std::set<const Entity*> entities;
        for (const teOctreeItem* item : found)
            entities.insert(item->entity);
        return entities;
    }

    std::unique_ptr<teWorld> world;
};

TEST_F(WorldSpatialTest, EntitiesAreFiledWhenTheTreeIsBuiltAndAsTheyAreAdded)
{
    Entity* before = Make(-50, -50);
    EXPECT_EQ(before->GetBounds(), nullptr) << "no tree, no record";
    teOctree* root = world->BuildOctree(V(-100, -100, -100), V(100, 100, 100), 4, 4);
    ASSERT_EQ(world->GetOctree(), root);
    ASSERT_NE(before->GetBounds(), nullptr);
    EXPECT_EQ(before->GetBounds()->entity, before);

    Entity* after = Make(50, 50, ET_ENEMY);
    world->AddEntity(after, ET_PLAYER); // a second category: still one item
    EXPECT_EQ(root->CountItems(), 2u);
    EXPECT_EQ(EntitiesIn(V(40, 40, -1), V(60, 60, 1)), std::set<const Entity*>{after});
    // The record spans the entity's scale about its position.
    EXPECT_EQ(after->GetBounds()->boxMin, V(49.5f, 49.5f, -0.5f));
}

TEST_F(WorldSpatialTest, AMovedEntityIsFoundWhereItWentAndARemovedOneNoMore)
{
    world->BuildOctree(V(-100, -100, -100), V(100, 100, 100), 2, 4);
    std::vector<Entity*> entities;
    for (int i = 0; i < 20; ++i)
        entities.push_back(Make(float(i * 5 - 50), float(i * 3 - 30)));
    Entity* mover = entities[3];

    mover->SetPosition(80, -80, 0);
    mover->UpdateWorldMatrix();
    EXPECT_EQ(EntitiesIn(V(75, -85, -1), V(85, -75, 1)), std::set<const Entity*>{mover});
    EXPECT_EQ(EntitiesIn(V(-36, -22, -1), V(-34, -20, 1)).count(mover), 0u);
    ExpectConsistent(*world->GetOctree());

    world->RemoveEntity(static_cast<int>(mover->GetId()));
    world->Update(0.f);
    EXPECT_TRUE(EntitiesIn(V(75, -85, -1), V(85, -75, 1)).empty());
    EXPECT_EQ(world->GetOctree()->CountItems(), 19u);
    world->CollectGarbage(); // deleting it is safe: it left the tree already
    EXPECT_EQ(world->GetOctree()->CountItems(), 19u);
    ExpectConsistent(*world->GetOctree());
}

TEST_F(WorldSpatialTest, ClearingEmptiesTheTreeAndAHeldEntityOutlivesTheWorldsTree)
{
    world->BuildOctree(V(-100, -100, -100), V(100, 100, 100), 2, 4);
    for (int i = 0; i < 10; ++i)
        Make(float(i), 0);
    Entity* held = new Entity();
    world->AddEntity(held, teCategoryHeld);
    ASSERT_NE(held->GetBounds()->node, nullptr);

    world->ClearAll();
    ASSERT_NE(world->GetOctree(), nullptr) << "the world keeps a tree of the same shape";
    EXPECT_EQ(world->GetOctree()->CountItems(), 0u);
    EXPECT_EQ(held->GetBounds()->node, nullptr);
    EXPECT_EQ(world->GetOctree()->maxObjects, 2);

    Make(1, 1);
    EXPECT_EQ(world->GetOctree()->CountItems(), 1u);
    world->AddEntity(held, teCategoryHeld);
    world.reset(); // deletes the tree while the held entity lives on
    EXPECT_EQ(held->GetBounds()->node, nullptr);
    delete held;
}

TEST_F(WorldSpatialTest, TheConsoleSwitchesTheActiveWorldsQuadTreeFlag)
{
    teCommandInterpreter interpreter;
    interpreter.Parse("DebugWorldQuadTree on");
    EXPECT_EQ(interpreter.Execute(), 0);
    EXPECT_TRUE(world->GetQuadTreeDebug());
    interpreter.Parse("DebugWorldQuadTree off");
    interpreter.Execute();
    EXPECT_FALSE(world->GetQuadTreeDebug());

    // With the flag on and no renderer the world draws nothing and keeps going.
    world->SetQuadTree(new teQuadTree(V(-1, -1, 0), V(1, 1, 0)));
    world->BuildOctree(V(-1, -1, -1), V(1, 1, 1), 2, 2);
    world->SetQuadTreeDebug(true);
    world->RenderScene();
    world->SetQuadTree(nullptr);
    EXPECT_EQ(world->GetQuadTree(), nullptr);
}

} // namespace
