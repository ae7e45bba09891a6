// State machines: the order of Lua calls over frames and switches, the file's rules (initial
// state, one-state machines, file-order predicates, names at their limits), files that cannot be
// used, the list of live machines and the reload of their scripts.
#include "Engine/Script/StateMachine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/World.h"
#include "Engine/Script/StateMachineComponent.h"
#include "Platform/Win32/Debug.h"
#include "Tests/Support/TempDir.h"

namespace
{
// One state record as a test wants it in the file. Nothing is checked here, so a test can write
// repeated ids or names that are too long and see what the loader does with them.
struct StateSpec
{
    int32_t id;
    // Prefix of the Lua functions the machine calls: "A" gives A_OnEnter, A_Loop and A_OnExit.
    std::string name;
};

// One transition record. The ends are state ids, not positions in the state list, and may name a
// state that does not exist.
struct TransitionSpec
{
    // Also names the Lua predicate: id 10 asks path_10.
    int32_t id;
    int32_t from;
    int32_t to;
};

/// The bytes of a machine file.
std::string MachineFile(const std::vector<StateSpec>& states, const std::vector<TransitionSpec>& transitions,
                        int32_t initial, const std::string& script = "machine.lua")
{
    // Zeroed first, so a script name shorter than its field is padded with NULs.
    teStateMachineFileHeader header = {};
    std::memcpy(header.magic, "TUPAKOLM", 8);
    header.stateCount = static_cast<uint32_t>(states.size());
    header.transitionCount = static_cast<uint32_t>(transitions.size());
    // Cut to the field's size; a name that fills the whole field is left without a NUL.
    std::memcpy(header.scriptName, script.data(), std::min(script.size(), sizeof header.scriptName));
    header.initialStateId = initial;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    // The states go directly after the header and the transitions after them, both in the order
    // given. Tests about the first state or the first true predicate rely on that order.
    for (const StateSpec& s : states)
    {
        teStateMachineStateRecord record = {};
        record.id = s.id;
        std::memcpy(record.name, s.name.data(), std::min(s.name.size(), sizeof record.name));
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    for (const TransitionSpec& t : transitions)
    {
        const teStateMachineTransitionRecord record = {t.id, t.from, t.to, 0};
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

/// A script whose state functions append to the global `log`; predicate path_<id> answers the
/// global `go<id>`.
const char* kLoggingScript =
    "log = ''\n"
    "function A_OnEnter() log = log .. 'A+' end\n"
    "function A_Loop() log = log .. 'A.' end\n"
    "function A_OnExit() log = log .. 'A-' end\n"
    "function B_OnEnter() log = log .. 'B+' end\n"
    "function B_Loop() log = log .. 'B.' end\n"
    "function B_OnExit() log = log .. 'B-' end\n"
    "function path_10() log = log .. '?10' return go10 == true end\n"
    "function path_11() log = log .. '?11' return go11 == true end\n"
    "function path_12() log = log .. '?12' return go12 == true end\n";

// Gives each test a folder of its own holding the logging script, a profiler and a captured
// console. Machines are locals of the test bodies, so they are gone before TearDown destroys the
// profiler.
class StateMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entered first, because the tests open their files by relative paths such as m.tsd.
        m_dir.Enter();
        teProfiler::Create();
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        // The name MachineFile uses by default, so a test that names no script runs this one.
        m_dir.Write("machine.lua", kLoggingScript);
    }
    void TearDown() override
    {
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
        teProfiler::Destroy();
    }

    /// Takes the script's log and empties it.
    static std::string TakeLog(teStateMachine& machine)
    {
        // Needs a machine that has its script host; GetScript() is null when the host could not be
        // allocated.
        lua_State* L = machine.GetScript()->GetState();
        lua_getglobal(L, "log");
        const char* text = lua_tostring(L, -1);
        // Copied before the pop, since Lua guarantees the characters only while the value is on
        // the stack. "(none)" tells a missing log from an empty one.
        std::string log = text ? text : "(none)";
        lua_pop(L, 1);
        // Emptied to a string and not to nil: the script's functions append with `..`, which
        // raises an error on nil.
        lua_pushstring(L, "");
        lua_setglobal(L, "log");
        return log;
    }

    // Sets a global that a path_<id> predicate reads. One that was never set is nil, and `nil ==
    // true` answers false, so predicates start out false.
    static void SetGo(teStateMachine& machine, const char* name, bool value)
    {
        lua_pushboolean(machine.GetScript()->GetState(), value);
        lua_setglobal(machine.GetScript()->GetState(), name);
    }

    TempDir m_dir;
};
} // namespace

TEST_F(StateMachineTest, EntersThenLoopsAndSwitchesOnAPredicate)
{
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}, {11, 2, 1}}, 1));
    teStateMachine machine("m.tsd", nullptr);
    ASSERT_FALSE(machine.IsInert());
    EXPECT_STREQ(machine.GetPath(), "machine.lua");
    EXPECT_EQ(machine.GetTransitionCount(), 2);

    // The first frame only enters the initial state; its loop and its predicates wait for the
    // second.
    machine.Update();
    EXPECT_EQ(TakeLog(machine), "A+");
    machine.Update();
    EXPECT_EQ(TakeLog(machine), "A.?10");
    SetGo(machine, "go10", true);
    // The whole switch takes one frame: A's loop, the true predicate, A's exit, B's enter. B's
    // loop first runs in the next frame.
    machine.Update();
    EXPECT_EQ(TakeLog(machine), "A.?10A-B+");
    EXPECT_EQ(machine.GetCurrentState()->GetId(), 2);
    machine.Update();
    EXPECT_EQ(TakeLog(machine), "B.?11");
    teProfiler* profiler = teProfiler::GetInstance();
    EXPECT_NE(profiler->FindSection(L"LUA"), nullptr);
    EXPECT_NE(profiler->FindSection(L"LUA_DURING"), nullptr);
}

