/*
 * Runs the game's main loop and owns the engine's managers from start-up to shut-down. Initialize
 * must come before Run, and Quit after it. Run pumps window messages and calls RunFrame when none
 * is waiting; a frame then passes through input, state, world, drawing and state changes in a
 * fixed order. Optional subsystems are reached through the shared table of hooks that Services
 * returns, and an unset hook is skipped. Worlds and GUI containers live on two owning stacks,
 * while file-level pointers give other code the current core, run timer and GUI container.
 */
#include "Engine/Core/GameCore.h"

#include "Editor/Editor.h"
#include "Engine/Core/AudioManager.h"
#include "Engine/Core/GameState.h"
#include "Engine/Core/GameStateManager.h"
#include "Engine/Core/MessageSystem.h"
#include "Engine/Core/Network.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/WideFormat.h"
#include "Vexil/HUD.h"
#include "Vexil/States/GSInit.h"

namespace
{
GameCore* g_gameCore = nullptr;
teTimer* g_runTimer = nullptr;
// Borrowed pointer that follows the container stack: PushGuiContainer and PopGuiContainer must
// both refresh it, or teGetActiveGuiContainer would hand out a deleted container.
teGuiContainer* g_activeGuiContainer = nullptr;

// DirectInput scan codes of the debug keys.
enum DebugKey
{
    kKeyMinus = 12,
    kKeyTab = 15,
    kKeyR = 19,
    kKeyY = 21,
    kKeyU = 22,
    kKeyL = 38,
    kKeyGrave = 41,
    kKeyV = 47,
    kKeyB = 48,
    kKeyN = 49,
    kKeyF1 = 59,
    kKeyF2 = 60,
    kKeyF3 = 61,
    kKeyF4 = 62,
    kKeyF5 = 63,
    kKeyF6 = 64,
    kKeyF7 = 65,
    kKeyConsole = 148,
    kKeyRightControl = 157,
};

constexpr int kAudioChannels = 100;
constexpr uint16_t kPostprocessPort = 19888;
constexpr float kPhysicsDebugStep = 0.016666668f; ///< one fixed step of 1/60 s
constexpr int32_t kDebugEntity = 72;
// Tab+F5 posts a message with this code and Tab+F6 one with kWakeCode; the two messages are
// otherwise identical.
constexpr uint32_t kSleepCode = 0xF00DF00Du;
constexpr uint32_t kWakeCode = 0xF11DF11Du;

/// The profiler section around one step of UpdateSystems.
template <class Step>
void InSection(const wchar_t* name, Step step)
{
    teGameCoreServices& s = GameCore::Services();
    // The two hooks are tested separately and the step runs whether or not either is set, so a
    // build without a profiler still does the work.
    if (s.beginSection)
        s.beginSection(name);
    step();
    if (s.endSection)
        s.endSection(name);
}
} // namespace

GameCore* teGetGameCore()
{
    return g_gameCore;
}

teTimer* teGetRunTimer()
{
    return g_runTimer;
}

teGuiContainer* teGetActiveGuiContainer()
{
    return g_activeGuiContainer;
}

// The table is a function-local static, built at the first call, so hooks can be filled in before
// any GameCore exists. It is shared by all instances, and each hook has to be tested before it is
// called.
teGameCoreServices& GameCore::Services()
{
    static teGameCoreServices services;
    return services;
}

GameCore::GameCore()
{
    m_timeScale = 1.f;
    m_frameCounter = 0;
    m_running = 0;
}

GameCore::~GameCore()
{
    // Another instance may have taken over the pointer in CreateManagers; only the current one
    // clears it.
    if (g_gameCore == this)
        g_gameCore = nullptr;
}

float GameCore::GetFrameTime() const
{
    // Without a clock, as after Shutdown, time stands still at 0 instead of the call failing.
    return m_frameClock ? m_frameClock->GetFrameTime() : 0.f;
}

