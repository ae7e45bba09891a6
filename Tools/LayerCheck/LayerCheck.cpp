/*
 * Reads an ordered list of folders, scans the sources below them and reports quoted includes that
 * break the order. ReadFloors turns the list into Floors, where a floor's index is its height;
 * CheckTree, FloorsLine and CheckReadme all work from that value. CheckTree gathers the files,
 * notes which top-level folders are on no floor, then resolves each include to a root-relative
 * path and compares its floor with the including file's. Paths pass through Normal before Locate
 * compares them, because the matching is plain text.
 */
#include "Tools/LayerCheck/LayerCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layercheck
{
namespace
{

// The folder is kept beside the index because two folders can share a floor and must still be told
// apart.
struct FloorOf
{
    int floor = -1;          ///< -1: on no floor
    std::string folder;      ///< the listed folder it lies in
};

bool LiesIn(const std::string& path, const std::string& folder)
{
    // The '/' test keeps a mere name prefix from matching: "Engine/CoreX/A.h" does not lie in
    // "Engine/Core".
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The longest match wins, so with "Engine" and "Engine/Core" both listed, "Engine/Core/A.h"
// belongs to the second, whichever floor comes first. A folder listed twice keeps its lowest
// floor, since an equal length does not replace the match.
FloorOf Locate(const std::string& path, const Floors& floors)
{
    FloorOf best;
    for (size_t i = 0; i < floors.size(); ++i)
        for (const std::string& folder : floors[i])
            if (LiesIn(path, folder) && folder.size() > best.folder.size())
                best = FloorOf{static_cast<int>(i), folder};
    return best;
}

/// "a/./b/../c" -> "a/c", '\' taken as '/'.
std::string Normal(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Purely textual, so the path need not exist. A path that climbs out of the root keeps its
    // leading "..".
    return fs::path(slashed).lexically_normal().generic_string();
}

std::string Trim(const std::string& text)
{
    // '\r' is trimmed too, so files with CR LF line ends read the same as those with LF.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsSource(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl";
}

} // namespace

Floors ReadFloors(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    Floors floors;
    if (!in)
    {
        error = "cannot read the floors file " + path;
        return floors;
    }
    std::string line;
    while (std::getline(in, line))
    {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::vector<std::string> floor;
        std::string folder;
        while (words >> folder)
            floor.push_back(Normal(folder));
        // Skipped blank and comment lines add no entry, so they do not shift the floor numbers.
        floors.push_back(floor);
    }
    if (floors.empty())
        error = "the floors file " + path + " lists no floor";
    return floors;
}

std::vector<Violation> CheckTree(const std::string& root, const Floors& floors)
{
    const fs::path rootPath(root);
    std::vector<std::string> sources;
    for (const auto& floor : floors)
        for (const std::string& folder : floor)
        {
            const fs::path dir = rootPath / folder;
            std::error_code ec;
            if (!fs::is_directory(dir, ec))
                continue;
            // The error_code forms are used so that a directory error ends this folder's walk
            // instead of throwing.
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && IsSource(it->path()))
                    sources.push_back(fs::relative(it->path(), rootPath, ec).generic_string());
        }
    // A folder listed inside another listed one is walked twice, and its files would be reported
    // twice. Sorting puts the duplicates side by side, as unique needs, and gives the path order
    // of the result.
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());

    // Top-level folders of the tree that are on no floor: their files are not the floors' to use.
    std::vector<std::string> outside;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(rootPath, ec))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && name[0] != '.' && Locate(name, floors).floor < 0)
        {
            // LiesIn is asked the other way round here: with only "Engine/Core" listed, "Engine"
            // is on no floor itself but holds one, so it does not count as outside.
            bool holdsFloor = false;
            for (const auto& floor : floors)
                for (const std::string& folder : floor)
                    holdsFloor = holdsFloor || LiesIn(folder, name);
            if (!holdsFloor)
                outside.push_back(name);
        }
    }

    // Anchored at the line start, so an include behind "//" does not match; includes in angle
    // brackets do not match either.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Violation> violations;
    for (const std::string& source : sources)
    {
        // This is the deepest listed folder, which may not be the one whose walk found the file.
        const FloorOf own = Locate(source, floors);
        std::ifstream in(rootPath / source);
        std::string text;
        int number = 0;
        while (std::getline(in, text))
        {
            ++number;
            std::smatch match;
            if (!std::regex_search(text, match, kInclude))
                continue;
            const std::string written = match[1].str();
            // Next to the including file first, then from the root.
            // A path that starts with "./" or "../" is always the file's own neighbour's.
            std::string target = Normal((fs::path(source).parent_path() / written).generic_string());
            const bool relative = written.rfind("./", 0) == 0 || written.rfind("../", 0) == 0;
            // For "Engine/Core/A.cpp" including "Engine/Render/B.h", the first try is
            // "Engine/Core/Engine/Render/B.h"; when that does not exist, the path as written is
            // taken from the root. The second path is not looked up on disk: its folders alone
            // decide the floor.
            if (!relative && !fs::exists(rootPath / target, ec))
                target = Normal(written);
            const FloorOf to = Locate(target, floors);
            std::string reason;
            // A bare name such as "zlib.h" has no top folder to look up and passes, as does a path
            // whose top folder is not in outside. The later branches need a floor: from floor 0, a
            // target on floor 1 is refused, while a lower floor or the same folder leaves the
            // reason empty.
            if (to.floor < 0)
            {
                const std::string top = target.substr(0, target.find('/'));
                if (target.find('/') != std::string::npos &&
                    std::find(outside.begin(), outside.end(), top) != outside.end())
                    reason = top + "/ is on no floor";
            }
            else if (to.floor > own.floor)
                reason = to.folder + " is above " + own.folder;
            else if (to.floor == own.floor && to.folder != own.folder)
                reason = to.folder + " shares the floor of " + own.folder;
            if (!reason.empty())
                violations.push_back(Violation{source, number, written, reason});
        }
    }
    return violations;
}

std::string FloorsLine(const Floors& floors)
{
    std::string line;
    for (size_t i = 0; i < floors.size(); ++i)
    {
        // Separators go before every entry but the first, so none trails at the end. CheckReadme
        // compares this text exactly.
        if (i)
            line += " < ";
        for (size_t j = 0; j < floors[i].size(); ++j)
            line += (j ? ", " : "") + floors[i][j];
    }
    return line;
}

std::string CheckReadme(const std::string& readmePath, const Floors& floors)
{
    std::ifstream in(readmePath);
    if (!in)
        return "cannot read " + readmePath;
    const std::string expected = FloorsLine(floors);
    std::string line;
    // The whole trimmed line must match, including the order of folders within a floor. Markup on
    // the same line would prevent the match.
    while (std::getline(in, line))
        if (Trim(line) == expected)
            return "";
    return readmePath + " does not show the floors as \"" + expected + "\"";
}

std::string Describe(const Violation& violation)
{
    return violation.file + ":" + std::to_string(violation.line) + ": includes \"" + violation.include + "\" (" +
           violation.reason + ")";
}

} // namespace layercheck
