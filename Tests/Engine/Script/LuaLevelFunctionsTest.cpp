// CreateEntity through the entity registry and the level functions that build into the active
// world: good and bad names, wrong arguments as Lua errors, no world or no physics world.
#include "Engine/Script/LuaScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/TempDir.h"

namespace
{
const std::wstring Ran = L"DIDN'T FAIL";

class LuaLevelFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.Enter();
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
    }
    void TearDown() override
    {
        teWorld::SetActive(nullptr);
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }

    /// Runs the text in `host` and keeps what it printed.
    void Run(teLuaScript& host, const std::string& text)
    {
        m_dir.Write("f.lua", text);
        teConsoleTakeCaptured();
        host.LoadAndRun("f.lua");
        m_lines = teConsoleTakeCaptured();
    }

    static bool GlobalIsTrue(teLuaScript& host, const char* name)
    {
        lua_getglobal(host.GetState(), name);
        const bool value = lua_toboolean(host.GetState(), -1) != 0;
        lua_pop(host.GetState(), 1);
        return value;
    }

    TempDir m_dir;
    std::vector<std::wstring> m_lines;
};
} // namespace

TEST_F(LuaLevelFunctionsTest, CreateEntityGivesAValueForRegisteredNamesAndNilOtherwise)
{
    struct Case
    {
        const char* argument;
        bool created;
    };
    const Case cases[] = {{"'Entity'", true},       {"'SphereEmitter'", true},   {"'entity'", false},
                          {"'Nope'", false},        {"''", false},         {"' Entity'", false},
                          {"'Entity\\0x'", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        teLuaScript host;
        Run(host, std::string("e = CreateEntity(") + c.argument + ")\nmade = e ~= nil\n");
        EXPECT_EQ(m_lines, std::vector<std::wstring>{Ran});
        EXPECT_EQ(GlobalIsTrue(host, "made"), c.created);
    }
}

TEST_F(LuaLevelFunctionsTest, EntitiesCreatedByAScriptAreFreedWithItsState)
{
    // The state owns every entity it made (the leak checker sees any left over); two values are
    // distinct entities, and dropping them early is as safe as closing.
    teLuaScript host;
    Run(host, "a = CreateEntity('Entity')\nb = CreateEntity('Entity')\ndistinct = a ~= b\n"
              "for i = 1, 500 do local e = CreateEntity('SphereEmitter') end\na = nil\n");
    EXPECT_EQ(m_lines, std::vector<std::wstring>{Ran});
    EXPECT_TRUE(GlobalIsTrue(host, "distinct"));
    lua_gc(host.GetState(), LUA_GCCOLLECT, 0);
    host.Close();
}

TEST_F(LuaLevelFunctionsTest, WrongArgumentsAreLuaErrors)
{
    const char* const calls[] = {"CreateEntity()", "CreateEntity(5)", "CreateEntity({})",
                                 "CreateEntity('Entity', 1)", "teCreatePhysicsLineSegmentsFromFile()",
                                 "teCreatePhysicsLineSegmentsFromFile({})"};
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        teLuaScript host;
        Run(host, std::string(call) + "\n");
        EXPECT_FALSE(host.IsRunOk());
        EXPECT_FALSE(m_lines.empty());
        EXPECT_EQ(std::find(m_lines.begin(), m_lines.end(), Ran), m_lines.end());
    }
}

TEST_F(LuaLevelFunctionsTest, LineSegmentsGoToTheActiveWorldsPhysicsWorldOnly)
{
    m_dir.Write("outline.txt", "0 0 0\n4 0 0\n4 4 0\n0 4 0\n");
    const std::string script = "teCreatePhysicsLineSegmentsFromFile('outline.txt')\n";

    {
        // No active world: nothing happens.
        teLuaScript host;
        Run(host, script);
        EXPECT_EQ(m_lines, std::vector<std::wstring>{Ran});
    }

    teWorld world;
    teWorld::SetActive(&world);
    {
        // No physics world: none is created, nothing is printed.
        teLuaScript host;
        Run(host, script);
        EXPECT_EQ(m_lines, std::vector<std::wstring>{Ran});
        EXPECT_EQ(world.GetPhysicsWorld(), nullptr);
    }

    tePhysicsWorld* physics = world.CreatePhysicsWorld();
    teConsoleTakeCaptured();
    {
        teLuaScript host;
        Run(host, script);
        EXPECT_EQ(m_lines, std::vector<std::wstring>{Ran});
        EXPECT_EQ(physics->GetBodyCount(), 4u);
    }
    {
        // A missing file: the loader's own warning, no bodies, the script goes on.
        teLuaScript host;
        Run(host, "teCreatePhysicsLineSegmentsFromFile('missing.txt')\ndone = true\n");
        EXPECT_TRUE(GlobalIsTrue(host, "done"));
        EXPECT_EQ(physics->GetBodyCount(), 4u);
        ASSERT_EQ(m_lines.size(), 2u);
        EXPECT_NE(m_lines[0].find(L"missing.txt"), std::wstring::npos);
    }
    teWorld::SetActive(nullptr);
}

TEST_F(LuaLevelFunctionsTest, SpawnStaticMeshReachesTheMeshSpawner)
{
    // Without a game there is no world to spawn into; a path outside the game folder is refused
    // with the spawner's own line either way.
    teLuaScript host;
    Run(host, "teSpawnStaticMesh('Resources/Meshes/Sphere/sphere.xml')\n"
              "teSpawnStaticMesh('..\\\\..\\\\outside.xml')\ndone = true\n");
    EXPECT_TRUE(GlobalIsTrue(host, "done"));
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_NE(m_lines[0].find(L"outside.xml leaves the game folder"), std::wstring::npos);
    EXPECT_EQ(m_lines[1], Ran);
}