TEST_F(StateMachineTest, FollowsTheFileRules)
{
    struct Case
    {
        const char* what;
        std::vector<StateSpec> states;
        std::vector<TransitionSpec> transitions;
        int32_t initial;
        std::vector<const char*> go; ///< predicates set true before the second frame
        int transitionCount;
        std::string secondFrame; ///< log of the second frame
    };
    // The second frame shows which rule applied, because predicates log themselves even when they
    // answer false. "A.?12?10A-B+" means path_12 was asked first and refused, then path_10 was
    // taken; in "A.?12A-A+" path_10 was never asked, although go10 was true as well.
    const Case cases[] = {
        {"unknown initial id: first state", {{1, "A"}, {2, "B"}}, {}, 7, {}, 0, "A."},
        {"initial state by id", {{1, "A"}, {2, "B"}}, {}, 2, {}, 0, "B."},
        {"one state: no transitions", {{1, "A"}}, {{10, 1, 1}}, 1, {"go10"}, 0, "A."},
        {"self transition: exit then enter", {{1, "A"}, {2, "B"}}, {{10, 1, 1}}, 1, {"go10"}, 1,
         "A.?10A-A+"},
        {"predicates asked in file order", {{1, "A"}, {2, "B"}}, {{12, 1, 1}, {10, 1, 2}}, 1,
         {"go10"}, 2, "A.?12?10A-B+"},
        {"two true predicates: the first is taken", {{1, "A"}, {2, "B"}}, {{12, 1, 1}, {10, 1, 2}}, 1,
         {"go10", "go12"}, 2, "A.?12A-A+"},
        {"unknown end: skipped", {{1, "A"}, {2, "B"}}, {{10, 1, 9}, {11, 9, 1}}, 1, {"go10"}, 0, "A."},
        {"an id twice: the first state holds it", {{1, "A"}, {1, "B"}, {2, "B"}}, {{10, 1, 2}, {11, 2, 1}}, 1,
         {"go10"}, 2, "A.?10A-B+"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_dir.Write("m.tsd", MachineFile(c.states, c.transitions, c.initial));
        teStateMachine machine("m.tsd", nullptr);
        ASSERT_FALSE(machine.IsInert());
        EXPECT_EQ(machine.GetTransitionCount(), c.transitionCount);
        machine.Update();
        // Drops the first frame's enter call, so the log compared below is the second frame's
        // alone.
        TakeLog(machine);
        for (const char* go : c.go)
            SetGo(machine, go, true);
        machine.Update();
        EXPECT_EQ(TakeLog(machine), c.secondFrame);
    }
}

TEST_F(StateMachineTest, NamesAtTheirLimits)
{
    // 42 characters is the longest name accepted: with "_OnEnter" it makes 42 + 8 = 50 characters.
    const std::string longest(42, 'n');
    const std::string tooLong(43, 'x');
    // The initial id 1 belongs to the state that is skipped, so the machine falls back to the
    // first state it kept, id 2. The lowest int32 is written as a subtraction because 2147483648
    // does not fit an int, and a minus sign would be applied only after that.
    m_dir.Write("m.tsd", MachineFile({{1, tooLong}, {2, longest}, {-2147483647 - 1, "C"}},
                                     {{-2147483647 - 1, 2, 2}}, 1));
    teStateMachine machine("m.tsd", nullptr);
    ASSERT_EQ(machine.GetStateCount(), 2u); // the 43-character name is skipped
    const teStateMachineState* state = machine.GetCurrentState();
    ASSERT_EQ(state->GetId(), 2);
    EXPECT_EQ(std::string(state->GetEnterName()), longest + "_OnEnter");
    EXPECT_EQ(std::strlen(state->GetEnterName()), 50u);
    EXPECT_EQ(std::string(state->GetExitName()), longest + "_OnExit");
    ASSERT_EQ(state->GetTransitions().size(), 1u);
    // The lowest id gives the longest predicate name: "path_" and 11 characters for the number, 16
    // in all.
    EXPECT_STREQ(state->GetTransitions().front()->GetName(), "path_-2147483648");
}

TEST_F(StateMachineTest, UnusableFilesLeaveAnInertMachine)
{
    // A file that loads, so each damaged copy below differs from it in one respect.
    const std::string good = MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1);
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    std::string hugeCounts = good;
    // 4294967280 records, far more than the few hundred bytes of the file could hold.
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(&hugeCounts[56], &huge, 4);
    std::string noScriptNul = good;
    std::memset(&noScriptNul[64], 'a', 64);
    struct Case
    {
        const char* what;
        std::string bytes; ///< written to m.tsd unless empty
        const char* path;
    };
    // Cutting four bytes off the end reaches into the last transition record, as the transitions
    // are written last. Cases with empty bytes write nothing and test the path alone.
    const Case cases[] = {
        {"missing file", "", "missing.tsd"},
        {"short header", good.substr(0, 100), "m.tsd"},
        {"wrong magic", wrongMagic, "m.tsd"},
        {"no state", MachineFile({}, {}, 1), "m.tsd"},
        {"counts beyond the file", hugeCounts, "m.tsd"},
        {"records cut short", good.substr(0, good.size() - 4), "m.tsd"},
        {"script name without NUL", noScriptNul, "m.tsd"},
        {"outside the game folder", "", "../m.tsd"},
        {"a folder", "", "."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty())
            m_dir.Write(c.path, c.bytes);
        // Drops what earlier cases printed, so the count below belongs to this machine.
        teConsoleTakeCaptured();
        teStateMachine machine(c.path, nullptr);
        EXPECT_TRUE(machine.IsInert());
        EXPECT_EQ(machine.GetStateCount(), 0u);
        EXPECT_TRUE(teLiveStateMachines().empty());
        // Updating an inert machine must stay silent: the single line expected below is the
        // constructor's warning, with nothing added per frame.
        machine.Update();
        machine.Update();
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"Warning: State machine"), std::wstring::npos);
    }
}

