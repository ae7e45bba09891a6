// Map files: the six data scripts run in a fixed order, each in its own Lua state, relative to the
// map's folder; every failure prints its console line and the loader goes on.
#include "Engine/Scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Platform/Win32/Debug.h"
#include "Tests/Support/TempDir.h"

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::wstring>;

// Console lines quote the path exactly as it was passed, so the expected texts are built from this
// same constant. The files are written with forward slashes, and the loader must find them all the
// same.
const wchar_t* const MapPath = L"Levels\\test\\main.xml";

/// A tagged text map file with the entries in the "World" group.
std::string MapText(const Entries& entries)
{
    std::string text = "<VivoVuruzoSave>\r\n\t<World>\r\n";
    for (const auto& entry : entries)
        text += "\t\t<" + entry.first + ">" + entry.second + "</" + entry.first + ">\r\n";
    return text + "\t</World>\r\n</VivoVuruzoSave>\r\n";
}

// The tests compare whole lines, so the wording and the quoted path must match what the loader
// prints to the letter.
std::wstring Warning(const wchar_t* word, const std::wstring& map = MapPath)
{
    return std::wstring(L"Warning: ") + word + L" data for map <" + map + L"> not found or is corrupt";
}

// The line printed for a script that ran to its end. Lines(6, Ran) therefore means that all six
// succeeded.
const std::wstring Ran = L"DIDN'T FAIL";

class MapFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because the maps and scripts are loaded by relative paths.
        m_dir.Enter();
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        WinCaptureDebugOutput(true);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_world->CreatePhysicsWorld();
        // Each script reports itself as one digit on the debugger output.
        const char* const names[] = {"lights", "static", "dynamic", "trigger", "level", "physics"};
        // The names stand in run order, so a full run prints 1 to 6 in sequence and a missing
        // digit tells which script did not run.
        for (int i = 0; i < 6; ++i)
            m_dir.Write(std::string("Levels/test/") + names[i] + ".lua",
                        "PrintOut(" + std::to_string(i + 1) + ")\n");
        m_dir.Write("Levels/test/outline.txt", "0 0 0\n10 0 0\n10 5 0\n");
        // Replaces the physics script just written by the loop. It still prints its 6 but also
        // builds line segments, so the body count shows whether it ran.
        m_dir.Write("Levels/test/physics.lua",
                    "PrintOut(6)\nteCreatePhysicsLineSegmentsFromFile('Levels/test/outline.txt')\n");
    }
    void TearDown() override
    {
        m_world.reset();
        teWorld::SetActive(nullptr);
        WinCaptureDebugOutput(false);
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }

    /// Loads the map and keeps what it printed.
    void Load(const std::wstring& path = MapPath)
    {
        // Throws away whatever was captured before, so the two members hold the output of this
        // load alone.
        teConsoleTakeCaptured();
        WinTakeCapturedDebugOutput();
        m_world->LoadMap(path);
        m_lines = teConsoleTakeCaptured();
        m_output = WinTakeCapturedDebugOutput();
    }

    unsigned Bodies() const { return m_world->GetPhysicsWorld()->GetBodyCount(); }

    TempDir m_dir;
    std::unique_ptr<teWorld> m_world;
    Lines m_lines;
    std::string m_output;
};

// Deliberately not in run order: a loader that followed the file would print 6 first. Static
// objects sit at index 2, which the failure cases below rely on when they change that entry.
const Entries AllSix = {{"PhysicsData", "physics.lua"},   {"LevelScripts", "level.lua"},
                        {"StaticObjects", "static.lua"},  {"LightsData", "lights.lua"},
                        {"TriggerData", "trigger.lua"},   {"DynamicObjects", "dynamic.lua"}};
} // namespace

