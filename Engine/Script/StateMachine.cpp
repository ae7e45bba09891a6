/*
 * Turns a binary machine file into a graph of states and transitions, then steps that graph each
 * frame by calling Lua functions by name. Construction reads and checks the records, replaces the
 * machine path with the script path, runs the script in its own host, and builds states before the
 * transitions that look them up by id. Update calls into the current state, and a predicate that
 * returns true moves the machine to another one. Machines that get a host also join a shared list,
 * which the script reload walks.
 */
#include "Engine/Script/StateMachine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Path.h"

namespace
{
// One-shot: NewHost clears it when it fires, so a machine rejected earlier, while its file is
// read, leaves it set for the next one.
bool g_failNextHost = false;

// The local static is built on first use, so it does not depend on initialisation order between
// source files. The pointers are borrowed.
std::vector<teStateMachine*>& LiveMachines()
{
    static std::vector<teStateMachine*> machines;
    return machines;
}

/// Length of the NUL-terminated text in a fixed field, or `size` when it has no NUL.
size_t FieldLength(const char* field, size_t size)
{
    // The search stops at the field's end, so a field without a NUL is not overrun. A result equal
    // to size therefore means unterminated, which callers reject.
    const void* nul = std::memchr(field, '\0', size);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size;
}

void Warn(const char* path, const char* problem)
{
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} State machine <{f=10;}%s{end}> %s",
                                teStringToWString(path).c_str(), teStringToWString(problem).c_str());
}

void ProfilerBegin(const wchar_t* name)
{
    if (teProfiler* profiler = teProfiler::GetInstance())
        profiler->BeginSection(name);
}

void ProfilerEnd(const wchar_t* name)
{
    if (teProfiler* profiler = teProfiler::GetInstance())
        profiler->EndSection(name);
}
} // namespace

teStateMachineTransition::teStateMachineTransition(teStateMachineState* target, int32_t id)
    : m_target(target)
{
    // Any 32-bit id fits: "path_" and at most 11 characters of digits and sign.
    std::snprintf(m_name, sizeof m_name, "path_%d", static_cast<int>(id));
}

teStateMachineState::teStateMachineState(int32_t id, const char* name) : m_id(id)
{
    // With the longest name of 42 characters, "_OnEnter" gives 50 plus the NUL, exactly filling
    // the 51 bytes. A longer name would be cut and call a different Lua function, so BuildStates
    // filters names first.
    std::snprintf(m_onEnter, sizeof m_onEnter, "%s_OnEnter", name);
    std::snprintf(m_loop, sizeof m_loop, "%s_Loop", name);
    std::snprintf(m_onExit, sizeof m_onExit, "%s_OnExit", name);
}

teStateMachineState::~teStateMachineState()
{
    for (teStateMachineTransition* transition : m_transitions)
        delete transition;
}

teStateMachine::teStateMachine(const char* file, ParticleSystem* owner)
{
    if (teProfiler* profiler = teProfiler::GetInstance())
    {
        profiler->AddSection(L"LUA");
        profiler->AddSection(L"LUA_DURING");
    }
    // Returning here leaves m_host null, which is what makes the machine inert, and skips joining
    // the live list.
    if (!ReadMachineFile(file))
        return;

    m_host.reset(NewHost());
    if (!m_host)
    {
        OutputDebugStringW(L"Couldn't create script file WTF?\n");
        return;
    }
    // The host keeps this pointer, so m_path must stay unchanged while the host lives. The globals
    // are set only afterwards: top-level script code cannot use "Self" or "World" on this first
    // run, while functions called later can. A script error does not stop construction; the host
    // then ignores calls.
    m_host->LoadAndRun(m_path);
    m_host->SetResourceManager(teGetResourceManager());
    m_host->SetWindowManager(teGetWindowManager());
    m_host->SetInputManager(teGetInputManager());
    m_host->SetAudioManager(teGetAudioManager());
    m_host->SetWorld(teWorld::GetActive());
    m_host->SetSelf(owner);
    m_host->SetGameCore(teGetProcessServices().gameCore);

    BuildStates();
    SetCurrentById(m_header.initialStateId);
    for (const teStateMachineTransitionRecord& record : m_transitionRecords)
        AddTransition(record);

    m_firstFrame = 1;
    LiveMachines().push_back(this);
}

