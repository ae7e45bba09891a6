/*
 * Builds the engine's subsystems, runs the main loop over them and takes them down again.
 * Initialize comes first, then Run, which alternates between window messages and frames, then
 * Quit. Most subsystems are held twice, as a member and as a process-wide pointer that other code
 * reads, so both have to be set and cleared together. Worlds and GUI containers live on two stacks
 * owned by this class; pushing makes the new entry active, and popping deletes the top and
 * activates what lies below.
 */
#include "Engine/Frame/GameCore.h"

#include "Engine/Frame/ConsoleCommands.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/ProfilerOverlay.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/GBuffer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Frame/Network.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/Video.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/WindowsConsole.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderRegistries.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
// Set in CreateManagers and cleared by the destructor, not by Shutdown.
GameCore* g_gameCore = nullptr;
// Follows the top of m_guiContainers for code that has no GameCore at hand, such as DrawLayers;
// each push and pop must refresh it.
teGuiContainer* g_activeGuiContainer = nullptr;
/// The run stopwatch, the input manager, the random generators and the frame clock, published
/// for the floors below.
teProcessServices& Published() { return teGetProcessServices(); }

constexpr uint16_t kPostprocessPort = 19888;
constexpr float kPhysicsDebugStep = 0.016666668f; ///< one fixed step of 1/60 s
constexpr int32_t kDebugEntity = 72;
constexpr uint32_t kSleepCode = 0xF00DF00Du;
constexpr uint32_t kWakeCode = 0xF11DF11Du;

/// A step of the frame between BeginSection and EndSection of its profiler section.
template <class Step>
void InSection(teProfiler* profiler, const wchar_t* name, Step step)
{
    // Without a profiler only the markers are dropped; the step runs either way.
    if (profiler)
        profiler->BeginSection(name);
    step();
    if (profiler)
        profiler->EndSection(name);
}
} // namespace

GameCore* teGetGameCore()
{
    return g_gameCore;
}


teGuiContainer* teGetActiveGuiContainer()
{
    return g_activeGuiContainer;
}




GameCore::GameCore()
{
    // The renderer's classes take their places in the scene's registries.
    teRegisterRenderClasses();
    m_timeScale = 1.f;
    m_frameCounter = 0;
    m_running = 0;
}

// Clears the global only while it still names this object, so destroying an older core leaves a
// newer one published. The subsystems are freed in Shutdown, not here.
GameCore::~GameCore()
{
    if (g_gameCore == this)
        g_gameCore = nullptr;
}

float GameCore::GetFrameTime() const
{
    // Before CreateManagers has made the clock and after Shutdown has deleted it, callers get a
    // time step of 0.
    return m_frameClock ? m_frameClock->GetFrameTime() : 0.f;
}

