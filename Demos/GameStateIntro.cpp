/*
 * Plays a movie through the texture of a full-screen quad. Load opens the video and gives its
 * picture to the quad, Update fetches the next picture once per frame, and a skip key asks the
 * state manager for the menu.
 */
#include "Demos/GameStateIntro.h"

#include "Demos/DemoCommon.h"
#include "Demos/GameStateLogo.h"
#include "Demos/GameStateMainMenu.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Frame/Video.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Texture.h"

GameStateIntro::~GameStateIntro()
{
    delete m_video;
}

void GameStateIntro::Load()
{
    teDemoPushWorld(false);
    m_ownCamera = teDemoCommonCamera();
    // Deleting first lets Load run twice without an Unload between; the pointer may be null here.
    delete m_video;
    m_video = new teVideo;
    if (m_video->Open("Resources\\Videos\\drovik.avi", true))
        m_video->Play();
    // Reached whether or not the file opened.
    if (teSSQuad* quad = vxAddFullScreenQuad(nullptr, 0))
        quad->SetTexture(m_video->GetTexture());
}

void GameStateIntro::HandleInput()
{
    if (teDemoSkipPressed())
        if (GameStateManager* states = teGetGameStateManager())
            states->ChangeState(&GameStateMainMenu::Get());
}

void GameStateIntro::Update(float)
{
    if (m_video)
        m_video->Update();
}

void GameStateIntro::Unload()
{
    // The screen quad holds a reference to the video's picture: the world goes first, then the
    // video that owns the picture.
    if (m_video)
        m_video->Stop();
    StateUnloadWorld();
    delete m_video;
    m_video = nullptr;
}
