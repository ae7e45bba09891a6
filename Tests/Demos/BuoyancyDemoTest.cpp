// The game's physics demo: entered on top of the demo menu it hands its camera to the gameplay
// controller in free-camera mode, the crates dropped with 1 fall onto the water and float there,
// and Pause and Unload take the camera back and delete the world.
#include "Tests/Demos/DemosFixture.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/World.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"

namespace
{

using BuoyancyDemoTest = DemosFixture;

TEST_F(BuoyancyDemoTest, CratesFallOntoTheWaterAndFloatAndTheVisitLeavesNothingBehind)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    States().PushState(&vxGSPhysicsDemo::Get());
    States().ApplyPendingChanges();
    ASSERT_EQ(Top(), &vxGSPhysicsDemo::Get());
    EXPECT_EQ(vxGSPhysicsDemo::Get().GetStatus(), 2);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    EXPECT_EQ(controller.GetCamera(), vxGSPhysicsDemo::Get().GetOwnCamera());
    ASSERT_NE(vxGetHUD(), nullptr);
    EXPECT_FALSE(vxGetHUD()->IsFrozen());
    EXPECT_TRUE(vxGetHUD()->IsVisible()) << "played with the game's HUD, over a menu that hides it";

    tePhysicsWorld* physics = teWorld::GetActive()->GetPhysicsWorld();
    ASSERT_NE(physics, nullptr);
    EXPECT_TRUE(physics->water);
    const unsigned bodies = physics->GetBodyCount();
    Press(TEK_1);
    Frame();
    Press(TEK_1);
    ASSERT_EQ(physics->GetBodyCount(), bodies + 2);
    teRigidBody* crate = nullptr;
    for (teRigidBody* body = physics->bodies.head; body; body = body->next)
        crate = body; // the last one added
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->state[TE_STATE_Y], 10.f, 0.5f) << "dropped from y = 10";
    core->frameSeconds = 0.1;
    Frames(80); // 8 s: fallen, bobbed and settled
    EXPECT_GT(crate->state[TE_STATE_Y], -2.f) << "held up by the water";
    EXPECT_LT(crate->state[TE_STATE_Y], 1.5f) << "it reached the water";
    EXPECT_SCENE(ReadFrame(), "buoyancy demo");

    States().PopState();
    States().ApplyPendingChanges();
    EXPECT_EQ(Top(), &GameStateMainMenu::Get());
    EXPECT_EQ(controller.GetCamera(), nullptr);
    EXPECT_TRUE(vxGetHUD()->IsFrozen());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
}

} // namespace
