/*
 * Plays the credits as a one-way sequence kept in m_stage: Load builds the scene and fetches the
 * textures, Resume hands camera and world to the renderer and starts the page timer, and Update
 * steps from the fade-in through pages and rolls to the final wait. m_fade drives the corridor
 * cover's "blanking" value, down at the start and up again after the last page. The quads belong
 * to the world, so Unload only forgets them, while the texture references and both timers are the
 * state's own to give back.
 */
#include "Vexil/States/Credits.h"

#include <string>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
constexpr int kForwardPP = 15;
const wchar_t* const kFolder = L"Resources\\Textures\\Credits\\CreditsGold\\";
// In showing order. The array is sized by kPictures, so a missing name would leave a null pointer
// that PicturePath would then append to a string.
const wchar_t* const kPictureNames[vxGSCredits::kPictures] = {
    L"president", L"director",    L"producer",    L"gdes",     L"leadp",   L"programmers",
    L"gprogrammer", L"pprogrammer", L"tprogrammer", L"composer", L"artists", L"lostmem"};

std::wstring PicturePath(int i)
{
    return std::wstring(kFolder) + kPictureNames[i] + L".png";
}

// Counts files from 1: roll 0 is credits_01.png and roll 4 is credits_05.png. The zero is fixed
// text, so the scheme holds for up to nine rolls.
std::wstring RollPath(int i)
{
    return std::wstring(kFolder) + L"credits_0" + std::to_wstring(i + 1) + L".png";
}

/// Every picture in showing order: the twelve pages, then the five rolls.
std::wstring AnyPath(int i)
{
    // Indices 0 to 11 are pages; 12 becomes roll 0 and 16 becomes roll 4.
    return i < vxGSCredits::kPictures ? PicturePath(i) : RollPath(i - vxGSCredits::kPictures);
}

// Null without a resource manager, so callers that use the texture itself check the result first.
teTexture* Picture(const std::wstring& path)
{
    ResourceManager* manager = teGetResourceManager();
    return manager ? manager->GetTexture2D(path, 2) : nullptr;
}
} // namespace

// Static and not reset by Load, so the runner goes on from its last angle when the credits are
// shown again.
float vxGSCredits::s_spin = 0.f;
bool vxGSCredits::s_motionBlur = false;

void vxGSCredits::Load()
{
    GameCore* core = teGetGameCore();
    m_world = new teWorld();
    core->PushWorld(m_world);
    core->PushGuiContainer();

    m_stage = 0;
    m_pictureIndex = 0;
    delete m_pictureTimer;
    // Created here but started by Resume, so the time spent loading does not count towards the
    // first page.
    m_pictureTimer = new teTimer();

    float width = 0.f, height = 0.f;
    vxScreenSize(&width, &height);
    m_corridor.Build(width, height);
    m_camera = m_corridor.camera;
    m_fade = 1.f;

    delete m_waitTimer;
    m_waitTimer = new teTimer();
    // One reference for each page and roll, held until Unload. Unload finds the textures again by
    // the same paths, so both loops must cover the same range.
    for (int i = 0; i < kPictures + kRolls; ++i)
        if (teTexture* texture = Picture(AnyPath(i)))
            texture->AddRef();

    m_picture = new teSSQuad(0.f, 0.f, width, height, 35093);
    m_picture->SetPositionY(0.f, true);
    m_picture->SetTexture(Picture(PicturePath(0)));
    // The index names the next page to show, since page 0 is already on the quad.
    m_pictureIndex = 1;
    m_world->AddEntity(m_picture, kForwardPP);
    for (int i = 0; i < kRolls; ++i)
    {
        m_rolls[i] = new teSSQuad(0.f, 0.f, width, 1024.f, 37168 + i);
        // Stacks the rolls without gaps below the page: each is 1024 tall, so they start at y
        // 1024, 2048 and so on up to 5120.
        m_rolls[i]->SetPositionY(1024.f * static_cast<float>(i + 1), true);
        m_rolls[i]->SetTexture(Picture(RollPath(i)));
        m_world->AddEntity(m_rolls[i], kForwardPP);
    }

    ResourceManager* manager = teGetResourceManager();
    if (teSound* music = manager ? manager->GetSound(L"Resources\\Sound\\Music\\CastleLoop.ogg", true, 2) : nullptr)
        if (teAudioManager* audio = teGetAudioManager())
            audio->PlayMusic(music);
}

void vxGSCredits::Resume()
{
    if (teRenderer* renderer = teGetRenderer())
    {
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(1.f);
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->EnableMotionBlur();
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_camera);
        renderer->SetWorld(m_world);
    }
    if (teAudioManager* audio = teGetAudioManager())
        audio->RestartMusic();
    m_fade = 1.f;
    m_firstFrame = true;
    if (m_pictureTimer)
        m_pictureTimer->Start();
}

