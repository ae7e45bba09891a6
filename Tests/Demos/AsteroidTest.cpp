// The asteroid field from the demo menu's Return: the map's rocks, the sky box, the free camera in
// use, the swinging light following the run time, Space's fans of twenty arrows and the mouse
// button's light; Escape held takes it off and a second visit builds everything again.
#include "Tests/Demos/DemosFixture.h"

#include <cmath>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Scene/World.h"

namespace
{

using AsteroidTest = DemosFixture;

TEST_F(AsteroidTest, TheFieldShowsItsRocksAndTheKeysAddArrowsAndLights)
{
    EnterMenu();
    const size_t worlds = Worlds(), containers = Containers();
    for (int visit = 0; visit < 2; ++visit)
    {
        ASSERT_TRUE(OpenByKey(TEK_RETURN, &GameStateAsteroid::Get())) << visit;
        GameStateAsteroid& demo = GameStateAsteroid::Get();
        ASSERT_NE(demo.GetSkybox(), nullptr);
        EXPECT_NE(demo.GetSkybox()->GetCubeTexture(), nullptr) << "lostValley.dds is a cube";
        ASSERT_NE(teGetRenderer(), nullptr);
        EXPECT_EQ(teGetRenderer()->GetCurrentCamera(), demo.GetFreeCamera());
        teWorld* world = teWorld::GetActive();
        const size_t entities = world->GetEntityCount();
        EXPECT_GE(entities, 3u) << "the map's two rock layers and the light";

        Frame();
        const double t = teGetRunTimer()->GetElapsedSeconds();
        ASSERT_NE(demo.GetSwingingLight(), nullptr);
        EXPECT_NEAR(demo.GetSwingingLight()->GetPosition()->z, std::sin(0.7 * t) * 8.0 - 6.0, 0.2);
        EXPECT_FLOAT_EQ(demo.GetSwingingLight()->GetPosition()->x, -5.f);

        Press(TEK_SPACE);
        Frame();
        Press(TEK_SPACE);
        EXPECT_EQ(world->GetEntityCount(), entities + 2 * GameStateAsteroid::kArrowsPerFan);
        InputTestSetMouseButton(0, true);
        Frame();
        InputTestSetMouseButton(0, false);
        EXPECT_EQ(world->GetEntityCount(), entities + 2 * GameStateAsteroid::kArrowsPerFan + 1);
        Frames(3);
        EXPECT_SCENE(ReadFrame(), "asteroid field");
        EXPECT_TRUE(LeaveByEscape());
        EXPECT_EQ(Worlds(), worlds);
        EXPECT_EQ(Containers(), containers);
        EXPECT_EQ(GameStateAsteroid::Get().GetFreeCamera(), nullptr);
    }
}

} // namespace
