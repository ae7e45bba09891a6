// The script host: runs and their console lines, failing scripts, missing and outside files,
// refused bytecode, the absent standard libraries, calls of Lua functions, re-runs and globals.
#include "Engine/Script/LuaScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/Strings.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/TempDir.h"

namespace
{
/// A temporary game folder as the working directory, with the console captured.
class LuaScriptTest : public ::testing::Test
{
protected:
    // The folder is entered first because the tests name their files relative to it, including
    // those made with mkfifo and truncate.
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
    }

    /// Writes the script and runs it in the host; returns the console lines of the run.
    std::vector<std::wstring> Run(teLuaScript& host, const std::string& text,
                                  const char* path = "script.lua")
    {
        m_dir.Write(path, text);
        // Anything printed before this point belongs to an earlier step and would spoil the line
        // counts.
        teConsoleTakeCaptured();
        // The return value is dropped here; callers judge a run by its lines and by IsRunOk.
        host.LoadAndRun(path);
        return teConsoleTakeCaptured();
    }

    TempDir m_dir;
};

// An empty part is found in any text, so a case with an empty message would pass this check
// unconditionally.
bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Compared as a whole vector, so a run that prints a second line does not count as clean.
const std::vector<std::wstring> kDidntFail = {L"DIDN'T FAIL"};
} // namespace

TEST_F(LuaScriptTest, RunsScriptsAndReportsTheirErrors)
{
    struct Case
    {
        const char* what;
        // A std::string built with an explicit length can carry a NUL; from a plain literal it
        // would stop there. "a = 1" is 5 bytes, the NUL is 1 and "garbage(" is 8, hence the 14.
        std::string text;
        bool runOk;
        std::wstring message; ///< part of the one console line ("" for "DIDN'T FAIL")
    };
    const Case cases[] = {
        {"clean script", "a = 1\nb = a + 2\n", true, L""},
        {"empty file", "", true, L""},
        {"a multiple of 8 bytes", "a = 1234", true, L""},
        {"text ends at a NUL byte", std::string("a = 1\0garbage(", 14), true, L""},
        {"syntax error", "a = = 1\n", false, L"script.lua:1: unexpected symbol near '='"},
        {"syntax error on a later line", "a = 1\n\nfunction f(\n", false, L"script.lua:4:"},
        {"run-time error", "local x = nil\nx()\n", false,
         L"script.lua:2: attempt to call local 'x' (a nil value)"},
        {"endless recursion", "function f() return 1 + f() end\nf()\n", false, L"stack overflow"},
        {"error inside a bound function", "PrintOut('five')\n", false, L"No matching overload"},
        {"precompiled chunk", std::string("\x1bLuaR\0\x01\x04", 8), false,
         L"attempt to load a binary chunk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        teLuaScript host;
        const std::vector<std::wstring> lines = Run(host, c.text);
        ASSERT_EQ(lines.size(), 1u);
        if (c.runOk)
            EXPECT_EQ(lines[0], L"DIDN'T FAIL");
        else
            EXPECT_TRUE(Contains(lines[0], c.message)) << std::string(lines[0].begin(), lines[0].end());
        EXPECT_EQ(host.IsRunOk(), c.runOk);
        EXPECT_TRUE(host.IsStateOpen());
        // The error message must be popped after a failed run, so the stack is empty in both
        // outcomes.
        EXPECT_EQ(lua_gettop(host.GetState()), 0);
        host.Close();
        EXPECT_FALSE(host.IsStateOpen());
        EXPECT_EQ(host.GetScriptText(), nullptr);
        // Close drops the state and the text but leaves the result of the last run readable.
        EXPECT_EQ(host.IsRunOk(), c.runOk);
    }
}

TEST_F(LuaScriptTest, ReadsTheWholeFileWithItsNul)
{
    // 7, 8 and 9 lie on both sides of a multiple of 8, and 4097 is one past 4096, so a terminator
    // placed by rounding or by block would show up.
    for (size_t size : {0u, 7u, 8u, 9u, 64u, 4097u})
    {
        SCOPED_TRACE(size);
        // Size 7 gives "a=1" and four spaces, which is still valid Lua. Sizes up to 3 add no
        // padding, and the subtraction is skipped there because size_t would wrap.
        std::string text = "a=1" + std::string(size > 3 ? size - 3 : 0, ' ');
        // Changes something just for size 0, where "a=1" is cut to nothing.
        text.resize(size);
        teLuaScript host;
        Run(host, text);
        // An empty file still yields a text; null is kept for no text at all.
        ASSERT_NE(host.GetScriptText(), nullptr);
        // Building the string from a bare pointer reads up to the first NUL, so equality shows
        // that the terminator stands right after the last byte.
        EXPECT_EQ(std::string(host.GetScriptText()), text);
    }
}

TEST_F(LuaScriptTest, MissingOrOutsideFilesRunNothingAndFail)
{
    struct Case
    {
        const char* path;
        std::wstring message;
    };
    const Case cases[] = {
        {"missing.lua", L"cannot be read"},
        {".", L"cannot be read"},
        {"../outside.lua", L"outside the game folder"},
        {"/etc/passwd", L"outside the game folder"},
        {"pipe.lua", L"cannot be read"},     // a FIFO: refused at once, without waiting for a writer
        {"huge.lua", L"is larger than"},     // a sparse file past the largest script, refused unread
    };
    ASSERT_EQ(::mkfifo("pipe.lua", 0600), 0);
    m_dir.Write("huge.lua", "return 1");
    // 16 << 20 is 16777216, so the file is one byte longer than that. truncate extends it without
    // writing data, and its opening "return 1" would run cleanly if it were executed.
    ASSERT_EQ(::truncate("huge.lua", (16l << 20) + 1), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        teLuaScript host;
        teConsoleTakeCaptured();
        EXPECT_FALSE(host.LoadAndRun(c.path));
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Contains(lines[0], c.message));
        // The message must name the path as it was given. Widening byte by byte is enough because
        // these paths are ASCII.
        EXPECT_TRUE(Contains(lines[0], std::wstring(c.path, c.path + strlen(c.path))));
        EXPECT_EQ(host.GetScriptText(), nullptr);
        EXPECT_FALSE(host.IsRunOk());
        // With no script loaded, a call is silent: it does not report a missing function.
        host.CallFunction("anything");
        EXPECT_TRUE(teConsoleTakeCaptured().empty());
    }
}

