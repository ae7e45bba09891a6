// The Darkness level's cost per frame, headless, with the game set up as the entry point sets it
// up, at 1280 x 720 on the offscreen device, with scripted input (D held, Space tapped along the
// level's route) for 600 frames of 1/60 s each:
// - "Darkness update per frame": the level's input and update, the world's update with its
//   physics step, and the HUD's update - no drawing;
// - "Darkness frame per frame at 1280x720": whole frames of the frame shell, drawing included.
#include <benchmark/benchmark.h>

#include "Bench/Support/LevelRun.h"
#include "Bench/Support/Summary.h"
#include "Vexil/States/LevelDarkness.h"

namespace
{
double g_updateMs = -1.0;
double g_frameMs = -1.0;

void BM_Darkness(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_updateMs = teBenchLevelRun::UpdateMilliseconds(core);
        g_frameMs = teBenchLevelRun::FrameMilliseconds(core);
        core.Quit();
    }
}
BENCHMARK(BM_Darkness)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    teBenchLevelRun::RunBenchmarks("darkness", 1280, 720, &vxGSLevelDarkness::Get(), &argc, argv);
    if (g_updateMs >= 0.0)
        teBenchSummary("Darkness update per frame", g_updateMs, "ms");
    if (g_frameMs >= 0.0)
        teBenchSummary("Darkness frame per frame at 1280x720", g_frameMs, "ms");
    return 0;
}
