// The fire level's cost per frame, headless and without drawing, with the game set up as the entry
// point sets it up, with scripted input (D held, Space tapped) for 600 frames of 1/60 s each:
// "fire level update per frame" is the level's input and update, the world's update with its
// physics step (882 bricks, the falling rocks, about 650 lights) and the HUD's update.
#include <benchmark/benchmark.h>

#include "Bench/Support/LevelRun.h"
#include "Bench/Support/Summary.h"
#include "Vexil/States/LevelFire.h"

namespace
{
double g_updateMs = -1.0;

void BM_FireLevel(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_updateMs = teBenchLevelRun::UpdateMilliseconds(core);
        core.Quit();
    }
}
BENCHMARK(BM_FireLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // A small window: nothing is drawn.
    teBenchLevelRun::RunBenchmarks("fire", 320, 180, &vxGSLevelFire::Get(), &argc, argv);
    if (g_updateMs >= 0.0)
        teBenchSummary("fire level update per frame", g_updateMs, "ms");
    return 0;
}
