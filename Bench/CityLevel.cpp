// The city level's background load, headless, with the game set up as the entry point sets it up:
// "city load time" runs from the moment the level's Load starts its loader thread to the end of
// the first frame after the load has ended (the loader's steps, the main thread's loading frames
// meanwhile and the frame that resumes the level).
#include <benchmark/benchmark.h>

#include <chrono>

#include "Bench/Support/LevelRun.h"
#include "Bench/Support/Summary.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Vexil/States/LevelCity.h"

namespace
{
double g_loadMs = -1.0;

void BM_CityLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        teBenchCore core;
        if (!teBenchLevelRun::StartCore(core, state))
            return;
        core.RunFrame();
        GameStateManager* states = teGetGameStateManager();
        vxGSLevelCity& city = vxGSLevelCity::Get();
        states->PopAllStatesNow();
        const auto start = std::chrono::steady_clock::now();
        states->PushStateNow(&city);
        while (city.IsLoading())
            core.RunFrame();
        core.RunFrame();
        const auto end = std::chrono::steady_clock::now();
        g_loadMs = std::chrono::duration<double, std::milli>(end - start).count();
        if (!city.IsLoadComplete())
            state.SkipWithError("the city did not load completely");
        core.Quit();
    }
}
BENCHMARK(BM_CityLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // A small window; the loading frames draw the empty loading world.
    teBenchLevelRun::RunBenchmarks("city", 320, 180, &g_gameStateTemplate, &argc, argv);
    if (g_loadMs >= 0.0)
        teBenchSummary("city load time", g_loadMs, "ms");
    return 0;
}