TEST_F(StateMachineTest, AHostThatCannotBeAllocatedIsReportedAndTheMachineIsNotListed)
{
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1));
    // Turned on before the machine is built, because the message is sent from its constructor.
    WinCaptureDebugOutput(true);
    teFailNextStateMachineHost();
    {
        teStateMachine machine("m.tsd", nullptr);
        EXPECT_EQ(WinTakeCapturedDebugOutput(), "Couldn't create script file WTF?\n");
        EXPECT_TRUE(machine.IsInert());
        EXPECT_EQ(machine.GetScript(), nullptr);
        EXPECT_EQ(machine.GetStateCount(), 0u) << "not set up";
        EXPECT_TRUE(teLiveStateMachines().empty());
        // Both calls run while the machine has no script host: Update has to return early, and the
        // reload finds no listed machine.
        machine.Update();
        teReloadStateMachineScripts();
    }
    // The failure was for one machine only: the next one gets its host and runs.
    teStateMachine next("m.tsd", nullptr);
    WinCaptureDebugOutput(false);
    ASSERT_NE(next.GetScript(), nullptr);
    EXPECT_EQ(teLiveStateMachines().size(), 1u);
    next.Update();
    EXPECT_EQ(TakeLog(next), "A+");
}

TEST_F(StateMachineTest, ScriptLivesInTheMachineFilesFolder)
{
    m_dir.Write("Machines/s.lua", "function A_OnEnter() entered = true end\n");
    m_dir.Write("Machines/m.tsd", MachineFile({{1, "A"}}, {}, 1, "s.lua"));
    teStateMachine machine("Machines\\m.tsd", nullptr);
    // The script's name is joined to the folder part of the machine's path, and the backslash is
    // kept.
    EXPECT_STREQ(machine.GetPath(), "Machines\\s.lua");
    EXPECT_TRUE(machine.GetScript()->IsRunOk());

    // Two steps up from Machines lead one level above the game folder, so the script is refused.
    // The machine still has a host, which reports that its run failed.
    m_dir.Write("Machines/up.tsd", MachineFile({{1, "A"}}, {}, 1, "..\\..\\s.lua"));
    teConsoleTakeCaptured();
    teStateMachine escaping("Machines\\up.tsd", nullptr);
    EXPECT_FALSE(escaping.GetScript()->IsRunOk());
    const std::vector<std::wstring> lines = teConsoleTakeCaptured();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(L"outside the game folder"), std::wstring::npos);
}