TEST_F(LuaScriptTest, ASecondRunClosesTheFirstState)
{
    teLuaScript host;
    ASSERT_EQ(Run(host, "a = 1\n"), kDidntFail);
    m_dir.Write("second.lua", "function yes() return true end\n");
    EXPECT_TRUE(host.LoadAndRun("second.lua"));
    EXPECT_TRUE(host.CallBoolFunction("yes"));
    lua_getglobal(host.GetState(), "a");
    // A global of the first script is gone, so LoadAndRun starts from a new state. Rerun differs:
    // it runs in the state that is already open.
    EXPECT_TRUE(lua_isnil(host.GetState(), -1));
    lua_pop(host.GetState(), 1);
}

TEST_F(LuaScriptTest, ScriptsSeeNoStandardLibrary)
{
    teLuaScript host;
    ASSERT_EQ(Run(host, "a = 1\n"), kDidntFail);
    lua_State* L = host.GetState();
    for (const char* name : {"os", "io", "string", "table", "math", "debug", "coroutine", "package",
                             "bit32", "_G", "print", "require", "load", "loadstring", "loadfile",
                             "dofile", "pcall", "error", "setmetatable", "getmetatable", "rawset",
                             "rawget", "collectgarbage", "pairs", "tostring"})
    {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        // Popped inside the loop, since each lookup pushes a value even when that value is nil.
        lua_pop(L, 1);
    }
    // What the program registers is there.
    for (const char* name : {"Key", "Random", "COORD", "PrintOut", "class"})
    {
        lua_getglobal(L, name);
        // This also proves that the lookup works, so the nils above mean absent names and not a
        // broken query.
        EXPECT_FALSE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
}

TEST_F(LuaScriptTest, CallsLuaFunctionsAndReportsFailures)
{
    teLuaScript host;
    ASSERT_EQ(Run(host, "function yes() return true end\n"
                        "function no() return false end\n"
                        "function nothing() end\n"
                        "function number() return 1 end\n"
                        "function fails() local x = nil\n x() end\n"
                        "count = 0\n"
                        "function count_up() count = count + 1 end\n"),
              kDidntFail);
    struct Case
    {
        const char* name;
        bool result;
        // Matched by position, so the heading has to come before the detail.
        std::vector<std::wstring> lines; ///< parts of the expected console lines
    };
    // CallBoolFunction wants a real boolean. The 1 from number is true in a Lua condition but is
    // not converted, and functions that return nothing fail the same way. The function has already
    // run by then, so count_up raises count although its result is refused.
    const Case cases[] = {
        {"yes", true, {}},
        {"no", false, {}},
        {"count_up", false, {L"unable to make cast [function count_up()]"}},
        {"nothing", false, {L"unable to make cast [function nothing()]"}},
        {"number", false, {L"unable to make cast [function number()]"}},
        {"missing", false, {L"lua runtime error [function missing()]", L"attempt to call a nil value"}},
        {"fails", false,
         {L"lua runtime error [function fails()]", L"script.lua:6: attempt to call local 'x'"}},
    };
    lua_State* L = host.GetState();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host.CallBoolFunction(c.name), c.result);
        std::vector<std::wstring> lines = teConsoleTakeCaptured();
        // Has to stop the test on a mismatch, because the loop below indexes both vectors with one
        // counter.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(Contains(lines[i], c.lines[i])) << i;
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // CallFunction ignores results, so neither a function without one nor one returning true
    // causes a line.
    host.CallFunction("count_up");
    host.CallFunction("yes");
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
    for (const char* name : {"missing", "fails"})
    {
        SCOPED_TRACE(name);
        host.CallFunction(name);
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], L"lua runtime error [function " + std::wstring(name, name + strlen(name)) + L"()]");
    }
    // A failing call every frame leaves nothing behind on the Lua stack.
    for (int i = 0; i < 1000; ++i)
        host.CallFunction("missing");
    // One value left behind per call would make this 1000.
    EXPECT_EQ(lua_gettop(L), 0);
    // The 1000 failing calls each printed their error, and those lines are discarded here.
    teConsoleTakeCaptured();
    lua_getglobal(L, "count");
    EXPECT_EQ(lua_tonumber(L, -1), 2.0); // once through CallBoolFunction, once through CallFunction
    lua_pop(L, 1);
    // A failing call does not touch the flag, which speaks for the run of the script itself.
    EXPECT_TRUE(host.IsRunOk());
}

