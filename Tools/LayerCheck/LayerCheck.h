// The layer check: every quoted #include of the project's sources must stay on its own floor or
// go to a lower one. The floors come from one file (cmake/Layers.txt): one line per floor, lowest
// first, folders of one floor separated by blanks; '#' starts a comment line. A folder that shares
// a floor with another includes none of the other's files.
//
// An include is resolved first next to the including file, then from the source root; its floor
// is the longest listed folder its path lies in. Includes of a top-level folder that is on no floor
// (Tests/, Tools/...) are refused as well; other quoted includes (libraries') are not the check's.
//
// The README's layout section carries the same order as one line, "Platform < Engine/Core < ... <
// App" (folders of one floor joined by ", "); the check compares it with the file.
#pragma once

#include <string>
#include <vector>

namespace layercheck
{

/// The floors, lowest first; each floor one or more folders (root-relative, '/' separated).
using Floors = std::vector<std::vector<std::string>>;

/// Reads the floors file. Empty on a missing or empty file (error says why).
Floors ReadFloors(const std::string& path, std::string& error);

/// One include that climbs: "file:line: includes "path" (reason)".
struct Violation
{
    std::string file; ///< root-relative
    int line = 0;
    std::string include;
    std::string reason;
};

/// Every .h / .hpp / .cpp / .inl below the floors' folders, checked; in path order.
std::vector<Violation> CheckTree(const std::string& root, const Floors& floors);

/// The floors as the README writes them ("Platform < Engine/Core < ... < Editor, Demos < App").
std::string FloorsLine(const Floors& floors);

/// Empty when the README holds the floors line; else what is wrong.
std::string CheckReadme(const std::string& readmePath, const Floors& floors);

/// "file:line: includes "path" (reason)".
std::string Describe(const Violation& violation);

} // namespace layercheck