// Each subsystem is published as soon as it exists, because later steps find earlier ones through
// the globals. Moving a step up can leave it looking at a null pointer.
void GameCore::CreateManagers()
{
    g_gameCore = this;
    Published().gameCore = this;
    Published().runTimer = new teTimer;
    Published().runTimer->Start();
    // Called for its effect alone; teDestroyMemoryManager near the end of Shutdown is the
    // counterpart.
    teGetMemoryManager();

    m_windowManager = new WindowManager;
    teSetWindowManager(m_windowManager);
    m_inputManager = new InputManager(GetModuleHandleW(nullptr));
    Published().inputManager = m_inputManager;
    m_resourceManager = new ResourceManager;
    teSetResourceManager(m_resourceManager);
    // The clock counts whole seconds, so two starts within one second can get equal seeds. The
    // second seed adds two readings and is about twice the first: at time 1000 the pair is 1000
    // and 2000.
    uint32_t seed1 = static_cast<uint32_t>(_time64(nullptr));
    uint32_t seed2 = static_cast<uint32_t>(_time64(nullptr) + _time64(nullptr));
    Published().firstRandom = new teRandom(seed1);
    Published().secondRandom = new teRandom(seed2);
    // Without a device there is no renderer, and no links or listeners are installed; the rest of
    // the class tests m_renderer for null.
    if (teGetDevice())
    {
        m_renderer = new teRenderer(teGetDevice());
        InstallRendererLinks();
        // Full screen shows the image letterboxed.
        WindowManager::SetFullscreenListener([] {
            if (teRenderer* renderer = teGetRenderer())
                renderer->SetLetterboxMode(1);
        });
        // Around every Reset: the renderer's lost/reset registry and the open videos' textures.
        WindowManager::SetDeviceResetListeners(
            [] {
                // Direct3D 9 refuses a Reset while default-pool resources are alive, so whatever
                // the renderer and the videos keep in that pool has to go in this callback; the
                // second callback brings it back.
                if (teRenderer* renderer = teGetRenderer())
                    renderer->OnDeviceLost();
                teVideo::ReleaseAllTextures();
            },
            [] {
                if (teRenderer* renderer = teGetRenderer())
                    renderer->OnDeviceReset();
                teVideo::RecreateAllTextures();
            });
    }
    m_audioManager = new teAudioManager;
    teSetAudioManager(m_audioManager);
    m_network = new teNetwork;
    g_activeGuiContainer = nullptr;
    teSetGameStateManager(new GameStateManager);
    m_frameClock = new teFrameTimer;
    Published().frameTimer = m_frameClock;
    // Borrowed from the singleton, so Shutdown does not delete it.
    m_messageSystem = &teMessageSystem::GetInstance();
    teInstallProfilerOverlay();
    teProfiler::Create();
    m_profiler = teProfiler::GetInstance();
    // The same names are passed to InSection in UpdateSystems and PostUpdate; keep the two places
    // in step.
    for (const wchar_t* section : {L"INPUT", L"AUDIO", L"NETWORKING", L"MESSAGE SYSTEM", L"GARBAGE COLLECTION"})
        m_profiler->AddSection(section);

    // Every console command reaches its subsystem from here on.
    teConnectConsoleCommands();

    if (teGetFrameHooks().createHUD)
        teGetFrameHooks().createHUD();
}

// Needs the window handle and the audio manager, so it can only do its work after CreateManagers.
void GameCore::InitDevices()
{
    if (m_inputManager && m_windowManager)
    {
        m_inputManager->CreateDevice(m_windowManager->GetHWND(), 0);
        m_inputManager->CreateDevice(m_windowManager->GetHWND(), 1);
    }
    if (m_audioManager)
        m_audioManager->Initialize();
}

void GameCore::StartPostprocessServer()
{
    // Port and postprocessing are handed over before Start. Without a renderer the server still
    // starts, but is given no postprocessing to work on.
    m_ppServer = new tePPServer;
    m_ppServer->SetPort(kPostprocessPort);
    if (m_renderer)
        m_ppServer->SetPostprocessing(m_renderer->GetPostprocessing());
    m_ppServer->Start();
}

void GameCore::UpdatePostprocessServer()
{
    if (m_ppServer)
        m_ppServer->Poll();
}

// Clearing the pointer makes a second call harmless and turns later polls into no-ops.
void GameCore::StopPostprocessServer()
{
    if (!m_ppServer)
        return;
    m_ppServer->Stop();
    delete m_ppServer;
    m_ppServer = nullptr;
}

void GameCore::PushFirstState()
{
    // The state manager is checked before the factory is called, so no state is created that
    // nobody would take over.
    if (GameStateManager* states = teGetGameStateManager())
        if (teGetFrameHooks().firstState)
            if (GameState* first = teGetFrameHooks().firstState())
                states->ChangeState(first);
}

// The order matters: the devices need the window, the server asks the renderer for its
// postprocessing, and the first state comes last so that it finds everything in place.
void GameCore::Initialize()
{
    CreateManagers();
    InitDevices();
    StartPostprocessServer();
    PushFirstState();
    m_running = 1;
}

