// Picking: a ray from the camera through a pixel hits entities by the world box of their first
// shown model child; the world chooses among the hits by z and the locked flag. And the world's
// profiler sections around the physics, the update, the scene and the lights.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Profiler.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/World.h"

namespace
{

constexpr float kWidth = 640.f;
constexpr float kHeight = 480.f;

/// A model child whose world box is set by the test (or missing: nothing loaded).
class BoxChild : public Entity, public teModelChild
{
public:
    BoxChild(D3DXVECTOR3 boxMin, D3DXVECTOR3 boxMax, bool loaded = true)
        : m_min(boxMin), m_max(boxMax), m_loaded(loaded)
    {
    }
    void SetParentTransform(const D3DXMATRIX*, const D3DXMATRIX*) override {}
    void UpdateBoundsAt(const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&) override {}
    void ClearParentTransform() override {}
    void LoadMeshFrom(const char*, const char*) override {}
    bool GetWorldBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const override
    {
        *boxMin = m_min;
        *boxMax = m_max;
        return m_loaded;
    }

private:
    D3DXVECTOR3 m_min;
    D3DXVECTOR3 m_max;
    bool m_loaded;
};

class PickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The camera stands at z = +20 and looks down the z axis towards the origin.
        const D3DXVECTOR3 eye(0.f, 0.f, 20.f), at(0.f, 0.f, 0.f), up(0.f, 1.f, 0.f);
        D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_projection, 0.785f, kWidth / kHeight, 0.5f, 800.f);
        teWorldRenderLinks links;
        links.pickCamera = [this](D3DXMATRIX* projection, D3DXMATRIX* view, float* width, float* height) {
            if (!m_haveCamera)
                return false;
            *projection = m_projection;
            *view = m_view;
            *width = kWidth;
            *height = kHeight;
            return true;
        };
        teWorld::SetRenderLinks(links);
    }
    void TearDown() override { teWorld::SetRenderLinks(teWorldRenderLinks()); }

    /// A general entity at depth z whose one model child covers the screen's centre there.
    Entity* AddAt(float z, int category = ET_GENERAL, bool locked = false)
    {
        auto* entity = new Entity;
        entity->SetPosition(0.f, 0.f, z);
        entity->AddModel(new BoxChild(D3DXVECTOR3(-1.f, -1.f, z - 0.5f), D3DXVECTOR3(1.f, 1.f, z + 0.5f)));
        entity->SetLocked(locked);
        m_world.AddEntity(entity, category);
        return entity;
    }
    int PickCentre() { return m_world.PickEntity(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2)); }
    static int Id(const Entity* entity) { return static_cast<int>(entity->GetId()); }

    teWorld m_world;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    bool m_haveCamera = true;
};

} // namespace

TEST_F(PickTest, TheHitNearestTheCameraWinsAndAMissIsMinusOne)
{
    Entity* far = AddAt(0.f);
    Entity* near = AddAt(5.f);
    EXPECT_EQ(PickCentre(), Id(near)) << "the larger z, nearer the camera";
    EXPECT_EQ(m_world.PickEntity(2, 2), -1) << "the screen's corner misses both boxes";
    (void)far;
}

