/*
 * Shows a movie by giving the video's own texture to a full-screen quad and advancing the video
 * once per Update. HandleInput and Update can both ask for the main menu, in the same frame too,
 * and both name the same target. The video belongs to the state while quad and camera belong to
 * the world, so Unload must part the quad from the video's texture before it deletes the video.
 */
#include "Vexil/States/Intro.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Frame/Video.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/StateOperations.h"

void vxGSIntro::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    InputManager* input = teGetInputManager();
    m_pad = input ? input->GetController(0) : nullptr;
    m_camera = new teBasicCamera(CT_BASIC);
    m_camera->SetAspectRatio(CAR_4_TO_3, 0.f);
    m_camera->SetFarPlane(600.f);
    m_world->AddCamera(m_camera);

    // The state object is reused, so a video left from before is freed first; deleting null does
    // nothing.
    delete m_video;
    m_video = new teVideo();
    m_video->Open("Resources\\Videos\\drovikd.avi", true);
    m_video->Play();
    // Made without a texture, which is set below from the opened video. Without a quad the movie
    // still runs and still ends in the menu.
    m_quad = vxAddFullScreenQuad(nullptr, 0);
    m_video->Play(); // nothing while the movie plays
    if (m_quad)
        m_quad->SetTexture(m_video->GetTexture());
}

void vxGSIntro::Resume()
{
    StateResumeCamera(m_camera);
}

void vxGSIntro::HandleInput()
{
    InputManager* input = teGetInputManager();
    bool skip = input && (input->IsKeyPressed(TEK_SPACE) || input->IsKeyPressed(TEK_ESCAPE) ||
                          input->IsKeyPressed(TEK_RETURN));
    // m_pad is null when Load found no input manager.
    if (m_pad && (m_pad->IsButtonPressed(TEX_A) || m_pad->IsButtonPressed(TEX_START)))
        skip = true;
    if (skip)
        teGetGameStateManager()->ChangeState(&vxGSMainMenu::Get());
}

void vxGSIntro::Update(float)
{
    if (m_video)
        m_video->Update();
    // The null test comes first, so a state without a video goes straight to the menu.
    if (!m_video || !m_video->IsPlaying())
        teGetGameStateManager()->ChangeState(&vxGSMainMenu::Get());
}

void vxGSIntro::Unload()
{
    if (m_quad)
        m_quad->SetTexture(nullptr); // the frame texture goes with the video
    if (m_video)
        m_video->Stop();
    delete m_video;
    // The pointers are cleared because the same object is loaded again on the next visit.
    m_video = nullptr;
    m_quad = nullptr;
    m_camera = nullptr;
    m_pad = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
