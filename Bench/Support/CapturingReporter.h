// The console reporter that also keeps each benchmark's time per iteration, for the summary lines
// a benchmark program prints after its runs (Summary.h).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class teCapturingReporter : public benchmark::ConsoleReporter
{
public:
    /// Keyed "BM_Name" or "BM_Name/args" (a captured benchmark's name is "BM_Name/capture"). With
    /// repetitions the median stands for the benchmark; otherwise its single run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; ///< real time per iteration, in each benchmark's unit
};
