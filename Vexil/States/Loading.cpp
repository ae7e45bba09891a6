/*
 * Shows a camera gliding over a purple particle plane with an animated label while resources load,
 * then moves on to the next state. Load builds the scene, Resume starts the label's timer and
 * hides the HUD, and Pause shows the HUD again. Update moves the camera by the frame time but
 * changes the label by the timer. It leaves only when a next state is set, m_ended is true and the
 * resource manager has finished.
 */
#include "Vexil/States/Loading.h"

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/States/StateOperations.h"

namespace
{
// At 60 units per second the 4600 units from start to end take about 77 seconds, after which
// Update jumps back to the start.
constexpr float kStartX = -2500.f;
constexpr float kEndX = 2100.f;
constexpr float kSpeed = 60.f;       ///< units per second
constexpr float kDotSeconds = 0.5f;  ///< between two label changes
} // namespace

// A count outside 0 to 3 gives the plain "Loading", so the table is never read out of range.
const wchar_t* vxGSLoading::LabelText(int dots)
{
    static const wchar_t* const kTexts[4] = {L"Loading", L"Loading.", L"Loading..", L"Loading..."};
    return kTexts[dots >= 0 && dots < 4 ? dots : 0];
}

// m_next is left untouched, so a target set before Load survives it, while m_ended is cleared and
// has to be set afterwards.
void vxGSLoading::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    teGuiContainer* gui = core->PushGuiContainer();
    m_world->CreatePhysicsWorld();

    m_camera = new teBasicCamera(CT_BASIC);
    m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    m_camera->SetFarPlane(800.f);
    m_camera->SetNearPlane(0.5f);
    m_world->AddCamera(m_camera);
    // The flag tells a set value from an added one: true places the camera at kStartX, while
    // Update passes false to move it by a step.
    m_camera->SetPositionX(kStartX, true);
    m_camera->SetRotationY(-1.5708f, true);
    m_camera->SetPositionY(10.f, false);

    const D3DXCOLOR purple(92.f / 255.f, 26.f / 255.f, 113.f / 255.f, 1.f);
    m_plane = new PlaneEmitter();
    m_plane->SetPosition(D3DXVECTOR3(0.f, 0.f, 0.f));
    m_plane->SetTechnique("Blend");
    m_plane->SetTexture(L"Resources\\Textures\\flare.tga");
    m_plane->GpuBuffer = 1;
    m_plane->SetEffect(L"Resources\\Shaders\\Effects\\GeneralParticle.fx");
    m_plane->SetColors(purple, purple, purple, purple);
    m_plane->Rate = 2048.f;
    m_plane->SetDuration(4.f, 6.f);
    m_plane->SetEmissionDuration(0.f);
    m_plane->MaxNumber = 10000;
    m_plane->SetNormal(0.f, 1.f, 0.f);
    m_plane->SetDirectionVector(D3DXVECTOR3(0.f, 1.f, 0.f));
    m_plane->Width = 5000.f;
    m_plane->Height = 30.f;
    m_plane->SetSpeed(2.f, 8.f);
    m_plane->SetAcceleration(0.f, 0.f, 0.f);
    m_plane->SetAngle(0.f, 0.f, 0.f);
    m_plane->SetSize(1.5f, 3.5f);
    m_plane->Build();
    m_plane->StartEmitting();
    m_world->AddEntity(m_plane, ET_PARTICLESYSTEM);

    m_label = new teGuiLabel;
    m_label->SetText(LabelText(0));
    m_label->SetColor(255, 255, 255, 255);
    m_label->SetFontSize(52);
    // Puts a 200 x 80 box in the bottom right corner: on a 1280 x 720 screen it starts at (1080,
    // 640).
    m_label->SetRect(static_cast<int>(vxScreenWidth()) - 200, static_cast<int>(vxScreenHeight()) - 80, 200, 80);
    m_label->SetFont(L"Papyrus");
    if (gui)
        gui->Add(m_label);

    // The timer belongs to this state, not to the world. Deleting the old one first keeps a
    // repeated Load from leaking it, and deleting null is harmless.
    delete m_timer;
    m_timer = new teTimer();
    m_dots = 0;
    m_lastChange = 0.f;
    m_ended = false;
}

void vxGSLoading::Resume()
{
    teRenderer* renderer = teGetRenderer();
    if (teScreenViewport* viewport = renderer ? renderer->GetScreenViewport() : nullptr)
        viewport->EnableMotionBlur();
    if (teFrameTimer* clock = teGetGameCore()->GetFrameTimer())
        clock->RequestReset();
    if (renderer)
    {
        renderer->EnableDeferredShading();
        renderer->SetCamera(m_camera);
        renderer->SetWorld(teWorld::GetActive());
    }
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(m_camera);
    controller.SetFreeCamera(true);
    controller.SetFreeCamera(false);
    if (vxHUD* hud = vxGetHUD())
        hud->Hide();
    if (m_timer)
    {
        // The mark is read again after Start so that the first label change comes half a second
        // after resuming, whatever was left from before.
        m_timer->Start();
        m_lastChange = m_timer->GetElapsedSeconds();
    }
}

void vxGSLoading::HandleInput()
{
    LevelHandleInput();
}

void vxGSLoading::Update(float dt)
{
    // The step grows with dt: a 0.5 s frame moves the camera 30 units.
    if (m_camera)
        m_camera->SetPositionX(kSpeed * dt, false);
    const float now = m_timer ? m_timer->GetElapsedSeconds() : 0.f;
    // The label changes at most once per Update, and the mark moves to now, so a long stall does
    // not cause a burst of changes. The dots run 0, 1, 2, 3 and back to 0, about 2 seconds a
    // round.
    if (now - m_lastChange >= kDotSeconds)
    {
        m_dots = m_dots >= 3 ? 0 : m_dots + 1;
        if (m_label)
            m_label->SetText(LabelText(m_dots));
        m_lastChange = now;
    }
    // Jumps to the exact start and drops any overshoot beyond kEndX.
    if (m_camera && m_camera->GetPosition()->x > kEndX)
        m_camera->SetPositionX(kStartX, true);
    ResourceManager* resources = teGetResourceManager();
    // A missing resource manager counts as finished, so the change is not held up by it.
    if (m_next && m_ended && (!resources || resources->IsLoadingFinished()))
    {
        // The request is copied and cleared before ChangeState, so one request causes one change
        // and nothing stale is left for the next visit.
        GameState* next = m_next;
        m_next = nullptr;
        m_ended = false;
        teGetGameStateManager()->ChangeState(next);
    }
}

// Undoes what Resume set on the controller, the frame clock, the motion blur and the HUD, so the
// next state does not inherit them.
void vxGSLoading::Pause()
{
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(nullptr);
    controller.SetFreeCamera(false);
    if (teFrameTimer* clock = teGetGameCore()->GetFrameTimer())
        clock->ClearResetRequest();
    if (teRenderer* renderer = teGetRenderer())
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->DisableMotionBlur();
    if (vxHUD* hud = vxGetHUD())
        hud->Show();
}

// Pops in the reverse order of Load, the GUI container before the world. Only the timer is deleted
// here; the other pointers are just cleared.
void vxGSLoading::Unload()
{
    GameCore* core = teGetGameCore();
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
    m_camera = nullptr;
    m_plane = nullptr;
    m_label = nullptr;
    delete m_timer;
    m_timer = nullptr;
}