TEST_F(LuaScriptTest, AFailedRunCallsNothingAfterwards)
{
    teLuaScript host;
    Run(host, "function yes() return true end\nlocal x = nil\nx()\n");
    ASSERT_FALSE(host.IsRunOk());
    EXPECT_FALSE(host.CallBoolFunction("yes"));
    host.CallFunction("yes");
    host.CallFunction("missing");
    // Even the name that does not exist goes unreported, so a host with a broken script does not
    // print an error on each call.
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
}

TEST_F(LuaScriptTest, RerunRedefinesFunctionsAndKeepsOldTextWhenTheFileIsGone)
{
    teLuaScript host;
    ASSERT_EQ(Run(host, "function answer() return false end\n"), kDidntFail);
    EXPECT_FALSE(host.CallBoolFunction("answer"));

    m_dir.Write("script.lua", "function answer() return true end\n");
    // Rerun takes no path: it reads again the file that LoadAndRun was given.
    host.Rerun();
    EXPECT_EQ(teConsoleTakeCaptured(), kDidntFail);
    EXPECT_TRUE(host.CallBoolFunction("answer"));

    // A broken edit is reported; the flags stay and the old definitions go on working.
    m_dir.Write("script.lua", "function answer( return\n");
    // The text fails to compile, so none of it executes and the earlier answer stays defined.
    host.Rerun();
    std::vector<std::wstring> lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], L"script.lua:1:"));
    // A first run with this error would clear the flag. Here it has to stay set, or the working
    // definitions could no longer be called.
    EXPECT_TRUE(host.IsRunOk());
    EXPECT_TRUE(host.CallBoolFunction("answer"));
    EXPECT_EQ(lua_gettop(host.GetState()), 0);

    // Deleted: the last text read runs again.
    m_dir.Write("script.lua", "function answer() return false end\n");
    host.Rerun();
    teConsoleTakeCaptured();
    std::remove("script.lua");
    host.Rerun();
    lines = teConsoleTakeCaptured();
    // The read warning comes first, then the success line of the run that used the kept text.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Contains(lines[0], L"cannot be read"));
    EXPECT_EQ(lines[1], L"DIDN'T FAIL");
    EXPECT_FALSE(host.CallBoolFunction("answer"));

    host.Close();
    // Close has already dropped the state and the text, so there is nothing to run and no warning
    // about the deleted file either.
    host.Rerun(); // no state: nothing
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
}