TEST_F(MapFileTest, AllSixScriptsRunInTableOrderAndBuildIntoTheActiveWorld)
{
    // Scripts create entities by name; an unknown name is nil and the script goes on.
    m_dir.Write("Levels/test/static.lua", "a = CreateEntity('Entity')\nb = CreateEntity('NoSuchType')\n"
                                          "if a ~= nil and b == nil then PrintOut(2) end\n");
    m_dir.Write("Levels/test/main.xml", MapText(AllSix));
    Load();
    EXPECT_EQ(m_lines, Lines(6, Ran));
    // The 2 appears only if the known type gave an entity and the unknown one gave nil, so this
    // also checks CreateEntity.
    EXPECT_EQ(m_output, "1\n2\n3\n4\n5\n6\n");
    EXPECT_EQ(Bodies(), 3u); // the closed outline of three points

    // A second map (the same one here) adds to the world; nothing is cleared.
    Load(L"levels/TEST/Main.xml");
    // The path now differs in case and slashes but still finds the same file.
    EXPECT_EQ(m_lines, Lines(6, Ran));
    // The outline was built once more beside the first: 3 + 3 bodies.
    EXPECT_EQ(Bodies(), 6u);
}

TEST_F(MapFileTest, EachScriptHasItsOwnLuaState)
{
    m_dir.Write("Levels/test/lights.lua", "shared = 7\nPrintOut(shared)\n");
    // A 9 in the output would mean that the global set by the lights script had leaked into this
    // one.
    m_dir.Write("Levels/test/static.lua", "if shared == nil then PrintOut(2) else PrintOut(9) end\n");
    m_dir.Write("Levels/test/main.xml",
                MapText({{"LightsData", "lights.lua"}, {"StaticObjects", "static.lua"}}));
    Load();
    EXPECT_EQ(m_output, "7\n2\n");
}

TEST_F(MapFileTest, AMapWithoutFolderResolvesItsScriptsBesideIt)
{
    m_dir.Write("main.xml", MapText({{"StaticObjects", "s.lua"}}));
    m_dir.Write("s.lua", "PrintOut(4)\n");
    Load(L"main.xml");
    EXPECT_EQ(m_output, "4\n");
    // The five entries that the map lacks print a line each, and the static script, second in run
    // order, reports success at index 1.
    EXPECT_EQ(m_lines.size(), 6u);
    EXPECT_EQ(m_lines[1], Ran);
}