// The menu is reached through a link that may be unset; in that case nothing happens and the
// credits stay up.
void vxGSCredits::Leave()
{
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.mainMenu)
        teGetGameStateManager()->ChangeState(links.mainMenu());
}

void vxGSCredits::HandleInput()
{
    InputManager* input = teGetInputManager();
    if (!input)
        return;
    if (input->IsKeyPressed(TEK_COMMA))
    {
        s_motionBlur = !s_motionBlur;
        teRenderer* renderer = teGetRenderer();
        if (teScreenViewport* viewport = renderer ? renderer->GetScreenViewport() : nullptr)
            s_motionBlur ? viewport->EnableMotionBlur() : viewport->DisableMotionBlur();
    }
    // May be null, hence the check before the buttons are read.
    teXboxController* pad = input->GetController(0);
    if (input->IsKeyPressed(TEK_RETURN) || input->IsKeyPressed(TEK_SPACE) || input->IsKeyPressed(TEK_ESCAPE) ||
        (pad && (pad->IsButtonPressed(TEX_A) || pad->IsButtonPressed(TEX_START))))
        Leave();
}

void vxGSCredits::Update(float dt)
{
    m_corridor.Spin(&s_spin, dt);

    if (m_stage == 0)
    {
        // The first Update after Resume leaves the fade alone, so a long first dt takes nothing
        // off it.
        if (m_firstFrame)
            m_firstFrame = false;
        else if (m_fade <= 0.f)
        {
            m_fade = 0.f;
            m_stage = 1;
        }
        else
        {
            if (m_corridor.coverEffect)
                m_corridor.coverEffect->SetFloat("blanking", m_fade);
            // Half a unit per second, so the picture takes about 2 s to appear. The value is sent
            // before it is lowered, which makes the first one sent exactly 1.
            m_fade -= 0.5f * dt;
        }
    }
    else
        m_firstFrame = false;

    const float frameTime = teGetGameCore() ? teGetGameCore()->GetFrameTime() : dt;
    // A relative move. It comes before Recycle and Loop because both judge the segments by where
    // the camera is now.
    m_camera->SetPositionX(80.f * frameTime, false);
    m_corridor.Recycle();
    m_corridor.Loop(80.f, dt);

    // Stage 0 has no case here. When the fade-in ends above, stage 1 already runs in the same
    // Update.
    switch (m_stage)
    {
    case 1:
        if (m_pictureIndex < kPictures)
        {
            // The timer has run since Resume, so the fade-in's 2 s are part of the first page's 3
            // s.
            if (m_pictureTimer->GetElapsedSeconds() > 3.f)
            {
                m_picture->SetTexture(Picture(PicturePath(m_pictureIndex)));
                m_pictureTimer->Reset();
                ++m_pictureIndex;
            }
        }
        else if (m_fade <= 1.f)
        {
            // Reached once the index is 12, with m_fade at 0 from the fade-in. The last page is
            // therefore on the quad while the cover closes over about 2 s.
            if (m_corridor.coverEffect)
                m_corridor.coverEffect->SetFloat("blanking", m_fade);
            m_fade += 0.5f * dt;
        }
        else
        {
            m_fade = 1.f;
            if (m_corridor.coverEffect)
                m_corridor.coverEffect->SetFloat("blanking", 1.f);
            m_stage = 2;
        }
        break;
    case 2:
        // The last roll decides for all. It travels from 5120 to -290, which is 5410 units at 160
        // per second, or about 34 s.
        if (m_rolls[kRolls - 1]->GetPosition()->y > -290.f)
        {
            for (teSSQuad* roll : m_rolls)
                roll->SetPositionY(-160.f * dt, false);
            // The page moves with the rolls and so keeps its place above the first one.
            m_picture->SetPositionY(-160.f * dt, false);
        }
        else
        {
            m_stage = 3;
            m_waitTimer->Stop();
            m_waitTimer->Reset();
            m_waitTimer->Start();
        }
        break;
    case 3:
        // From here on Leave is called in each Update until the state change is carried out.
        if (m_waitTimer->GetElapsedSeconds() > 8.f)
            Leave();
        break;
    default:
        break;
    }
}

void vxGSCredits::Unload()
{
    for (int i = 0; i < kPictures + kRolls; ++i)
        if (teTexture* texture = Picture(AnyPath(i)))
            texture->Release();
    delete m_pictureTimer;
    m_pictureTimer = nullptr;
    delete m_waitTimer;
    m_waitTimer = nullptr;
    m_picture = nullptr;
    for (teSSQuad*& roll : m_rolls)
        roll = nullptr;
    m_corridor.Clear();
    m_camera = nullptr;
    GameCore* core = teGetGameCore();
    // Popped in the opposite order to Load's pushes, after the pointers into the world have been
    // dropped.
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
}
