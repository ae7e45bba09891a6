// The fire level's cost per frame, headless, with the game set up as the entry point sets it up, at
// 320 x 180 on the offscreen device, with scripted input (D held, Space tapped) for 600 frames of
// 1/60 s each:
// - "fire level update per frame": the level's input and update, the world's update with its
//   physics step (882 bricks, the falling rocks, about 650 lights) and the HUD's update - no
//   drawing;
// - "fire level frame per frame at 320x180": the 600 frames after those as whole frames of the
//   frame shell, drawing included, with the device's work per frame beside it.
#include <benchmark/benchmark.h>

#include "Bench/Support/LevelRun.h"
#include "Bench/Support/Summary.h"
#include "Vexil/States/LevelFire.h"

namespace
{
double g_updateMs = -1.0;
teBenchFrameCost g_cost;
bool g_ran = false;

void BM_FireLevel(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_updateMs = teBenchLevelRun::UpdateMilliseconds(core);
        g_cost = teBenchLevelRun::FrameCost(core);
        g_ran = true;
        core.Quit();
    }
}
BENCHMARK(BM_FireLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    teBenchLevelRun::RunBenchmarks("fire", 320, 180, &vxGSLevelFire::Get(), &argc, argv);
    if (g_updateMs >= 0.0)
        teBenchSummary("fire level update per frame", g_updateMs, "ms");
    if (g_ran)
        g_cost.Summarise("fire level", "320x180");
    return 0;
}
