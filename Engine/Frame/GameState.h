// Game states: every screen of the program (boot, logos, menus, levels, editor and demonstration
// states) is an object of a class derived from GameState. States are never allocated: each class
// has one static object, and the GameStateManager moves pointers to them on and off its stack.
//
// A state may build its level on a second thread (StartLoading) while a separate loading world
// is shown; its own Update must then call UpdateLoading every frame, which notices the thread's
// end without waiting and resumes the state. The services the loader shares with the main thread
// (pool, entity ids, resources, the world being filled, the console, the random generator) guard
// themselves; the main thread leaves the garbage of the world being filled alone while loading.
// A state that is left while its loader runs stops it with StopLoading: the procedure is asked to
// give up (IsLoadingCancelled) and waited for, so the world it fills is never deleted under it.
#pragma once

#include <atomic>

#include "Platform/Win32/Thread.h"

class teBasicCamera;
class teWorld;

class GameState
{
public:
    GameState();
    virtual ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    /// On push: builds the state's world, GUI container, camera and content and pushes the world
    /// and the container on GameCore's stacks.
    virtual void Load() = 0;
    /// Right after Load.
    virtual void Init() = 0;
    /// When the state becomes the top (after Init, when the state above was popped, when a
    /// background load ends); hands camera and world to the renderer.
    virtual void Resume() = 0;
    /// Once per frame on the top state, before the device test.
    virtual void HandleInput() = 0;
    /// Once per frame on the top state while the device is usable; dt in seconds, unscaled.
    virtual void Update(float dt) = 0;
    /// The top state's 2-D drawing, from the renderer's draw.
    virtual void Draw() = 0;
    /// Before another state is pushed on this one, and before this one is popped.
    virtual void Pause() = 0;
    /// On pop, after Pause.
    virtual void Free() = 0;
    /// On pop, after Free: pops and deletes the state's GUI container and world.
    virtual void Unload() = 0;

    /// Starts background loading: a loading world (and a 16:9 camera at its origin) when the
    /// state has none, the HUD hidden and frozen, the procedure on a new thread, the frame clock
    /// told to forget the long frame, the loading world handed to the renderer. When no thread
    /// can be made the procedure runs at once on this thread and the load ends at the next
    /// UpdateLoading, as it would have with a thread.
    void StartLoading(LPTHREAD_START_ROUTINE procedure);
    /// Nothing unless loading: updates the loading world, then tests the thread without waiting;
    /// when it has ended: loading := false, the handle is closed and the state resumes.
    void UpdateLoading(float dt);
    /// Nothing unless loading: asks the procedure to give up, waits for its thread to end and
    /// closes the handle; loading := false without a Resume. Main thread.
    void StopLoading();
    /// True once StopLoading has asked the running procedure to give up (read by the procedure).
    bool IsLoadingCancelled() const { return m_cancelLoading.load(); }
    /// Deletes the loading world (and its camera); never while loading. Main thread.
    void FreeLoadingWorld();

    bool IsLoading() const { return m_loading; }
    teBasicCamera* GetCamera() const { return m_camera; }
    teWorld* GetWorld() const { return m_world; }
    teBasicCamera* GetLoadingCamera() const { return m_loadingCamera; }
    teWorld* GetLoadingWorld() const { return m_loadingWorld; }

protected:
    bool m_loading = false;
    HANDLE m_loaderThread = nullptr;
    teBasicCamera* m_camera = nullptr; ///< the state's camera (owned by its world)
    teWorld* m_world = nullptr;        ///< the state's own world, when it has one
    teBasicCamera* m_loadingCamera = nullptr; ///< owned by the loading world
    teWorld* m_loadingWorld = nullptr;        ///< owned; made by the first StartLoading

private:
    bool m_loadedInPlace = false; ///< the procedure ran on the main thread (no thread available)
    std::atomic<bool> m_cancelLoading{false};
};

/// A state whose every operation does nothing.
class GameStateTemplate : public GameState
{
public:
    void Load() override {}
    void Init() override {}
    void Resume() override {}
    void HandleInput() override {}
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override {}
};

/// The one template state object (nothing enters it).
extern GameStateTemplate g_gameStateTemplate;