void GameCore::Run()
{
    // Resets what an earlier message may have left, so an old WM_QUIT cannot end the loop before
    // it starts.
    m_message.message = WM_NULL;
    while (m_message.message != WM_QUIT)
    {
        // Messages take precedence: with three waiting, the loop turns three times before the next
        // frame is run. WM_QUIT arrives here like the others and ends the loop at the next test of
        // the condition.
        if (PeekMessageW(&m_message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m_message);
            DispatchMessageW(&m_message);
        }
        else
            RunFrame();
    }
}

void GameCore::Quit()
{
    PreShutdown();
    // The server was given the renderer's postprocessing, so it must stop before Shutdown deletes
    // the renderer.
    StopPostprocessServer();
    Shutdown();
}

void GameCore::UpdateSystems()
{
    // Input is refreshed first, so the debug keys and the states' input handling, which follow in
    // RunFrame, see this frame's keys.
    InSection(m_profiler, L"INPUT", [&] {
        if (m_inputManager)
            m_inputManager->Update();
    });
    InSection(m_profiler, L"AUDIO", [&] {
        if (m_audioManager)
            m_audioManager->Update();
    });
    InSection(m_profiler, L"NETWORKING", [&] { UpdatePostprocessServer(); });
    InSection(m_profiler, L"MESSAGE SYSTEM", [&] {
        if (m_messageSystem)
            m_messageSystem->DispatchAll();
    });
}

void GameCore::PostUpdate()
{
    if (m_windowManager)
        m_windowManager->UpdateConsole();
    // While the top state loads in the background, the loader fills the active world: its
    // garbage waits until the load has ended.
    GameStateManager* states = teGetGameStateManager();
    // Asked again instead of reusing RunFrame's flag, since the state's input or update may have
    // started a load in the meantime.
    GameState* top = states ? states->GetCurrentState() : nullptr;
    bool loading = top && top->IsLoading();
    InSection(m_profiler, L"GARBAGE COLLECTION", [&] {
        if (teWorld* world = GetActiveWorld(); world && !loading)
            world->CollectGarbage();
    });
}

// Works only while Tab is held. Returns true just when a fullscreen switch succeeded, which makes
// RunFrame drop the rest of the frame; every other key lets the frame go on.
bool GameCore::HandleDebugKeys()
{
    if (!m_inputManager || !m_inputManager->IsKeyDown(TEK_TAB))
        return false;
    auto pressed = [&](int key) { return m_inputManager->IsKeyPressed(key); };
    static bool fullscreen = false;
    static bool profilerShown = false;

    if (pressed(TEK_F1))
    {
        if (m_renderer)
            m_renderer->SetWireframe(true);
        WindowManager::ConsolePrint(L"Setting WIREFRAME mode ON");
    }
    if (pressed(TEK_F2))
    {
        if (m_renderer)
            m_renderer->SetWireframe(false);
        WindowManager::ConsolePrint(L"Setting WIREFRAME mode OFF");
    }
    if (pressed(TEK_N) && m_windowManager)
    {
        fullscreen = !fullscreen;
        if (m_windowManager->SetFullscreen(fullscreen))
            return true;
    }
    // F5 and F6 each do two things: they post a message here and switch the light buffer view
    // further down. The messages need no renderer, and as UpdateSystems has already run, they miss
    // this frame's dispatch there.
    if (pressed(TEK_F5))
        teMessageSystem::GetInstance().Post(teMessage(2, 2, 0, kDebugEntity, 0, kSleepCode, 1));
    if (pressed(TEK_F6))
        teMessageSystem::GetInstance().Post(teMessage(2, 2, 0, kDebugEntity, 0, kWakeCode, 1));
    if (pressed(TEK_GRAVE) || pressed(teKanjiScanCode))
    {
        if (teWindowsConsole* console = m_windowManager ? m_windowManager->GetConsole() : nullptr)
        {
            // The console itself is asked, because the hideConsole command can change its state
            // without passing through here.
            if (console->IsShown())
                console->Hide();
            else
                console->Show();
        }
    }
    // The screen viewport's debug views (none without a renderer).
    teScreenViewport* screen = m_renderer ? m_renderer->GetScreenViewport() : nullptr;
    if (pressed(TEK_L) && screen && screen->GetGBuffer())
        screen->GetGBuffer()->SaveTargets();
    if (pressed(TEK_F3) && screen)
        screen->SetShowGBuffer(true);
    if (pressed(TEK_F4) && screen)
        screen->SetShowGBuffer(false);
    if (pressed(TEK_F5) && screen)
        screen->SetShowLightBuffer(true);
    if (pressed(TEK_F6) && screen)
        screen->SetShowLightBuffer(false);
    if (pressed(TEK_F7) && m_profiler)
    {
        if (profilerShown)
            m_profiler->Hide();
        else
            m_profiler->Show();
        profilerShown = !profilerShown;
    }
    if (pressed(TEK_Y) && m_renderer)
        m_renderer->SetDeferredShading(false);
    if (pressed(TEK_U) && m_renderer)
        m_renderer->SetDeferredShading(true);
    // Mode 1 is also what the fullscreen listener sets, so this key returns to it after mode 2.
    if (pressed(TEK_V) && m_renderer)
        m_renderer->SetLetterboxMode(1);
    if (pressed(TEK_B) && m_renderer)
        m_renderer->SetLetterboxMode(2);
    if (pressed(TEK_R) && m_resourceManager)
        m_resourceManager->ReloadEffects();
    teWorld* world = GetActiveWorld();
    tePhysicsWorld* physics = world ? world->GetPhysicsWorld() : nullptr;
    if (pressed(TEK_MINUS) && physics)
        physics->paused = !physics->paused;
    // Requests one step per press, whether or not the paused flag is set.
    if (pressed(TEK_RCONTROL) && physics)
        physics->Step(kPhysicsDebugStep);
    return false;
}

