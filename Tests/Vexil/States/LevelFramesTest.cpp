// Whole frames of the Darkness level, the city finale and the fire level, drawn by the running
// frame shell on the fake clock with scripted keys, against frames kept in Frames/ beside this
// file: every channel of every pixel within one unit of 255. The renderer and the device may
// change how they hand the passes to GL, never the picture. With TE_WRITE_LEVEL_FRAMES set the
// frames are written there instead (run it once from a build whose picture is known good).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Frame/GameStateManager.h"
#include "Platform/D3DX9/Image.h"
#include "Tests/Support/BackBuffer.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Vexil/States/LevelsFixture.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/LevelFire.h"

namespace
{
constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 180;

struct FrameImage
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels; ///< 0xAARRGGBB, rows top-down
};

std::string FramePath(const std::string& name)
{
    return std::string(TE_SOURCE_DIR) + "/Tests/Vexil/States/Frames/" + name + ".png";
}

void WriteFrame(const std::string& name, const FrameImage& frame)
{
    ASSERT_TRUE(teWritePng(FramePath(name), frame.pixels, frame.width, frame.height, 3)) << FramePath(name);
}

/// The kept frame; empty when it is missing or does not decode.
FrameImage ReadFrame(const std::string& name)
{
    std::ifstream file(FramePath(name), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FrameImage frame;
    D3DXImage image;
    std::string error;
    if (bytes.empty() || !D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error) || image.MipLevels() == 0)
        return frame;
    const D3DXImageLevel& level = image.faces[0][0];
    frame.width = level.width;
    frame.height = level.height;
    frame.pixels.resize(size_t(level.width) * level.height);
    for (UINT y = 0; y < level.height; ++y)
        for (UINT x = 0; x < level.width; ++x)
        {
            const uint8_t* bgra = &level.data[size_t(y) * level.rowPitch + size_t(x) * 4];
            frame.pixels[size_t(y) * level.width + x] =
                0xFF000000u | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
        }
    return frame;
}

/// How many pixels differ by more than one unit in a channel; the first of them in `first`.
size_t Mismatches(const FrameImage& a, const FrameImage& b, std::string* first)
{
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const int ca = int(a.pixels[i] >> shift & 0xFF);
            const int cb = int(b.pixels[i] >> shift & 0xFF);
            if (std::abs(ca - cb) <= 1)
                continue;
            if (count++ == 0)
                *first = "(" + std::to_string(i % a.width) + ", " + std::to_string(i / a.width) + ") channel " +
                         std::to_string(2 - shift / 8) + ": " + std::to_string(ca) + " against " + std::to_string(cb);
            break;
        }
    return count;
}

struct LevelShot
{
    const char* name;
    GameState* (*level)();
    /// False when state a level keeps for the whole process has moved since it started.
    bool (*fresh)();
};

class LevelFramesTest : public LevelsFixture, public ::testing::WithParamInterface<LevelShot>
{
};

TEST_P(LevelFramesTest, WholeFramesMatchTheKeptFrames)
{
    const LevelShot& shot = GetParam();
    if (!shot.fresh())
        GTEST_SKIP() << shot.name << " ran earlier in this process (run this case in a process of its own)";
    teGameRun run(kWidth, kHeight);
    if (!Start(run))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    // The frame shell seeds its random numbers from the time of day.
    teGetFirstRandom()->Initialize(1);
    teGetSecondRandom()->Initialize(2);
    run.core.frameSeconds = 0.05;
    run.Frame();
    teGetGameStateManager()->ChangeState(shot.level());
    // Frames along the route (D held, a jump every 20th): while the picture opens, once it is
    // open, and further on.
    const int marks[3] = {40, 130, 180};
    int played = 0;
    for (int mark : marks)
    {
        Play(run, mark - played);
        played = mark;
        ASSERT_EQ(run.Current(), shot.level()) << shot.name;
        FrameImage frame;
        frame.pixels = run.Grab(&frame.width, &frame.height);
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        const std::string name = std::string(shot.name) + "-" + std::to_string(mark);
        if (std::getenv("TE_WRITE_LEVEL_FRAMES"))
        {
            WriteFrame(name, frame);
            continue;
        }
        const FrameImage kept = ReadFrame(name);
        ASSERT_EQ(kept.width, kWidth) << FramePath(name) << " is missing or damaged";
        ASSERT_EQ(kept.height, kHeight) << FramePath(name);
        std::string first;
        EXPECT_EQ(Mismatches(frame, kept, &first), 0u) << name << " differs, first at " << first;
    }
}

GameState* Darkness() { return &vxGSLevelDarkness::Get(); }
bool Always() { return true; }
/// The city's light show runs on a clock of the whole process.
bool ShowClockAtZero() { return vxGSCityF::GetShowClock() == 0.f; }
GameState* CityFinale() { return &vxGSCityF::Get(); }
GameState* Fire() { return &vxGSLevelFire::Get(); }

INSTANTIATE_TEST_SUITE_P(Levels, LevelFramesTest,
                         ::testing::Values(LevelShot{"darkness", Darkness, Always},
                                           LevelShot{"cityfinale", CityFinale, ShowClockAtZero},
                                           LevelShot{"fire", Fire, Always}),
                         [](const ::testing::TestParamInfo<LevelShot>& info) { return std::string(info.param.name); });
} // namespace