TEST_F(LuaScriptTest, GlobalsAreOpaqueValuesScriptsCanCompare)
{
    teLuaScript host;
    // The functions look the globals up when they are called, so values set after the run are seen
    // without running the script again.
    ASSERT_EQ(Run(host, "function same() return World == GameCore end\n"
                        "function has_self() return Self ~= nil end\n"
                        "function use_world() return World.anything end\n"),
              kDidntFail);
    // Two ints serve merely as distinct addresses. This works because the host hands the pointers
    // on without looking at what they point to.
    int world = 0;
    int core = 0;
    host.SetWorld(reinterpret_cast<teWorld*>(&world));
    host.SetGameCore(reinterpret_cast<GameCore*>(&core));
    EXPECT_FALSE(host.CallBoolFunction("same"));
    host.SetGameCore(reinterpret_cast<GameCore*>(&world));
    // The same address stored under two C++ types compares equal in Lua, so the type plays no part
    // in the comparison.
    EXPECT_TRUE(host.CallBoolFunction("same"));
    EXPECT_EQ(host.GetWorld(), reinterpret_cast<teWorld*>(&world));

    // Self is nil until it is set, and setting null makes it nil again, so a script can test for
    // it with "Self ~= nil".
    EXPECT_FALSE(host.CallBoolFunction("has_self"));
    host.SetSelf(reinterpret_cast<ParticleSystem*>(&core));
    EXPECT_TRUE(host.CallBoolFunction("has_self"));
    host.SetSelf(nullptr);
    EXPECT_FALSE(host.CallBoolFunction("has_self"));
    teConsoleTakeCaptured();

    // A script that treats the value as an object gets a Lua error, not a crash.
    EXPECT_FALSE(host.CallBoolFunction("use_world"));
    std::vector<std::wstring> lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Contains(lines[1], L"attempt to index global 'World'"));

    // Without a state only the field changes.
    teLuaScript fresh;
    fresh.SetWorld(reinterpret_cast<teWorld*>(&world));
    EXPECT_EQ(fresh.GetWorld(), reinterpret_cast<teWorld*>(&world));
    host.Close();
    // Called after Close on purpose: a setter must not reach for the state that is gone.
    host.SetInputManager(nullptr);
}

TEST(LuaErrorText, NamesNonTextErrorValues)
{
    // The pushed values are left in place, so each check sees its own value on top of the older
    // ones.
    lua_State* L = luaL_newstate();
    // An empty stack is a case of its own, since there is no value whose type could be named.
    EXPECT_EQ(teLuaErrorText(L), "(no error object)");
    lua_pushstring(L, "short");
    EXPECT_EQ(teLuaErrorText(L), "short");
    lua_pushnumber(L, 42);
    EXPECT_EQ(teLuaErrorText(L), "42");
    // lua_tolstring turns a number on the stack into a string in place. The type check shows that
    // the caller's value is left as it was.
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
    lua_newtable(L);
    EXPECT_EQ(teLuaErrorText(L), "(error object is a table value)");
    lua_pushnil(L);
    EXPECT_EQ(teLuaErrorText(L), "(error object is a nil value)");
    // Four values were pushed and four remain, so building the text neither pops the error nor
    // leaves anything extra.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_close(L);
}

