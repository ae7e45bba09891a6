// The old editor's factory: the kinds of its records, the values they write back, the markers
// while editing, and the kinds, sub-kinds, item types and message indexes without an object.
#include <gtest/gtest.h>

#include "Editor/OldFactory.h"
#include "Editor/Palettes.h"
#include "Engine/Render/Water.h"
#include "Tests/Editor/EditorWorld.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
// The values of one old record, which the factory takes by address and may overwrite. Tests
// therefore look at it again after Build, and a second Build with the same record starts from what
// the first one left.
struct OldRecord
{
    float x = 0.f, y = 0.f, z = 0.f;
    float p[7] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    int subKind = 0;
};

class OldFactoryTest : public EditorWorld
{
protected:
    // Passes the address of every field, so r can come back changed. A negative id from the
    // factory becomes nullptr, which the tests read as "nothing was built".
    Entity* Build(int kind, OldRecord& r)
    {
        const int id =
            CreateObjectOfKind(kind, &r.x, &r.y, &r.z, &r.p[0], &r.p[1], &r.p[2], &r.p[3], &r.p[4], &r.p[5], &r.p[6],
                               &r.subKind);
        return id < 0 ? nullptr : world->FindEntity(id);
    }
};
} // namespace

TEST_F(OldFactoryTest, ABrickWallStandsBesideItsFirstBrick)
{
    OldRecord r;
    r.x = 10.f;
    r.y = 5.f;
    auto* wall = dynamic_cast<teBreak*>(Build(0, r));
    ASSERT_NE(wall, nullptr);
    // The wall ends up 3 to the right of and 3 above the record's position: (10, 5) becomes (13,
    // 8).
    EXPECT_EQ(*wall->GetPosition(), D3DXVECTOR3(13.f, 8.f, 0.f));
}

TEST_F(OldFactoryTest, AWaterfallWritesItsRefractionAndOutsideLoadingItsScale)
{
    OldRecord r;
    r.p[0] = 7.f;
    r.p[1] = 2.f;
    r.p[2] = 3.f;
    r.p[3] = 4.f;
    SetLoadingFlag();
    auto* loaded = dynamic_cast<teWaterfallObject*>(Build(5, r));
    // Cleared before the first ASSERT, which would otherwise leave the test with the flag still
    // set.
    ClearLoadingFlag();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(r.p[0], 1.3f);
    EXPECT_EQ(*loaded->GetScale(), D3DXVECTOR3(2.f, 3.f, 4.f));
    EXPECT_TRUE(InCategory(loaded, ET_FORDWARDPP));
    // The record still holds 2, 3, 4 from the first build. Without the loading flag they are
    // ignored, the scale is 1 on each axis, and 1 is written back into the record.
    auto* placed = dynamic_cast<teWaterfallObject*>(Build(5, r));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(*placed->GetScale(), D3DXVECTOR3(1.f, 1.f, 1.f));
    EXPECT_EQ(r.p[1], 1.f);
    EXPECT_EQ(r.p[3], 1.f);
    EXPECT_FLOAT_EQ(placed->GetIndexOfRefraction(), 1.3f);
}

TEST_F(OldFactoryTest, NumbersUsedAsTypesAreTruncated)
{
    OldRecord r;
    // 1.9 is cut to 1, the slow motion item; rounding would give 2.
    r.p[3] = 1.9f;
    EXPECT_NE(dynamic_cast<SlowMoItem*>(Build(15, r)), nullptr);
    r.p[0] = 25.f;
    r.p[3] = 0.f;
    auto* health = dynamic_cast<HealthItem*>(Build(15, r));
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->GetHealAmount(), 25.f);
    r.p[3] = 3.f;
    EXPECT_EQ(Build(15, r), nullptr);
}