TEST_F(StateMachineTest, DestroyingOneMachineKeepsTheOthersReloadable)
{
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1));
    // On the heap, so that it can be destroyed while the second machine, listed after it, lives
    // on.
    teStateMachine* first = new teStateMachine("m.tsd", nullptr);
    teStateMachine second("m.tsd", nullptr);
    ASSERT_EQ(teLiveStateMachines().size(), 2u);
    second.Update();
    SetGo(second, "go10", true);
    second.Update();
    ASSERT_EQ(second.GetCurrentState()->GetId(), 2);
    delete first;
    ASSERT_EQ(teLiveStateMachines().size(), 1u);
    EXPECT_EQ(teLiveStateMachines()[0], &second);

    // The reload redefines the functions in the live state and keeps the current state.
    m_dir.Write("machine.lua", std::string(kLoggingScript) +
                                   "function B_Loop() log = log .. 'new B.' end\n");
    // Emptied so that the reload's own message is the only line compared.
    teConsoleTakeCaptured();
    teReloadStateMachineScripts();
    EXPECT_EQ(teConsoleTakeCaptured(), std::vector<std::wstring>{L"DIDN'T FAIL"});
    // Discards what is in the log, so that only the next frame's calls are compared.
    TakeLog(second);
    second.Update();
    EXPECT_EQ(TakeLog(second), "new B.");
    EXPECT_EQ(second.GetCurrentState()->GetId(), 2);

    // Takes the machine off the live list while the object still exists; after that, updates and
    // reloads must do nothing and print nothing.
    second.Destroy();
    EXPECT_TRUE(teLiveStateMachines().empty());
    second.Update();
    teReloadStateMachineScripts();
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
}