TEST(LuaState, UserdataIsAlignedForBoundObjects)
{
    lua_State* L = teNewLuaState();
    ASSERT_NE(L, nullptr);
    // 1, 8, 24 and 100 are not multiples of 16, so alignment cannot follow from the block sizes.
    for (size_t size : {1u, 8u, 24u, 100u, 4096u})
    {
        // Each block stays on the stack and so stays alive, which makes the next one come from
        // different memory.
        const uintptr_t address = reinterpret_cast<uintptr_t>(lua_newuserdata(L, size));
        EXPECT_EQ(address % 16, 0u) << size;
    }
    lua_close(L);
}

TEST_F(LuaScriptTest, DamagedScriptsNeverFault)
{
    // A script using every kind of binding, with bytes replaced, dropped or cut off: each run
    // either succeeds or prints its error, and the host goes on.
    const std::string good = "c = COORD() c.X = 70000\n"
                             "r = Random(5) v = r:RandInt(1, 6) f = r:RandFloat(0, 1)\n"
                             "m = TUPAMatrix() TUPAMatrixRotationZ(m, 0.5)\n"
                             "k = Key.TEK_SPACE + Resource.RPT_ALL\n"
                             "function yes() return k > 0 end\n";
    // mt19937 gives the same sequence for the same seed everywhere, so a failing round can be
    // repeated.
    std::mt19937 random(7u);
    for (int round = 0; round < 150; ++round)
    {
        std::string text = good;
        const int damage = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 empties the text, and the modulo below would then divide by zero.
        for (int i = 0; i < damage && !text.empty(); ++i)
        {
            const size_t at = random() % text.size();
            switch (random() % 3)
            {
            case 0: text[at] = static_cast<char>(random()); break;
            // Removes 1 to 8 bytes; erase stops at the end of the string when fewer are left.
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.resize(at); break;
            }
        }
        teLuaScript host;
        const std::vector<std::wstring> lines = Run(host, text);
        ASSERT_EQ(lines.size(), 1u);
        // The result does not matter, since the damage may have removed or changed yes. What
        // counts is that both calls return and leave the stack empty.
        host.CallBoolFunction("yes");
        host.CallFunction("yes");
        EXPECT_EQ(lua_gettop(host.GetState()), 0);
    }
}

TEST_F(LuaScriptTest, RunawayScriptsStopAtTheirBudgetAndLaterScriptsRun)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::wstring message; ///< the whole console line of the run
    };
    // The expected messages are built from the budget's constants, so changing a limit does not
    // break the test. Shifting right by 20 turns bytes into the megabytes that the message shows.
    const std::wstring steps = std::to_wstring(teLuaBudget::kInstructionLimit);
    const std::wstring megabytes = std::to_wstring(teLuaBudget::kMemoryLimit >> 20);
    // The doubling case starts at 1 byte and would reach 2^40 bytes after 40 rounds, so the memory
    // limit ends it long before the loop does.
    const Case cases[] = {
        {"endless loop", "a = 1\nwhile true do end\n",
         L"script.lua:2: script stopped after " + steps + L" instructions"},
        {"endless loop in a function",
         "function spin()\n  local n = 0\n  while true do n = n + 1 end\nend\nspin()\n",
         L"script.lua:3: script stopped after " + steps + L" instructions"},
        {"string doubling", "local s = \"x\"\nfor i = 1, 40 do s = s .. s end\n",
         L"script.lua:2: not enough memory (a script may hold " + megabytes + L" MB)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        teLuaScript host;
        const std::vector<std::wstring> lines = Run(host, c.text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.message);
        EXPECT_FALSE(host.IsRunOk());
        EXPECT_EQ(lua_gettop(host.GetState()), 0);
        host.Close();

        // A new host after a stopped one shows that the used-up budget belonged to the first state
        // and is not shared.
        teLuaScript later;
        EXPECT_EQ(Run(later, "a = 1\n", "later.lua"), kDidntFail);
    }
}

