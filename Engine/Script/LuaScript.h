// The Lua script host: the engine's one way of running Lua.
//
// A host owns one Lua state and the text of one script file. LoadAndRun makes a fresh state, reads
// the file, binds the program's functions, classes and constant tables into the state and runs the
// text once. Scripts are data: no standard Lua library is opened, so a script reaches the engine
// only through what is bound here, and only script text is accepted (precompiled chunks are
// refused). State machines keep their host alive and call named Lua functions every frame.
//
// Every failure (a missing file, a syntax or run-time error in the script, a failing or missing
// Lua function, a wrong argument to a bound function) becomes a line in the console's History and
// never an exception for the caller. A host is used by one thread at a time; hosts share nothing,
// so the map loader may run its hosts on the background loading thread.
//
// Each state has a budget (teLuaBudget): while a run or call is in progress its allocator refuses
// Lua code blocks past the memory limit and a count hook stops it after the instruction limit. Either stop
// is an ordinary script error ("path:line: message" on the console); the state stays usable, the
// frame goes on and later scripts run. Outside runs and calls nothing is refused, since an error
// there would have no protected call to return to.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct lua_State;

class GameCore;
class InputManager;
class ParticleSystem;
class ResourceManager;
class WindowManager;
class teAudioManager;
class teWorld;

/// The limits of one Lua state and what it has used so far. Owned beside the state it serves and
/// must outlive it. The defaults are far above what the game's scripts need (a few hundred KB, a
/// few thousand instructions a call) and far below what would stall the frame or exhaust memory.
struct teLuaBudget
{
    static constexpr size_t kMemoryLimit = 256u << 20;   ///< bytes a state may hold during a run
    static constexpr long kInstructionLimit = 50000000;  ///< Lua instructions per run or call
    static constexpr int kHookPeriod = 1000;             ///< instructions between count-hook checks

    size_t memoryLimit = kMemoryLimit;
    long instructionLimit = kInstructionLimit;
    size_t memoryUsed = 0;      ///< bytes the state holds now
    long instructionsRun = 0;   ///< in the current run or call, counted in whole hook periods
    bool enforced = false;      ///< set only while a protected run or call is in progress
    bool refused = false;       ///< the allocator refused a block in the current run or call
    char refusedAt[96] = {};    ///< "path:line" of the Lua code whose block was refused
    lua_State* state = nullptr; ///< the state whose stack a refusal is located on (borrowed)
};

class teLuaScript
{
public:
    /// A fresh host: no Lua state, no text, the run-ok flag set.
    teLuaScript();
    /// Closes the state if it is still open.
    ~teLuaScript();
    teLuaScript(const teLuaScript&) = delete;
    teLuaScript& operator=(const teLuaScript&) = delete;

    /// Runs the script at the (engine) path once: new state, read the file, register everything,
    /// load the text and run it. Prints "DIDN'T FAIL" on success; on a Lua error prints the
    /// message and clears the run-ok flag (the state stays open for the caller to close).
    /// Returns false when no script text could be run: no Lua state, a path outside the game
    /// folder, or a file that cannot be read (each reported on the console, the run-ok flag
    /// cleared except for the missing state). A Lua error in the text still returns true.
    /// The path is borrowed: its characters must outlive every later ReadFile or Rerun.
    /// Call once per host (a second call asserts and closes the first state).
    bool LoadAndRun(const char* path);
    /// (Re)reads the file named by the script path into the script text. A file that cannot be
    /// read leaves the previous text (none on first use) and returns false. Reads at most the size
    /// the file had when opened, so a file that grows meanwhile cannot overrun the text.
    bool ReadFile();
    /// When a state is open: closes it and frees the text. Otherwise does nothing. The run-ok flag
    /// keeps its value.
    void Close();

    /// Calls the global Lua function `name` with no arguments, results dropped. Does nothing
    /// while the run-ok flag is clear. A missing or failing function prints two console lines
    /// ("lua runtime error [function name()]" and the Lua message); the Lua stack is left as it
    /// was before the call.
    void CallFunction(const char* name);
    /// Calls the global Lua function `name` with no arguments and returns its Boolean result;
    /// false when the run-ok flag is clear, the call fails (printed as CallFunction does) or the
    /// result is not a Boolean ("unable to make cast [function name()]").
    bool CallBoolFunction(const char* name);