// GUI and HUD get real time and only the world is scaled: with a frame time of 0.02 s and a time
// scale of 0.5, the world advances 0.01 s and the other two 0.02 s. A scale of 0 therefore halts
// the world's time while the interface keeps moving. While loading, even the resource poll is
// skipped.
void GameCore::UpdateWorldStep(bool loading)
{
    if (loading)
        return;
    if (teGuiContainer* gui = GetActiveGuiContainer())
        gui->Update(GetFrameTime());
    if (teWorld* world = GetActiveWorld())
        world->Update(GetFrameTime() * m_timeScale);
    if (m_resourceManager)
        m_resourceManager->PollLoadingThread();
    if (teGetFrameHooks().updateHUD)
        teGetFrameHooks().updateHUD(GetFrameTime());
}

// Call order is paint order, so what comes later covers what came before, with the profiler on
// top. It is called without a GameCore object, from the renderer's link as well as from DrawFrame,
// and so reaches everything through globals.
void GameCore::DrawLayers()
{
    if (teGuiContainer* gui = teGetActiveGuiContainer())
        gui->Render();
    if (GameStateManager* states = teGetGameStateManager())
        states->Draw();
    GameStateManager* manager = teGetGameStateManager();
    GameState* top = manager ? manager->GetCurrentState() : nullptr;
    // The editors stay undrawn during a load for the same reason that RunFrame skips their update.
    if (teGetFrameHooks().drawEditors && !(top && top->IsLoading()))
        teGetFrameHooks().drawEditors();
    if (teProfiler* profiler = teProfiler::Find())
        profiler->Draw();
}

// Fills the renderer's table of callbacks so that it can reach the window manager and the 2-D
// layers. Each link looks the window manager up when called and ignores the device it is given;
// without a manager the actions do nothing, the rectangle is empty and fullscreen reads false.
void GameCore::InstallRendererLinks()
{
    teRendererLinks links;
    links.clear = [](IDirect3DDevice9*) {
        if (WindowManager* manager = teGetWindowManager())
            manager->Clear();
    };
    links.beginScene = [](IDirect3DDevice9*) {
        if (WindowManager* manager = teGetWindowManager())
            manager->BeginScene();
    };
    links.endScene = [](IDirect3DDevice9*) {
        if (WindowManager* manager = teGetWindowManager())
            manager->EndScene();
    };
    links.setRenderState = [](IDirect3DDevice9*, D3DRENDERSTATETYPE state, DWORD value) {
        if (WindowManager* manager = teGetWindowManager())
            manager->SetRenderState(state, value);
    };
    links.getScreenRect = [](IDirect3DDevice9*) {
        WindowManager* manager = teGetWindowManager();
        return manager ? manager->GetScreenRect() : RECT{0, 0, 0, 0};
    };
    links.isFullscreen = [] {
        WindowManager* manager = teGetWindowManager();
        return manager && manager->IsFullscreen();
    };
    links.drawLayers = [] { DrawLayers(); };
    teSetRendererLinks(links);
}

