#include "Engine/Render/ScreenViewport.h"

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Scene/World.h"

namespace
{
/// A pre-transformed, textured vertex of the final pass.
struct FinalVertex
{
    float x, y, z, rhw;
    float u, v;
};
constexpr DWORD kFinalVertexFVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
} // namespace

teScreenViewport::teScreenViewport() = default;
// The final pass leaves "finalRT" bound to stage 0; the device must not keep it alive after the
// viewport is gone.
teScreenViewport::~teScreenViewport()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device || !m_finalRT || !m_finalRT->GetTexture())
        return;
    IDirect3DBaseTexture9* bound = nullptr;
    if (SUCCEEDED(device->GetTexture(0, &bound)) && bound)
    {
        if (bound == m_finalRT->GetTexture())
            device->SetTexture(0, nullptr);
        bound->Release();
    }
}

void teScreenViewport::Init(int x, int y, int width, int height, bool deferred)
{
    m_viewport = {0, 0, static_cast<DWORD>(width > 0 ? width : 0), static_cast<DWORD>(height > 0 ? height : 0),
                  0.f, 1.f};
    m_deferredBuilt = deferred;
    m_finalRT.reset(new teRenderTarget(L"finalRT", width, height, 0, D3DFMT_A8R8G8B8));
    m_postprocessing.reset(new tePostprocessing());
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
    renderer->SetCurrentCamera(m_camera);
    links.beginScene(device);

    if (m_finalRT)
        m_finalRT->SetAsTarget();
    links.clear(device);
    RenderWorld();

    links.endScene(device);
    if (m_postprocessing)
        m_postprocessing->Update();
}

void teScreenViewport::RenderWorld()
{
    if (!m_world)
        return;
    m_world->RenderScene();
    m_world->DrawPhysicsDebug();
    m_world->RenderParticles();
    m_world->RenderOverlay();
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
        device->SetTexture(0, m_finalRT ? m_finalRT->GetTexture() : nullptr);

    const int letterbox = renderer->GetLetterboxMode();
    if (teGetRendererLinks().isFullscreen() && (letterbox == 1 || letterbox == 2))
    {
        m_viewport.X = teLetterboxX;
        m_viewport.Y = teLetterboxY;
        m_viewport.Width = teLetterboxWidth;
        m_viewport.Height = teLetterboxHeight;
        if (m_camera)
            m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    }

    if (!device)
        return;
    device->SetViewport(&m_viewport);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawFinalImage(device);
}

// Pre-transformed corners on Direct3D's pixel grid (-0.5), so every texel lands on its pixel.
void teScreenViewport::DrawFinalImage(IDirect3DDevice9* device)
{
    if (!m_finalRT || !m_finalRT->GetTexture())
        return;
    const float left = static_cast<float>(m_viewport.X) - 0.5f;
    const float top = static_cast<float>(m_viewport.Y) - 0.5f;
    const float right = left + static_cast<float>(m_viewport.Width);
    const float bottom = top + static_cast<float>(m_viewport.Height);
    const FinalVertex quad[4] = {
        {left, top, 0.f, 1.f, 0.f, 0.f},
        {right, top, 0.f, 1.f, 1.f, 0.f},
        {left, bottom, 0.f, 1.f, 0.f, 1.f},
        {right, bottom, 0.f, 1.f, 1.f, 1.f},
    };
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kFinalVertexFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FinalVertex));
    teGetRenderer()->InvalidateStateCache();
}
