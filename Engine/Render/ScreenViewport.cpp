/*
 * Draws the world into off-screen targets and then puts the result on the screen. Init makes the
 * targets and effects that the passes share. RenderScene brings the camera up to date and picks
 * the forward or the deferred frame, both of which end in m_finalRT; RenderPostProcess then draws
 * that target into m_viewport. A requested capture ties the two calls together: the deferred frame
 * exchanges m_finalRT and m_finalRTPrev, and the exchange is undone only after the final pass has
 * read the image, so RenderPostProcess has to follow RenderScene.
 */
#include "Engine/Render/ScreenViewport.h"

#include <utility>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/GBuffer.h"
#include "Engine/Render/LightBuffer.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ScreenQuadBuffer.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"

namespace
{
const wchar_t kCompositeEffect[] = L"Resources\\Shaders\\Effects\\CompositeFinal.fx";
const wchar_t kVelocityEffect[] = L"Resources\\Shaders\\Effects\\velCompute.fx";
const wchar_t kPostProcessEffect[] = L"Resources\\Shaders\\Effects\\postProcessorQuad.fx";
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;

bool EffectReady(const teEffect* effect) { return effect && effect->IsLoaded() && effect->GetEffect(); }

IDirect3DBaseTexture9* TextureOf(const teRenderTarget* target) { return target ? target->GetTexture() : nullptr; }
} // namespace

teScreenViewport::teScreenViewport() = default;

// The passes leave targets bound to texture stages and render-target slots, and the last draws
// their buffers, declaration and shaders; the device must not keep them alive after the viewport
// (the last of the frame's drawing) is gone.
teScreenViewport::~teScreenViewport()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer ? renderer->GetDevice() : nullptr;
    if (device)
    {
        for (DWORD stage = 0; stage < 16; ++stage)
            device->SetTexture(stage, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetVertexDeclaration(nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        // Direct3D 9 does not accept a null target in slot 0, so slots 1 to 3 are emptied and slot
        // 0 gets the back buffer instead.
        for (DWORD index = 1; index < 4; ++index)
            device->SetRenderTarget(index, nullptr);
        if (IDirect3DSurface9* back = renderer->GetBackBuffer())
            device->SetRenderTarget(0, back);
    }
    // The wrapper goes first because it refers to the texture of m_finalRTPrev. Left to the
    // implicit member destruction, which runs in reverse order of declaration, it would outlive
    // that target.
    m_capturedFrame.reset();
    m_gbuffer.reset();
    m_lightBuffer.reset();
}

void teScreenViewport::Init(int x, int y, int width, int height, bool deferred)
{
    (void)x;
    (void)y;
    m_viewport = {0, 0, static_cast<DWORD>(width > 0 ? width : 0), static_cast<DWORD>(height > 0 ? height : 0),
                  0.f, 1.f};
    m_quadBuffer.reset(new teScreenQuadBuffer());
    m_postProcessEffect.Acquire(kPostProcessEffect);
    if (deferred)
    {
        m_deferredBuilt = true;
        m_gbuffer.reset(new teGBuffer(width, height));
        m_lightBuffer.reset(new teLightBuffer(width, height));
        m_compositeEffect.reset(new teEffect());
        m_compositeEffect->Load(kCompositeEffect, 0);
    }
    m_velocityEffect.reset(new teEffect());
    m_velocityEffect->Load(kVelocityEffect, 0);
    m_velocityRT.reset(new teRenderTarget(L"velocityRT", width, height, 0, D3DFMT_G32R32F));
    m_velocityRT->SetDebugRect(0, 200, 320, 380);
    m_finalRT.reset(new teRenderTarget(L"finalRT", width, height, 0, D3DFMT_A8R8G8B8));
    m_finalRTPrev.reset(new teRenderTarget(L"finalRTPrev", width, height, 0, D3DFMT_A8R8G8B8));
    m_compositeRT.reset(new teRenderTarget(L"compositeRT", width, height, 0, D3DFMT_A8R8G8B8));
    m_capturedFrame.reset(new teTexture());
    // Called for its side effect: m_finalRTPrev now exists, so the wrapper can adopt its texture
    // before anyone asks for it.
    GetCapturedFrame();
    m_postprocessing.reset(new tePostprocessing());
}

// Normally the capture lives in m_finalRTPrev; while m_swapped is set the same target object sits
// in m_finalRT, so the choice follows it. A target without a texture still yields the wrapper,
// reset and with nothing adopted, so a non-null result does not prove there is an image.
teTexture* teScreenViewport::GetCapturedFrame()
{
    if (!m_capturedFrame)
        return nullptr;
    // The target makes a new texture at every device reset; the wrapper follows it.
    IDirect3DBaseTexture9* current = TextureOf(m_swapped ? m_finalRT.get() : m_finalRTPrev.get());
    if (m_capturedFrame->GetTexture() != current || !m_capturedFrame->IsLoaded())
    {
        m_capturedFrame->ResetState();
        if (current)
            m_capturedFrame->Adopt(L"finalFrameBuffer", current, 1, false, false);
        m_capturedFrame->SetTag(0);
        m_capturedFrame->SetId(teCapturedFrameId);
    }
    return m_capturedFrame.get();
}

// The flag is the lasting state: CompositePass shows or hides the tiles from it again whenever it
// runs, and it also keeps VelocityPass working with motion blur off.
void teScreenViewport::SetShowGBuffer(bool show)
{
    m_showGBuffer = show ? 1 : 0;
    if (m_gbuffer)
    {
        if (show)
            m_gbuffer->ShowDebug();
        else
            m_gbuffer->HideDebug();
    }
}

void teScreenViewport::ApplyCamera()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer ? renderer->GetDevice() : nullptr;
    if (!m_camera)
        return;
    if (device)
        device->SetTransform(D3DTS_PROJECTION, m_camera->GetProjectionMatrix());
    m_camera->Render();
    if (device)
        device->SetTransform(D3DTS_VIEW, m_camera->GetViewMatrix());
    if (renderer)
        renderer->SetCurrentCamera(m_camera);
}

