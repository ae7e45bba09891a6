// The two physics demonstrations, entered from the demo menu and left by Escape: the bridge of
// demo 2 hangs from its nine joints between two static blocks, its keys add crates, brick pairs,
// the butterfly and the shots into the state's world, saving and loading the player work and a
// load without a saved file keeps the player, and every visit leaves the stack, the worlds and
// the GUI containers as they were.
#include "Tests/Demos/DemosFixture.h"

#include <cstdio>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Scene/World.h"

namespace
{

using PhysicsDemosTest = DemosFixture;

TEST_F(PhysicsDemosTest, DemoOneFliesItsCameraAndLeavesWhileEscapeIsHeld)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_A, &GameStatePhysicsDemo1::Get()));
    teWorld* world = teWorld::GetActive();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->GetPhysicsWorld(), nullptr);
    EXPECT_FLOAT_EQ(world->GetPhysicsWorld()->gravity.y, -9.81f);
    EXPECT_FLOAT_EQ(world->GetPhysicsWorld()->drag, 0.01f);
    teBasicCamera* camera = GameStatePhysicsDemo1::Get().GetOwnCamera();
    ASSERT_NE(camera, nullptr);
    const float z = camera->GetPosition()->z;
    InputTestSetKey(TEK_W, true);
    Frames(10);
    InputTestSetKey(TEK_W, false);
    EXPECT_NE(camera->GetPosition()->z, z) << "W flies the camera";
    EXPECT_TRUE(LeaveByEscape());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
}

TEST_F(PhysicsDemosTest, DemoTwoHangsItsBridgeAndItsKeysFillTheWorld)
{
    std::remove("playertest.xml");
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_Z, &GameStatePhysicsDemo2::Get()));
    GameStatePhysicsDemo2& demo = GameStatePhysicsDemo2::Get();
    tePhysicsWorld* physics = teWorld::GetActive()->GetPhysicsWorld();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->constraints.size(), 9u) << "block 0 - plank 0, planks 0-1 .. 6-7, plank 7 - block 1";
    for (int j = 0; j < 2; ++j)
    {
        ASSERT_NE(demo.GetBlock(j), nullptr);
        EXPECT_TRUE(demo.GetBlock(j)->isStatic);
    }
    for (int i = 0; i < GameStatePhysicsDemo2::kPlanks; ++i)
    {
        ASSERT_NE(demo.GetPlank(i), nullptr);
        EXPECT_NEAR(demo.GetPlank(i)->state[TE_STATE_X], 1.23f * i - 4.3f, 1e-4f);
    }
    ASSERT_NE(demo.GetPlayer(), nullptr) << "the player from its entity file";

    Frames(60);
    // The bridge sags but holds: the middle planks hang a little lower, none has fallen away.
    for (int i = 0; i < GameStatePhysicsDemo2::kPlanks; ++i)
    {
        EXPECT_LT(demo.GetPlank(i)->state[TE_STATE_Y], -0.45f) << i;
        EXPECT_GT(demo.GetPlank(i)->state[TE_STATE_Y], -3.f) << i;
    }
    EXPECT_FLOAT_EQ(demo.GetBlock(0)->state[TE_STATE_Y], -5.f) << "the blocks are static";

    teWorld* world = teWorld::GetActive();
    const size_t before = world->GetEntityCount();
    // A crate, the butterfly, a laser shot, a spiral shot (whose projectile carries its particles),
    // an empty particle system: each key adds to the world.
    Press(TEK_1);
    Press(TEK_P);
    Press(TEK_LALT);
    Press(TEK_LCONTROL);
    Press(TEK_U);
    EXPECT_GE(world->GetEntityCount(), before + 4);
    const size_t bodies = physics->GetBodyCount();
    const size_t joints = physics->constraints.size();
    Press(TEK_J); // a brick pair joined at (0, 5); J held also saves the player
    EXPECT_EQ(physics->GetBodyCount(), bodies + 2);
    EXPECT_EQ(physics->constraints.size(), joints + 1);
    FILE* saved = std::fopen("playertest.xml", "rb");
    EXPECT_NE(saved, nullptr) << "J held saves the player";
    if (saved)
        std::fclose(saved);
    Frames(20);
    EXPECT_SCENE(ReadFrame(), "physics demo 2");

    Entity* first = demo.GetPlayer();
    Press(TEK_L); // load the saved player: it joins the world and takes the keys
    EXPECT_NE(demo.GetPlayer(), first);
    Frames(2);
    EXPECT_TRUE(LeaveByEscape());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
    EXPECT_EQ(demo.GetPlayer(), nullptr);
    std::remove("playertest.xml");
}

TEST_F(PhysicsDemosTest, LoadingThePlayerWithoutASavedFileKeepsThePlayer)
{
    std::remove("playertest.xml");
    EnterMenu();
    ASSERT_TRUE(OpenByKey(TEK_Z, &GameStatePhysicsDemo2::Get()));
    Entity* player = GameStatePhysicsDemo2::Get().GetPlayer();
    const size_t entities = teWorld::GetActive()->GetEntityCount();
    InputTestSetKey(TEK_L, true);
    InputTestSetKey(TEK_1, true);
    Frame();
    InputTestSetKey(TEK_L, false);
    InputTestSetKey(TEK_1, false);
    EXPECT_EQ(GameStatePhysicsDemo2::Get().GetPlayer(), player);
    EXPECT_EQ(teWorld::GetActive()->GetEntityCount(), entities) << "the rest of the frame's keys were skipped";
    EXPECT_TRUE(LeaveByEscape());
}

TEST_F(PhysicsDemosTest, TheButterflyCurveStartsAtItsKnownPoint)
{
    // t = 0: r = e - 2 - 0, the point (0, e - 2, 0).
    const D3DXVECTOR3 p = PhysicsDemoCurve(0.f);
    EXPECT_NEAR(p.x, 0.f, 1e-6f);
    EXPECT_NEAR(p.y, 2.7182817f - 2.f, 1e-5f);
    const D3DXVECTOR3 q = PhysicsDemoCurve(3.1415927f);
    // t = pi: r = e^-1 - 2 - (pi / 12)^5.
    EXPECT_NEAR(q.y, -(0.36787945f - 2.f - 0.0012308f), 1e-4f);
}

} // namespace
