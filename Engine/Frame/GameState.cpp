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
    if (!m_world)
        m_world = new teWorld;
    if (!m_camera)
    {
        // Entities come from the pool; the loading world owns the camera from here on.
        m_camera = new teBasicCamera(CT_BASIC);
        m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_camera->SetFarPlane(800.f);
        m_camera->SetNearPlane(0.5f);
        m_camera->SetPosition(0.f, 0.f, 0.f);
        m_world->AddCamera(m_camera);
    }
    if (teGetFrameHooks().holdHUD)
        teGetFrameHooks().holdHUD();
    m_loading = true;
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
        renderer->SetCamera(m_camera);
        renderer->SetWorld(m_world);
        if (teScreenViewport* screen = renderer->GetScreenViewport())
            screen->EnableMotionBlur();
    }
}

void GameState::UpdateLoading(float dt)
{
    if (!m_loading)
        return;
    if (m_world)
        m_world->Update(dt);
    bool ended = m_loadedInPlace || (m_loaderThread && WaitForSingleObject(m_loaderThread, 0) == WAIT_OBJECT_0);
    if (!ended)
        return;
    m_loading = false;
    m_loadedInPlace = false;
    if (m_loaderThread)
        CloseHandle(m_loaderThread);
    m_loaderThread = nullptr;
    Resume();
}