void GameCore::CreateManagers()
{
    teGameCoreServices& s = Services();
    // Published before anything else is built, so that teGetGameCore already answers while the
    // managers are being constructed.
    g_gameCore = this;
    g_runTimer = new teTimer;
    g_runTimer->Start();
    teGetMemoryManager();

    m_windowManager = new WindowManager;
    teSetWindowManager(m_windowManager);
    if (s.createInput)
        s.createInput(GetModuleHandleW(nullptr));
    m_resourceManager = new ResourceManager;
    teSetResourceManager(m_resourceManager);
    uint32_t seed1 = static_cast<uint32_t>(_time64(nullptr));
    // The second seed is about twice the first, cut to 32 bits: a clock of 1700000000 gives
    // 1700000000 and 3400000000.
    uint32_t seed2 = static_cast<uint32_t>(_time64(nullptr) + _time64(nullptr));
    if (s.createRandoms)
        s.createRandoms(seed1, seed2);
    if (s.createRenderer)
        s.createRenderer(teGetDevice());
    m_audioManager = new teAudioManager;
    teSetAudioManager(m_audioManager);
    m_network = new teNetwork;
    g_activeGuiContainer = nullptr;
    // No member keeps the state manager; Shutdown finds it again through teGetGameStateManager and
    // deletes it there.
    teSetGameStateManager(new GameStateManager);
    m_frameClock = new teFrameTimer;
    // Borrowed singleton, which Shutdown therefore does not delete.
    m_messageSystem = &teMessageSystem::GetInstance();
    if (s.createProfiler)
        s.createProfiler();

    // The HUD comes last because it loads resources, which needs the managers above. It is
    // published by vxSetHUD only once it is initialized.
    m_hud = new vxHUD;
    m_hud->LoadResources();
    m_hud->Initialize();
    vxSetHUD(m_hud);
}

void GameCore::InitDevices()
{
    if (Services().createInputDevices && m_windowManager)
        Services().createInputDevices(m_windowManager->GetHWND());
    if (m_audioManager)
        m_audioManager->Initialize();
}

void GameCore::StartPostprocessServer()
{
    m_ppServer = new tePPServer;
    // Port and postprocessing object are both set before Start, so the server never runs without
    // them when the hook exists.
    m_ppServer->SetPort(kPostprocessPort);
    if (Services().getPostprocessing)
        m_ppServer->SetPostprocessing(Services().getPostprocessing());
    m_ppServer->Start();
}

void GameCore::UpdatePostprocessServer()
{
    if (m_ppServer)
        m_ppServer->Poll();
}

void GameCore::StopPostprocessServer()
{
    // A second call does nothing, and the null pointer left behind makes UpdatePostprocessServer
    // skip its poll.
    if (!m_ppServer)
        return;
    m_ppServer->Stop();
    delete m_ppServer;
    m_ppServer = nullptr;
}

void GameCore::PushFirstState()
{
    if (GameStateManager* states = teGetGameStateManager())
        states->ChangeState(&vxGSInit::Get());
}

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
    // Clears a WM_QUIT left from an earlier run, which would end the loop before its first pass.
    m_message.message = WM_NULL;
    while (m_message.message != WM_QUIT)
    {
        // Each pass handles one message or one frame, so a frame runs only when the queue is
        // empty. WM_QUIT is fetched here like any other message and ends the loop at the next
        // test.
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
    // The server may hold the renderer's postprocessing object, so it stops before Shutdown calls
    // destroyRenderer.
    StopPostprocessServer();
    Shutdown();
}

