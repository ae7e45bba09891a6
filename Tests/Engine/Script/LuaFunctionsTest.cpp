// What scripts can call: PrintOut's digit, COORD's 16-bit fields, Random's sequences and ranges,
// the maths helpers on values that live in Lua, and argument checks that fail as Lua errors.
#include "Engine/Script/LuaScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Platform/Win32/Debug.h"
#include "Tests/Support/TempDir.h"

namespace
{
// Scripts are written to f.lua in a temporary folder, run through a teLuaScript host and judged by
// three kinds of evidence: the captured console lines, the Lua globals they leave behind and the
// captured debugger output. Run overwrites m_lines, so a test has to look at the lines before its
// next run. Globals are read straight from the host's lua_State, which therefore has to stay open
// until the last check. Calls expected to fail run in hosts of their own, apart from the one that
// ran the good script.
class LuaFunctionsTest : public ::testing::Test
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
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
        // The PrintOut test switches this off itself, but a failing ASSERT there returns early and
        // skips that call.
        WinCaptureDebugOutput(false);
    }

    /// Runs the text in `host`; true when it printed "DIDN'T FAIL" only.
    bool Run(teLuaScript& host, const std::string& text)
    {
        m_dir.Write("f.lua", text);
        // Drops lines printed earlier, so that m_lines holds this run's output alone.
        teConsoleTakeCaptured();
        host.LoadAndRun("f.lua");
        m_lines = teConsoleTakeCaptured();
        // The whole vector is compared: an extra line beside the success line gives false, and so
        // does no line at all.
        return m_lines == std::vector<std::wstring>{L"DIDN'T FAIL"};
    }

    /// The number in the Lua global `name`.
    static double Global(teLuaScript& host, const char* name)
    {
        lua_getglobal(host.GetState(), name);
        // lua_tonumber gives 0 for nil and for values that are not numeric, so an unset global
        // reads as 0. Booleans also read as 0 and need lua_toboolean.
        const double value = lua_tonumber(host.GetState(), -1);
        lua_pop(host.GetState(), 1);
        return value;
    }

    TempDir m_dir;
    std::vector<std::wstring> m_lines;
};
} // namespace