teLuaScript* teStateMachine::NewHost()
{
    if (g_failNextHost)
    {
        g_failNextHost = false;
        return nullptr;
    }
    return new (std::nothrow) teLuaScript();
}

teStateMachine::~teStateMachine()
{
    Destroy();
}

bool teStateMachine::ReadMachineFile(const char* path)
{
    if (!path)
        return false;
    // The length test leaves room for the NUL in m_path and must precede the copy below.
    if (std::strlen(path) >= sizeof m_path || !WinIsConfinedPath(std::string(path)))
    {
        Warn(path, "is not a path inside the game folder");
        return false;
    }
    std::memcpy(m_path, path, std::strlen(path) + 1);

    FILE* file = WinFopen(path, "rb");
    if (!file)
    {
        Warn(path, "not found");
        return false;
    }
    struct stat info;
    // Only a regular file has a size worth comparing with the counts; anything else is refused
    // before its header is read.
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    const uint64_t fileSize = regular ? static_cast<uint64_t>(info.st_size) : 0;
    teStateMachineFileHeader header = {};
    const bool headerRead = regular && std::fread(&header, sizeof header, 1, file) == 1;
    if (!headerRead || std::memcmp(header.magic, "TUPAKOLM", 8) != 0)
    {
        std::fclose(file);
        Warn(path, "is not a state machine file");
        return false;
    }
    // The counts come from the file: they must describe records the file really holds.
    const uint64_t needed = sizeof header + uint64_t(header.stateCount) * sizeof(teStateMachineStateRecord) +
                            uint64_t(header.transitionCount) * sizeof(teStateMachineTransitionRecord);
    const size_t scriptNameLength = FieldLength(header.scriptName, sizeof header.scriptName);
    const char* problem = nullptr;
    if (header.stateCount == 0)
        problem = "has no state";
    else if (needed > fileSize)
        problem = "is shorter than its records";
    else if (scriptNameLength == 0 || scriptNameLength == sizeof header.scriptName)
        problem = "names no script";
    // Sizing the vectors only after the length check keeps a corrupt count from forcing a huge
    // allocation. The sum is 64-bit so large counts cannot wrap: 3 states and 2 transitions need
    // 136 + 144 + 32 = 312 bytes. Extra bytes at the end are accepted.
    if (!problem)
    {
        m_stateRecords.resize(header.stateCount);
        m_transitionRecords.resize(header.transitionCount);
        // The file may have shrunk since its size was taken, so the reads are checked too. With no
        // transitions, the second read returns 0, which equals the vector's size and passes.
        const bool recordsRead =
            std::fread(m_stateRecords.data(), sizeof(teStateMachineStateRecord), m_stateRecords.size(),
                       file) == m_stateRecords.size() &&
            std::fread(m_transitionRecords.data(), sizeof(teStateMachineTransitionRecord),
                       m_transitionRecords.size(), file) == m_transitionRecords.size();
        if (!recordsRead)
            problem = "is shorter than its records";
    }
    std::fclose(file);
    if (!problem)
    {
        // ReplaceFileName takes the script name from m_header, so the header is stored first.
        m_header = header;
        if (!ReplaceFileName())
            problem = "names a script path that is too long";
    }
    if (problem)
    {
        Warn(path, problem);
        m_stateRecords.clear();
        m_transitionRecords.clear();
        return false;
    }
    return true;
}

bool teStateMachine::ReplaceFileName()
{
    // The folder is everything up to the last separator; a path without one is in the working
    // folder. The host checks that the result stays inside the game folder.
    const std::string path(m_path);
    // The separator stays with the folder: "maps/door.bin" with script "door.lua" gives
    // "maps/door.lua".
    const size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    const std::string script =
        folder + std::string(m_header.scriptName, FieldLength(m_header.scriptName, sizeof m_header.scriptName));
    if (script.size() >= sizeof m_path)
        return false;
    std::memcpy(m_path, script.c_str(), script.size() + 1);
    return true;
}

