/*
 * Checks the two physics tweak bars, the settings bar and the object spawner, through the records
 * and button presses that the tweak bar test access offers. The fixture rebuilds the bars before
 * each test. One test compares the recorded variables with tables, and the other presses Spawn and
 * examines the bodies handed to a fake hook object. The spawner values and the hook pointer belong
 * to the whole process, so whatever a test changes there has to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Core/TWBarManager.h"
#include "Engine/Physics/PhysicsTweakBars.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"

namespace
{
// Gives the first match, or an empty string for a missing key, so a wanted non-empty value then
// fails the comparison.
std::string Param(const TwVarRecord& var, const char* key)
{
    for (const auto& p : var.params)
        if (p.first == key)
            return p.second;
    return "";
}

class PhysicsTweakBarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        teGetTweakBarManager().DeleteAll();
        tePhysicsWorld::CreateTweakBars();
    }
    // Runs after the test body, when a FakeActiveWorld local to it is already destroyed, so the
    // pointer must not stay registered.
    void TearDown() override { teSetPhysicsSpawnHooks(nullptr); }
};

TEST_F(PhysicsTweakBarsTest, BarsHoldTheirVariablesWithTheirSettings)
{
    const std::vector<TwVarRecord> settings = TwTestVars("Physics Settings");
    std::vector<std::string> names;
    for (const TwVarRecord& v : settings)
        names.push_back(v.name);
    // The comparison is ordered, and the indices used further down rely on it: 0 is Slop, 5 is
    // Iterations and 7 is Sleep Angular Velocity.
    const std::vector<std::string> wantSettings = {"Slop", "Velocity Threshold", "Velocity Bias", "Maximum dt",
                                                   "Step Time", "Iterations", "Sleep Speed",
                                                   "Sleep Angular Velocity"};
    EXPECT_EQ(names, wantSettings);
    for (const TwVarRecord& v : settings)
    {
        EXPECT_FALSE(v.readOnly) << v.name;
        EXPECT_EQ(v.type, v.name == "Iterations" ? TW_TYPE_UINT32 : TW_TYPE_FLOAT) << v.name;
    }
    EXPECT_EQ(Param(settings[0], "step"), "0.001000");
    EXPECT_EQ(Param(settings[5], "min"), "5.000000");
    EXPECT_EQ(Param(settings[5], "max"), "20.000000");
    EXPECT_EQ(Param(settings[7], "max"), "1.000000");

    const std::vector<TwVarRecord> spawner = TwTestVars("Object Spawner");
    struct Want
    {
        const char* name;
        const char* group;
        TwType type;
        const char* key;
        const char* value;
    } want[] = {
        {"Sides", "Attributes", TW_TYPE_INT32, "max", "16.000000"},
        {"Density", "Attributes", TW_TYPE_FLOAT, "step", "0.200000"},
        {"Friction", "Attributes", TW_TYPE_FLOAT, "max", "5.000000"},
        {"Restitution", "Attributes", TW_TYPE_FLOAT, "step", "0.010000"},
        {"Radius", "Attributes", TW_TYPE_FLOAT, "max", "100.000000"},
        {"Rotation", "Orientation", TW_TYPE_FLOAT, "precision", "8.000000"},
        {"Pos X", "Orientation", TW_TYPE_FLOAT, "group", "Orientation"},
        {"Pos Y", "Orientation", TW_TYPE_FLOAT, "group", "Orientation"},
        {"Pos Z", "Orientation", TW_TYPE_FLOAT, "group", "Orientation"},
        {"w", "Velocity", TW_TYPE_FLOAT, "label", "Angular Velocity"},
        {"v", "Velocity", TW_TYPE_DIR3F, "label", "Velocity"},
        {"Spawn", "Create", TW_TYPE_UNDEF, "group", "Create"},
    };
    // Has to stop the test on a mismatch, because the loop indexes the table with the spawner's
    // own count.
    ASSERT_EQ(spawner.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < spawner.size(); ++i)
    {
        EXPECT_EQ(spawner[i].name, want[i].name);
        EXPECT_EQ(Param(spawner[i], "group"), want[i].group) << want[i].name;
        EXPECT_EQ(Param(spawner[i], want[i].key), want[i].value) << want[i].name;
        // A button's type is not compared, so TW_TYPE_UNDEF in the Spawn row is only a filler.
        if (!spawner[i].button)
        {
            EXPECT_EQ(spawner[i].type, want[i].type) << want[i].name;
        }
    }
    EXPECT_TRUE(spawner.back().button);
}

// Stands in for the game: a null world means that none is active, and spawned bodies are recorded
// in order but not owned.
class FakeActiveWorld : public tePhysicsSpawnHooks
{
public:
    tePhysicsWorld* world = nullptr;
    std::vector<teRigidBody*> spawned;
    tePhysicsWorld* GetActivePhysicsWorld() override { return world; }
    void OnSpawned(teRigidBody* body, const teObjectSpawner&) override { spawned.push_back(body); }
};

TEST_F(PhysicsTweakBarsTest, SpawnButtonMakesTheStartBodyInTheActiveWorld)
{
    FakeActiveWorld active;
    teSetPhysicsSpawnHooks(&active);
    // No active physics world: nothing.
    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    EXPECT_TRUE(active.spawned.empty());

    tePhysicsWorld world(1000, 1000, 1000);
    active.world = &world;
    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    ASSERT_EQ(active.spawned.size(), 1u);
    teRigidBody* body = active.spawned[0];
    EXPECT_EQ(world.GetBodyCount(), 1u);
    ASSERT_EQ(body->shape->type, TE_SHAPE_POLYGON);
    const teShapePolygon* square = static_cast<const teShapePolygon*>(body->shape);
    EXPECT_EQ(square->count, 4);
    EXPECT_FLOAT_EQ(square->vertices[0].x, 1.0f);
    // A quarter of pi turns the square, whose first vertex lies at (1, 0), until its sides are
    // parallel to the axes.
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.7853982f);
    EXPECT_FLOAT_EQ(body->density, 30.0f);
    EXPECT_NEAR(body->mass, 60.0f, 1e-3f) << "a square of radius 1 has area 2";
    EXPECT_EQ(body->CollisionID, 31);
    EXPECT_TRUE(body->CollisionFlags & (1u << 31)) << "collides with its own category";
    EXPECT_FLOAT_EQ(body->friction, 0.6f);
    EXPECT_FLOAT_EQ(body->restitution, 0.3f);

    // The bar edits the process-wide values themselves; momenta follow the new mass.
    teObjectSpawner& values = teGetObjectSpawner();
    // Copied before the edits and restored right after the press, ahead of the next ASSERT, which
    // could leave the test early.
    const teObjectSpawner saved = values;
    values.sides = 6;
    values.v[0] = 2.0f;
    values.w = 1.5f;
    values.position[1] = 4.0f;
    ASSERT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    values = saved;
    ASSERT_EQ(active.spawned.size(), 2u);
    teRigidBody* hexagon = active.spawned[1];
    EXPECT_EQ(static_cast<const teShapePolygon*>(hexagon->shape)->count, 6);
    // The hexagon's mass is about 2.598 x 30 = 77.9. Momentum computed with the square's mass of
    // 60 would give 2 x 60 / 77.9 = 1.54 here.
    EXPECT_FLOAT_EQ(hexagon->GetVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(hexagon->GetAngularVelocity(), 1.5f);
    EXPECT_FLOAT_EQ(hexagon->state[TE_STATE_Y], 4.0f);
}
} // namespace
