// Octree cost as the scene grows: N entity-sized items in a 1000-unit world, every item moved a
// little each frame (re-filing those that leave their node), then 100 box queries of a
// screen-sized box. The summaries are the cost per item of such a frame at 2,000 and at 32,000
// items: without quadratic cost the two stay close.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Bench/Support/Summary.h"
#include "Engine/Scene/Octree.h"

namespace
{

std::map<long, double> g_nsPerItem;

void BM_OctreeMoveAndQuery(benchmark::State& state)
{
    const long count = static_cast<long>(state.range(0));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-500.f, 500.f);
    std::uniform_real_distribution<float> step(-2.f, 2.f);
    teOctree root(nullptr, D3DXVECTOR3(-500, -500, -50), D3DXVECTOR3(500, 500, 50), 8, 0, 8);
    std::vector<std::unique_ptr<teOctreeItem>> items;
    for (long i = 0; i < count; ++i)
    {
        items.push_back(std::make_unique<teOctreeItem>(nullptr, place(random), place(random), 0.f, 2.f, 2.f, 2.f));
        root.Insert(items.back().get());
    }
    std::vector<teOctreeItem*> found;
    double seconds = 0.0;
    long frames = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto& item : items)
        {
            item->MoveX(step(random), false);
            item->MoveY(step(random), false);
        }
        for (int q = 0; q < 100; ++q)
        {
            const float x = place(random), y = place(random);
            found.clear();
            root.QueryBox(D3DXVECTOR3(x - 20, y - 12, -1), D3DXVECTOR3(x + 20, y + 12, 1), found);
            benchmark::DoNotOptimize(found.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.SetItemsProcessed(state.iterations() * count);
    if (frames > 0)
        g_nsPerItem[count] = seconds * 1e9 / static_cast<double>(frames * count);
}
BENCHMARK(BM_OctreeMoveAndQuery)->RangeMultiplier(4)->Range(2000, 32000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [count, ns] : g_nsPerItem)
        if (count == 2000 || count == 32000)
            teBenchSummary("octree frame per item at " + std::to_string(count) + " items", ns, "ns");
    return 0;
}
