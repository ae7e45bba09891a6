// The technology demo and the test level from the demo menu's M and Numpad 0: the collision test
// map holds the player and Roc up, the test level's 400 lights all take the colour of the run
// time, its camera follows the player, the enemy set-ups run without equipping anything, motion
// blur follows the comma key, and each visit leaves the stack, worlds and containers as before.
#include "Tests/Demos/DemosFixture.h"

#include <cmath>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Gui/ProgressBar.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{

using TechDemoTest = DemosFixture;

TEST_F(TechDemoTest, TheCollisionTestGroundHoldsThePlayerAndRoc)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_M, &GameStateTechDemo::Get()));
    GameStateTechDemo& demo = GameStateTechDemo::Get();
    ASSERT_NE(demo.GetPlayer(), nullptr);
    ASSERT_NE(demo.GetRoc(), nullptr);
    ASSERT_NE(vxBodyOf(demo.GetPlayer()), nullptr);
    EXPECT_NEAR(vxBodyOf(demo.GetPlayer())->state[TE_STATE_X], -8.f, 0.5f);
    core->frameSeconds = 0.05;
    Frames(60); // 3 s: both fall onto the floor (y = 0) and stay on it
    for (Entity* entity : {demo.GetPlayer(), demo.GetRoc()})
    {
        teRigidBody* body = vxBodyOf(entity);
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->state[TE_STATE_Y], 0.f) << "held up by the map's outline";
        EXPECT_LT(body->state[TE_STATE_Y], 4.f) << "fallen from y = 10";
    }
    const float z = demo.GetOwnCamera()->GetPosition()->z;
    InputTestSetKey(TEK_S, true);
    Frames(5);
    InputTestSetKey(TEK_S, false);
    EXPECT_NE(demo.GetOwnCamera()->GetPosition()->z, z);
    EXPECT_SCENE(ReadFrame(), "technology demo");
    EXPECT_TRUE(LeaveByEscape());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
}

TEST_F(TechDemoTest, TheTestLevelBreathesItsLightsAndFollowsThePlayer)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_NUMPAD0, &TestLevel::Get()));
    TestLevel& level = TestLevel::Get();
    ASSERT_NE(level.GetPlayer(), nullptr);
    ASSERT_NE(level.GetHealthBar(), nullptr);
    EXPECT_FLOAT_EQ(level.GetHealthBar()->GetCurrent(), 100.f);
    Frames(3);
    EXPECT_EQ(level.GetEnemySetUps(), TestLevel::kEnemySetUps);
    EXPECT_EQ(level.GetEnemyCount(), 0u) << "no enemy appeared, none was equipped";

    const double t = teGetRunTimer()->GetElapsedSeconds();
    const D3DXVECTOR3 expected(static_cast<float>(0.05 * std::fabs(std::sin(t))),
                               static_cast<float>(0.1 + 0.14925373559222252 * std::fabs(std::cos(t / 2))),
                               static_cast<float>(0.5 + 0.1 * std::fabs(std::sin(t / 2))));
    for (int i : {0, 199, 399})
    {
        ASSERT_NE(level.GetLight(i), nullptr);
        EXPECT_NEAR(level.GetLight(i)->GetColor().y, expected.y, 0.01f) << i;
        EXPECT_NEAR(level.GetLight(i)->GetColor().z, expected.z, 0.01f) << i;
        EXPECT_FLOAT_EQ(level.GetLight(i)->GetPosition()->x, 12.5f * i - 2500.f);
    }

    // The camera stands at the player's x; the free-camera keys cannot pull it away.
    InputTestSetKey(TEK_PERIOD, true);
    Frame();
    InputTestSetKey(TEK_PERIOD, false);
    InputTestSetKey(TEK_RIGHT, true);
    Frames(5);
    InputTestSetKey(TEK_RIGHT, false);
    EXPECT_NEAR(level.GetOwnCamera()->GetPosition()->x, level.GetPlayer()->GetPosition()->x, 0.01f);
    Press(TEK_PERIOD); // back to following
    Frame();

    const bool blur = TestLevel::MotionBlurFlag();
    Press(TEK_COMMA);
    EXPECT_NE(TestLevel::MotionBlurFlag(), blur);
    Frame();
    Press(TEK_COMMA);
    EXPECT_EQ(TestLevel::MotionBlurFlag(), blur);
    Frames(3);
    EXPECT_SCENE(ReadFrame(), "test level");

    EXPECT_TRUE(LeaveByEscape());
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
    EXPECT_EQ(TestLevel::Get().GetPlayer(), nullptr);
}

} // namespace
