// The layer check (tool_layercheck) run as CI runs it: on the project's own tree, and on small
// fixture trees where an include climbs a floor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Tests/Support/RunCommand.h"
#include "Tests/Support/TempDir.h"

namespace
{

// Hands one tree to the built checker as its only argument and returns the exit code with the
// printed text. The tests below judge the tool by these two results alone.
teCommandRun RunCheck(const std::string& root)
{
    // Both paths are quoted so that a space in either stays inside one argument. 2>&1 joins the
    // error stream to the output, so a message is found whichever stream it went to.
    return teRunCommand(std::string("\"") + TE_BINARY_DIR + "/bin/tool_layercheck\" \"" + root + "\" 2>&1");
}

// One floor a line; names on the same line, as in "Vexil Editor", share that floor.
const char* const kFloors = "# lowest first\n"
                            "Platform\n"
                            "Engine/Core\n"
                            "Engine/Render\n"
                            "Engine/Frame\n"
                            "Vexil Editor\n"
                            "App\n";
// Must be kept in step with kFloors: floors joined by " < ", names on a shared floor by ", ". It
// serves both as the fixture's README text and as the expected output.
const char* const kReadmeLine = "Platform < Engine/Core < Engine/Render < Engine/Frame < Vexil, Editor < App";

/// A tree that keeps its floors: own-floor, lower-floor, neighbour and library includes.
void WriteGoodTree(const TempDir& dir)
{
    dir.Write("cmake/Layers.txt", kFloors);
    dir.Write("README.md", std::string("# Fixture\n\n") + kReadmeLine + "\n");
    dir.Write("Platform/Win32/Types.h", "#pragma once\n");
    dir.Write("Engine/Core/Timer.h", "#pragma once\n#include \"Platform/Win32/Types.h\"\n");
    dir.Write("Engine/Core/Timer.cpp", "#include \"Timer.h\"\n#include \"lua.hpp\"\n#include <vector>\n");
    dir.Write("Engine/Render/Renderer.h", "#pragma once\n#include \"Engine/Core/Timer.h\"\n");
    dir.Write("Engine/Frame/GameCore.cpp", "#include \"Engine/Render/Renderer.h\"\n#include \"Platform/Win32/Types.h\"\n");
    // GameCore.h is never written to the tree, only GameCore.cpp.
    dir.Write("Vexil/HUD.h", "#pragma once\n#include \"Engine/Frame/GameCore.h\"\n");
    dir.Write("Editor/Editor.h", "#pragma once\n");
    // App stands above the shared floor, so it may include from both of its directories, though
    // these may not include each other.
    dir.Write("App/Main.cpp", "#include \"Vexil/HUD.h\"\n#include \"Editor/Editor.h\"\n");
    dir.Write("Tests/Support/TempDir.h", "#pragma once\n");
    dir.Write("Tests/Engine/CoreTest.cpp", "#include \"Engine/Frame/GameCore.h\"\n"); // tests are on no floor
}

} // namespace

TEST(LayerCheck, TheProjectKeepsItsFloors)
{
    const teCommandRun run = RunCheck(TE_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(LayerCheck, AFixtureThatKeepsItsFloorsPasses)
{
    TempDir dir;
    WriteGoodTree(dir);
    const teCommandRun run = RunCheck(dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The whole output is compared, so a passing run may print nothing besides this line.
    EXPECT_EQ(run.output, std::string("layer check: ") + kReadmeLine + "\n");
}

TEST(LayerCheck, EachClimbingIncludeIsNamedWithItsFileAndLine)
{
    struct Case
    {
        const char* file;
        const char* text;
        const char* expected; ///< the line the check prints
    };
    const Case cases[] = {
        {"Engine/Core/Climb.cpp", "#include \"Engine/Core/Timer.h\"\n\n#include \"Engine/Render/Renderer.h\"\n",
         "Engine/Core/Climb.cpp:3: includes \"Engine/Render/Renderer.h\" (Engine/Render is above Engine/Core)"},
        {"Engine/Render/Deep/Shadow.h", "  #  include \"Engine/Frame/GameCore.h\" // spaced\n",
         "Engine/Render/Deep/Shadow.h:1: includes \"Engine/Frame/GameCore.h\" (Engine/Frame is above Engine/Render)"},
        {"Engine/Frame/Relative.cpp", "#include \"../../Vexil/HUD.h\"\n",
         "Engine/Frame/Relative.cpp:1: includes \"../../Vexil/HUD.h\" (Vexil is above Engine/Frame)"},
        {"Platform/Win32/Up.cpp", "#include \"App/Main.cpp\"\n",
         "Platform/Win32/Up.cpp:1: includes \"App/Main.cpp\" (App is above Platform)"},
        {"Vexil/Sideways.cpp", "#include \"Editor/Editor.h\"\n",
         "Vexil/Sideways.cpp:1: includes \"Editor/Editor.h\" (Editor shares the floor of Vexil)"},
        {"Engine/Core/TestSeam.cpp", "#include \"Tests/Support/TempDir.h\"\n",
         "Engine/Core/TestSeam.cpp:1: includes \"Tests/Support/TempDir.h\" (Tests/ is on no floor)"},
    };
    for (const Case& c : cases)
    {
        // A fresh tree for each case, so the one bad file must account for the entire output.
        TempDir dir;
        WriteGoodTree(dir);
        dir.Write(c.file, c.text);
        const teCommandRun run = RunCheck(dir.Path());
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_EQ(run.output, std::string(c.expected) + "\n") << c.file;
    }
}

TEST(LayerCheck, AReadmeWithoutTheFloorsAndAMissingFloorsFileFail)
{
    {
        TempDir dir;
        WriteGoodTree(dir);
        // Every floor is named, but Engine/Frame and Engine/Render are swapped, so the order alone
        // must make the check fail.
        dir.Write("README.md", "# Fixture\n\nPlatform < Engine/Core < Engine/Frame < Engine/Render < Vexil, Editor < App\n");
        const teCommandRun run = RunCheck(dir.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(std::string("does not show the floors as \"") + kReadmeLine + "\""),
                  std::string::npos)
            << run.output;
    }
    {
        TempDir dir;
        dir.Write("Engine/Core/Timer.h", "#pragma once\n");
        const teCommandRun run = RunCheck(dir.Path());
        // Exit code 2 means the check could not be made, as distinct from 1 for a broken rule.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("cannot read the floors file"), std::string::npos) << run.output;
    }
}