void teScreenViewport::Resize(int width, int height)
{
    m_viewport.Width = static_cast<DWORD>(width > 0 ? width : 0);
    m_viewport.Height = static_cast<DWORD>(height > 0 ? height : 0);
}

// Half a texel in texture coordinates, the offset that lines texels up with pixels under Direct3D
// 9's rasterisation. A 1280 x 1024 viewport gives about 0.00039 and 0.00049; a zero side gives 0
// instead of a division by zero.
void teScreenViewport::HalfPixel(float* x, float* y) const
{
    *x = m_viewport.Width ? 0.5f / static_cast<float>(m_viewport.Width) : 0.f;
    *y = m_viewport.Height ? 0.5f / static_cast<float>(m_viewport.Height) : 0.f;
}

void teScreenViewport::RenderScene(float dt)
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    IDirect3DDevice9* device = renderer->GetDevice();
    const teRendererLinks& links = teGetRendererLinks();

    if (m_camera && device)
    {
        if (m_camera->ProjectionChanged())
            device->SetTransform(D3DTS_PROJECTION, m_camera->GetProjectionMatrix());
        if (m_camera->HasChanged())
        {
            m_camera->Render();
            device->SetTransform(D3DTS_VIEW, m_camera->GetViewMatrix());
        }
    }
    // Done even when no matrix changed: VelocityPass takes its matrices from the renderer's
    // current camera, not from m_camera.
    renderer->SetCurrentCamera(m_camera);
    links.beginScene(device);

    // This test also guards RenderDeferredFrame, which uses the device, m_gbuffer and
    // m_lightBuffer without checking them.
    if (!renderer->IsDeferredShading() || !m_deferredBuilt || !device)
        RenderForwardFrame();
    else
        RenderDeferredFrame();

    links.endScene(device);
    if (m_postprocessing)
        m_postprocessing->Update();
    (void)dt;
}

void teScreenViewport::RenderForwardFrame()
{
    teRenderer* renderer = teGetRenderer();
    if (m_finalRT)
        m_finalRT->SetAsTarget();
    teGetRendererLinks().clear(renderer->GetDevice());
    if (!m_world)
        return;
    m_world->RenderScene();
    m_world->DrawPhysicsDebug();
    m_world->RenderParticles();
    m_world->RenderOverlay();
}

