// The record factory in a level's world: each kind and variant builds its class in its world
// category with the record's values and the rePlace flag of its kind; variants the kind does not
// list build nothing and leave the record alone; the editor's markers and the light's stand-in
// while editing; the variant counts and the level's boundary walls.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "Editor/EditorObject.h"
#include "Editor/Palettes.h"
#include "Editor/RecordFactory.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/MeshObject.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Tests/Editor/EditorWorld.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/DirectiveTrigger.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
// One row of the table below: the kind and type to ask for, then the class, category and flag that
// must come of it. rePlace is compared with what the factory leaves in the record; it is not an
// input.
struct KindCase
{
    int kind, type;
    // Holds a cast to the expected class, since a table cannot carry the type itself; className
    // only labels the failure message.
    std::function<bool(Entity*)> isClass;
    const char* className;
    int category;
    bool rePlace;
};

// Makes the test for class T. It rests on dynamic_cast, so an object of a class derived from T
// passes as well and a null pointer does not.
template <class T> std::function<bool(Entity*)> Is()
{
    return [](Entity* e) { return dynamic_cast<T*>(e) != nullptr; };
}

// Record makes the input and Build sends it through CreateObjectFromRecord, then finds the entity
// in the world by the id that came back. Tests change single fields of the record between the two
// calls.
class RecordFactoryTest : public EditorWorld
{
protected:
    // Scale differs in x and y on purpose: a trigger built from it must be 2 wide and 3 high, so
    // swapped axes would show. Fields not set here keep the defaults of teLevelRecord.
    teLevelRecord Record(int kind, int type)
    {
        teLevelRecord r;
        r.TypeToPlace = kind;
        r.Type = type;
        r.Pos = D3DXVECTOR3(10.f, 5.f, 0.f);
        r.Scale = D3DXVECTOR3(2.f, 3.f, 1.f);
        return r;
    }
    // The record goes in by reference because the factory writes to it: EntityId and rePlace are
    // read by the tests afterwards. A negative id means nothing was built and gives a null
    // pointer.
    Entity* Build(teLevelRecord& r)
    {
        const int id = CreateObjectFromRecord(r);
        return id < 0 ? nullptr : world->FindEntity(id);
    }
};
} // namespace