// A machine of many states and transitions: each transition finds its states by id, so the file
// loads at once (the timing is in Bench/Loaders.cpp).
TEST_F(StateMachineTest, ManyStatesAndTransitionsLoad)
{
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    const int32_t count = 20000;
    for (int32_t i = 0; i < count; ++i)
        states.push_back({i, i % 2 ? "B" : "A"});
    // Three rounds over the states give each one three transitions to its successor, and the last
    // wraps round: from 19999 to 20000 % 20000 = 0. All 60000 share id 10, as transition ids need
    // not be unique.
    for (int32_t i = 0; i < 3 * count; ++i)
        transitions.push_back({10, i % count, (i + 1) % count});
    transitions.push_back({11, 5, count + 5}); // no such state: skipped
    m_dir.Write("m.tsd", MachineFile(states, transitions, count - 1));
    teStateMachine machine("m.tsd", nullptr);
    ASSERT_FALSE(machine.IsInert());
    EXPECT_EQ(machine.GetStateCount(), static_cast<size_t>(count));
    EXPECT_EQ(machine.GetTransitionCount(), 3 * count);
    EXPECT_EQ(machine.GetCurrentState()->GetId(), count - 1);
    ASSERT_EQ(machine.GetCurrentState()->GetTransitions().size(), 3u);
    EXPECT_EQ(machine.GetCurrentState()->GetTransitions().front()->GetTarget()->GetId(), 0);
}

TEST_F(StateMachineTest, DamagedFilesNeverFault)
{
    // Byte damage anywhere past the magic: counts, names without NUL, ids, script names.
    const std::string good =
        MachineFile({{1, "A"}, {2, "B"}, {3, "C"}}, {{10, 1, 2}, {11, 2, 3}, {12, 3, 1}}, 1);
    // A fixed seed makes a failing round repeat with the same bytes.
    std::mt19937 random(20261221u);
    for (int round = 0; round < 150; ++round)
    {
        std::string bytes = good;
        const int damage = 1 + static_cast<int>(random() % 8);
        // Offsets start at 8 to leave the magic whole; otherwise many rounds would stop at the
        // magic check and never reach the counts and records.
        for (int i = 0; i < damage; ++i)
            bytes[8 + random() % (bytes.size() - 8)] = static_cast<char>(random());
        m_dir.Write("m.tsd", bytes);
        teStateMachine machine("m.tsd", nullptr);
        for (int frame = 0; frame < 3; ++frame)
            machine.Update();
        // The damage changes bytes but not the length, so there is still room for only the three
        // state records written.
        EXPECT_LE(machine.GetStateCount(), 3u);
    }
    teConsoleTakeCaptured();
    EXPECT_TRUE(teLiveStateMachines().empty());
}

namespace
{
/// The light userdata a script global holds (null when it is nil or something else).
void* GlobalHandle(teStateMachine& machine, const char* name)
{
    lua_State* L = machine.GetScript()->GetState();
    lua_getglobal(L, name);
    // The type is checked first because lua_touserdata also returns a pointer for full userdata.
    void* handle = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return handle;
}
} // namespace

TEST_F(StateMachineTest, TheScriptSeesThePublishedObjectsAndItsOwnerAsSelf)
{
    teWorld world;
    teWorld::SetActive(&world);
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1));
    ParticleSystem owner;
    teStateMachine machine("m.tsd", &owner);
    // Read before any Update: the globals are already set when the constructor returns.
    EXPECT_EQ(GlobalHandle(machine, "World"), &world);
    EXPECT_EQ(GlobalHandle(machine, "Self"), &owner);
    // Managers that do not exist here are nil; the script still has all seven names to test.
    lua_State* L = machine.GetScript()->GetState();
    // With World and Self checked above, these five make the seven names. Either nil or a handle
    // passes, so the test does not depend on which managers exist.
    for (const char* name : {"ResourceManager", "WindowManager", "InputManager", "AudioManager", "GameCore"})
    {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1) || lua_islightuserdata(L, -1)) << name;
        lua_pop(L, 1);
    }
    // The world is a local, so the active pointer is cleared before it goes out of scope.
    teWorld::SetActive(nullptr);
}

