// Pick-ups and the inventory: who collects what and how often, the inventory's add and refuse
// rules, and the saved forms of an item and an inventory.
#include <fstream>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Physics/Shapes.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/Inventory.h"
#include "Vexil/Entities/Item.h"

namespace
{

class ItemTest : public ObjectFixture
{
protected:
    template <typename T> T* AddItem(T* item, float x, float y)
    {
        item->SetPosition(x, y, 0.f);
        // A pick-up builds its body and lights when it gets its first mesh, from the placement it
        // has then. The position is therefore set before this line, and a test that wants a scale
        // or rotation has to set it before calling AddItem.
        item->SetMesh(L"Resources\\Levels\\zizizid\\health.xml");
        m_world->AddEntity(item, ET_GENERAL);
        return item;
    }
    HealthItem* AddHealth(float x, float y, float amount, bool absolute)
    {
        auto* item = new HealthItem();
        item->SetHealAmount(amount, absolute);
        return AddItem(item, x, y);
    }
};

TEST_F(ItemTest, PickupsBuildTheirBodiesAndLightsFromTheirPlacement)
{
    auto* health = new HealthItem();
    health->SetScale(2.f, 3.f, 1.f);
    health->SetRotation(0.f, 0.f, 0.5f);
    AddItem(health, 4.f, 5.f);
    teRigidBody* body = Body(health);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CollisionID, 29);
    EXPECT_TRUE(body->noGravity);
    EXPECT_FALSE(body->ghost);
    EXPECT_TRUE(body->CollisionFlags & vxGroupBit(0));
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(4.f, 5.f));
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    ASSERT_EQ(body->shape->type, TE_SHAPE_POLYGON);
    // The corner (1, 1.2) of the unscaled outline is multiplied by the scale (2, 3), which gives
    // (2, 3.6).
    EXPECT_EQ(static_cast<teShapePolygon*>(body->shape)->vertices[0], D3DXVECTOR2(2.f, 1.2f * 3.f));
    // Several components share this type, so they are counted one by one instead of being fetched
    // by type.
    int lights = 0;
    for (unsigned i = 0; i < health->GetComponentCount(); ++i)
        lights += health->GetComponentAt(i)->IsType(CT_ROTATINGLIGHT) ? 1 : 0;
    EXPECT_EQ(lights, 4);

    health->SetMesh(L"Resources\\Levels\\zizizid\\health.xml"); // a second mesh builds nothing
    EXPECT_EQ(Body(health), body);

    auto* ring = new RingItem(3);
    AddItem(ring, 0.f, 0.f);
    EXPECT_EQ(Body(ring)->CollisionID, 27);
    EXPECT_TRUE(Body(ring)->CollisionFlags & vxGroupBit(31));
    // The new home moves the ring at once in x and y, while its depth of 0 is kept.
    ring->SetHome(7.f, 8.f);
    EXPECT_EQ(*ring->GetPosition(), D3DXVECTOR3(7.f, 8.f, 0.f));
}

TEST_F(ItemTest, AHealthItemHealsThePlayerOnceAndOnlyThePlayer)
{
    // The ball lies right on the item, so the touch is certain and its group is what keeps the
    // item from being collected.
    teActor* enemy = AddBall(0.f, 0.f, 2);
    HealthItem* left = AddHealth(0.f, 0.f, 30.f, false);
    Run(3);
    EXPECT_FALSE(left->IsUsed()) << "an enemy (group 2) does not collect";
    EXPECT_FLOAT_EQ(Health(enemy), 50.f);

    // Two items touched in one step both heal; each item heals once however long it is touched.
    teActor* player = AddPlayer(10.f, 0.f);
    // Ids are kept instead of pointers because a collected item is removed. The offsets of 0.3 up
    // and down let the player overlap both items in the same step.
    const unsigned a = AddHealth(10.f, 0.3f, 10.f, false)->GetId();
    const unsigned b = AddHealth(10.f, -0.3f, 5.f, false)->GetId();
    Run(5);
    // The player starts with 50, so 50 + 10 + 5 = 65. An item that healed on each of the five
    // steps would give far more.
    EXPECT_FLOAT_EQ(Health(player), 65.f);
    EXPECT_FALSE(InWorld(a));
    EXPECT_FALSE(InWorld(b));

    teActor* other = AddPlayer(20.f, 0.f);
    AddHealth(20.f, 0.f, 7.f, true);
    Run(3);
    EXPECT_FLOAT_EQ(Health(other), 7.f) << "an absolute heal replaces the health";
}

TEST_F(ItemTest, ATouchWithoutALifeLeavesTheItemInPlace)
{
    // This actor has the player's group, 0, but gets no life component. It passes the test for who
    // may collect, so the missing life is the sole reason for the items to stay.
    auto* lifeless = new teActor();
    vxBodySpec spec;
    spec.density = 1.f;
    spec.group = 0;
    spec.noGravity = true;
    vxAddBody(lifeless, vxCircleShape(0.5f), spec);
    m_world->AddEntity(lifeless, ET_GENERAL);
    HealthItem* health = AddHealth(0.f, 0.f, 10.f, false);
    auto* ring = AddItem(new RingItem(1), 0.f, 0.2f);
    Run(3);
    EXPECT_FALSE(health->IsUsed());
    EXPECT_FALSE(ring->IsUsed());
    EXPECT_TRUE(InWorld(health->GetId()));
}

