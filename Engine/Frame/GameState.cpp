/*
 * Runs a state's background load: a procedure works on a second thread while the main thread keeps
 * a separate loading world updated and shown. StartLoading sets up that world and the thread; the
 * load then ends either in UpdateLoading, which resumes the state, or in StopLoading, which does
 * not. All four methods test m_loading on entry, so FreeLoadingWorld does its work only after one
 * of these two endings.
 */
#include "Engine/Frame/GameState.h"

#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Core/Timer.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"

GameStateTemplate g_gameStateTemplate;

GameState::GameState() = default;

GameState::~GameState() = default;

void GameState::StartLoading(LPTHREAD_START_ROUTINE procedure)
{
    if (!procedure || m_loading)
        return;
    if (!m_loadingWorld)
        m_loadingWorld = new teWorld;
    if (!m_loadingCamera)
    {
        // Entities come from the pool; the loading world owns the camera from here on.
        m_loadingCamera = new teBasicCamera(CT_BASIC);
        m_loadingCamera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_loadingCamera->SetFarPlane(800.f);
        m_loadingCamera->SetNearPlane(0.5f);
        m_loadingCamera->SetPosition(0.f, 0.f, 0.f);
        m_loadingWorld->AddCamera(m_loadingCamera);
    }
    if (teGetFrameHooks().holdHUD)
        teGetFrameHooks().holdHUD();
    m_loading = true;
    // Cleared before the thread exists: a true left by an earlier StopLoading would tell the new
    // procedure to give up.
    m_cancelLoading = false;
    m_loaderThread = CreateThread(nullptr, 0, procedure, nullptr, 0, nullptr);
    if (!m_loaderThread)
    {
        // No second thread: load here and now; the next UpdateLoading ends the load as it would
        // have ended with a thread.
        procedure(nullptr);
        m_loadedInPlace = true;
    }
    if (GameCore* core = teGetGameCore(); core && core->GetFrameTimer())
        core->GetFrameTimer()->RequestReset();
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_loadingCamera);
        renderer->SetWorld(m_loadingWorld);
        if (teScreenViewport* screen = renderer->GetScreenViewport())
            screen->EnableMotionBlur();
    }
}

void GameState::StopLoading()
{
    if (!m_loading)
        return;
    // Asked before the wait, which otherwise would last for the whole remaining load.
    m_cancelLoading = true;
    if (m_loaderThread)
    {
        WaitForSingleObject(m_loaderThread, INFINITE);
        CloseHandle(m_loaderThread);
    }
    m_loaderThread = nullptr;
    m_loading = false;
    m_loadedInPlace = false;
}

void GameState::FreeLoadingWorld()
{
    if (m_loading)
        return;
    if (teRenderer* renderer = teGetRenderer())
    {
        // The renderer may still point at the loading camera and world, so both are detached
        // before the delete; others set since then stay in place.
        if (renderer->GetCurrentCamera() == m_loadingCamera)
            renderer->SetCamera(nullptr);
        if (teScreenViewport* screen = renderer->GetScreenViewport(); screen && screen->GetWorld() == m_loadingWorld)
            renderer->SetWorld(nullptr);
    }
    delete m_loadingWorld;
    m_loadingWorld = nullptr;
    m_loadingCamera = nullptr;
}

void GameState::UpdateLoading(float dt)
{
    if (!m_loading)
        return;
    if (m_loadingWorld)
        m_loadingWorld->Update(dt);
    bool ended = m_loadedInPlace || (m_loaderThread && WaitForSingleObject(m_loaderThread, 0) == WAIT_OBJECT_0);
    if (!ended)
        return;
    // Flags and handle are settled before Resume, so that Resume may call FreeLoadingWorld or
    // StartLoading, which return early while m_loading is true.
    m_loading = false;
    m_loadedInPlace = false;
    if (m_loaderThread)
        CloseHandle(m_loaderThread);
    m_loaderThread = nullptr;
    Resume();
}
