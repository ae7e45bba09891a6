// GameCore: the application object. The entry function builds one on its stack and calls
// Initialize, Run and Quit. GameCore creates every manager in a fixed order and publishes each
// through a process-wide pointer, runs the message loop with one frame whenever the queue is
// empty, keeps the stacks of worlds and GUI containers (their tops are the active world and the
// active GUI container), holds the time scale that slows only the world, and tears everything down
// in a fixed order. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Core/ProcessServices.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"

class InputManager;
class ResourceManager;
class WindowManager;
class teAudioManager;
class teFrameTimer;
class teGuiContainer;
class teMessageSystem;
class teNetwork;
class teProfiler;
class teRandom;
class teRenderer;
class tePPServer;
class tePostprocessing;
class teTimer;
class teWorld;

class GameCore
{
public:
    /// Time scale 1, counter 0, no managers, empty stacks, not running.
    GameCore();
    /// Frees only the stacks' storage; Shutdown destroys what they held.
    virtual ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    /// Every manager in the fixed order (window and device fourth).
    virtual void CreateManagers();
    /// ChangeState to the game's first state (teFrameHooks::firstState); the stack is empty, so it
    /// is pushed at once.
    virtual void PushFirstState();
    /// Keyboard and mouse on the window; the audio manager with 100 channels.
    virtual void InitDevices();
    /// Input, audio, the post-processing server and the message queue, each in its profiler section.
    virtual void UpdateSystems();
    /// The console's keyboard poll; the active world's garbage collection.
    virtual void PostUpdate();
    /// Every manager destroyed in the fixed order; prints the run time to the debugger output.
    virtual void Shutdown();
    virtual void PreShutdown() {}
    virtual void StartPostprocessServer();
    virtual void UpdatePostprocessServer();
    virtual void StopPostprocessServer();
    /// The debug keys (tab held). True when the frame must end here (a window-mode switch).
    virtual bool HandleDebugKeys();
    /// One frame (see GameCore.cpp for its fifteen steps).
    virtual void RunFrame();
    /// CreateManagers, InitDevices, StartPostprocessServer, PushFirstState; then running.
    virtual void Initialize();
    /// The message loop: every waiting message is handled before the next frame; returns when
    /// WM_QUIT has been taken.
    virtual void Run();
    /// PreShutdown, StopPostprocessServer, Shutdown.
    virtual void Quit();

    /// The measured duration of the last completed frame, in seconds.
    float GetFrameTime() const;
    /// Multiplies the world's time step (the HUD's bullet time sets 0.25).
    void SetTimeScale(float scale) { m_timeScale = scale; }
    void ResetTimeScale() { m_timeScale = 1.f; }
    float GetTimeScale() const { return m_timeScale; }

    /// The world becomes the active world (the stack owns it from now on).
    void PushWorld(teWorld* world);
    /// Deletes the top world (nothing on an empty stack); the active world becomes the new top
    /// or null.
    void PopWorld();
    /// A new empty container, made the active one; owned by the stack.
    teGuiContainer* PushGuiContainer();
    /// Destroys the top container (nothing on an empty stack); the new top becomes active or null.
    void PopGuiContainer();
    teWorld* GetActiveWorld() const { return m_worlds.empty() ? nullptr : m_worlds.back(); }
    teGuiContainer* GetActiveGuiContainer() const { return m_guiContainers.empty() ? nullptr : m_guiContainers.back(); }
    size_t GetWorldCount() const { return m_worlds.size(); }
    size_t GetGuiContainerCount() const { return m_guiContainers.size(); }

    /// Frames that got past the debug keys.
    uint32_t GetFrameCount() const { return m_frameCounter; }
    teFrameTimer* GetFrameTimer() const { return m_frameClock; }
    bool IsRunning() const { return m_running != 0; }

protected:
    uint32_t m_frameCounter = 0;
    MSG m_message = {};
    WindowManager* m_windowManager = nullptr;     ///< owned
    InputManager* m_inputManager = nullptr;       ///< owned
    teRenderer* m_renderer = nullptr;             ///< owned
    ResourceManager* m_resourceManager = nullptr; ///< owned
    teAudioManager* m_audioManager = nullptr;     ///< owned
    teNetwork* m_network = nullptr;               ///< owned
    teMessageSystem* m_messageSystem = nullptr;   ///< the static instance
    std::vector<teWorld*> m_worlds;               ///< owned; top = last
    std::vector<teGuiContainer*> m_guiContainers; ///< owned; top = last
    tePPServer* m_ppServer = nullptr;             ///< owned
    float m_timeScale = 1.f;
    teFrameTimer* m_frameClock = nullptr; ///< owned
    uint8_t m_running = 0;
    teProfiler* m_profiler = nullptr; ///< the singleton, once created

private:
    void UpdateWorldStep(bool loading);
    /// The renderer's update and draw; without a renderer, the 2-D layers on a cleared buffer.
    void DrawFrame();
    /// Over the final image: the active GUI container, the top state, the editor's panel.
    static void DrawLayers();
    /// The renderer reaches the window manager and the 2-D layers through its links.
    static void InstallRendererLinks();
};

/// The application object (null before CreateManagers and after the destructor).
GameCore* teGetGameCore();
/// The active GUI container (the top of GameCore's stack), or null.
teGuiContainer* teGetActiveGuiContainer();
