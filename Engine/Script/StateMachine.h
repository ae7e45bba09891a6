// Lua-driven state machines: a machine file gives the shape (states, transitions, the initial
// state and the script's name), the script gives the behaviour through functions named after
// them: "<state>_OnEnter", "<state>_Loop", "<state>_OnExit" and the predicate "path_<id>" of each
// transition. Every call goes through the machine's own script host.
//
// Machine files come from an outside tool, so the reader trusts nothing: a file that is missing,
// short, of the wrong kind, holds no state or counts more records than it has leaves the machine
// inert (it calls no Lua at all); names that do not fit and transitions to unknown states are
// skipped. A machine whose script host cannot be allocated says so on the debugger output and
// stays inert and unlisted. Every live machine is listed for teReloadStateMachineScripts. Main
// thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Script/LuaScript.h"

class ParticleSystem;

/// The machine file's header (136 bytes, little-endian).
struct teStateMachineFileHeader
{
    char magic[8];             ///< "TUPAKOLM"
    char unused0[48];
    uint32_t stateCount;
    uint32_t transitionCount;
    char scriptName[64];       ///< NUL-terminated, relative to the machine file's folder
    int32_t initialStateId;
    int32_t unused1;
};
static_assert(sizeof(teStateMachineFileHeader) == 136, "machine file header is 136 bytes");

/// A state record of the file (48 bytes).
struct teStateMachineStateRecord
{
    int32_t id;
    char name[44]; ///< NUL-terminated; at most 42 characters fit the function names
};
static_assert(sizeof(teStateMachineStateRecord) == 48, "state record is 48 bytes");

/// A transition record of the file (16 bytes).
struct teStateMachineTransitionRecord
{
    int32_t id;
    int32_t fromId;
    int32_t toId;
    int32_t unused;
};
static_assert(sizeof(teStateMachineTransitionRecord) == 16, "transition record is 16 bytes");

class teStateMachineState;

class teStateMachineTransition
{
public:
    /// target is borrowed (a state of the same machine). The predicate is "path_<id>".
    teStateMachineTransition(teStateMachineState* target, int32_t id);

    teStateMachineState* GetTarget() const { return m_target; }
    const char* GetName() const { return m_name; }

private:
    teStateMachineState* m_target;
    char m_name[35];
};

class teStateMachineState
{
public:
    /// name must hold at most kMaxNameLength characters.
    teStateMachineState(int32_t id, const char* name);
    ~teStateMachineState();
    teStateMachineState(const teStateMachineState&) = delete;
    teStateMachineState& operator=(const teStateMachineState&) = delete;

    /// The longest state name whose function names fit their arrays.
    static const size_t kMaxNameLength = 42;

    void AddTransition(teStateMachineTransition* transition) { m_transitions.push_back(transition); }
    const std::list<teStateMachineTransition*>& GetTransitions() const { return m_transitions; }
    int32_t GetId() const { return m_id; }
    const char* GetEnterName() const { return m_onEnter; }
    const char* GetLoopName() const { return m_loop; }
    const char* GetExitName() const { return m_onExit; }

private:
    std::list<teStateMachineTransition*> m_transitions; ///< owned, in the order added
    int32_t m_id;
    char m_onEnter[51];
    char m_loop[50];
    char m_onExit[51];
};

class teStateMachine
{
public:
    /// Reads the machine file (an engine path), runs its script in a new host, sets the script's
    /// globals, builds states and transitions and joins the list of live machines. A file that
    /// cannot be used is reported on the console and leaves the machine inert. owner is borrowed:
    /// the entity the script sees as "Self".
    teStateMachine(const char* file, ParticleSystem* owner);
    /// Destroy.
    ~teStateMachine();
    teStateMachine(const teStateMachine&) = delete;
    teStateMachine& operator=(const teStateMachine&) = delete;

    /// One frame: the first calls the current state's enter function only; every later one its
    /// per-frame function and then the transitions' predicates (profiler sections "LUA" and
    /// "LUA_DURING"). Nothing for an inert machine.
    void Update();
    /// Frees states, transitions, records and the host and leaves the list of live machines.
    /// Safe to call twice.
    void Destroy();

    bool IsInert() const { return !m_host; }
    const teStateMachineState* GetCurrentState() const { return m_current; }
    size_t GetStateCount() const { return m_states.size(); }
    int GetTransitionCount() const { return m_transitionCount; }
    /// The script host; null for an inert machine.
    teLuaScript* GetScript() const { return m_host.get(); }
    /// The script's path once the file was read (before: the machine file's path).
    const char* GetPath() const { return m_path; }

private:
    /// A new script host, or null when it cannot be allocated.
    static teLuaScript* NewHost();
    /// Reads and checks the whole file; false (reported) when it cannot be used.
    bool ReadMachineFile(const char* path);
    /// The script's path: the machine file's folder and the header's script name.
    bool ReplaceFileName();
    void BuildStates();
    /// The first state of the file with the id, or null.
    teStateMachineState* FindState(int32_t id) const;
    void SetCurrentById(int32_t id);
    void AddTransition(const teStateMachineTransitionRecord& record);
    void CheckTransitions();

    std::list<teStateMachineState*> m_states; ///< owned, in file order
    std::unordered_map<int32_t, teStateMachineState*> m_statesById; ///< borrowed from m_states
    int m_transitionCount = 0;
    teStateMachineState* m_current = nullptr; ///< one of m_states
    char m_path[260] = {};
    unsigned char m_firstFrame = 1;
    std::unique_ptr<teLuaScript> m_host; ///< owned; null while inert
    teStateMachineFileHeader m_header = {};
    std::vector<teStateMachineStateRecord> m_stateRecords;
    std::vector<teStateMachineTransitionRecord> m_transitionRecords;
};

/// Re-reads and re-runs the script of every live machine in its existing Lua state; the
/// machines' current states and the globals the program set stay as they are.
void teReloadStateMachineScripts();

/// The live machines, in construction order (borrowed; each leaves the list when destroyed).
const std::vector<teStateMachine*>& teLiveStateMachines();

/// Test seam: the next machine's script host cannot be allocated, as when memory runs out.
void teFailNextStateMachineHost();