TEST_F(PickTest, LockedEntitiesAreChosenOnlyWhenNothingElseWas)
{
    struct Case
    {
        const char* name;
        bool firstLocked;
        bool secondLocked;
        int expected; ///< index of the entity picked
    };
    const Case cases[] = {
        {"the nearer is locked: the unlocked behind it", false, true, 0},
        {"the farther, first in the list, is locked: the nearer unlocked replaces it", true, false, 1},
        {"both locked: the first hit stays", true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        teWorld world;
        Entity* entities[2];
        for (int i = 0; i < 2; ++i)
        {
            const float z = i == 0 ? 0.f : 5.f;
            auto* entity = new Entity;
            entity->SetPosition(0.f, 0.f, z);
            entity->AddModel(new BoxChild(D3DXVECTOR3(-1.f, -1.f, z - 0.5f), D3DXVECTOR3(1.f, 1.f, z + 0.5f)));
            entity->SetLocked(i == 0 ? c.firstLocked : c.secondLocked);
            world.AddEntity(entity, ET_GENERAL);
            entities[i] = entity;
        }
        EXPECT_EQ(world.PickEntity(320, 240), Id(entities[c.expected]));
    }
}

TEST_F(PickTest, HitsWithinAHundredthOfTheBestGoToTheLaterInListOrder)
{
    Entity* general = AddAt(1.f, ET_GENERAL);
    Entity* forward = AddAt(1.005f, ET_FORDWARDPP);
    EXPECT_EQ(PickCentre(), Id(forward)) << "general list first, then the forward list";
    (void)general;
    // Other lists are never picked.
    teWorld world;
    auto* level = new Entity;
    level->AddModel(new BoxChild(D3DXVECTOR3(-1.f, -1.f, -1.f), D3DXVECTOR3(1.f, 1.f, 1.f)));
    world.AddEntity(level, ET_LEVEL);
    EXPECT_EQ(world.PickEntity(320, 240), -1);
}

TEST_F(PickTest, EnemiesThenPlayersAreTriedOnlyWhenTheGeneralAndForwardListsMiss)
{
    // Which lists hold an entity under the centre (true) and which one's entity is picked.
    struct Case
    {
        const char* name;
        bool general;
        bool enemy;
        bool player;
        int expected; ///< 0 general, 1 enemy, 2 player, -1 none
    };
    const Case cases[] = {
        {"a general hit wins over enemy and player, even farther away", true, true, true, 0},
        {"no general or forward hit: the enemy", false, true, true, 1},
        {"no enemy hit either: the player", false, false, true, 2},
        {"nothing hit anywhere", false, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        teWorld world;
        const bool present[3] = {c.general, c.enemy, c.player};
        const int categories[3] = {ET_GENERAL, ET_ENEMY, ET_PLAYER};
        Entity* entities[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            // The general entity stands farthest from the camera: list order decides, not z.
            const float z = static_cast<float>(i) * 3.f;
            auto* entity = new Entity;
            entity->SetPosition(0.f, 0.f, z);
            const float x = present[i] ? 0.f : 50.f; // a box off to the side is missed
            entity->AddModel(new BoxChild(D3DXVECTOR3(x - 1.f, -1.f, z - 0.5f), D3DXVECTOR3(x + 1.f, 1.f, z + 0.5f)));
            world.AddEntity(entity, categories[i]);
            entities[i] = entity;
        }
        const int expected = c.expected < 0 ? -1 : Id(entities[c.expected]);
        EXPECT_EQ(world.PickEntity(320, 240), expected);
    }
}

TEST_F(PickTest, TheFirstHitOfTheEnemyListWinsWhateverItsDepthOrLock)
{
    Entity* first = AddAt(0.f, ET_ENEMY, true);
    Entity* nearer = AddAt(5.f, ET_ENEMY);
    EXPECT_EQ(PickCentre(), Id(first)) << "list order alone decides among enemies";
    (void)nearer;
}

TEST_F(PickTest, OnlyTheFirstShownChildDecides)
{
    auto* entity = new Entity;
    auto* hidden = new BoxChild(D3DXVECTOR3(-1.f, -1.f, -1.f), D3DXVECTOR3(1.f, 1.f, 1.f));
    hidden->Hide();
    entity->AddModel(hidden);
    // Shown, but off to the side: it decides, so the box behind it does not count.
    entity->AddModel(new BoxChild(D3DXVECTOR3(50.f, 50.f, -1.f), D3DXVECTOR3(51.f, 51.f, 1.f)));
    entity->AddModel(new BoxChild(D3DXVECTOR3(-1.f, -1.f, -1.f), D3DXVECTOR3(1.f, 1.f, 1.f)));
    m_world.AddEntity(entity, ET_GENERAL);
    EXPECT_EQ(PickCentre(), -1);

    // An entity without a model, or whose child has loaded nothing, is never hit.
    auto* bare = new Entity;
    m_world.AddEntity(bare, ET_GENERAL);
    auto* unloaded = new Entity;
    unloaded->AddModel(new BoxChild(D3DXVECTOR3(-1.f, -1.f, -1.f), D3DXVECTOR3(1.f, 1.f, 1.f), false));
    m_world.AddEntity(unloaded, ET_GENERAL);
    EXPECT_EQ(PickCentre(), -1);
}

TEST_F(PickTest, WithoutACameraNothingIsPicked)
{
    AddAt(0.f);
    m_haveCamera = false;
    EXPECT_EQ(PickCentre(), -1);
    teWorld::SetRenderLinks(teWorldRenderLinks());
    EXPECT_EQ(PickCentre(), -1);
}

TEST(WorldProfilerSections, ANewWorldAddsItsFourSectionsAndTimesThem)
{
    teProfiler::Create();
    teProfiler* profiler = teProfiler::Find();
    ASSERT_NE(profiler, nullptr);
    {
        teWorld world;
        for (const wchar_t* name : {L"PHYSICS", L"LIGHTING", L"WORLD UPDATE", L"WORLD RENDER"})
            EXPECT_NE(profiler->FindSection(name), nullptr);
        world.Update(0.01f);
        world.RenderScene();
        world.RenderLights();
        // A second world finds them there already.
        teWorld second;
        second.Update(0.01f);
    }
    teProfiler::Destroy();
    teWorld alone; // no profiler: nothing to register, nothing to time
    alone.Update(0.01f);
    alone.RenderScene();
}