// The composite samples the G-buffer, light and velocity targets, so the passes that fill them run
// first. Particles and forward entities are drawn after it because its clear and full-screen quad
// would overwrite them.
void teScreenViewport::RenderDeferredFrame()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer->GetDevice();

    // Geometry pass.
    m_gbuffer->Clear();
    m_gbuffer->Bind();
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_ZENABLE, 1);
    renderer->PushRenderState(D3DRS_ZWRITEENABLE, 1);
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // With a reference of 1 the test passes alpha 2 to 255 and drops 0 and 1, so cut-out texels
    // write neither colour nor depth.
    renderer->PushRenderState(D3DRS_ALPHATESTENABLE, 1);
    renderer->PushRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    renderer->PushRenderState(D3DRS_ALPHAREF, 1);
    renderer->CommitRenderStates();
    if (m_world)
        m_world->RenderScene();
    renderer->PopRenderStates();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_gbuffer->UnbindExtraTargets();

    // Light pass: every light adds into both targets.
    m_lightBuffer->Bind();
    m_lightBuffer->ClearTargets();
    renderer->BeginRenderStates();
    // One plus one blending sums the lights: contributions of 0.25 and 0.5 leave 0.75. Depth
    // testing is off, so no light is rejected against the scene's depth.
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, 1);
    renderer->PushRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    renderer->PushRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    renderer->PushRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    renderer->PushRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
    renderer->PushRenderState(D3DRS_ZENABLE, 0);
    renderer->PushRenderState(D3DRS_ZWRITEENABLE, 0);
    renderer->PushRenderState(D3DRS_ALPHATESTENABLE, 0);
    renderer->CommitRenderStates();
    if (m_world)
        m_world->RenderLights();
    m_lightBuffer->UnbindReflection();
    renderer->PopRenderStates();

    VelocityPass();

    // A capture composites into the target that is normally "finalRTPrev"; the final pass
    // exchanges them back.
    if (m_capture && !m_swapped)
    {
        std::swap(m_finalRT, m_finalRTPrev);
        m_swapped = 1;
    }
    CompositePass();

    // The flag is down only for the drawing below. It has to be raised again at the end, or the
    // next RenderScene would choose the forward frame.
    renderer->DisableDeferredShading();
    if (m_world)
        m_world->RenderParticles();
    // The copy is taken after the particles and before the forward entities, so these can sample
    // the picture behind them while they draw into m_finalRT.
    if (m_finalRT && m_compositeRT && m_finalRT->GetSurface() && m_compositeRT->GetSurface())
        device->StretchRect(m_finalRT->GetSurface(), nullptr, m_compositeRT->GetSurface(), nullptr, D3DTEXF_POINT);
    if (m_world)
    {
        m_world->RenderForward();
        m_world->DrawPhysicsDebug();
        m_world->RenderOverlay();
    }
    renderer->EnableDeferredShading();
}

void teScreenViewport::VelocityPass()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer->GetDevice();
    if (!m_velocityRT || !m_velocityRT->IsValid())
        return;
    // Only the motion-blurred composite and the G-buffer view read the velocities: without
    // either the pass would fill a target nobody samples.
    if (!m_motionBlur && !m_showGBuffer)
        return;
    m_velocityRT->SetAsTarget();
    // Red and green become 0, which is no motion, so if the effect is not ready the target still
    // holds zero velocities.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.f, 0);
    if (!EffectReady(m_velocityEffect.get()))
        return;
    teEffect* effect = m_velocityEffect.get();
    effect->SetTexture("depthMap", TextureOf(m_gbuffer->GetTarget(GBT_POSITION)));
    if (teBasicCamera* camera = renderer->GetCurrentCamera())
    {
        effect->SetMatrix("mIVP", camera->GetInverseViewProjectionMatrix());
        effect->SetMatrix("mPVP", camera->GetPrevViewProjectionMatrix());
    }
    float hx = 0.f;
    float hy = 0.f;
    HalfPixel(&hx, &hy);
    effect->SetVector2("fHalfPixel", hx, hy);
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, 0);
    renderer->PushRenderState(D3DRS_ALPHATESTENABLE, 0);
    renderer->PushRenderState(D3DRS_ZWRITEENABLE, 0);
    renderer->CommitRenderStates();
    effect->Begin();
    effect->BeginPass();
    m_quadBuffer->Draw();
    effect->EndPass();
    effect->End();
    renderer->PopRenderStates();
}

