// Loaders fed the large files a hostile content folder holds: a state machine of 60,000 states
// and 200,000 transitions, and an effect of 80,000 parameters. Both read in linear time (states
// found by id in a map, effect names checked in a set). Summary: milliseconds per load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "Bench/Support/Summary.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Script/StateMachine.h"
#include "Platform/D3DX9/EffectParser.h"

namespace
{
const uint32_t kStates = 60000;
const uint32_t kTransitions = 200000;
const int kParameters = 80000;

std::string MachineBytes()
{
    teStateMachineFileHeader header = {};
    std::memcpy(header.magic, "TUPAKOLM", 8);
    header.stateCount = kStates;
    header.transitionCount = kTransitions;
    std::strcpy(header.scriptName, "machine.lua");
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint32_t i = 0; i < kStates; ++i)
    {
        teStateMachineStateRecord record = {};
        record.id = static_cast<int32_t>(i);
        std::snprintf(record.name, sizeof record.name, "S%u", i);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    for (uint32_t i = 0; i < kTransitions; ++i)
    {
        const teStateMachineTransitionRecord record = {static_cast<int32_t>(i), static_cast<int32_t>(i % kStates),
                                                       static_cast<int32_t>((i * 7919u) % kStates), 0};
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

void BM_LoadLargeStateMachine(benchmark::State& state)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("te_bench_loaders_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    {
        const std::string bytes = MachineBytes();
        FILE* file = std::fopen("m.tsd", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        file = std::fopen("machine.lua", "wb");
        std::fclose(file);
    }
    teConsoleMirrorToStdout(false);
    for (auto _ : state)
    {
        teStateMachine machine("m.tsd", nullptr);
        benchmark::DoNotOptimize(machine.GetTransitionCount());
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

void BM_ParseLargeEffect(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < kParameters; ++i)
        text += "float p" + std::to_string(i) + ";\n";
    for (auto _ : state)
    {
        EffectDescription fx;
        std::string error;
        benchmark::DoNotOptimize(ParseEffect(text, &fx, &error));
    }
}

BENCHMARK(BM_LoadLargeStateMachine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLargeEffect)->Unit(benchmark::kMillisecond);

/// Keeps each benchmark's time per iteration for the summary line.
class CapturingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    teBenchSummary("state machine of 60000 states and 200000 transitions, load", reporter.times["BM_LoadLargeStateMachine"], "ms");
    teBenchSummary("effect of 80000 parameters, parse", reporter.times["BM_ParseLargeEffect"], "ms");
    return 0;
}