TEST_F(RecordFactoryTest, EachKindBuildsItsClassInItsCategory)
{
    // These come before the table is run, because static objects, physics objects and shatters
    // take their variants from the palettes. With empty palettes their rows would build nothing.
    LoadStaticPalette();
    LoadPhysicsPalette();
    LoadShatterPalette();
    // Some variants share a class, such as pickables 2 and 3 or platforms 1 and 2, so the table
    // does not tell those apart. Marbles are sampled by two of their five variants. The editor is
    // not switched on here, which matters for breakable 2: while editing it belongs to another
    // category.
    const KindCase cases[] = {
        {TRK_PICKABLE, 0, Is<HealthItem>(), "HealthItem", ET_GENERAL, true},
        {TRK_PICKABLE, 1, Is<SlowMoItem>(), "SlowMoItem", ET_GENERAL, true},
        {TRK_PICKABLE, 2, Is<RingItem>(), "RingItem", ET_GENERAL, true},
        {TRK_PICKABLE, 3, Is<RingItem>(), "RingItem", ET_GENERAL, true},
        {TRK_PLATFORM, 0, Is<tePlatform>(), "tePlatform", ET_GENERAL, false},
        {TRK_PLATFORM, 1, Is<teTube>(), "teTube", ET_GENERAL, false},
        {TRK_PLATFORM, 2, Is<teTube>(), "teTube", ET_GENERAL, false},
        {TRK_LIGHT, 0, Is<tePointLight>(), "tePointLight", ET_LIGHT, false},
        {TRK_MARBLE, 0, Is<BlueMarble>(), "BlueMarble", ET_GENERAL, true},
        {TRK_MARBLE, 4, Is<GreenMarble>(), "GreenMarble", ET_GENERAL, true},
        {TRK_TRIGGER, 0, Is<teCheckpointTrigger>(), "teCheckpointTrigger", ET_FORDWARDPP, true},
        {TRK_TRIGGER, 1, Is<teBounceBackTrigger>(), "teBounceBackTrigger", ET_FORDWARDPP, false},
        {TRK_TRIGGER, 2, Is<teGravityTrigger>(), "teGravityTrigger", ET_FORDWARDPP, false},
        {TRK_TRIGGER, 3, Is<teSlowMoTrigger>(), "teSlowMoTrigger", ET_FORDWARDPP, true},
        {TRK_TRIGGER, 4, Is<teDeathTrigger>(), "teDeathTrigger", ET_FORDWARDPP, false},
        {TRK_TRIGGER, 5, Is<teMagneticTrigger>(), "teMagneticTrigger", ET_FORDWARDPP, false},
        {TRK_TRIGGER, 6, Is<teDirectiveTrigger>(), "teDirectiveTrigger", ET_FORDWARDPP, true},
        {TRK_TRIGGER, 7, Is<tePostProcessorTrigger>(), "tePostProcessorTrigger", ET_FORDWARDPP, true},
        {TRK_TRIGGER, 8, Is<teGhostDoorTrigger>(), "teGhostDoorTrigger", ET_FORDWARDPP, true},
        {TRK_EFFECT, 0, Is<teWaterfallObject>(), "teWaterfallObject", ET_FORDWARDPP, false},
        {TRK_STATIC_OBJECT, 0, Is<MeshObject>(), "MeshObject", ET_GENERAL, false},
        {TRK_PHYSICS_OBJECT, 0, Is<MeshObject>(), "MeshObject", ET_GENERAL, true},
        {TRK_SHATTER, 0, Is<teShatter>(), "teShatter", ET_GENERAL, true},
        {TRK_PARTICLES, 0, Is<teBlackEnemy>(), "teBlackEnemy", ET_GENERAL, false},
        {TRK_ENEMY, 0, Is<teWallEnemy>(), "teWallEnemy", ET_GENERAL, false},
        {TRK_ENEMY, 1, Is<teTrigger>(), "teTrigger", ET_GENERAL, true},
        {TRK_BREAKABLE, 0, Is<teBreakableGlass>(), "teBreakableGlass", ET_GENERAL, true},
        {TRK_BREAKABLE, 1, Is<teBreakables>(), "teBreakables", ET_GENERAL, true},
        {TRK_BREAKABLE, 2, Is<teBreak>(), "teBreak", ET_GENERAL, true},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " kind " + std::to_string(c.kind) + " type " + std::to_string(c.type));
        teLevelRecord r = Record(c.kind, c.type);
        Entity* entity = Build(r);
        ASSERT_NE(entity, nullptr);
        // The record has to name the entity that was built, since the id is how it is found again
        // later, for example to remove it.
        EXPECT_EQ(r.EntityId, static_cast<int>(entity->GetId()));
        EXPECT_TRUE(c.isClass(entity));
        EXPECT_TRUE(InCategory(entity, c.category));
        EXPECT_EQ(r.rePlace, c.rePlace);
    }
}

// A refused record must come back with no entity id and no flag, so that it cannot be mistaken for
// one that stands for an object.
TEST_F(RecordFactoryTest, UnlistedVariantsAndKindsBuildNothingAndLeaveTheRecord)
{
    // The first entries are one past the last variant or negative: pickables run from 0 to 3, so 4
    // is refused. The huge shatter index tests the range check far out, and the last three pairs
    // are kinds for which the factory builds nothing.
    const int unlisted[][2] = {{TRK_PICKABLE, 4}, {TRK_PICKABLE, -1}, {TRK_PLATFORM, 3}, {TRK_MARBLE, 5},
                               {TRK_TRIGGER, 9},  {TRK_TRIGGER, -7}, {TRK_ENEMY, 2},    {TRK_BREAKABLE, 3},
                               {TRK_STATIC_OBJECT, 0}, // the palettes are empty
                               {TRK_PHYSICS_OBJECT, -1}, {TRK_SHATTER, 1 << 30}, {TRK_PLAYER, 0}, {13, 0}, {-1, 0}};
    // Compared again at the end, because the answer -1 alone does not show that nothing was added
    // to the world.
    const size_t before = world->GetEntityCount();
    for (const auto& u : unlisted)
    {
        SCOPED_TRACE(std::to_string(u[0]) + "/" + std::to_string(u[1]));
        teLevelRecord r = Record(u[0], u[1]);
        EXPECT_EQ(CreateObjectFromRecord(r), -1);
        EXPECT_EQ(r.EntityId, -1);
        EXPECT_FALSE(r.rePlace);
    }
    EXPECT_EQ(world->GetEntityCount(), before);
}

