// The deferred-shading test from the demo menu's D: deferred shading on while it is on top and
// off when it leaves, the sun's first place and colour, the rings orbiting with the run-long ring
// clock, N held running the light script once per frame with a host that does not outlive the
// frame, P's fountain of light particles, and a clean leave on Escape.
#include "Tests/Demos/DemosFixture.h"

#include <cmath>

#include "Engine/Frame/Video.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"

namespace
{

using DeferredTestTest = DemosFixture;

TEST_F(DeferredTestTest, TheSceneLightsUpDeferredAndLeavesForwardShadingBehind)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    ASSERT_TRUE(OpenByKey(TEK_D, &GameStateDeferredTest::Get()));
    GameStateDeferredTest& demo = GameStateDeferredTest::Get();
    Frame(); // the first Update places the sun and the rings
    teRenderer* renderer = teGetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->IsDeferredShading());
    ASSERT_NE(demo.GetSun(), nullptr);
    // Sun angle 0: at (50 cos -pi/4, 50 sin -pi/4, 0) with colour (|sin 1|, |cos 1|, |sin 1| / 2).
    EXPECT_NEAR(demo.GetSun()->GetPosition()->x, 35.36f, 0.01f);
    EXPECT_NEAR(demo.GetSun()->GetPosition()->y, -35.36f, 0.01f);
    EXPECT_NEAR(demo.GetSun()->GetColor().x, 0.841f, 0.001f);
    EXPECT_NEAR(demo.GetSun()->GetColor().y, 0.540f, 0.001f);
    EXPECT_NEAR(demo.GetSun()->GetColor().z, 0.421f, 0.001f);

    const float c = GameStateDeferredTest::RingClock();
    tePointLight* light = demo.GetRingLight(0, 3);
    ASSERT_NE(light, nullptr);
    const float phi = 0.6283184f * 3;
    EXPECT_FLOAT_EQ(light->GetPosition()->x, 43.f);
    EXPECT_NEAR(light->GetPosition()->y, 140.f * std::cos(phi + 0.5f * c), 0.01f);
    EXPECT_NEAR(light->GetPosition()->z, 40.f * std::sin(phi + 0.5f * c), 0.01f);

    InputTestSetKey(TEK_N, true);
    Frames(3);
    InputTestSetKey(TEK_N, false);
    EXPECT_EQ(demo.GetScriptRuns(), 3);

    teWorld* world = teWorld::GetActive();
    const size_t entities = world->GetEntityCount();
    Press(TEK_P);
    EXPECT_EQ(world->GetEntityCount(), entities + 1);
    FramesWithSound(10);
    EXPECT_SCENE(ReadFrame(), "deferred-shading test");

    EXPECT_TRUE(LeaveByEscape());
    EXPECT_FALSE(renderer->IsDeferredShading()) << "the menu beneath draws forward again";
    EXPECT_EQ(demo.GetVideo(), nullptr);
    EXPECT_EQ(Worlds(), worlds);
    EXPECT_EQ(Containers(), containers);
}

} // namespace
