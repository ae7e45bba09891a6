// teWorld::LoadMap: a map file is a tagged text file whose "World" group names one Lua data
// script per kind of level content. Each named script runs once, in a script host of its own, so
// nothing one script leaves in its Lua globals reaches the next.
//
// Script paths come from a content file: the host refuses any that leave the game folder (and
// prints why), which here makes that script's entry fail like a missing file.
//
// A member of teWorld kept beside the script host it runs on: the world sits below the Lua layer,
// and nothing in the scene calls LoadMap.
#include "Engine/Scene/World.h"

#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/FilePath.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Script/LuaScript.h"

namespace
{
struct teMapEntry
{
    const char* id;
    const wchar_t* warning;
};

// Run in this order, whatever the order in the file.
const teMapEntry MapEntries[] = {
    {"LightsData", L"{f=14;}Warning:{end} Light data for map <{f=10;}%s{end}> not found or is corrupt"},
    {"StaticObjects", L"{f=14;}Warning:{end} Static data for map <{f=10;}%s{end}> not found or is corrupt"},
    {"DynamicObjects", L"{f=14;}Warning:{end} Dynamic data for map <{f=10;}%s{end}> not found or is corrupt"},
    {"TriggerData", L"{f=14;}Warning:{end} Trigger data for map <{f=10;}%s{end}> not found or is corrupt"},
    {"LevelScripts", L"{f=14;}Warning:{end} Scripts data for map <{f=10;}%s{end}> not found or is corrupt"},
    {"PhysicsData", L"{f=14;}Warning:{end} Physics data for map <{f=10;}%s{end}> not found or is corrupt"},
};

/// Searches the "World" group from the start of the file, with the reader's error state cleared.
/// Whether the group was found does not matter: a missing group leaves the reads to search the
/// whole file, as the tagged file reader does after a failed group search. False when the search
/// fails with an error (the file does not begin with the root tag).
bool FindWorldGroup(teFileIO& file)
{
    try
    {
        file.Close();
        file.Rewind();
        file.FindGroup("World");
        return true;
    }
    catch (...)
    {
        return false;
    }
}

/// Reads the entry's script name and runs the script; false when the entry fails (missing,
/// empty or unreadable value, or a script that cannot be read). A Lua error inside the script is
/// reported by the host and does not fail the entry.
bool RunMapEntry(teFileIO& file, const teFilePath& mapPath, const char* id)
{
    try
    {
        std::string value;
        file.GetData(id, value);
        if (value.empty())
            return false;
        const std::string scriptPath = std::string(mapPath.GetDirectory()) + value;
        teLuaScript host;
        const bool ran = host.LoadAndRun(scriptPath.c_str());
        host.Close();
        return ran;
    }
    catch (...)
    {
        // The host's destructor has closed its state on the way out.
        return false;
    }
}
} // namespace

void teWorld::LoadMap(const std::wstring& path)
{
    teFileIO file;
    const teFilePath mapPath(path);
    const wchar_t* widePath = path.c_str();

    try
    {
        file.SetFileName(mapPath.GetFullPath());
    }
    catch (...)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Loading map <{f=10;}%s{end}> failed", widePath);
        return;
    }

    if (!FindWorldGroup(file))
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Map <{f=10;}%s{end}> is corrupted or invalid",
                                    widePath);

    for (const teMapEntry& entry : MapEntries)
    {
        if (RunMapEntry(file, mapPath, entry.id))
            continue;
        WindowManager::ConsolePrint(entry.warning, widePath);
        // A value the reader refused (one longer than a string value) would fail every later
        // read too; start the group search over so each entry stands alone.
        FindWorldGroup(file);
    }

    file.Close();
}

void teWorld::LoadMap(const std::string& path)
{
    LoadMap(teStringToWString(path));
}