void GameCore::UpdateSystems()
{
    teGameCoreServices& s = Services();
    // Input goes first, so the debug keys and the state's input handling later in the frame see
    // fresh keys.
    InSection(L"INPUT", [&] {
        if (s.updateInput)
            s.updateInput();
    });
    InSection(L"AUDIO", [&] {
        if (m_audioManager)
            m_audioManager->Update();
    });
    InSection(L"NETWORKING", [&] { UpdatePostprocessServer(); });
    InSection(L"MESSAGE SYSTEM", [&] {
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
    GameState* top = states ? states->GetCurrentState() : nullptr;
    // Asked again rather than taken from RunFrame, since the state's update has run in between and
    // may have changed the answer.
    bool loading = top && top->IsLoading();
    InSection(L"GARBAGE COLLECTION", [&] {
        if (teWorld* world = GetActiveWorld(); world && !loading)
            world->CollectGarbage();
    });
}

// Debug keys work only while Tab is held. The result is true only when SetFullscreen reports true;
// RunFrame then returns at once, without updating or drawing.
bool GameCore::HandleDebugKeys()
{
    teGameCoreServices& s = Services();
    if (!s.isKeyDown || !s.isKeyPressed || !s.isKeyDown(kKeyTab))
        return false;
    auto pressed = [&](int key) { return s.isKeyPressed(key); };
    // Calls a hook with the given arguments if it is set, so a key whose hook is absent does
    // nothing.
    auto call = [](const auto& f, auto... args) {
        if (f)
            f(args...);
    };
    // Static, so the toggles survive between frames. Both start as false: the first Tab+N asks for
    // fullscreen and the first Tab+F7 shows the profiler.
    static bool fullscreen = false;
    static bool profilerShown = false;

    if (pressed(kKeyF1))
    {
        call(s.setWireframe, true);
        WindowManager::ConsolePrint(L"Setting WIREFRAME mode ON");
    }
    if (pressed(kKeyF2))
    {
        call(s.setWireframe, false);
        WindowManager::ConsolePrint(L"Setting WIREFRAME mode OFF");
    }
    if (pressed(kKeyN) && m_windowManager)
    {
        fullscreen = !fullscreen;
        if (m_windowManager->SetFullscreen(fullscreen))
            return true;
    }
    // F5 and F6 each act twice in one pass: they post a message here and switch the light buffer
    // view further down.
    if (pressed(kKeyF5))
        teMessageSystem::GetInstance().Post(teMessage(2, 2, 0, kDebugEntity, 0, kSleepCode, 1));
    if (pressed(kKeyF6))
        teMessageSystem::GetInstance().Post(teMessage(2, 2, 0, kDebugEntity, 0, kWakeCode, 1));
    if (pressed(kKeyGrave) || pressed(kKeyConsole))
        call(s.toggleConsole);
    if (pressed(kKeyL))
        call(s.saveGBuffer);
    if (pressed(kKeyF3))
        call(s.showGBuffer, true);
    if (pressed(kKeyF4))
        call(s.showGBuffer, false);
    if (pressed(kKeyF5))
        call(s.showLightBuffer, true);
    if (pressed(kKeyF6))
        call(s.showLightBuffer, false);
    if (pressed(kKeyF7))
    {
        call(s.showProfiler, !profilerShown);
        profilerShown = !profilerShown;
    }
    if (pressed(kKeyY))
        call(s.setDeferredShading, false);
    if (pressed(kKeyU))
        call(s.setDeferredShading, true);
    if (pressed(kKeyV))
        call(s.setLetterbox, 1);
    if (pressed(kKeyB))
        call(s.setLetterbox, 2);
    if (pressed(kKeyR))
        call(s.reloadEffects);
    teWorld* world = GetActiveWorld();
    tePhysicsWorld* physics = world ? world->GetPhysicsWorld() : nullptr;
    if (pressed(kKeyMinus) && physics)
        physics->paused = !physics->paused;
    // Advances physics by a single step per key press, without looking at the paused flag, so a
    // world paused with Tab+minus can be stepped by hand.
    if (pressed(kKeyRightControl) && physics)
        physics->Step(kPhysicsDebugStep);
    return false;
}

void GameCore::UpdateWorldStep(bool loading)
{
    if (loading)
        return;
    if (teGuiContainer* gui = GetActiveGuiContainer())
        gui->Update(GetFrameTime());
    // Only the world gets scaled time: at a time scale of 0.5 and a frame of 0.016 s it advances
    // 0.008 s, while the GUI and the HUD still advance 0.016 s.
    if (teWorld* world = GetActiveWorld())
        world->Update(GetFrameTime() * m_timeScale);
    if (m_resourceManager)
        m_resourceManager->PollLoadingThread();
    if (m_hud)
        m_hud->Update(GetFrameTime());
}

void GameCore::DrawFrame()
{
    teGameCoreServices& s = Services();
    if (s.updateRenderer)
        s.updateRenderer(GetFrameTime());
    // With a draw hook set, the renderer has the whole frame to itself and the fallback scene
    // below is not drawn.
    if (s.drawRenderer)
    {
        s.drawRenderer();
        return;
    }
    // No renderer linked in: the back buffer shows the top state's and the GUI's own drawing.
    if (!m_windowManager || !teGetDevice())
        return;
    m_windowManager->Clear();
    // Direct3D 9 expects drawing between BeginScene and EndScene. The order sets what covers what:
    // GUI, then states, then the editor panel on top.
    m_windowManager->BeginScene();
    if (teGuiContainer* gui = GetActiveGuiContainer())
        gui->Render();
    if (GameStateManager* states = teGetGameStateManager())
        states->Draw();
    teEditor::Get().DrawPanel();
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
    // Taken before the state handles input or updates, so the whole frame keeps one answer even if
    // loading starts or ends midway.
    bool loading = top && top->IsLoading();
    if (states)
        states->HandleInput();
    // CheckDevice returns true when the device cannot be used. Such a frame still handles systems,
    // input and the frame counter, but state requests wait for a frame with a usable device.
    bool unusable = m_windowManager && m_windowManager->CheckDevice();
    if (!unusable)
    {
        teEditor::Get().UpdatePanel(GetFrameTime());
        teLevelEditor::Get().Update(GetFrameTime());
        if (states)
            states->Update(GetFrameTime());
        UpdateWorldStep(loading);
        DrawFrame();
        PostUpdate();
        if (IDirect3DDevice9* device = teGetDevice())
            device->Present(nullptr, nullptr, nullptr, nullptr);
        // Applied after the last use of the current state in this frame, so a state is not
        // replaced in the middle of its own update or drawing.
        if (states)
            states->ApplyPendingChanges();
    }
    if (m_frameClock)
        m_frameClock->EndFrame();
}

void GameCore::PushWorld(teWorld* world)
{
    if (!world)
        return;
    // The stack takes ownership: PopWorld deletes the world, so the caller must not.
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
    // Runs for an empty stack too, so teWorld's active world again matches what GetActiveWorld
    // returns, and does not stay on the deleted one.
    teWorld::SetActive(GetActiveWorld());
}

// The returned container is borrowed; it lives until PopGuiContainer or Shutdown deletes it.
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

// Tears down users before what they use: editors and states first, then GUI containers and worlds,
// then the managers, with the window manager near the end.
void GameCore::Shutdown()
{
    teGameCoreServices& s = Services();
    teEditor::Get().Shutdown(true);
    teLevelEditor::Get().Shutdown();
    teParticleEditor::Get().Shutdown();
    teComponentEditor::Get().Shutdown();

    // States go before the containers and worlds, which they may still refer to while being
    // destroyed.
    delete teGetGameStateManager();
    teSetGameStateManager(nullptr);
    while (!m_guiContainers.empty())
        PopGuiContainer();
    while (!m_worlds.empty())
        PopWorld();

    if (m_hud)
    {
        m_hud->Release();
        delete m_hud;
        m_hud = nullptr;
        vxSetHUD(nullptr);
    }
    if (m_network)
    {
        m_network->Cleanup();
        delete m_network;
        m_network = nullptr;
    }
    if (s.releaseInput)
        s.releaseInput();
    if (m_audioManager)
    {
        m_audioManager->StopAll();
        // Sounds are unloaded after playback stops but while the audio manager still exists; the
        // other resources stay until the resource manager is deleted.
        if (m_resourceManager)
            m_resourceManager->UnloadType(RPT_SOUNDS);
        m_audioManager->Shutdown();
        delete m_audioManager;
        m_audioManager = nullptr;
        teSetAudioManager(nullptr);
    }
    if (s.destroyRandoms)
        s.destroyRandoms();
    if (s.destroyProfiler)
        s.destroyProfiler();
    delete m_frameClock;
    m_frameClock = nullptr;
    // The renderer goes before the resource manager, and both before the window manager is
    // released.
    if (s.destroyRenderer)
        s.destroyRenderer();
    delete m_resourceManager;
    m_resourceManager = nullptr;
    teSetResourceManager(nullptr);
    if (m_windowManager)
    {
        m_windowManager->Release();
        delete m_windowManager;
        m_windowManager = nullptr;
        teSetWindowManager(nullptr);
    }
    teDestroyMemoryManager();

    if (g_runTimer)
    {
        g_runTimer->Stop();
        // Read after Stop and before the delete; it covers the time from the start of
        // CreateManagers to here.
        float seconds = g_runTimer->GetElapsedSeconds();
        delete g_runTimer;
        g_runTimer = nullptr;
        wchar_t line[80];
        WinSnwprintf(line, 80, L"Tupa worked for %f seconds\n", seconds);
        OutputDebugStringW(line);
    }
    m_running = 0;
}
