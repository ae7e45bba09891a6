// Pooled memory against the general heap: the same mix of allocations and releases of the
// engine's small object sizes (entities, components, bodies, shapes, resources) through
// tePoolNew/tePoolDelete and through new/delete. Summary: pool time over heap time.
#include <benchmark/benchmark.h>

#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Bench/Support/CapturingReporter.h"
#include "Bench/Support/Summary.h"
#include "Engine/Core/ObjectAllocator.h"

namespace
{
const unsigned kLive = 2048;      ///< objects alive at once
const unsigned kOpsPerRound = 4096; ///< release-then-allocate pairs per benchmark iteration

/// Sizes weighted as the engine makes them: many small components and shapes, fewer entities.
const unsigned kSizes[] = {24, 32, 40, 48, 64, 72, 96, 120, 160, 200, 256, 320, 400, 600, 900};

struct Workload
{
    std::vector<unsigned> initialSizes;
    std::vector<unsigned> slot;  ///< which live object each step releases
    std::vector<unsigned> sizes; ///< the size allocated in its place

    Workload()
    {
        std::mt19937 rng(20261221);
        std::uniform_int_distribution<unsigned> pick(0, sizeof(kSizes) / sizeof(kSizes[0]) - 1);
        std::uniform_int_distribution<unsigned> which(0, kLive - 1);
        for (unsigned i = 0; i < kLive; ++i)
            initialSizes.push_back(kSizes[pick(rng)]);
        for (unsigned i = 0; i < kOpsPerRound; ++i)
        {
            slot.push_back(which(rng));
            sizes.push_back(kSizes[pick(rng)]);
        }
    }
};

const Workload& GetWorkload()
{
    static const Workload w;
    return w;
}

struct PoolAllocator
{
    static void* New(unsigned size) { return tePoolNew(size); }
    static void Delete(void* p, unsigned size) { tePoolDelete(p, size); }
};

struct HeapAllocator
{
    static void* New(unsigned size) { return ::operator new(size); }
    static void Delete(void* p, unsigned size) { ::operator delete(p, size); }
};

template <typename Allocator>
void RunMix(benchmark::State& state)
{
    const Workload& w = GetWorkload();
    std::vector<void*> live(kLive);
    std::vector<unsigned> liveSizes = w.initialSizes;
    for (unsigned i = 0; i < kLive; ++i)
        live[i] = Allocator::New(liveSizes[i]);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < kOpsPerRound; ++i)
        {
            const unsigned k = w.slot[i];
            Allocator::Delete(live[k], liveSizes[k]);
            auto* p = static_cast<unsigned char*>(Allocator::New(w.sizes[i]));
            p[0] = static_cast<unsigned char>(i);
            live[k] = p;
            liveSizes[k] = w.sizes[i];
        }
        benchmark::ClobberMemory();
    }
    for (unsigned i = 0; i < kLive; ++i)
        Allocator::Delete(live[i], liveSizes[i]);
    state.SetItemsProcessed(int64_t(state.iterations()) * kOpsPerRound * 2);
}

void BM_PoolNewDelete(benchmark::State& state)
{
    RunMix<PoolAllocator>(state);
}
void BM_HeapNewDelete(benchmark::State& state)
{
    RunMix<HeapAllocator>(state);
}
// Medians of five runs: the figure is steadier on a busy machine.
BENCHMARK(BM_PoolNewDelete)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeapNewDelete)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    teGetMemoryManager(); // the pool's first pages are made before timing, as GameCore does
    teCapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto pool = reporter.times.find("BM_PoolNewDelete");
    const auto heap = reporter.times.find("BM_HeapNewDelete");
    if (pool != reporter.times.end() && heap != reporter.times.end() && heap->second > 0.0)
        teBenchSummary("pool/new-delete time ratio", pool->second / heap->second);
    benchmark::Shutdown();
    return 0;
}
