#include "Engine/Script/LuaScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"

namespace
{
/// luabind keeps a few process-wide tables (class ids, the cast graph) that registration touches;
/// hosts on the loader thread and the main thread register one at a time.
std::mutex g_registrationLock;

void PrintNarrow(const std::string& text)
{
    WindowManager::ConsolePrint(L"%s", teStringToWString(text).c_str());
}

// luabind builds its objects inside Lua userdata and needs them 16-byte aligned, while Lua puts
// a userdata's bytes right after its header (which leaves them 8 bytes off 16 with the standard
// allocator). The host's allocator therefore hands Lua blocks that start a few bytes (the lead)
// into a 16-byte aligned allocation, the lead chosen so that userdata bytes land aligned.
const size_t kLuaAlignment = 16;
/// Largest script read: thousands of times the game's largest; a larger file is refused unread.
const long kMaxScriptBytes = 16l << 20;

/// Lua's allocation contract (ptr null: osize is a type tag; nsize 0: free; shrinking never
/// fails), over aligned blocks offset by `lead`.
void* AllocateWithLead(size_t lead, void* ptr, size_t osize, size_t nsize)
{
    char* block = ptr ? static_cast<char*>(ptr) - lead : nullptr;
    if (nsize == 0)
    {
        std::free(block);
        return nullptr;
    }
    if (ptr && nsize <= osize)
        return ptr; // shrinking keeps the block
    void* fresh = nullptr;
    if (nsize > SIZE_MAX - lead || posix_memalign(&fresh, kLuaAlignment, nsize + lead) != 0)
        return nullptr;
    char* bytes = static_cast<char*>(fresh) + lead;
    if (ptr)
    {
        std::memcpy(bytes, ptr, osize);
        std::free(block);
    }
    return bytes;
}

/// The lead that puts userdata bytes on a 16-byte boundary: measured once on a probe state made
/// with no lead, where the last block allocated is the probe userdata's.
size_t LuaBlockLead()
{
    static const size_t lead = [] {
        struct Probe
        {
            char* last = nullptr;
        } probe;
        lua_State* state = lua_newstate(
            [](void* ud, void* ptr, size_t osize, size_t nsize) -> void* {
                void* result = AllocateWithLead(0, ptr, osize, nsize);
                if (result)
                    static_cast<Probe*>(ud)->last = static_cast<char*>(result);
                return result;
            },
            &probe);
        if (!state)
            return size_t(0);
        const char* bytes = static_cast<const char*>(lua_newuserdata(state, 16));
        const size_t offset = static_cast<size_t>(bytes - probe.last) % kLuaAlignment;
        lua_close(state);
        return (kLuaAlignment - offset) % kLuaAlignment;
    }();
    return lead;
}

/// Whether a Lua function (not a bound C++ one, not the parser) is running on the state; if so
/// writes its "path:line" into `out`. Reads only the call record and the function's line table
/// and allocates nothing, so the allocator may call it on a block it would refuse.
bool LocateRunningLua(lua_State* state, char* out, size_t size)
{
    lua_Debug ar;
    if (!lua_getstack(state, 0, &ar) || !lua_getinfo(state, "Sl", &ar) || ar.currentline <= 0)
        return false;
    std::snprintf(out, size, "%s:%d", ar.short_src, ar.currentline);
    return true;
}

/// True when growing a block by `growth` bytes would take the budget's state past its limit.
bool OverBudget(const teLuaBudget& budget, size_t growth)
{
    return budget.memoryUsed > budget.memoryLimit || growth > budget.memoryLimit - budget.memoryUsed;
}

/// The host's allocator: aligned blocks, counted against the budget (the user data, null for a
/// state without limits). A growth past the limit is refused while a run or call is in progress
/// and Lua code is running; Lua then collects garbage, asks once more and raises "not enough
/// memory". A bound C++ function's few blocks are never refused: Lua's error would leave its C++
/// frames without their destructors. The Lua code after it meets the limit instead.
void* LuaAllocate(void* userData, void* ptr, size_t osize, size_t nsize)
{
    teLuaBudget* budget = static_cast<teLuaBudget*>(userData);
    const size_t held = ptr ? osize : 0;
    if (budget && budget->enforced && nsize > held && OverBudget(*budget, nsize - held) &&
        LocateRunningLua(budget->state, budget->refusedAt, sizeof(budget->refusedAt)))
    {
        budget->refused = true;
        return nullptr;
    }
    void* result = AllocateWithLead(LuaBlockLead(), ptr, osize, nsize);
    if (budget && (result || nsize == 0))
        budget->memoryUsed = budget->memoryUsed - held + nsize;
    return result;
}

/// Every kHookPeriod instructions: stops a run or call that has spent its instruction budget with
/// an error located at the running line, as the Lua run-time's own errors are.
void CountHook(lua_State* state, lua_Debug* ar)
{
    void* userData = nullptr;
    lua_getallocf(state, &userData);
    teLuaBudget* budget = static_cast<teLuaBudget*>(userData);
    if (!budget || !budget->enforced)
        return;
    budget->instructionsRun += teLuaBudget::kHookPeriod;
    if (budget->instructionsRun <= budget->instructionLimit)
        return;
    // The message itself must not be refused; the run ends here in any case.
    budget->enforced = false;
    lua_getinfo(state, "Sl", ar);
    lua_pushfstring(state, "%s:%d: script stopped after %d instructions", ar->short_src,
                    ar->currentline, static_cast<int>(budget->instructionLimit));
    lua_error(state);
}

/// The span of one protected run or call: the budget is enforced and its counts start afresh.
class BudgetSpan
{
public:
    explicit BudgetSpan(teLuaBudget& budget) : m_budget(budget)
    {
        budget.instructionsRun = 0;
        budget.refused = false;
        budget.refusedAt[0] = '\0';
        budget.enforced = true;
    }
    ~BudgetSpan() { m_budget.enforced = false; }
    BudgetSpan(const BudgetSpan&) = delete;
    BudgetSpan& operator=(const BudgetSpan&) = delete;

private:
    teLuaBudget& m_budget;
};

int LuaPanic(lua_State* state)
{
    // An error outside any protected call (only running out of memory while binding); Lua ends
    // the process after this returns.
    const char* text = lua_tostring(state, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", text ? text : "(no message)");
    return 0;
}
} // namespace

lua_State* teNewLuaState()
{
    LuaBlockLead();
    lua_State* state = lua_newstate(&LuaAllocate, nullptr);
    if (state)
        lua_atpanic(state, &LuaPanic);
    return state;
}

void teSetLuaBudget(lua_State* state, teLuaBudget* budget)
{
    // Lua counts the bytes of its live blocks exactly as its allocator is told them, so the
    // budget takes over the count where the state stands.
    budget->memoryUsed = static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024u +
                         static_cast<size_t>(lua_gc(state, LUA_GCCOUNTB, 0));
    budget->state = state;
    lua_setallocf(state, &LuaAllocate, budget);
    lua_sethook(state, &CountHook, LUA_MASKCOUNT, teLuaBudget::kHookPeriod);
}

std::string teLuaErrorText(lua_State* state)
{
    if (lua_gettop(state) < 1)
        return "(no error object)";
    if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER)
    {
        // A copy keeps a number on the stack a number.
        lua_pushvalue(state, -1);
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        std::string result(text, length);
        lua_pop(state, 1);
        return result;
    }
    return std::string("(error object is a ") + luaL_typename(state, -1) + " value)";
}

