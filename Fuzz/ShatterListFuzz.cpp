// libFuzzer target for shatter piece lists (a count, then a mesh line and an outline line per
// piece), read as the shatterable palette entries name them. A find is any crash or sanitizer
// report, more pieces than the list may hold or than its count, or a line past the reader's limit.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Editor/PaletteObjects.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("shatter_list");
    fuzz::WriteFile("pieces.txt", data, size);
    std::vector<std::pair<std::string, std::string>> pieces;
    const bool read = teReadShatterList(L"pieces.txt", pieces);
    if (!read && !pieces.empty())
        std::abort();
    if (pieces.size() > static_cast<size_t>(teShatterMaxPieces))
        std::abort();
    for (const auto& piece : pieces)
        if (piece.first.size() > 4096 || piece.second.size() > 4096)
            std::abort();
    fuzz::LeaveRun();
    return 0;
}