TEST_F(RecordFactoryTest, TheRecordsValuesReachTheObjects)
{
    // A marble recorded at scale 1 stands at scale 4, so its size is not the record's number taken
    // as it is.
    teLevelRecord marble = Record(TRK_MARBLE, 1);
    marble.Scale = D3DXVECTOR3(1.f, 1.f, 1.f);
    EXPECT_EQ(*Build(marble)->GetScale(), D3DXVECTOR3(4.f, 4.f, 4.f));

    // The recorded scale of 2 ends as 0.45, and the item heals 50 although the test gives the
    // record no amount.
    teLevelRecord health = Record(TRK_PICKABLE, 0);
    health.Scale = D3DXVECTOR3(2.f, 2.f, 2.f);
    auto* item = dynamic_cast<HealthItem*>(Build(health));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(*item->GetScale(), D3DXVECTOR3(0.45f, 0.45f, 0.45f));
    EXPECT_EQ(item->GetHealAmount(), 50.f);

    // Fractions are cut, not rounded: Val 3.9 gives a budget of 3. The x and y of ExtraOne are an
    // offset from the record's position, so the spawner stands at 10 + 90 = 100 and 5 + 25 = 30;
    // the 2.7 in z does not move it.
    teLevelRecord spawn = Record(TRK_ENEMY, 1);
    spawn.Val = 3.9f;
    spawn.ExtraOne = D3DXVECTOR3(90.f, 25.f, 2.7f);
    auto* trigger = dynamic_cast<teTrigger*>(Build(spawn));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetSpawnMode(), 2);
    // One record makes two entities here. The factory returns only the trigger, so the spawner has
    // to be looked for among the general entities.
    Spawner* spawner = nullptr;
    for (Entity* e : world->GetCategoryEntities(ET_GENERAL))
        if (auto* s = dynamic_cast<Spawner*>(e))
            spawner = s;
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetSpawnBudget(), 3);
    EXPECT_EQ(spawner->GetBatchSize(), 2u);
    EXPECT_EQ(*spawner->GetPosition(), D3DXVECTOR3(100.f, 30.f, 0.f));

    // A light takes its radius from ExtraOne.x, its intensity from Val and its colour from
    // ExtraTwo. The cast works because the editor is off; while editing, the id names a wrapper
    // instead.
    teLevelRecord light = Record(TRK_LIGHT, 0);
    light.ExtraOne.x = 30.f;
    light.Val = 4.f;
    light.ExtraTwo = D3DXVECTOR3(0.6f, 0.2f, 1.f);
    auto* bulb = dynamic_cast<tePointLight*>(Build(light));
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(bulb->GetRadius(), 30.f);
    EXPECT_EQ(bulb->GetIntensity(), 4.f);
    EXPECT_EQ(bulb->GetColor(), D3DXVECTOR3(0.6f, 0.2f, 1.f));

    // The sign of Val survives, so the strength can be negative. The record's scale becomes the
    // trigger's width and height and not its entity scale.
    teLevelRecord gravity = Record(TRK_TRIGGER, 2);
    gravity.Val = -7.f;
    auto* pull = dynamic_cast<teGravityTrigger*>(Build(gravity));
    ASSERT_NE(pull, nullptr);
    EXPECT_EQ(pull->GetStrength(), -7.f);
    EXPECT_EQ(pull->GetWidth(), 2.f);
    EXPECT_EQ(pull->GetHeight(), 3.f);
    EXPECT_EQ(*pull->GetScale(), D3DXVECTOR3(1.f, 1.f, 1.f)) << "no editor: the trigger keeps its own scale";

    teLevelRecord platform = Record(TRK_PLATFORM, 0);
    EXPECT_NE(Build(platform)->GetComponent(CT_BEZIER), nullptr) << "a platform carries its path";
}