void teScreenViewport::CompositePass()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer->GetDevice();
    if (!m_finalRT)
        return;
    m_finalRT->SetAsTarget();
    // If the effect is not ready the target stays opaque black, and the debug tiles, particles and
    // forward entities are still drawn over it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.f, 0);
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, 0);
    renderer->PushRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The quad must leave the depth buffer as it found it for the drawing that follows the
    // composite.
    renderer->PushRenderState(D3DRS_ZWRITEENABLE, 0);
    renderer->CommitRenderStates();
    teEffect* effect = m_compositeEffect.get();
    if (EffectReady(effect))
    {
        effect->SetTexture("diffuseMap", TextureOf(m_gbuffer->GetTarget(GBT_DIFFUSE)));
        effect->SetTexture("lightMap", TextureOf(m_lightBuffer->GetTarget(0)));
        effect->SetTexture("reflMap", TextureOf(m_lightBuffer->GetTarget(1)));
        float hx = 0.f;
        float hy = 0.f;
        HalfPixel(&hx, &hy);
        effect->SetVector2("fHalfPixel", hx, hy);
        effect->SetTexture("velMap", TextureOf(m_velocityRT.get()));
        effect->SetTechnique(m_motionBlur ? "CompositeMotionBlur" : "CompositeNoMotionBlur");
        effect->Begin();
        effect->BeginPass();
        m_quadBuffer->Draw();
        effect->EndPass();
        effect->End();
    }

    // The tiles are drawn while m_finalRT is the target, so they become part of the image, and of
    // a capture.
    if (m_showGBuffer)
    {
        m_gbuffer->ShowDebug();
        m_gbuffer->DrawDebug();
        if (m_velocityRT)
            m_velocityRT->DrawDebug();
    }
    else
    {
        m_gbuffer->HideDebug();
    }
    if (m_showLightBuffer)
    {
        m_lightBuffer->ShowDebug();
        m_lightBuffer->DrawDebug();
    }
    else
    {
        m_lightBuffer->HideDebug();
    }
    renderer->PopRenderStates();
}

void teScreenViewport::RenderPostProcess()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    IDirect3DDevice9* device = renderer->GetDevice();

    if (m_postprocessing)
        m_postprocessing->Prepare();
    renderer->InvalidateTexture();
    if (device)
        device->SetTexture(0, TextureOf(m_finalRT.get()));

    const int letterbox = renderer->GetLetterboxMode();
    if (teGetRendererLinks().isFullscreen() && (letterbox == 1 || letterbox == 2))
    {
        // 152 rows above and below the 720 visible ones make up the 1024 of the screen, and 1280 x
        // 720 is 16:9, hence the camera's aspect.
        m_viewport.X = teLetterboxX;
        m_viewport.Y = teLetterboxY;
        m_viewport.Width = teLetterboxWidth;
        m_viewport.Height = teLetterboxHeight;
        if (m_camera)
            m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    }

    if (device)
    {
        device->SetViewport(&m_viewport);
        // Clear works on the current viewport, so it has to come after SetViewport. Only depth is
        // cleared; the colour is about to be overwritten by the final image.
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        teEffect* effect = m_postProcessEffect.Get();
        if (m_postProcessEffect.IsReady() && m_quadBuffer && m_quadBuffer->IsValid())
        {
            const teTimer* timer = teGetRunTimer();
            effect->Begin();
            // Values are set before BeginPass because a D3DX effect applies them there; a later
            // change would need CommitChanges to reach the draw.
            effect->SetFloat("fTime", timer ? timer->GetElapsedSeconds() : 0.f);
            effect->SetBool("distort", false);
            D3DXMATRIX colour;
            D3DXMatrixIdentity(&colour);
            if (m_postprocessing)
            {
                effect->SetFloat("noiseLevel", m_postprocessing->GetNoiseLevel());
                m_postprocessing->GetColorTransform(&colour);
            }
            effect->SetMatrix("colorTransform", &colour);
            effect->SetTexture("renderTarget", TextureOf(m_finalRT.get()));
            effect->BeginPass();
            m_quadBuffer->Draw();
            effect->EndPass();
            effect->End();
        }
        else
        {
            DrawFinalImage(device);
        }
    }

    // Only a frame that was exchanged for a capture is exchanged back, so a capture asked for in
    // a forward frame leaves the targets as they are.
    if (m_swapped)
    {
        // The final pass has drawn the captured image by now, so after the exchange m_finalRTPrev
        // keeps it and the next frame draws into the other target. A request made in a forward
        // frame stays pending, because m_capture is cleared only here.
        std::swap(m_finalRT, m_finalRTPrev);
        m_swapped = 0;
        m_capture = 0;
    }
}

// Pre-transformed corners on Direct3D's pixel grid (-0.5), so every texel lands on its pixel.
void teScreenViewport::DrawFinalImage(IDirect3DDevice9* device)
{
    if (!m_finalRT || !m_finalRT->GetTexture())
        return;
    // For the letterbox the corners come out as (0, 152) and (1280, 872).
    const float left = static_cast<float>(m_viewport.X);
    const float top = static_cast<float>(m_viewport.Y);
    teDrawTexturedRect(device, m_finalRT->GetTexture(), left, top, left + static_cast<float>(m_viewport.Width),
                       top + static_cast<float>(m_viewport.Height));
}