void teStateMachine::BuildStates()
{
    for (const teStateMachineStateRecord& record : m_stateRecords)
    {
        // A name filling all 44 bytes without a NUL gets length 44 and is skipped by the same test
        // as one that is merely too long.
        const size_t length = FieldLength(record.name, sizeof record.name);
        if (length > teStateMachineState::kMaxNameLength)
        {
            WindowManager::ConsolePrint(
                L"{f=14;}Warning:{end} State machine <{f=10;}%s{end}>: state %d has a name longer "
                L"than %d characters and is skipped",
                teStringToWString(m_path).c_str(), static_cast<int>(record.id),
                static_cast<int>(teStateMachineState::kMaxNameLength));
            continue;
        }
        const std::string name(record.name, length);
        // A later state with a repeated id is still owned and counted, but no lookup returns it,
        // so it never becomes current.
        m_states.push_back(new teStateMachineState(record.id, name.c_str()));
        m_statesById.emplace(record.id, m_states.back()); // the first state of an id keeps it
    }
    // The first state is the fallback: SetCurrentById changes it only when the header's initial id
    // is found. If every record was skipped, this stays null and Update does nothing.
    m_current = m_states.empty() ? nullptr : m_states.front();
}

teStateMachineState* teStateMachine::FindState(int32_t id) const
{
    const auto found = m_statesById.find(id);
    return found == m_statesById.end() ? nullptr : found->second;
}

void teStateMachine::SetCurrentById(int32_t id)
{
    if (teStateMachineState* state = FindState(id))
        m_current = state;
}

void teStateMachine::AddTransition(const teStateMachineTransitionRecord& record)
{
    // This tests the file's count, including skipped records. A lone state gets no transitions,
    // not even one to itself.
    if (m_header.stateCount < 2)
        return;
    teStateMachineState* from = FindState(record.fromId);
    teStateMachineState* to = FindState(record.toId);
    if (!from || !to)
        return; // an end that names no state: the transition cannot be taken
    from->AddTransition(new teStateMachineTransition(to, record.id));
    ++m_transitionCount;
}

void teStateMachine::Update()
{
    if (!m_host || !m_current)
        return;
    ProfilerBegin(L"LUA");
    // The first frame ends after the enter function; the loop function and predicates start on the
    // second. Later enter calls come from CheckTransitions.
    if (m_firstFrame)
    {
        m_host->CallFunction(m_current->GetEnterName());
        m_firstFrame = 0;
    }
    else
    {
        ProfilerBegin(L"LUA_DURING");
        // The loop function runs before the predicates, so they see what it changed in this frame.
        m_host->CallFunction(m_current->GetLoopName());
        ProfilerEnd(L"LUA_DURING");
        CheckTransitions();
    }
    ProfilerEnd(L"LUA");
}

void teStateMachine::CheckTransitions()
{
    if (m_transitionCount == 0)
        return;
    // Predicates are asked in file order and the first true one wins. A missing or failing
    // predicate counts as false.
    for (teStateMachineTransition* transition : m_current->GetTransitions())
    {
        if (!m_host->CallBoolFunction(transition->GetName()))
            continue;
        // If A has path_7 leading to B, a true path_7 runs A_OnExit, then B_OnEnter; B_Loop waits
        // for the next frame. "World" is refreshed between the two, so the enter function sees the
        // world active now.
        m_host->CallFunction(m_current->GetExitName());
        m_current = transition->GetTarget();
        m_host->SetWorld(teWorld::GetActive());
        m_host->CallFunction(m_current->GetEnterName());
        // Returning limits a frame to one transition and stops walking the list of a state that is
        // no longer current.
        return;
    }
}

void teStateMachine::Destroy()
{
    // Each state deletes its own transitions; their targets are only borrowed, so the order of
    // deletion does not matter. A second call finds empty containers, a null host and no list
    // entry.
    for (teStateMachineState* state : m_states)
        delete state;
    m_states.clear();
    m_statesById.clear();
    m_current = nullptr;
    m_transitionCount = 0;
    m_stateRecords.clear();
    m_transitionRecords.clear();
    m_host.reset(); // closes the host's state
    // Only this machine leaves the list: the others keep their reload.
    std::vector<teStateMachine*>& live = LiveMachines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<teStateMachine*>& teLiveStateMachines()
{
    return LiveMachines();
}

void teReloadStateMachineScripts()
{
    // The count is taken once: a script that builds machines while it reruns does not extend it.
    const size_t count = LiveMachines().size();
    // Indexing, with the size read again each time, copes with a rerun script that grows or
    // shrinks the list, where iterators could be invalidated.
    for (size_t i = 0; i < count && i < LiveMachines().size(); ++i)
        if (teLuaScript* host = LiveMachines()[i]->GetScript())
            host->Rerun();
}

void teFailNextStateMachineHost()
{
    g_failNextHost = true;
}
