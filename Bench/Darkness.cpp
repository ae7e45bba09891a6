// The Darkness level's cost per frame, headless, with the game set up as the entry point sets it
// up, on the offscreen device, with scripted input (D held, Space tapped along the level's route)
// for 600 frames of 1/60 s each:
// - "Darkness update per frame": the level's input and update, the world's update with its
//   physics step, and the HUD's update - no drawing (1280 x 720);
// - "Darkness frame per frame at 1280x720": whole frames of the frame shell, drawing included,
//   with the device's work per frame beside it (draw calls, render-target changes, ...);
// - "Darkness frame per frame at 64x36": the same at 64 x 36, where almost no pixel is drawn:
//   the frame's fixed cost.
#include <benchmark/benchmark.h>

#include "Bench/Support/LevelRun.h"
#include "Bench/Support/Summary.h"
#include "Vexil/States/LevelDarkness.h"

namespace
{
double g_updateMs = -1.0;
teBenchFrameCost g_large;
teBenchFrameCost g_small;
bool g_largeRan = false;
bool g_smallRan = false;

void BM_Darkness(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchLevelRun run("darkness", 1280, 720, &vxGSLevelDarkness::Get());
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_updateMs = teBenchLevelRun::UpdateMilliseconds(core);
        g_large = teBenchLevelRun::FrameCost(core);
        g_largeRan = true;
        core.Quit();
    }
}
BENCHMARK(BM_Darkness)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DarknessFixedCost(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchLevelRun run("darkness-small", 64, 36, &vxGSLevelDarkness::Get());
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_small = teBenchLevelRun::FrameCost(core);
        g_smallRan = true;
        core.Quit();
    }
}
BENCHMARK(BM_DarknessFixedCost)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    teBenchLevelRun::RunBenchmarks(&argc, argv);
    if (g_updateMs >= 0.0)
        teBenchSummary("Darkness update per frame", g_updateMs, "ms");
    if (g_largeRan)
        g_large.Summarise("Darkness", "1280x720");
    if (g_smallRan)
        g_small.Summarise("Darkness", "64x36");
    return 0;
}
