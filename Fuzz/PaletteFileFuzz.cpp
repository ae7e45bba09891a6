// libFuzzer target for the palette file reader: the input is parsed as each of the three palette
// files. Any crash, sanitizer report or hang is a find, and so is an entry the reader should have
// refused: a category its file does not hold, or a number that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Editor/Palettes.h"
#include "Engine/Core/ConsoleLog.h"

namespace
{
bool Allowed(tePaletteFile file, int category)
{
    switch (file)
    {
    case tePaletteFile::Static:
        return category == TPC_STATIC || category == TPC_PICKABLE;
    case tePaletteFile::Physics:
        return category == TPC_PHYSICS;
    case tePaletteFile::Shatter:
        return category == TPC_SHATTER;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (teConsoleMirrorToStdout(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (tePaletteFile file : {tePaletteFile::Static, tePaletteFile::Physics, tePaletteFile::Shatter})
        for (const auto& entry : teParsePaletteText(text, file, L"fuzz.tup"))
        {
            const tePaletteEntry& e = entry.second;
            if (!Allowed(file, entry.first) || !std::isfinite(e.Density) || !std::isfinite(e.Restitution) ||
                !std::isfinite(e.Friction) || !std::isfinite(e.Scale[0]) || !std::isfinite(e.Scale[1]) ||
                !std::isfinite(e.Scale[2]))
                std::abort();
        }
    return 0;
}
