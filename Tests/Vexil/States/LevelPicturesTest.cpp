// What each level shows once its picture has opened: every level is entered from the stub and
// its frame read back, once with the player standing where the level put it and once after it
// has rolled right. A mesh without its picture (the unknown texture and the built-in texel are
// magenta) or one washed out by a level's magenta lights shows as flat bright magenta, so a frame
// with a large area of it fails; and the standing hero must be found at a glance: its aura a
// bright ring round the ball, whatever the level's light. Frames are written to $ROAD_FRAMES when
// it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/BackBuffer.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Vexil/States/LevelsFixture.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/Level0.h"
#include "Vexil/States/Level1.h"
#include "Vexil/States/LevelBlueSphere.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/LevelHell.h"
#include "Vexil/States/LevelT02.h"
#include "Vexil/States/LevelT05.h"
#include "Vexil/States/LevelTutorial.h"
#include "Vexil/States/LevelWater.h"

namespace
{
constexpr unsigned kWidth = 640, kHeight = 360;

struct LevelCase
{
    const char* name;
    GameState* (*level)();
    bool (*loading)(); ///< null for a level that builds in its Load
};

void PrintTo(const LevelCase& level, std::ostream* out)
{
    *out << level.name;
}

template <class State> GameState* Level()
{
    return &State::Get();
}

bool CityLoading()
{
    return vxGSLevelCity::Get().IsLoading();
}

const LevelCase kLevels[] = {
    {"darkness", &Level<vxGSLevelDarkness>, nullptr},
    {"tutorial", &Level<vxGSLevelTutorial>, nullptr},
    {"cityfinale", &Level<vxGSCityF>, nullptr},
    {"city", &Level<vxGSLevelCity>, &CityLoading},
    {"fire", &Level<vxGSLevelFire>, nullptr},
    {"water", &Level<vxGSLevelWater>, nullptr},
    {"hell", &Level<vxGSLevelHell>, nullptr},
    {"level0", &Level<vxGSLevel0>, nullptr},
    {"level1", &Level<vxGSLevel1>, nullptr},
    {"t02", &Level<vxGSLevelT02>, nullptr},
    {"t05", &Level<vxGSLevelT05>, nullptr},
    {"bluesphere", &Level<vxGSLevelBlueSphere>, nullptr},
};

/// The largest count of magenta pixels in any 32 x 32 tile of the frame.
int LargestMagentaTile(const std::vector<uint32_t>& pixels, unsigned width, unsigned height)
{
    int largest = 0;
    for (unsigned ty = 0; ty + 32 <= height; ty += 32)
        for (unsigned tx = 0; tx + 32 <= width; tx += 32)
        {
            int count = 0;
            for (unsigned y = ty; y < ty + 32; ++y)
                for (unsigned x = tx; x < tx + 32; ++x)
                    count += teIsMagenta(pixels[static_cast<size_t>(y) * width + x]) ? 1 : 0;
            largest = std::max(largest, count);
        }
    return largest;
}

/// The player of the active world, or null.
Entity* ActivePlayer()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    for (Entity* entity : world->GetCategoryEntities(ET_PLAYER))
        if (dynamic_cast<tePlayer*>(entity))
            return entity;
    return nullptr;
}

/// The world point on the screen of the renderer's camera (x right, y down, in pixels).
D3DXVECTOR2 OnScreen(const D3DXVECTOR3& point, unsigned width, unsigned height)
{
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, teGetRenderer()->GetCurrentCamera()->GetViewProjectionMatrix());
    return D3DXVECTOR2((clip.x + 1.f) * 0.5f * width, (1.f - clip.y) * 0.5f * height);
}

/// Of the samples on the upper half of the ring of the radius (world units) round the player that
/// fall on the screen above the HUD panel, how many are bright and how many there are.
struct RingSamples
{
    int bright = 0, seen = 0;
};
RingSamples SampleRing(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, Entity& player,
                       float radius)
{
    const D3DXVECTOR3 centre = *player.GetPosition();
    const D3DXVECTOR2 middle = OnScreen(centre, width, height);
    const D3DXVECTOR2 side = OnScreen(centre + D3DXVECTOR3(radius, 0.f, 0.f), width, height);
    const float r = std::fabs(side.x - middle.x);
    RingSamples samples;
    for (int i = 0; i <= 12; ++i)
    {
        const float a = 3.14159265f * static_cast<float>(i) / 12.f;
        const int x = static_cast<int>(middle.x + r * std::cos(a));
        const int y = static_cast<int>(middle.y - r * std::sin(a));
        if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height) - kHudPanelRows)
            continue;
        const uint32_t p = pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        ++samples.seen;
        samples.bright += teBrightestChannel(p) >= 200 ? 1 : 0;
    }
    return samples;
}

class LevelPicturesTest : public LevelsFixture, public ::testing::WithParamInterface<LevelCase>
{
};
} // namespace

TEST_P(LevelPicturesTest, TheHeroStandsOutAndNoSurfaceShowsTheMagentaFallback)
{
    const char* const name = GetParam().name;
    teGameRun run(kWidth, kHeight);
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 0.1;
    GameState* level = GetParam().level();
    run.Frame();
    teGetGameStateManager()->ChangeState(level);
    run.Frame();
    ASSERT_EQ(run.Current(), level);
    for (int i = 0; i < 600 && GetParam().loading && GetParam().loading(); ++i)
        run.Frame();
    for (int i = 0; i < 100; ++i) // ten seconds: the picture has faded in and the title card opened
        run.Frame();
    unsigned width = 0, height = 0;
    std::vector<uint32_t> pixels = run.Grab(&width, &height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    run.Save(std::string(name) + "_standing");
    // A quarter of a 32 x 32 tile is no stray spark: it is a surface drawn in the fallback.
    EXPECT_LT(LargestMagentaTile(pixels, width, height), 256) << name;
    if (Entity* player = ActivePlayer())
    {
        const RingSamples ring = SampleRing(pixels, width, height, *player, 1.15f);
        EXPECT_GE(ring.seen, 5) << name << ": the standing hero is in view";
        EXPECT_GE(ring.bright * 4, ring.seen * 3) << name << ": " << ring.bright << " of " << ring.seen
                                                  << " points of the hero's ring are bright";
    }

    Play(run, 30);
    pixels = run.Grab(&width, &height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    run.Save(std::string(name) + "_rolling");
    EXPECT_LT(LargestMagentaTile(pixels, width, height), 256) << name;
    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPicturesTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