    /// Re-reads the script file and runs the text again in the existing state, redefining the
    /// script's globals and functions (a file that can no longer be read runs the previous text).
    /// Prints "DIDN'T FAIL" or the Lua message; neither flag changes. Does nothing without an
    /// open state or any text. Used by teReloadStateMachineScripts.
    void Rerun();

    /// Each setter stores the object (borrowed, not retained beyond the state) and assigns it to
    /// the Lua global of the same meaning: "InputManager", "WindowManager", "ResourceManager",
    /// "AudioManager", "World", "Self", "GameCore". Scripts see an opaque value that they can hold
    /// and compare, nothing more. Without an open state only the field is written.
    void SetInputManager(InputManager* inputManager);
    void SetWindowManager(WindowManager* windowManager);
    void SetResourceManager(ResourceManager* resourceManager);
    void SetAudioManager(teAudioManager* audioManager);
    void SetWorld(teWorld* world);
    void SetSelf(ParticleSystem* self);
    void SetGameCore(GameCore* gameCore);

    bool IsStateOpen() const { return m_stateOpen != 0; }
    bool IsRunOk() const { return m_runOk != 0; }
    /// The state made by LoadAndRun (left as it was by Close; only valid while IsStateOpen).
    lua_State* GetState() const { return m_state; }
    /// The script text with its terminating NUL; null before the first successful read.
    const char* GetScriptText() const { return m_scriptText.get(); }
    const char* GetScriptPath() const { return m_scriptPath; }
    /// The state's limits and what it uses (memoryUsed is the bytes the state holds now).
    const teLuaBudget& GetBudget() const { return m_budget; }

    InputManager* GetInputManager() const { return m_inputManager; }
    WindowManager* GetWindowManager() const { return m_windowManager; }
    ResourceManager* GetResourceManager() const { return m_resourceManager; }
    teAudioManager* GetAudioManager() const { return m_audioManager; }
    teWorld* GetWorld() const { return m_world; }
    ParticleSystem* GetSelf() const { return m_self; }
    GameCore* GetGameCore() const { return m_gameCore; }

    /// Registration steps of LoadAndRun, in this order (each commits to the state's globals).
    /// Free functions: CreateEntity, PrintOut and the TUPA maths helpers.
    void RegisterFunctions();
    /// Classes: COORD, Random, BoundingSphere/BoundingBox/AABB, and the opaque maths types.
    void RegisterClasses();
    /// Level functions: teSpawnStaticMesh, teCreatePhysicsLineSegmentsFromFile.
    void RegisterLevelFunctions();
    /// The 26 constant tables (Resource, Key, Mouse, ...).
    void RegisterEnums();

private:
    /// Loads the text in text mode and runs it; prints the outcome. True when both succeeded.
    bool RunText();
    /// Prints the value on top of the Lua stack as an error message; a memory error of the budget
    /// gets the place where the script was.
    void PrintTopError() const;
    void SetGlobalHandle(const char* name, void* object);

    InputManager* m_inputManager = nullptr;       ///< borrowed
    WindowManager* m_windowManager = nullptr;     ///< borrowed
    ResourceManager* m_resourceManager = nullptr; ///< borrowed
    teAudioManager* m_audioManager = nullptr;     ///< borrowed
    GameCore* m_gameCore = nullptr;               ///< borrowed
    teWorld* m_world = nullptr;                   ///< borrowed
    ParticleSystem* m_self = nullptr;             ///< borrowed
    const char* m_scriptPath = nullptr;           ///< borrowed from the caller, never copied
    lua_State* m_state = nullptr;                 ///< owned while m_stateOpen is set
    unsigned char m_stateOpen = 0;
    unsigned char m_runOk = 1;
    std::unique_ptr<char[]> m_scriptText;         ///< owned; the file plus a NUL
    size_t m_scriptSize = 0;                      ///< bytes of m_scriptText before the NUL
    teLuaBudget m_budget;                         ///< the limits of m_state
};

/// A new Lua state (null when out of memory) whose userdata is 16-byte aligned, as luabind's
/// objects need; nothing opened or registered in it, and no limits.
lua_State* teNewLuaState();
/// Puts a state made by teNewLuaState under the budget (borrowed, must outlive the state): its
/// blocks are counted from here on, as many as it holds already, and its count hook is set.
void teSetLuaBudget(lua_State* state, teLuaBudget* budget);

/// Formats the Lua error value on top of the stack as console text (not removed): a string or
/// number as it stands, anything else as "(error object is a <type> value)".
std::string teLuaErrorText(lua_State* state);