TEST_F(StateMachineTest, AfterATransitionTheNewStateSeesTheActiveWorld)
{
    teWorld first;
    teWorld::SetActive(&first);
    // B_OnEnter copies World at the moment of the switch, so the check below sees what the script
    // saw then and not a value set later.
    m_dir.Write("world.lua", "function A_OnEnter() end\n"
                             "function A_Loop() end\n"
                             "function A_OnExit() end\n"
                             "function B_OnEnter() worldAtB = World end\n"
                             "function B_Loop() end\n"
                             "function path_10() return go10 == true end\n");
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1, "world.lua"));
    ParticleSystem owner;
    // Not deleted here: the component attaches itself to the owner, which deletes it.
    auto* component = new teStateMachineComponent(&owner);
    EXPECT_EQ(owner.GetComponent(CT_SCRIPT), component) << "the component attaches itself";
    EXPECT_EQ(component->GetTypeId(), CT_SCRIPT);
    teStateMachine* machine = component->AddStateMachine("m.tsd");
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(component->GetStateMachineCount(), 1u);
    EXPECT_EQ(component->GetStateMachine(0), machine);
    EXPECT_EQ(component->GetStateMachine(1), nullptr);

    // Another world becomes the active one (a level pushed over the first) before the switch.
    teWorld second;
    // The machine was built while the first world was active. If World were set only at that time,
    // worldAtB would still hold the first.
    teWorld::SetActive(&second);
    owner.Update(0.016f); // enter A
    SetGo(*machine, "go10", true);
    owner.Update(0.016f); // A's loop, then the switch to B
    EXPECT_EQ(machine->GetCurrentState()->GetId(), 2);
    EXPECT_EQ(GlobalHandle(*machine, "worldAtB"), &second);
    // `second` is declared after the owner and so destroyed before it; clearing the pointer keeps
    // the owner's destruction from finding a dead world active.
    teWorld::SetActive(nullptr);
    // The owner's destruction deletes the component and its machine.
}

TEST_F(StateMachineTest, AComponentWithAMissingMachineFileKeepsAnInertMachine)
{
    ParticleSystem owner;
    auto* component = new teStateMachineComponent(&owner);
    teConsoleTakeCaptured();
    teStateMachine* machine = component->AddStateMachine("no_such_machine.tsd");
    // A file that fails to load still gives a machine, not null; callers tell the difference by
    // IsInert().
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(machine->IsInert());
    bool reported = false;
    // Searches every line for the file's name, so other console output does not matter.
    for (const std::wstring& line : teConsoleTakeCaptured())
        reported = reported || line.find(L"no_such_machine.tsd") != std::wstring::npos;
    EXPECT_TRUE(reported);
    owner.Update(0.016f); // nothing to call, nothing breaks
}

TEST_F(StateMachineTest, AMissingScriptIsReportedAndTheMachineNeverSwitches)
{
    m_dir.Write("m.tsd", MachineFile({{1, "A"}, {2, "B"}}, {{10, 1, 2}}, 1, "absent.lua"));
    teConsoleTakeCaptured();
    teStateMachine machine("m.tsd", nullptr);
    bool reported = false;
    for (const std::wstring& line : teConsoleTakeCaptured())
        reported = reported || line.find(L"absent.lua") != std::wstring::npos;
    EXPECT_TRUE(reported) << "the host names the script it could not read";
    // The state and its transition are loaded, but path_10 was never defined, and a predicate that
    // cannot be called must not count as true. The machine stays in state 1.
    for (int frame = 0; frame < 3; ++frame)
        machine.Update();
    ASSERT_NE(machine.GetCurrentState(), nullptr);
    EXPECT_EQ(machine.GetCurrentState()->GetId(), 1);
}