TEST_F(OldFactoryTest, MessageTriggersShareOneBoardAndUnknownMessagesBuildNothing)
{
    OldRecord r;
    r.p[1] = 10.f;
    r.p[2] = 20.f;
    r.p[3] = 12.f;
    EXPECT_EQ(Build(8, r), nullptr);
    EXPECT_TRUE(teOldFactoryBoardBuilt());
    // Counted after the first build, which made the board although its message 12 gave no trigger.
    // The next trigger must leave the count as it is.
    const size_t boards = world->GetCategorySize(teCategoryOverlay);
    r.p[3] = 4.f;
    auto* card = dynamic_cast<teIBCreateAndShowTrigger*>(Build(8, r));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetTexture(), L"Resources\\Textures\\Brannok\\collect.png");
    EXPECT_EQ(card->GetWidth(), 20.f);
    EXPECT_EQ(card->GetHeight(), 10.f);
    EXPECT_EQ(world->GetCategorySize(teCategoryOverlay), boards) << "one board per run";
}

TEST_F(OldFactoryTest, TriggersSpawnersAndTheirMarkers)
{
    OldRecord r;
    r.p[1] = 6.f; // height
    r.p[2] = 4.f; // width
    r.p[3] = 1.f;
    r.p[4] = 0.f;
    r.subKind = 1;
    auto* bounce = dynamic_cast<teBounceBackTrigger*>(Build(2, r));
    ASSERT_NE(bounce, nullptr);
    EXPECT_FLOAT_EQ(bounce->GetRotation()->z, -3.14159265f / 2.f);
    // With p[3] at 1 and p[4] at 0 the push is 40 along x, and the trigger is turned by minus a
    // quarter turn about z.
    EXPECT_EQ(bounce->GetImpulse(), D3DXVECTOR2(40.f, 0.f));
    EXPECT_EQ(bounce->GetWidth(), 4.f);
    r.subKind = 5;
    EXPECT_EQ(Build(2, r), nullptr);

    SetEditModeFlag();
    r.subKind = 4;
    Entity* death = Build(2, r);
    ASSERT_NE(death, nullptr);
    // While editing, the scale shows the trigger's area: width from p[2], height from p[1], and a
    // depth of 0.5.
    EXPECT_EQ(*death->GetScale(), D3DXVECTOR3(4.f, 6.f, 0.5f));
    r.subKind = 9; // neither ice nor fire
    r.p[5] = 30.f;
    r.p[6] = 40.f;
    auto* spawn = dynamic_cast<teTrigger*>(Build(7, r));
    ClearEditModeFlag();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->GetSpawnMode(), 0) << "a defined mode, not whatever was there";
    ASSERT_NE(spawn->GetSpawner(), nullptr);
    // p[5] and p[6] place the spawner, which stands apart from the trigger that the factory
    // returns.
    EXPECT_EQ(*spawn->GetSpawner()->GetPosition(), D3DXVECTOR3(30.f, 40.f, 0.f));
    EXPECT_EQ(spawn->GetSpawner()->GetSpawnBudget(), 8);
}

TEST_F(OldFactoryTest, KindsWithoutObjectsAndNullValues)
{
    OldRecord r;
    // 4, 6, 9 and 10 lie between kinds that do build something; -1, 17 and 1000 lie outside them.
    for (int kind : {4, 6, 9, 10, -1, 17, 1000})
        EXPECT_EQ(Build(kind, r), nullptr) << kind;
    r.subKind = 5;
    EXPECT_EQ(Build(1, r), nullptr) << "no marble colour 5";
    r.subKind = 1;
    EXPECT_EQ(Build(3, r), nullptr) << "platforms have sub-kind 0 only";
    EXPECT_EQ(Build(12, r), nullptr) << "an empty palette";
    float x = 0.f;
    // Called directly, because Build has no way to pass a null address. A missing y and sub-kind
    // must give -1 rather than a crash.
    EXPECT_EQ(CreateObjectOfKind(0, &x, nullptr, &x, &x, &x, &x, &x, &x, &x, &x, nullptr), -1);
    r.subKind = 2;
    EXPECT_NE(dynamic_cast<YellowMarble*>(Build(1, r)), nullptr);
    EXPECT_NE(Build(16, r), nullptr);
    EXPECT_NE(Build(11, r), nullptr);
}
