/*
 * Writes each benchmark figure as one line to the file TE_BENCH_SUMMARY names, falling back to
 * standard output if it cannot be opened.
 */
#include "Bench/Support/Summary.h"

#include <cstdio>
#include <cstdlib>

void teBenchSummary(const std::string& name, double value, const std::string& unit)
{
    const char* path = std::getenv("TE_BENCH_SUMMARY");
    FILE* out = path ? std::fopen(path, "a") : stdout;
    if (!out)
        out = stdout;
    // Four significant digits are kept: 1234.56 prints as 1235.
    std::fprintf(out, "%s: %.4g%s%s\n", name.c_str(), value, unit.empty() ? "" : " ", unit.c_str());
    if (out != stdout)
        std::fclose(out);
}