TEST_F(MapFileTest, EachFailurePrintsItsLineAndTheOtherScriptsStillRun)
{
    const std::wstring path = MapPath;
    // One damaged map or script and what it must leave behind. Empty lines mean that the console
    // text is not compared for that case.
    struct Case
    {
        const char* name;
        bool writeMap;
        std::string map;
        Lines lines;
        const char* output;
        unsigned bodies;
    };
    Entries emptyStatic = AllSix;
    emptyStatic[2].second = "";
    Entries missingStatic = AllSix;
    missingStatic[2].second = "nope.lua";
    Entries escapingStatic = AllSix;
    // The map's folder is two levels below the game folder, so four steps up end two levels above
    // it.
    escapingStatic[2].second = "..\\..\\..\\..\\static.lua";
    Entries longStatic = AllSix;
    // The name has 74 characters, so the cut also removes its ".lua" ending.
    longStatic[2].second = std::string(70, 's') + ".lua"; // read back cut to 63 characters
    // The file exists under its full name, so a 9 in the output would show that the name had not
    // been cut.
    m_dir.Write("Levels/test/" + longStatic[2].second, "PrintOut(9)\n");
    Entries failingStatic = AllSix;
    failingStatic[2].second = "broken.lua";
    // In run order, so that warnings[i] belongs to the script that prints i + 1.
    const Lines warnings = {Warning(L"Light"),   Warning(L"Static"),  Warning(L"Dynamic"),
                            Warning(L"Trigger"), Warning(L"Scripts"), Warning(L"Physics")};

    // Bodies are 3 where the physics script ran and 0 where it did not. A script that cannot be
    // read prints two lines, its error and then the warning, which makes seven in all. The last
    // map starts with a zero byte, so its string is given a length of 6; without it the text would
    // end at once and be empty.
    const Case cases[] = {
        {"missing map", false, "", {L"Error: Loading map <" + path + L"> failed"}, "", 0},
        {"only static objects",
         true,
         MapText({{"StaticObjects", "static.lua"}}),
         {warnings[0], Ran, warnings[2], warnings[3], warnings[4], warnings[5]},
         "2\n",
         0},
        {"damaged root",
         true,
         "<Broken>\r\n" + MapText({}),
         {L"Error: Map <" + path + L"> is corrupted or invalid", warnings[0], warnings[1], warnings[2],
          warnings[3], warnings[4], warnings[5]},
         "",
         0},
        {"empty value", true, MapText(emptyStatic), {Ran, warnings[1], Ran, Ran, Ran, Ran}, "1\n3\n4\n5\n6\n", 3},
        {"missing script",
         true,
         MapText(missingStatic),
         {Ran, L"Error: Lua script <Levels\\test\\nope.lua> cannot be read", warnings[1], Ran, Ran, Ran, Ran},
         "1\n3\n4\n5\n6\n",
         3},
        {"value longer than a string value",
         true,
         MapText(longStatic),
         {Ran, warnings[1], Ran, Ran, Ran, Ran},
         "1\n3\n4\n5\n6\n",
         3},
        {"lua error in one script",
         true,
         MapText(failingStatic),
         {},
         "1\n3\n4\n5\n6\n",
         3},
        {"script outside the game folder", true, MapText(escapingStatic), {}, "1\n3\n4\n5\n6\n", 3},
        {"not a map at all", true, std::string("\x00\xff\x1bLua", 6), {}, "", 0},
    };
    // Fails before it prints anything, so the 2 is missing from the output.
    m_dir.Write("Levels/test/broken.lua", "error('boom')\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, since loading adds bodies to those already there. It has to
        // be made active again because the previous one is destroyed here.
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_world->CreatePhysicsWorld();
        // Removes the map of the previous case, or a case that writes none would load that one. If
        // there is no file, the call just fails and nothing changes.
        std::remove((m_dir.Path() + "/Levels/test/main.xml").c_str());
        if (c.writeMap)
            m_dir.Write("Levels/test/main.xml", c.map);
        Load();
        EXPECT_EQ(m_output, c.output);
        EXPECT_EQ(Bodies(), c.bodies);
        if (!c.lines.empty())
        {
            EXPECT_EQ(m_lines, c.lines);
        }
    }
}

TEST_F(MapFileTest, ALuaErrorIsTheHostsReportNotAMissingEntry)
{
    // Prints before it fails, so all six digits appear and only the console lines reveal the
    // error.
    m_dir.Write("Levels/test/static.lua", "PrintOut(2)\nerror('boom')\n");
    m_dir.Write("Levels/test/main.xml", MapText(AllSix));
    Load();
    EXPECT_EQ(m_output, "1\n2\n3\n4\n5\n6\n");
    for (const std::wstring& line : m_lines)
        EXPECT_EQ(line.find(L"Warning:"), std::wstring::npos) << std::string(line.begin(), line.end());
    // The failed script gets no success line, which leaves five.
    EXPECT_EQ(std::count(m_lines.begin(), m_lines.end(), Ran), 5);
}

TEST_F(MapFileTest, AScriptOutsideTheGameFolderIsRefused)
{
    m_dir.Write("Levels/test/main.xml", MapText({{"StaticObjects", "..\\..\\..\\..\\static.lua"}}));
    Load();
    EXPECT_EQ(m_output, "");
    // Lights warns at index 0, the static script gives the refusal and then its warning at 1 and
    // 2, and the other four follow.
    ASSERT_EQ(m_lines.size(), 7u);
    EXPECT_NE(m_lines[1].find(L"outside the game folder"), std::wstring::npos);
    EXPECT_EQ(m_lines[2], Warning(L"Static"));
}

TEST_F(MapFileTest, TheNarrowFormLoadsTheSameMap)
{
    m_dir.Write("Levels/test/main.xml", MapText(AllSix));
    teConsoleTakeCaptured();
    // Called directly because Load takes a wide path.
    m_world->LoadMap(std::string("Levels\\test\\main.xml"));
    EXPECT_EQ(teConsoleTakeCaptured(), Lines(6, Ran));
    EXPECT_EQ(WinTakeCapturedDebugOutput(), "1\n2\n3\n4\n5\n6\n");
}
