/*
 * Wraps a texture that can be rendered into, together with its surface, and can draw or save the
 * result for debugging. The constructor creates both and registers with the renderer, whose lost
 * and reset notifications release and recreate them from the stored size and format. While they
 * are missing, SetAsTarget, DrawDebug and SaveToFile leave the device and disk alone.
 * teDrawTexturedRect draws straight on the device, past the renderer's cache, so it invalidates
 * that cache at the end.
 */
#include "Engine/Render/RenderTarget.h"

#include <atomic>
#include <cwchar>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/D3DX9/D3DX9.h"
#include "Platform/Win32/WideFormat.h"
#include "Engine/Render/Renderer.h"

namespace
{
// Ids only count up, from 0, and are not reused after a target is destroyed, whereas g_count falls
// again.
std::atomic<int> g_nextId{0};
std::atomic<int> g_count{0};

IDirect3DDevice9* RendererDevice()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetDevice() : nullptr;
}
} // namespace

teRenderTarget::teRenderTarget(const wchar_t* name, int width, int height, int targetIndex, D3DFORMAT format)
    : m_id(g_nextId.fetch_add(1)), m_name(name ? name : L""), m_width(width), m_height(height),
      m_targetIndex(targetIndex), m_format(format)
{
    g_count.fetch_add(1);
    CreateSurfaces();
    if (teRenderer* renderer = teGetRenderer())
        renderer->RegisterLostReset(this);
}

teRenderTarget::~teRenderTarget()
{
    // Leaves the registry first, so a broadcast on another thread never reaches a half-destroyed
    // target.
    if (teRenderer* renderer = teGetRenderer())
        renderer->UnregisterLostReset(this);
    g_count.fetch_sub(1);
    ReleaseSurfaces();
}

int teRenderTarget::GetCount() { return g_count.load(); }

// Direct3D 9 refuses to reset a device while D3DPOOL_DEFAULT resources are alive, so both
// references must go here. The pixels go with them, and the target has to be drawn again after the
// reset.
void teRenderTarget::OnLostDevice() { ReleaseSurfaces(); }
void teRenderTarget::OnResetDevice() { CreateSurfaces(); }

void teRenderTarget::CreateSurfaces()
{
    ReleaseSurfaces();
    IDirect3DDevice9* device = RendererDevice();
    if (!device || m_width <= 0 || m_height <= 0)
    {
        WindowManager::ConsolePrint(L"Failed creating render target %s\n", m_name.c_str());
        return;
    }
    if (FAILED(device->CreateTexture(static_cast<UINT>(m_width), static_cast<UINT>(m_height), 1,
                                     D3DUSAGE_RENDERTARGET, m_format, D3DPOOL_DEFAULT, &m_texture, nullptr)) ||
        !m_texture)
    {
        m_texture = nullptr;
        WindowManager::ConsolePrint(L"Failed creating render target %s\n", m_name.c_str());
        return;
    }
    // GetSurfaceLevel adds a reference, so the surface is released separately from the texture. If
    // it fails the texture goes too, keeping the two pointers both set or both null.
    if (FAILED(m_texture->GetSurfaceLevel(0, &m_surface)) || !m_surface)
    {
        m_surface = nullptr;
        ReleaseSurfaces();
        WindowManager::ConsolePrint(L"Failed getting render target surface %s\n", m_name.c_str());
    }
}

void teRenderTarget::ReleaseSurfaces()
{
    SAFE_RELEASE(m_surface);
    SAFE_RELEASE(m_texture);
}

void teRenderTarget::SetAsTarget()
{
    IDirect3DDevice9* device = RendererDevice();
    if (device && m_surface)
        device->SetRenderTarget(static_cast<DWORD>(m_targetIndex), m_surface);
}

void teRenderTarget::SetDebugRect(int x0, int y0, int x1, int y1)
{
    m_hasDebugRect = true;
    m_debugRect[0] = x0;
    m_debugRect[1] = y0;
    m_debugRect[2] = x1;
    m_debugRect[3] = y1;
}

void teRenderTarget::DrawDebug()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer || !renderer->GetDevice() || !m_texture)
        return;
    renderer->InvalidateTexture();
    if (m_hasDebugRect)
        teDrawTexturedRect(renderer->GetDevice(), m_texture, static_cast<float>(m_debugRect[0]),
                           static_cast<float>(m_debugRect[1]), static_cast<float>(m_debugRect[2]),
                           static_cast<float>(m_debugRect[3]));
    else
        teDrawTexturedRect(renderer->GetDevice(), m_texture, 0.f, 0.f, static_cast<float>(m_width),
                           static_cast<float>(m_height));
}

std::wstring teRenderTarget::SaveToFile()
{
    if (!m_surface)
        return std::wstring();
    // Without a run timer the time counts as 0. A target named glow saved at 12.5 seconds becomes
    // glow_12.500.tga.
    const teTimer* timer = teGetRunTimer();
    const double seconds = timer ? timer->GetElapsedSeconds() : 0.0;
    // Bounded: a long name or a huge time is cut rather than written past the buffer.
    const std::wstring file = WinFormatW(L"%s_%.3f.tga", m_name.c_str(), seconds);
    if (FAILED(D3DXSaveSurfaceToFileW(file.c_str(), D3DXIFF_TGA, m_surface, nullptr, nullptr)))
    {
        WindowManager::ConsolePrint(L"Could not save render target %s\n", m_name.c_str());
        return std::wstring();
    }
    return file;
}

namespace
{
// Field order and the 24-byte size must match the vertex format set before the draw: 16 bytes of
// position with rhw, then 8 of texture coordinates.
struct DebugVertex
{
    float x, y, z, rhw;
    float u, v;
};
} // namespace

void teDrawTexturedRect(IDirect3DDevice9* device, IDirect3DBaseTexture9* texture, float x0, float y0, float x1,
                        float y1)
{
    if (!device)
        return;
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels: an edge pair of 0 and 256 becomes -0.5 and 255.5. The corners follow strip
    // order: top left, top right, bottom left, bottom right.
    const DebugVertex quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, 0.f, 1.f, 0.f, 0.f},
        {x1 - 0.5f, y0 - 0.5f, 0.f, 1.f, 1.f, 0.f},
        {x0 - 0.5f, y1 - 0.5f, 0.f, 1.f, 0.f, 1.f},
        {x1 - 0.5f, y1 - 0.5f, 0.f, 1.f, 1.f, 1.f},
    };
    // The picture goes on top as it is, whatever the cull, depth, blend and alpha-test states.
    const D3DRENDERSTATETYPE states[] = {D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE};
    const DWORD values[] = {D3DCULL_NONE, 0, 0, 0};
    DWORD saved[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        device->GetRenderState(states[i], &saved[i]);
        device->SetRenderState(states[i], values[i]);
    }
    device->SetTexture(0, texture);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DebugVertex));
    // Only these four states are put back. The texture, shaders, vertex format and stream 0, which
    // DrawPrimitiveUP clears, stay changed, so the renderer's cache has to be invalidated
    // afterwards.
    for (int i = 0; i < 4; ++i)
        device->SetRenderState(states[i], saved[i]);
    if (teRenderer* renderer = teGetRenderer())
        renderer->InvalidateStateCache();
}