TEST_F(ItemTest, ARingGivesTwoLifeAndASlowMotionItemOneSecondOfBulletTime)
{
    teActor* player = AddPlayer(0.f, 0.f);
    const unsigned ring = AddItem(new RingItem(2), 0.f, 0.f)->GetId();
    Run(3);
    EXPECT_FALSE(InWorld(ring));
    EXPECT_FLOAT_EQ(Health(player), 52.f);

    // HudPresent gives access to the fixture's flag itself, so the HUD can be switched off and on
    // while the player keeps touching the same item.
    HudPresent() = false;
    AddPlayer(10.f, 0.f);
    auto* waiting = AddItem(new SlowMoItem(), 10.f, 0.f);
    Run(2);
    EXPECT_FALSE(waiting->IsUsed()) << "without a HUD the item stays";
    // Nothing has moved: the touch is reported again on later steps, so an item that was refused
    // before is taken once the HUD is there.
    HudPresent() = true;
    const unsigned id = waiting->GetId();
    Run(3);
    EXPECT_FALSE(InWorld(id));
    EXPECT_FLOAT_EQ(BulletTime(), 1.f);
}

TEST_F(ItemTest, PickupsSpinAndBobAboveTheirBody)
{
    auto* item = AddItem(new SlowMoItem(), 0.f, 2.f);
    Run(30);
    // 30 frames make 0.5 s, so the item has turned by about 0.224 radians. At that speed a full
    // turn takes 14 s.
    EXPECT_NEAR(item->GetRotation()->y, 0.5f * 0.448798954f, 1e-3f);
    // The bob is drawn: the world matrix is composed before the body puts the item back.
    const float clock = item->GetSpinClock();
    // In this matrix _42 is the height. The bob uses the absolute value of the sine, so the item
    // is drawn between 2 and 3 and does not dip below its body.
    EXPECT_NEAR(item->GetWorldMatrix()->_42, 2.f + std::fabs(std::sin(clock)), 1e-4f);
}

// --- Inventory ----------------------------------------------------------------------------------

teItemRecord Record(uint32_t type, uint32_t amount, uint32_t maximum)
{
    teItemRecord record;
    record.Type = type;
    record.Amount = amount;
    record.MaxAmount = maximum;
    return record;
}

TEST(InventoryTest, AddAppendsTopsUpAndRefuses)
{
    struct Case
    {
        const char* name;
        teItemRecord held;   // Type IT_UNDEFINED: nothing held
        teItemRecord added;
        bool changed;
        uint32_t amount;     // of the record of added's type afterwards
    };
    // A top-up is bounded by the held record's maximum: 8 + 5 would be 13 and ends at 10. In the
    // last case 1 + 0xFFFFFFFF would wrap to 0 in 32 bits, so the room left has to be compared
    // before adding. That case also adds a record whose own maximum is 0, which plays no part.
    const Case cases[] = {
        {"a new type is appended", Record(IT_UNDEFINED, 0, 0), Record(3, 4, 9), true, 4},
        {"topped up to the maximum", Record(3, 8, 10), Record(3, 5, 10), true, 10},
        {"added below the maximum", Record(3, 2, 10), Record(3, 5, 10), true, 7},
        {"a full record refuses", Record(3, 10, 10), Record(3, 1, 10), false, 10},
        {"no wrap past the maximum", Record(3, 1, 0xFFFFFFFFu), Record(3, 0xFFFFFFFFu, 0), true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        teInventory inventory;
        if (c.held.Type != IT_UNDEFINED)
            inventory.Add(c.held);
        EXPECT_EQ(inventory.Add(c.added), c.changed);
        ASSERT_NE(inventory.FindByType(c.added.Type), nullptr);
        EXPECT_EQ(inventory.FindByType(c.added.Type)->Amount, c.amount);
        EXPECT_EQ(inventory.GetSize(), 1u);
    }

    teInventory inventory;
    teItem untyped;
    EXPECT_EQ(untyped.GetRecord().Amount, 0u);
    EXPECT_EQ(untyped.GetRecord().MaxAmount, 0u);
    EXPECT_FALSE(inventory.Add(untyped)) << "an item of type -1 is never added";
    EXPECT_EQ(inventory.GetSize(), 0u);
    EXPECT_EQ(inventory.FindByType(IT_UNDEFINED), nullptr);
    // Type 1 goes in before type 0, so an inventory that sorted its records would fail the check
    // below.
    inventory.Add(Record(1, 1, 1));
    inventory.Add(Record(0, 1, 1));
    EXPECT_EQ(inventory.GetRecords()[0].Type, 1u) << "insertion order";
    inventory.Clear();
    EXPECT_EQ(inventory.GetSize(), 0u);
}

class InventoryFileTest : public ::testing::Test
{
protected:
    void SetUp() override { dir.Enter(); }
    TempDir dir;
};

TEST_F(InventoryFileTest, AnInventoryComesBackFromItsFileIntoAFreshOne)
{
    teInventory saved;
    saved.Add(Record(IT_RIREVEZ, 3, 12));
    saved.Add(Record(7, 0, 1));
    // These values do not fit into a signed 32-bit number, so a signed conversion on the way out
    // or back would spoil them. The type is the highest one possible, since 0xFFFFFFFF is the -1
    // of an item without a type.
    saved.Add(Record(0xFFFFFFFEu, 4000000000u, 4000000001u));
    {
        // The inner block ends the life of the writing file object before the same file is opened
        // for reading.
        teFileIO file;
        // As in the player's save: the entity's values (some at root level) come first.
        file.Create("inventory.xml");
        Entity owner;
        owner.Save(file);
        saved.Save(file);
        file.EndWrite();
        EXPECT_FALSE(file.WriteFailed());
    }
    // The loading inventory starts empty, with fewer records than the three saved, and with more.
    // The types from 100 up cannot be mistaken for saved ones.
    for (int held : {0, 1, 5})
    {
        SCOPED_TRACE(held);
        teInventory loaded;
        for (int i = 0; i < held; ++i)
            loaded.Add(Record(100 + i, 9, 9));
        teFileIO file;
        file.Open("inventory.xml");
        ASSERT_TRUE(loaded.Load(file));
        // Load overwrites records from the front and does not shrink the list: with 5 held, the
        // first three are replaced and the size stays 5, while with 1 held it grows to 3.
        ASSERT_EQ(loaded.GetSize(), std::max<size_t>(3, held));
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(loaded.GetRecords()[i].Type, saved.GetRecords()[i].Type);
            EXPECT_EQ(loaded.GetRecords()[i].Amount, saved.GetRecords()[i].Amount);
            EXPECT_EQ(loaded.GetRecords()[i].MaxAmount, saved.GetRecords()[i].MaxAmount);
        }
        if (held == 5)
        {
            EXPECT_EQ(loaded.GetRecords()[4].Type, 104u) << "records beyond the saved ones stay";
        }
    }
}