void GameCore::DrawFrame()
{
    // The renderer holds DrawLayers as a link, so this branch leaves without calling it.
    if (m_renderer)
    {
        m_renderer->Update(GetFrameTime());
        m_renderer->Draw();
        return;
    }
    // Without a renderer the back buffer shows the 2-D layers alone.
    if (!m_windowManager || !teGetDevice())
        return;
    m_windowManager->Clear();
    // Direct3D 9 expects drawing between BeginScene and EndScene, so the layers have to stay
    // inside this pair.
    m_windowManager->BeginScene();
    DrawLayers();
    m_windowManager->EndScene();
}

// One frame. dt is the frame clock's time of the previous frame, read afresh at each use.
//  1 frame clock start          6 top state's input          11 renderer update and draw
//  2 UpdateSystems              7 device test (unusable:      12 PostUpdate
//  3 debug keys (may end here)    skip to 15)                13 Present
//  4 frame counter              8 editors' updates           14 state requests
//  5 loading flag of the top    9 top state's update         15 frame clock end
//                              10 GUI, world (scaled dt), resource poll and HUD, unless loading
// A missing top state, world or GUI container skips its step.
void GameCore::RunFrame()
{
    if (m_frameClock)
        m_frameClock->BeginFrame();
    UpdateSystems();
    if (HandleDebugKeys())
        return;
    ++m_frameCounter;
    GameStateManager* states = teGetGameStateManager();
    GameState* top = states ? states->GetCurrentState() : nullptr;
    // One reading serves both the editors' update and the world step, so the two agree within the
    // frame.
    bool loading = top && top->IsLoading();
    if (states)
        states->HandleInput();
    // CheckDevice answers true when the device cannot be used. Without a window manager the frame
    // goes on as if it were usable.
    bool unusable = m_windowManager && m_windowManager->CheckDevice();
    if (!unusable)
    {
        // The editors work on the active world, which a background loader may be filling.
        if (teGetFrameHooks().updateEditors && !loading)
            teGetFrameHooks().updateEditors(GetFrameTime());
        if (states)
            states->Update(GetFrameTime());
        UpdateWorldStep(loading);
        DrawFrame();
        PostUpdate();
        // Four nulls present the whole back buffer to the device's own window.
        if (IDirect3DDevice9* device = teGetDevice())
            device->Present(nullptr, nullptr, nullptr, nullptr);
        // States change only after updating and drawing are done, so none is swapped out in the
        // middle of its own step. While the device is unusable the requests wait.
        if (states)
            states->ApplyPendingChanges();
    }
    if (m_frameClock)
        m_frameClock->EndFrame();
}

// Takes ownership: PopWorld deletes the world, so the same pointer must not be pushed twice. Null
// is ignored and leaves the active world as it was.
void GameCore::PushWorld(teWorld* world)
{
    if (!world)
        return;
    m_worlds.push_back(world);
    teWorld::SetActive(world);
}

void GameCore::PopWorld()
{
    if (!m_worlds.empty())
    {
        // The world is still the active one while it is deleted, so its components reach it.
        teWorld* top = m_worlds.back();
        teWorld::SetActive(top);
        delete top;
        m_worlds.pop_back();
    }
    // With worlds A and B pushed in that order, B has just been deleted and A becomes active. This
    // also runs when the stack is empty, so the active pointer does not keep naming a deleted
    // world.
    teWorld::SetActive(GetActiveWorld());
}