teLuaScript::teLuaScript() = default;

teLuaScript::~teLuaScript()
{
    Close();
}

bool teLuaScript::LoadAndRun(const char* path)
{
    teAssert(path != nullptr, "LoadAndRun without a script path");
    if (m_stateOpen)
    {
        // A host runs once; a second run starts over rather than losing the earlier state.
        teAssert(!m_stateOpen, "LoadAndRun on a host whose state is still open");
        Close();
        m_runOk = 1;
    }
    m_scriptPath = path;
    lua_State* state = teNewLuaState();
    if (!state)
        return false;
    m_state = state;
    m_stateOpen = 1;
    teSetLuaBudget(m_state, &m_budget);

    if (!ReadFile())
    {
        // Nothing to run: reported like a failed load, and the caller learns it from the result.
        m_runOk = 0;
        return false;
    }

    try
    {
        std::lock_guard<std::mutex> hold(g_registrationLock);
        luabind::open(m_state);
        RegisterFunctions();
        RegisterClasses();
        RegisterLevelFunctions();
        RegisterEnums();
    }
    catch (const std::exception& e)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Lua bindings could not be registered: %s",
                                    teStringToWString(e.what()).c_str());
        m_runOk = 0;
        lua_settop(m_state, 0);
        return false;
    }

    if (!RunText())
        m_runOk = 0;
    return true;
}

