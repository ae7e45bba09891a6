/*
 * Supplies the steps that front-end and level states share: pushing and popping a world with its
 * GUI container, filling them with a camera, quads and buttons, showing them through the renderer,
 * and answering Escape. Creation helpers look up the active world or container when called, so
 * vxPushWorldAndGui has to run before them. With a manager missing, a helper skips its work,
 * returns null or falls back to a fixed size.
 */
#include "Vexil/States/StateOperations.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Vexil/States/PauseMenu.h"

namespace
{
constexpr float kFrontEndFarPlane = 600.f;
constexpr float kFallbackWidth = 1280.f;
constexpr float kFallbackHeight = 720.f;
} // namespace

void teNoOp()
{
}

int GameStateBaseMenu::AddMenuButton(int width, int height, const wchar_t* up, const wchar_t* down, const wchar_t* over)
{
    // Centres the button and then shifts it by m_xOffset: on a 1280 wide screen with no offset, a
    // 400 wide button starts at 640 - 200 = 440.
    const int x = static_cast<int>(vxScreenWidth()) / 2 + m_xOffset - width / 2;
    auto* button = new teGuiButton;
    button->Create(x, m_nextRowY, width, height);
    button->SetUpTexture(up, 0);
    button->SetDownTexture(down, 0);
    button->SetOverTexture(over, 0);
    // The container takes the button over; without one nobody would own it, so it is deleted.
    if (teGuiContainer* gui = teGetActiveGuiContainer())
        gui->Add(button);
    else
        delete button;
    // The row advances even when the button was dropped. The return value is the spacing, not the
    // new position.
    m_nextRowY += m_rowSpacing;
    return m_rowSpacing;
}

void StateResumeCamera(teBasicCamera* camera)
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    renderer->SetCamera(camera);
    GameCore* core = teGetGameCore();
    // Without a core the renderer is given a null world, so it does not keep the one of an earlier
    // state.
    renderer->SetWorld(core ? core->GetActiveWorld() : nullptr);
}

void MenuStateResume(teBasicCamera* camera)
{
    StateResumeCamera(camera);
}

void MenuStateEscape()
{
    InputManager* input = teGetInputManager();
    GameStateManager* states = teGetGameStateManager();
    // Pops whichever state is on top, so this belongs in the input handling of the state that is
    // meant to close.
    if (input && states && input->IsKeyPressed(TEK_ESCAPE))
        states->PopState();
}

void StateUnloadWorld()
{
    GameCore* core = teGetGameCore();
    if (!core)
        return;
    // Undoes vxPushWorldAndGui in reverse order. Each call must match one push, or another state's
    // world and container would be popped.
    core->PopGuiContainer();
    core->PopWorld();
}

void LevelEscapeToPause()
{
    InputManager* input = teGetInputManager();
    GameStateManager* states = teGetGameStateManager();
    if (!input || !states || !input->IsKeyPressed(TEK_ESCAPE))
        return;
    // The frame is captured before the push, while the level is still the top state. A missing
    // renderer or viewport skips only the capture; the pause menu opens all the same.
    if (teRenderer* renderer = teGetRenderer())
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->CaptureFrame();
    states->PushState(&vxGSPauseMenu::Get());
}

void vxPushWorldAndGui()
{
    GameCore* core = teGetGameCore();
    if (!core)
        return;
    core->PushWorld(new teWorld);
    core->PushGuiContainer();
}

teBasicCamera* vxCreateFrontEndCamera()
{
    GameCore* core = teGetGameCore();
    teWorld* world = core ? core->GetActiveWorld() : nullptr;
    if (!world)
        return nullptr;
    auto* camera = new teBasicCamera(CT_BASIC);
    camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    camera->SetFarPlane(kFrontEndFarPlane);
    // The world owns the camera from here on; callers keep only a borrowed pointer.
    world->AddCamera(camera);
    return camera;
}

teSSQuad* vxAddScreenQuad(float x, float y, float width, float height, int index, const wchar_t* texture,
                          int kind, int tag)
{
    GameCore* core = teGetGameCore();
    teWorld* world = core ? core->GetActiveWorld() : nullptr;
    if (!world)
        return nullptr;
    auto* quad = new teSSQuad(x, y, width, height, index);
    ResourceManager* resources = teGetResourceManager();
    // A null texture path leaves the quad without a texture, but it is still added to the world.
    if (texture && resources)
        quad->SetTexture(resources->GetTexture(texture, kind, tag));
    world->AddEntity(quad, ET_GENERAL);
    return quad;
}

teSSQuad* vxAddFullScreenQuad(const wchar_t* texture, int tag)
{
    return vxAddScreenQuad(0.f, 0.f, vxScreenWidth(), vxScreenHeight(), 0, texture, 0, tag);
}

teEffect* vxSetQuadEffect(teSSQuad* quad, const wchar_t* path)
{
    ResourceManager* resources = teGetResourceManager();
    teEffect* effect = resources ? resources->GetEffect(path, 0) : nullptr;
    if (quad)
        quad->SetEffect(effect);
    // The effect is returned even when there is no quad, and may be null; vxSetEffectFloat accepts
    // that, so callers can pass it on unchecked.
    return effect;
}

void vxSetEffectFloat(teEffect* effect, const char* name, float value)
{
    if (effect)
        effect->SetFloat(name, value);
}

float vxScreenWidth()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return kFallbackWidth;
    RECT rect = window->GetScreenRect();
    // Taking the difference keeps the width right when the rectangle does not start at 0: left
    // 1920 and right 3840 give 1920.
    return static_cast<float>(rect.right - rect.left);
}

float vxScreenHeight()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return kFallbackHeight;
    RECT rect = window->GetScreenRect();
    return static_cast<float>(rect.bottom - rect.top);
}
