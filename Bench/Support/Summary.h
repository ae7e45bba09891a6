// Summary lines of the benchmarks: "NAME: VALUE", collected by scripts/bench and printed last.
#pragma once
#include <string>

/// Appends "name: value" to the summary file named by TE_BENCH_SUMMARY (or prints it when unset).
void teBenchSummary(const std::string& name, double value, const std::string& unit = "");