bool teLuaScript::ReadFile()
{
    if (!m_scriptPath)
        return false;
    const std::wstring widePath = teStringToWString(m_scriptPath);
    if (!WinIsConfinedPath(std::string(m_scriptPath)))
    {
        WindowManager::ConsolePrint(
            L"{f=12;}Error:{end} Lua script <{f=10;}%s{end}> lies outside the game folder",
            widePath.c_str());
        return false;
    }
    FILE* file = nullptr;
    uint64_t size = 0;
    const WinFileRefusal refusal = WinOpenRegularFile(WinResolvePath(std::string(m_scriptPath)),
                                                      static_cast<uint64_t>(kMaxScriptBytes), &file, &size);
    if (refusal == WinFileRefusal::TooLarge)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Lua script <{f=10;}%s{end}> is larger than %ld bytes; it "
                                    L"is not read",
                                    widePath.c_str(), kMaxScriptBytes);
        return false;
    }
    if (refusal != WinFileRefusal::None)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Lua script <{f=10;}%s{end}> cannot be read",
                                    widePath.c_str());
        return false;
    }
    char* text = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (!text)
    {
        std::fclose(file);
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} Lua script <{f=10;}%s{end}> cannot be read",
                                    widePath.c_str());
        return false;
    }
    // At most the size learnt above: a file that grows while it is read is cut there.
    size_t used = 0;
    const size_t capacity = static_cast<size_t>(size);
    while (used < capacity)
    {
        const size_t got = std::fread(text + used, 1, capacity - used, file);
        if (got == 0)
            break;
        used += got;
    }
    text[used] = '\0';
    std::fclose(file);
    m_scriptText.reset(text);
    m_scriptSize = used;
    return true;
}

void teLuaScript::Close()
{
    if (!m_stateOpen)
        return;
    lua_close(m_state);
    m_scriptText.reset();
    m_scriptSize = 0;
    m_stateOpen = 0;
}

bool teLuaScript::RunText()
{
    const int top = lua_gettop(m_state);
    // The chunk is named after the script's path, so every message says where it comes from
    // ("Resources\LUAScript\x.lua:3: ..."). Text mode only: a precompiled chunk is refused, as
    // Lua does not verify bytecode. The text ends at its first NUL, as a C string does.
    const std::string chunkName = std::string("@") + m_scriptPath;
    bool ok = false;
    try
    {
        int status = LUA_OK;
        {
            BudgetSpan span(m_budget);
            status = luaL_loadbufferx(m_state, m_scriptText.get(), std::strlen(m_scriptText.get()),
                                      chunkName.c_str(), "t");
            if (status == LUA_OK)
                status = lua_pcall(m_state, 0, LUA_MULTRET, 0);
        }
        ok = status == LUA_OK;
        if (ok)
            WindowManager::ConsolePrint(L"DIDN'T FAIL");
        else
            PrintTopError();
    }
    catch (const std::exception& e)
    {
        PrintNarrow(e.what());
    }
    catch (...)
    {
        PrintNarrow("unknown error in a Lua script");
    }
    lua_settop(m_state, top);
    return ok;
}