TEST_F(RecordFactoryTest, WhileEditingMarkersAreHungAndALightGetsItsStandIn)
{
    // Must be set before the records are built: the factory looks at the editor's state while
    // building, as the two walls at the end show.
    editor().SetActive(true);
    teLevelRecord light = Record(TRK_LIGHT, 0);
    light.Val = 2.f;
    Entity* built = Build(light);
    auto* wrapper = dynamic_cast<EditorObject<tePointLight>*>(built);
    ASSERT_NE(wrapper, nullptr) << "the record names the stand-in, not the light";
    tePointLight* bulb = wrapper->GetObject();
    ASSERT_NE(bulb, nullptr);
    EXPECT_TRUE(InCategory(bulb, ET_LIGHT));
    EXPECT_TRUE(InCategory(wrapper, ET_GENERAL));
    EXPECT_EQ(*wrapper->GetPosition(), D3DXVECTOR3(10.f, 5.f, 0.f));
    // Dragging the marker moves the light.
    wrapper->SetPosition(D3DXVECTOR3(1.f, 2.f, 3.f));
    // A step of no time is enough for the wrapper's position to reach the light.
    world->Update(0.f);
    EXPECT_EQ(*bulb->GetPosition(), D3DXVECTOR3(1.f, 2.f, 3.f));
    // Deleting the record's entity takes the light with it.
    const int bulbId = static_cast<int>(bulb->GetId());
    // The record's id is the wrapper's. The light is looked up by the id noted beforehand, as its
    // pointer must not be used once it may be gone.
    world->RemoveEntity(light.EntityId);
    // Two rounds, because the light's removal follows from that of the wrapper.
    Settle();
    Settle();
    EXPECT_EQ(world->FindEntity(bulbId), nullptr);

    teLevelRecord trigger = Record(TRK_TRIGGER, 4);
    Entity* death = Build(trigger);
    EXPECT_EQ(*death->GetScale(), D3DXVECTOR3(2.f, 3.f, 1.f)) << "editing: the trigger shows its size";
    ASSERT_NE(vxBodyOf(death), nullptr);
    // Half a turn (pi), though the test gives the record no rotation.
    EXPECT_FLOAT_EQ(vxBodyOf(death)->GetAngle(), 3.1415927f);

    teLevelRecord wall = Record(TRK_BREAKABLE, 2);
    EXPECT_TRUE(InCategory(Build(wall), ET_FORDWARDPP)) << "a wall being edited is drawn in the forward pass";
    // The same record built with the editor off lands in the general category.
    editor().SetActive(false);
    teLevelRecord later = Record(TRK_BREAKABLE, 2);
    EXPECT_TRUE(InCategory(Build(later), ET_GENERAL));
}

// Fixed kinds have a constant count, which is one more than their highest valid type; the palette
// kinds count the entries loaded so far.
TEST_F(RecordFactoryTest, VariantCountsFollowThePalettes)
{
    EXPECT_EQ(GetVariantCount(TRK_PICKABLE), 4);
    EXPECT_EQ(GetVariantCount(TRK_PLATFORM), 3);
    EXPECT_EQ(GetVariantCount(TRK_MARBLE), 5);
    EXPECT_EQ(GetVariantCount(TRK_TRIGGER), 9);
    EXPECT_EQ(GetVariantCount(TRK_ENEMY), 2);
    EXPECT_EQ(GetVariantCount(TRK_BREAKABLE), 3);
    // Only a lower bound is checked. A count of at least 1 does not promise an object: the player
    // kind has one too, yet its type 0 builds nothing.
    for (int kind : {TRK_LIGHT, TRK_EFFECT, TRK_PARTICLES, TRK_PLAYER})
        EXPECT_GE(GetVariantCount(kind), 1);
    // Depends on the palettes being empty when the test starts.
    EXPECT_EQ(GetVariantCount(TRK_STATIC_OBJECT), 0);
    LoadStaticPalette();
    LoadPhysicsPalette();
    LoadShatterPalette();
    const int statics = GetVariantCount(TRK_STATIC_OBJECT);
    EXPECT_GE(statics, 1);
    // Loading appends and does not replace: 3 entries would become 6. Code that needs each variant
    // once must load once.
    LoadStaticPalette();
    EXPECT_EQ(GetVariantCount(TRK_STATIC_OBJECT), 2 * statics) << "a second load doubles the count";
    EXPECT_EQ(GetVariantCount(TRK_PHYSICS_OBJECT), 1);
    EXPECT_EQ(GetVariantCount(TRK_SHATTER), 1);
}

TEST_F(RecordFactoryTest, BoundaryWallsPushBackFromBothEnds)
{
    CreateBounceBackWalls(-2500.f, 2500.f);
    std::vector<teBounceBackTrigger*> walls;
    // These walls are found in the trigger category, unlike a bounce trigger built from a record,
    // which goes to ET_FORDWARDPP.
    for (Entity* e : world->GetCategoryEntities(ET_TRIGGER))
        if (auto* wall = dynamic_cast<teBounceBackTrigger*>(e))
            walls.push_back(wall);
    ASSERT_EQ(walls.size(), 2u);
    // The checks rely on the wall at the first end coming first. The impulses point inwards: +20
    // at x = -2500 and -20 at x = 2500.
    EXPECT_EQ(walls[0]->GetPosition()->x, -2500.f);
    EXPECT_EQ(walls[0]->GetImpulse().x, 20.f);
    EXPECT_EQ(walls[1]->GetPosition()->x, 2500.f);
    EXPECT_EQ(walls[1]->GetImpulse().x, -20.f);
    EXPECT_EQ(walls[0]->GetWidth(), 10.f);
    EXPECT_EQ(walls[0]->GetHeight(), 200.f);
    // As many particle systems as walls.
    EXPECT_EQ(world->GetCategorySize(ET_PARTICLESYSTEM), 2u);
}
