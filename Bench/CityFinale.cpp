// The city finale's cost per frame, headless, with the game set up as the entry point sets it up,
// at 320 x 180 on the offscreen device, with scripted input (D held, Space tapped) for 600 frames
// of 1/60 s each: "city finale frame per frame at 320x180" is whole frames of the frame shell,
// drawing included (the light show, the street's light posts, the buildings), with the device's
// work per frame beside it.
#include <benchmark/benchmark.h>

#include "Bench/Support/LevelRun.h"
#include "Vexil/States/CityF.h"

namespace
{
teBenchFrameCost g_cost;
bool g_ran = false;

void BM_CityFinale(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        g_cost = teBenchLevelRun::FrameCost(core);
        g_ran = true;
        core.Quit();
    }
}
BENCHMARK(BM_CityFinale)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    teBenchLevelRun::RunBenchmarks("cityfinale", 320, 180, &vxGSCityF::Get(), &argc, argv);
    if (g_ran)
        g_cost.Summarise("city finale", "320x180");
    return 0;
}