TEST_F(InventoryFileTest, ABadSizeIsBoundedAndAFileWithoutInventoryReadsNothing)
{
    // The size claims four billion records but a single item group follows. Reserving or looping
    // by that number would exhaust memory or time, so Load has to stop at what the file holds.
    dir.Write("big.xml", "<VivoVuruzoSave>\r\n\t<Inventory>\r\n\t\t<Size>4000000000</Size>\r\n\t</Inventory>\r\n"
                         "\t<InventoryItem>\r\n\t\t<Type>5</Type>\r\n\t\t<Amount>1</Amount>\r\n"
                         "\t\t<MaxAmount>2</MaxAmount>\r\n\t</InventoryItem>\r\n</VivoVuruzoSave>\r\n");
    // The size stands under another group here, so a reader that searched for the name alone would
    // wrongly find 3 records.
    dir.Write("none.xml", "<VivoVuruzoSave>\r\n\t<Other>\r\n\t\t<Size>3</Size>\r\n\t</Other>\r\n</VivoVuruzoSave>\r\n");
    teConsoleCapture(true);
    teInventory inventory;
    {
        teFileIO file;
        file.Open("big.xml");
        EXPECT_TRUE(inventory.Load(file));
    }
    // The captured lines are taken before capturing is switched off, and the assertions come after
    // that, so a failure does not leave the capture on for later tests.
    const std::vector<std::wstring> lines = teConsoleTakeCaptured();
    teConsoleCapture(false);
    ASSERT_EQ(inventory.GetSize(), 1u) << "only the groups the file holds";
    EXPECT_EQ(inventory.GetRecords()[0].MaxAmount, 2u);
    EXPECT_FALSE(lines.empty()) << "the cut size is reported";

    teInventory empty;
    teFileIO file;
    file.Open("none.xml");
    EXPECT_FALSE(empty.Load(file));
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST_F(InventoryFileTest, AnItemSavesItsEntityAndItsRecord)
{
    teItem item;
    item.SetPosition(1.f, 2.f, 3.f);
    item.GetRecord() = Record(IT_RIREVEZ, 5, 6);
    {
        teFileIO file;
        file.Create("item.xml");
        item.Save(file);
        file.EndWrite();
    }
    const std::string text = dir.Read("item.xml");
    EXPECT_NE(text.find("<Item>"), std::string::npos);
    EXPECT_NE(text.find("<MaxAmount>6</MaxAmount>"), std::string::npos);

    teItem loaded;
    teFileIO file;
    file.Open("item.xml");
    loaded.Load(file);
    // The type is compared with a plain 0 and not with the constant, which pins the number written
    // to files. Renumbering the constant would change the meaning of items already saved.
    EXPECT_EQ(loaded.GetRecord().Type, 0u);
    EXPECT_EQ(loaded.GetRecord().Amount, 5u);
    EXPECT_EQ(loaded.GetRecord().MaxAmount, 6u);
    EXPECT_EQ(*loaded.GetPosition(), D3DXVECTOR3(1.f, 2.f, 3.f));
}

} // namespace
