// The console's colour markup: "{f=N;}" and "{b=N;}" open a coloured span that "{end}" closes;
// every group from "{" to the next "}" is left out of what is shown. Shared by the console's
// History and the plain copy of the log on standard output.
#pragma once

#include <string>

#include "Engine/Core/ConsoleWindow.h"

/// The last position at which an "{end}" marker is looked for.
constexpr size_t teConsoleEndMarkerLimit = 995;

/// A colour number as an attribute: numbers above 15 wrap modulo 16; 1..15 are kept (times 16 as
/// a background), anything else is 0.
WORD teConsoleColour(int number, bool background);
/// The cells of one printed line: markup removed, each character with its attribute (15 outside
/// the coloured spans).
teConsoleLine teBuildConsoleLine(const std::wstring& text);