TEST_F(LuaFunctionsTest, PrintOutWritesOneDigitToTheDebugger)
{
    struct Case
    {
        const char* argument;
        const char* output;
    };
    // The output is one digit and a newline however long the argument is. The sign of -7 is
    // dropped, 1234 gives 1, and 0.0961 gives 1 although its first non-zero digit is 9.
    const Case cases[] = {{"0.5", "5\n"}, {"-7", "7\n"}, {"1234", "1\n"}, {"0.0961", "1\n"},
                          {"0.04", "4\n"}, {"0", "0\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        WinCaptureDebugOutput(true);
        teLuaScript host;
        // The argument is pasted in as source text, so Lua's own parser turns it into the number.
        ASSERT_TRUE(Run(host, std::string("PrintOut(") + c.argument + ")\n"));
        EXPECT_EQ(WinTakeCapturedDebugOutput(), c.output);
        WinCaptureDebugOutput(false);
    }
}

TEST_F(LuaFunctionsTest, CoordFieldsKeepTheirLow16Bits)
{
    teLuaScript host;
    // Both fields are copied to globals after each pair of writes, because the next pair
    // overwrites them.
    ASSERT_TRUE(Run(host, "c = COORD()\n"
                          "c.X = 70000 c.Y = -3.9\n"
                          "x1 = c.X y1 = c.Y\n"
                          "c.X = 32768 c.Y = -32769\n"
                          "x2 = c.X y2 = c.Y\n"
                          "c.X = 1e300 c.Y = 0/0\n"
                          "x3 = c.X y3 = c.Y\n"
                          "c.X = -1e300 c.Y = 1/0\n"
                          "x4 = c.X y4 = c.Y\n"
                          "fresh = COORD().X\n"));
    // 70000 - 65536 = 4464. The fraction of -3.9 is cut towards zero, which gives -3 and not -4.
    EXPECT_EQ(Global(host, "x1"), 4464);
    EXPECT_EQ(Global(host, "y1"), -3);
    // One step past either end wraps to the other: 32768 - 65536 = -32768, and -32769 + 65536 =
    // 32767.
    EXPECT_EQ(Global(host, "x2"), -32768);
    EXPECT_EQ(Global(host, "y2"), 32767);
    EXPECT_EQ(Global(host, "x3"), 0); // 1e300 is a multiple of 65536
    // 0/0 is NaN and 1/0 is infinity in Lua's doubles; neither has low bits to keep, and both
    // store 0.
    EXPECT_EQ(Global(host, "y3"), 0);
    EXPECT_EQ(Global(host, "x4"), 0);
    EXPECT_EQ(Global(host, "y4"), 0);
    EXPECT_EQ(Global(host, "fresh"), 0);
}

TEST_F(LuaFunctionsTest, RandomGivesSeededSequencesInRange)
{
    teLuaScript host;
    // The first loop draws from both generators in step, since one extra draw on either side would
    // shift its sequence. The second loop draws from a alone, so both are seeded again before the
    // last comparison. The flags start at 1 and are cleared on the first mismatch; v % 1 catches a
    // result that is not whole.
    ASSERT_TRUE(Run(host, "a = Random(1234) b = Random(1234)\n"
                          "same = 1 inrange = 1 three = 1 floats = 1\n"
                          "i = 0\n"
                          "while i < 500 do\n"
                          "  if a:RandInt(-1000, 1000) ~= b:RandInt(-1000, 1000) then same = 0 end\n"
                          "  if a:RandFloat(0, 1) ~= b:RandFloat(0, 1) then same = 0 end\n"
                          "  i = i + 1\n"
                          "end\n"
                          "i = 0\n"
                          "while i < 500 do\n"
                          "  local v = a:RandInt(0, 9)\n"
                          "  if v < 0 or v > 9 or v % 1 ~= 0 then inrange = 0 end\n"
                          "  if a:RandInt(3, 3) ~= 3 then three = 0 end\n"
                          "  local f = a:RandFloat(2, 4)\n"
                          "  if f < 2 or f > 4 then floats = 0 end\n"
                          "  i = i + 1\n"
                          "end\n"
                          "a:Initialize(99) b:Initialize(99)\n"
                          "reseeded = a:RandInt(0, 1000000) == b:RandInt(0, 1000000)\n"
                          "empty = a:RandInt(5, 4)\n"));
    EXPECT_EQ(Global(host, "same"), 1);
    EXPECT_EQ(Global(host, "inrange"), 1);
    EXPECT_EQ(Global(host, "three"), 1);
    EXPECT_EQ(Global(host, "floats"), 1);
    // A Lua comparison yields a boolean, which Global would read as 0, so it is fetched by hand.
    lua_getglobal(host.GetState(), "reseeded");
    EXPECT_TRUE(lua_toboolean(host.GetState(), -1));
    lua_pop(host.GetState(), 1);
    // With the bounds reversed, as in RandInt(5, 4), the first bound comes back and no error is
    // raised.
    EXPECT_EQ(Global(host, "empty"), 5);
}

TEST_F(LuaFunctionsTest, MathsHelpersWorkOnLuaOwnedValues)
{
    teLuaScript host;
    // The closing loop drops 2000 objects at once, which gives the garbage collector bound values
    // to free while m and v are still held by globals.
    ASSERT_TRUE(Run(host, "m = TUPAMatrix()\n"
                          "TUPAMatrixRotationZ(m, 1.5)\n"
                          "TUPAMatrixRotationY(m, 0.5)\n"
                          "TUPAMatrixRotationX(m, -0.5)\n"
                          "v = TUPAVector4()\n"
                          "i = 0\n"
                          "while i < 1000 do TUPAVector4() TUPAMatrix() i = i + 1 end\n"));
    // Values are checked by their argument types: a vector is no matrix, a number no vector.
    const char* wrong[] = {"TUPAMatrixRotationZ(v, 1)", "TUPAMatrixRotationX(m)",
                           "TUPAVec3Transform(v, v, m)", "TUPAVec3Scale(v, v, 2)",
                           "TUPAMatrixRotationY(nil, 1)", "D3DXMATRIX()", "Random('seed')",
                           "PrintOut()", "c = COORD() c.X = 'text'"};
    for (const char* call : wrong)
    {
        SCOPED_TRACE(call);
        teLuaScript other;
        EXPECT_FALSE(Run(other, call));
        // Exactly one line means the error was reported once and no success line followed it.
        ASSERT_EQ(m_lines.size(), 1u);
        EXPECT_FALSE(other.IsRunOk());
    }
}

TEST_F(LuaFunctionsTest, BoundingVolumeClassesAreNamesScriptsCannotBuild)
{
    teLuaScript host;
    // Naming a class without calling it is a plain read of a global, so this script runs cleanly.
    ASSERT_TRUE(Run(host, "sphere = BoundingSphere box = BoundingBox aabb = AABB\n"));
    for (const char* name : {"BoundingSphere", "BoundingBox", "AABB", "sphere", "box", "aabb"})
    {
        lua_getglobal(host.GetState(), name);
        EXPECT_FALSE(lua_isnil(host.GetState(), -1)) << name << " is a class the script sees";
        lua_pop(host.GetState(), 1);
    }
    for (const char* call : {"BoundingSphere()", "BoundingBox()", "AABB()"})
    {
        SCOPED_TRACE(call);
        teLuaScript other;
        EXPECT_FALSE(Run(other, call)) << "no constructor is bound";
        EXPECT_FALSE(other.IsRunOk());
    }
}
