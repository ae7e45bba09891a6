// The Direct3D object: adapter, display modes, capabilities and device creation over SDL.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/D3D9/Device.h"
#include "Platform/Win32/Window.h"

namespace
{
// Answers questions about the one adapter offered, number 0, and creates devices on it, with SDL
// supplying the display modes and windows. Direct3DCreate9 makes sure SDL video is running before
// it builds a teD3D9, because the constructor asks SDL for its modes at once. The list built there
// serves both mode queries, which share its indices. Capabilities are constants, so they can be
// read before a device exists. CreateDevice then turns a window handle into the SDL window that
// the device draws to.
bool g_failNextCreate = false;

/// Offered when SDL reports no usable display mode (offscreen / dummy drivers).
const D3DDISPLAYMODE kFallbackModes[] = {
    {800, 600, 60, D3DFMT_X8R8G8B8},   {1024, 768, 60, D3DFMT_X8R8G8B8},  {1280, 720, 60, D3DFMT_X8R8G8B8},
    {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1366, 768, 60, D3DFMT_X8R8G8B8},  {1600, 900, 60, D3DFMT_X8R8G8B8},
    {1920, 1080, 60, D3DFMT_X8R8G8B8},
};
} // namespace

void TeD3DFailNextCreate()
{
    g_failNextCreate = true;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Tested before the SDK version, so the forced failure is used up even by a call that would
    // have been refused anyway. The call after it behaves normally.
    if (g_failNextCreate)
    {
        g_failNextCreate = false;
        return nullptr;
    }
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // SDL_InitSubSystem returns 0 on success; video that is already running is not started a
    // second time.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        fprintf(stderr, "Direct3DCreate9: %s\n", SDL_GetError());
        return nullptr;
    }
    return new teD3D9;
}

teD3D9::teD3D9()
{
    // A negative count, SDL's error result, skips the loop and leads to the fallback list.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < 24)
            continue;
        D3DDISPLAYMODE m = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                            static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
        // SDL may list one size and rate in several pixel formats. With the format replaced by
        // X8R8G8B8 they would be duplicates, so the first one stands for them all.
        bool known = std::any_of(m_modes.begin(), m_modes.end(), [&](const D3DDISPLAYMODE& k) {
            return k.Width == m.Width && k.Height == m.Height && k.RefreshRate == m.RefreshRate;
        });
        if (!known)
            m_modes.push_back(m);
    }
    // A single mode found by SDL is replaced too, not added to: the table takes over whenever
    // fewer than two were collected.
    if (m_modes.size() < 2)
        m_modes.assign(std::begin(kFallbackModes), std::end(kFallbackModes));
}

HRESULT teD3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    memset(identifier, 0, sizeof *identifier);
    snprintf(identifier->Driver, sizeof identifier->Driver, "SDL2 %s", SDL_GetCurrentVideoDriver());
    snprintf(identifier->Description, sizeof identifier->Description, "OpenGL 3.3 core");
    snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY1");
    return D3D_OK;
}

UINT teD3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8)
        return 0;
    return static_cast<UINT>(m_modes.size());
}

HRESULT teD3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8 || mode >= m_modes.size() || !displayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = m_modes[mode];
    return D3D_OK;
}

HRESULT teD3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    // SDL reports an unknown refresh rate as 0, which becomes 60 here. If the query fails, a fixed
    // mode is returned and the call still succeeds.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0)
        *mode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                 static_cast<UINT>(desktop.refresh_rate ? desktop.refresh_rate : 60), D3DFMT_X8R8G8B8};
    else
        *mode = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT teD3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                D3DFORMAT backBufferFormat, BOOL)
{
    if (adapter != 0 || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_NOTAVAILABLE;
    if (adapterFormat != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    // UNKNOWN passes because Direct3D 9 lets a windowed device ask for the desktop's format that
    // way.
    if (backBufferFormat != D3DFMT_X8R8G8B8 && backBufferFormat != D3DFMT_A8R8G8B8 && backBufferFormat != D3DFMT_UNKNOWN)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT teD3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    // Cleared first, so capabilities that are not assigned below read as zero.
    memset(caps, 0, sizeof *caps);
    caps->DeviceType = deviceType;
    caps->AdapterOrdinal = 0;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->TextureCaps = 0;
    caps->MaxTextureWidth = 8192;
    caps->MaxTextureHeight = 8192;
    caps->MaxVolumeExtent = 2048;
    caps->MaxAnisotropy = 16;
    caps->MaxSimultaneousTextures = TE_D3D_MAX_TEXTURE_STAGES;
    caps->MaxStreams = 4;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->NumSimultaneousRTs = 4;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    return D3D_OK;
}

HRESULT teD3D9::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD,
                             D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** returnedDevice)
{
    if (!returnedDevice)
        return D3DERR_INVALIDCALL;
    *returnedDevice = nullptr;
    if (adapter != 0 || !presentationParameters || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF))
        return D3DERR_INVALIDCALL;
    // The window in the presentation parameters wins; the focus window stands in only when that
    // one is null.
    HWND hwnd = presentationParameters->hDeviceWindow ? presentationParameters->hDeviceWindow : focusWindow;
    SDL_Window* window = WinGetSDLWindow(hwnd);
    if (!window)
        return D3DERR_INVALIDCALL;
    auto* device = new teD3DDevice(this, window, hwnd, *presentationParameters);
    // The device is given up through its reference count, and the caller's pointer is still null
    // from the start of the method.
    if (!device->Init())
    {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *returnedDevice = device;
    return D3D_OK;
}
