/*
 * Runs the bonus level as a small state machine over four sections and one ball. GenerateLevel
 * fills the sections and arms the start delay; Update counts the delay down, then drives the ball
 * and, once the blue spheres are gone, the fade to the main menu. HandleInput shares the paused
 * and started flags with Update, and sections reach the ball through the level's forwarding
 * methods.
 */
#include "Vexil/BlueSphere/BlueSphereLevel.h"

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Vexil/BlueSphere/PlayerSphere.h"
#include "Vexil/States/MainMenu.h"

namespace
{

bool KeyPressed(int key)
{
    // Without an input manager every key counts as not pressed.
    InputManager* input = teGetInputManager();
    return input && input->IsKeyPressed(key);
}

} // namespace

BlueSphereLevel::BlueSphereLevel()
{
    // The sections need this pointer to pass sphere touches on to the ball.
    for (BlueSphereSection& section : m_sections)
        section.SetLevel(this);
    m_player = new PlayerSphere();
    m_player->LoadBall(this);
    SetViewportCamera();
}

std::array<uint32_t, 4> BlueSphereLevel::SectionNumbers(uint32_t n)
{
    // Each result is below its modulus, even where the unsigned arithmetic wraps for n = 0. For n
    // = 129: 128 % 128 = 0, 385 % 127 = 4, 642 % 126 = 12 and 899 % 125 = 24.
    return {(n - 1u) % 128u, (3u * n - 2u) % 127u, (5u * n - 3u) % 126u, (7u * n - 4u) % 125u};
}

void BlueSphereLevel::GenerateLevel(uint32_t levelNumber)
{
    teAssertSite(__FILE__, __LINE__, "BlueSphereLevel::GenerateLevel", levelNumber > 0, "levelNumber > 0",
                 "Level number cannot be 0");
    const std::array<uint32_t, 4> numbers = SectionNumbers(levelNumber);
    for (int quadrant = 0; quadrant < 4; ++quadrant)
    {
        // Load only adds spheres, so the old ones must go first or they would stay beside the new.
        m_sections[quadrant].Clear();
        m_sections[quadrant].Load(static_cast<int>(numbers[quadrant]), quadrant);
    }
    m_paused = 0;
    m_started = 0;
}

void BlueSphereLevel::HandleInput()
{
    if (!m_started)
        return;
    // Read before the pause check below, or a paused level could not be resumed.
    if (KeyPressed(TEK_P))
    {
        m_paused = m_paused ? 0 : 1;
        if (m_player)
            m_player->SetRunning(!m_paused);
    }
    if (m_paused)
        return;
    if (m_player)
        m_player->HandleInput();
    if (KeyPressed(TEK_R))
        Restart();
}

void BlueSphereLevel::Update(float dt)
{
    if (m_paused)
        return;
    if (!m_started)
    {
        m_startClock += dt;
        if (m_startClock >= StartDelay)
        {
            m_started = 1;
            // Zeroed here so that a later Restart waits the full delay again.
            m_startClock = 0.f;
            if (m_player)
                m_player->SetRunning(true);
        }
        // The ball gets its first update on the call after the one that starts it.
        return;
    }
    if (m_player)
        m_player->Update(dt);

    // A section whose "B=" is below its blue cells would step past 0: at or below counts.
    if (GetBlueLeft() > 0 || m_menuAsked)
        return;
    // A step of dt = 0.5 takes 0.2 off, from 1 to 0.8. The ball keeps updating meanwhile, and a
    // pause holds the fade.
    m_fade -= FadeRate * dt;
    const bool done = m_fade <= 0.f;
    if (done)
        m_fade = 0.f;
    if (teAudioManager* audio = teGetAudioManager())
        audio->SetMasterVolume(m_fade, true);
    if (teRenderer* renderer = teGetRenderer())
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(m_fade);
    if (done)
    {
        // Makes later updates return before the fade, so the menu is requested once.
        m_menuAsked = true;
        if (GameStateManager* states = teGetGameStateManager())
            states->ChangeState(&vxGSMainMenu::Get());
    }
}

void BlueSphereLevel::Restart()
{
    // Rebuild uses the grid each section kept from its last load, so the file is not read again.
    for (BlueSphereSection& section : m_sections)
        section.Rebuild();
    m_paused = 0;
    m_started = 0;
}

void BlueSphereLevel::SetViewportCamera()
{
    if (!m_player)
        return;
    // Through the renderer, so that its current camera is the viewport's too.
    if (teRenderer* renderer = teGetRenderer())
        renderer->SetCamera(m_player->GetCamera());
}

int BlueSphereLevel::GetBlueLeft() const
{
    int left = 0;
    for (const BlueSphereSection& section : m_sections)
        left += section.GetBlueLeft();
    return left;
}

bool BlueSphereLevel::IsBallAirborne() const
{
    // Without a ball this is false, and the two calls below do nothing.
    return m_player && m_player->IsJumping();
}

void BlueSphereLevel::SpringBall(float speed)
{
    if (m_player)
        m_player->SpringJump(speed);
}

void BlueSphereLevel::ReverseBall()
{
    if (m_player)
        m_player->FlipReversed();
}