void teLuaScript::PrintTopError() const
{
    const std::string text = teLuaErrorText(m_state);
    if (!m_budget.refused || text != "not enough memory")
    {
        PrintNarrow(text);
        return;
    }
    // Lua's memory error carries no place; the allocator noted where the script was.
    const std::string where = m_budget.refusedAt[0] ? m_budget.refusedAt : m_scriptPath;
    PrintNarrow(where + ": not enough memory (a script may hold " +
                std::to_string(m_budget.memoryLimit >> 20) + " MB)");
}

void teLuaScript::Rerun()
{
    if (!m_stateOpen)
        return;
    ReadFile();
    if (!m_scriptText)
        return;
    RunText();
}

void teLuaScript::CallFunction(const char* name)
{
    if (!m_runOk || !m_stateOpen || !name)
        return;
    const int top = lua_gettop(m_state);
    // The call looks its name up as a Lua string outside any protected call, where a refused
    // block would end the process; held here, that string already exists.
    lua_pushstring(m_state, name);
    const int base = lua_gettop(m_state);
    try
    {
        BudgetSpan span(m_budget);
        luabind::call_function<void>(m_state, name);
    }
    catch (const std::exception& e)
    {
        WindowManager::ConsolePrint(L"%s [function %s()]", teStringToWString(e.what()).c_str(),
                                    teStringToWString(name).c_str());
        if (lua_gettop(m_state) > base)
            PrintTopError();
    }
    catch (...)
    {
        PrintNarrow(std::string("unknown error [function ") + name + "()]");
    }
    lua_settop(m_state, top);
}

bool teLuaScript::CallBoolFunction(const char* name)
{
    if (!m_runOk || !m_stateOpen || !name)
        return false;
    const int top = lua_gettop(m_state);
    // The call looks its name up as a Lua string outside any protected call, where a refused
    // block would end the process; held here, that string already exists.
    lua_pushstring(m_state, name);
    const int base = lua_gettop(m_state);
    bool result = false;
    try
    {
        BudgetSpan span(m_budget);
        result = luabind::call_function<bool>(m_state, name);
    }
    catch (const std::exception& e)
    {
        // A failed call leaves its message on the stack; a result that is not a Boolean has
        // already been popped and has no message of its own.
        WindowManager::ConsolePrint(L"%s [function %s()]", teStringToWString(e.what()).c_str(),
                                    teStringToWString(name).c_str());
        if (lua_gettop(m_state) > base)
            PrintTopError();
        result = false;
    }
    catch (...)
    {
        PrintNarrow(std::string("unknown error [function ") + name + "()]");
        result = false;
    }
    lua_settop(m_state, top);
    return result;
}

void teLuaScript::SetGlobalHandle(const char* name, void* object)
{
    if (!m_stateOpen)
        return;
    // The classes behind the globals have no Lua binding: a light userdata is a value a script
    // can keep and compare with ==, and can do nothing else with.
    if (object)
        lua_pushlightuserdata(m_state, object);
    else
        lua_pushnil(m_state);
    lua_setglobal(m_state, name);
}

void teLuaScript::SetInputManager(InputManager* inputManager)
{
    m_inputManager = inputManager;
    SetGlobalHandle("InputManager", inputManager);
}

void teLuaScript::SetWindowManager(WindowManager* windowManager)
{
    m_windowManager = windowManager;
    SetGlobalHandle("WindowManager", windowManager);
}

void teLuaScript::SetResourceManager(ResourceManager* resourceManager)
{
    m_resourceManager = resourceManager;
    SetGlobalHandle("ResourceManager", resourceManager);
}

void teLuaScript::SetAudioManager(teAudioManager* audioManager)
{
    m_audioManager = audioManager;
    SetGlobalHandle("AudioManager", audioManager);
}

void teLuaScript::SetWorld(teWorld* world)
{
    m_world = world;
    SetGlobalHandle("World", world);
}

void teLuaScript::SetSelf(ParticleSystem* self)
{
    m_self = self;
    SetGlobalHandle("Self", self);
}

void teLuaScript::SetGameCore(GameCore* gameCore)
{
    m_gameCore = gameCore;
    SetGlobalHandle("GameCore", gameCore);
}