// The returned container is borrowed; PopGuiContainer or Shutdown deletes it.
teGuiContainer* GameCore::PushGuiContainer()
{
    auto* container = new teGuiContainer;
    m_guiContainers.push_back(container);
    g_activeGuiContainer = container;
    return container;
}

void GameCore::PopGuiContainer()
{
    if (!m_guiContainers.empty())
    {
        delete m_guiContainers.back();
        m_guiContainers.pop_back();
    }
    g_activeGuiContainer = GetActiveGuiContainer();
}

// Takes things down users first: states, then GUI containers and worlds, then the services they
// may call. Members and published pointers are nulled along the way, so later lookups find nothing
// instead of a deleted object.
void GameCore::Shutdown()
{
    // A loader still filling a world ends before anything it uses goes.
    if (GameStateManager* states = teGetGameStateManager())
        states->StopLoadingAll();
    if (teGetFrameHooks().shutdownEditors)
        teGetFrameHooks().shutdownEditors();

    delete teGetGameStateManager();
    teSetGameStateManager(nullptr);
    while (!m_guiContainers.empty())
        PopGuiContainer();
    while (!m_worlds.empty())
        PopWorld();

    if (teGetFrameHooks().destroyHUD)
        teGetFrameHooks().destroyHUD();
    if (m_network)
    {
        m_network->Cleanup();
        delete m_network;
        m_network = nullptr;
    }
    if (m_inputManager)
    {
        m_inputManager->ReleaseDevices();
        delete m_inputManager;
        m_inputManager = nullptr;
        Published().inputManager = nullptr;
    }
    if (m_audioManager)
    {
        m_audioManager->StopAll();
        // Sounds are unloaded while the audio manager is still running; the other resources wait
        // for the resource manager's own deletion.
        if (m_resourceManager)
            m_resourceManager->UnloadType(RPT_SOUNDS);
        m_audioManager->Shutdown();
        delete m_audioManager;
        m_audioManager = nullptr;
        teSetAudioManager(nullptr);
    }
    delete Published().secondRandom;
    Published().secondRandom = nullptr;
    delete Published().firstRandom;
    Published().firstRandom = nullptr;
    teProfiler::Destroy();
    m_profiler = nullptr;
    // Withdrawn before the clock is deleted, so nobody can pick up a dead pointer in between.
    Published().frameTimer = nullptr;
    delete m_frameClock;
    m_frameClock = nullptr;
    if (m_renderer)
    {
        // The listeners go first, so that no reset or fullscreen switch calls into a renderer that
        // is being destroyed.
        WindowManager::SetDeviceResetListeners(nullptr, nullptr);
        WindowManager::SetFullscreenListener(nullptr);
        delete m_renderer;
        m_renderer = nullptr;
        teSetRenderer(nullptr);
        teSetRendererLinks(teDefaultRendererLinks());
    }
    delete m_resourceManager;
    m_resourceManager = nullptr;
    teSetResourceManager(nullptr);
    if (m_windowManager)
    {
        // Comes after the renderer and the resource manager, whose destructors can therefore still
        // reach the window manager.
        m_windowManager->Release();
        delete m_windowManager;
        m_windowManager = nullptr;
        teSetWindowManager(nullptr);
    }
    teDestroyMemoryManager();

    if (Published().runTimer)
    {
        Published().runTimer->Stop();
        float seconds = Published().runTimer->GetElapsedSeconds();
        delete Published().runTimer;
        Published().runTimer = nullptr;
        // Even the largest float fits: its 39 digits, the point and 6 decimals make 46 characters,
        // the text adds 25, and the terminator brings it to 72 of 80.
        wchar_t line[80];
        WinSnwprintf(line, 80, L"Tupa worked for %f seconds\n", seconds);
        OutputDebugStringW(line);
    }
    // Tested because another core may have published itself since; its entry must stay.
    if (Published().gameCore == this)
        Published().gameCore = nullptr;
    m_running = 0;
}