// The two scripts on record: one doubled a string to 4.3 GB, the other never returned.
TEST_F(LuaScriptTest, TheRunawayScriptsOnRecordStopAndTheHostGoesOn)
{
    for (const char* name : {"string-doubling.lua", "endless-loop.lua"})
    {
        SCOPED_TRACE(name);
        bool opened = false;
        const std::string text = teCorpusFile("lua_script", name, &opened);
        // Without this check, a corpus file that cannot be opened would be mistaken for a script
        // that does not stop.
        ASSERT_TRUE(opened);
        teLuaScript host;
        const std::vector<std::wstring> lines = Run(host, text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(Contains(lines[0], L"script.lua:")) << lines[0].size();
        // Either limit is accepted, because the loop treats both scripts alike.
        EXPECT_TRUE(Contains(lines[0], L"not enough memory") || Contains(lines[0], L"script stopped after"));
        EXPECT_FALSE(host.IsRunOk());
        // The stopped host is still open here, so the later script runs beside a state that has
        // met its limit.
        teLuaScript later;
        EXPECT_EQ(Run(later, "a = 1\n", "later.lua"), kDidntFail);
    }
}

// Bound functions' own blocks are never refused (a Lua error would skip their C++ frames); the
// script calling them meets its limit in its own code, and the state stays whole.
TEST_F(LuaScriptTest, ScriptsFillingTheBudgetThroughBoundObjectsStopInTheirOwnCode)
{
    teLuaScript host;
    const std::vector<std::wstring> lines =
        Run(host, "held = 'x'\nfor i = 1, 26 do held = held .. held end\n"
                  "more = held .. 'y' t = {}\nwhile true do t[#t + 1] = COORD() end\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], L"script.lua:4: not enough memory")) << teWStringToString(lines[0]);
    // The host can still run the state's functions once the script lets its memory go.
    lua_State* L = host.GetState();
    // Loaded straight into the state, past the host and its console lines. The chunk lets go of
    // the big values first, so there is room again for the new COORD.
    ASSERT_EQ(luaL_loadstring(L, "held = nil more = nil t = nil c = COORD() c.X = 5 ok = c.X == 5"), LUA_OK);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaScriptTest, EachCallHasItsOwnBudget)
{
    teLuaScript host;
    ASSERT_EQ(Run(host, "function spin() while true do end end\n"
                        "function grow() local s = 'x' for i = 1, 40 do s = s .. s end end\n"
                        "function work() local n = 0 for i = 1, 1000000 do n = n + i end\n"
                        "  local t = {} for i = 1, 100000 do t[i] = i end return n > 0 end\n"),
              kDidntFail);
    // The second round repeats the calls in the same state, where anything left over from the
    // first would show.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        host.CallFunction("spin");
        std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], L"lua runtime error [function spin()]");
        EXPECT_TRUE(Contains(lines[1], L"script.lua:1: script stopped after")) << lines[1].size();
        // grow is stopped before it can return, so the lines report a run-time error and not a
        // failed cast.
        EXPECT_FALSE(host.CallBoolFunction("grow"));
        lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(Contains(lines[1], L"script.lua:2: not enough memory")) << lines[1].size();
        // A stopped call costs the next one nothing: a million steps and a table still fit (the
        // garbage it left is collected when the budget would refuse a block).
        EXPECT_TRUE(host.CallBoolFunction("work"));
        EXPECT_TRUE(teConsoleTakeCaptured().empty());
        EXPECT_EQ(lua_gettop(host.GetState()), 0);
        // The budget's count is Lua's own, to the byte.
        lua_State* L = host.GetState();
        // Lua gives its memory use in two parts, whole kilobytes and the bytes left over: 3 and 10
        // would mean 3 * 1024 + 10 = 3082. An allocation or a free that the budget missed would
        // make the two totals differ.
        EXPECT_EQ(host.GetBudget().memoryUsed,
                  static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0)));
    }
    // Two rounds of stopped calls leave the flag set, which is why work could still be called
    // after them.
    EXPECT_TRUE(host.IsRunOk());
}
