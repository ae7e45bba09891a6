#include "Engine/Render/RenderTarget.h"

#include <atomic>

#include "Engine/Core/WindowManager.h"
#include "Engine/Render/Renderer.h"

namespace
{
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
