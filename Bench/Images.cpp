// The texture decoders on the game's largest pictures: the 1280 x 720 title (PNG, through libpng)
// and logo (JPEG, through libjpeg-turbo), each read from memory as the texture loader reads them,
// header check included. Run from the repository root after a build has made the content.
// Summary: milliseconds per decode.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Bench/Support/CapturingReporter.h"
#include "Bench/Support/Summary.h"
#include "Platform/D3DX9/Image.h"

namespace
{
const char* const kPng = "Resources/Textures/Titles/title.png";
const char* const kJpeg = "Resources/Textures/Logos/vivovuruzo.jpg";

std::string FileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_Decode(benchmark::State& state, const char* path)
{
    const std::string bytes = FileBytes(path);
    D3DXImage image;
    std::string error;
    if (!D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error))
    {
        state.SkipWithError((std::string(path) + ": " + error).c_str());
        return;
    }
    for (auto _ : state)
    {
        D3DXImage decoded;
        benchmark::DoNotOptimize(D3DXDecodeImage(bytes.data(), bytes.size(), &decoded, &error));
    }
}

BENCHMARK_CAPTURE(BM_Decode, png, kPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, jpeg, kJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    teCapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    teBenchSummary("1280 x 720 PNG title, decode", reporter.times["BM_Decode/png"], "ms");
    teBenchSummary("1280 x 720 JPEG logo, decode", reporter.times["BM_Decode/jpeg"], "ms");
    return 0;
}
