/*
 * Creates a window, a Direct3D object and a device on top of them, and lets tests reset the device
 * and read back what was drawn. A failed step leaves its pointer null, which the other methods
 * check before using the device. The creation parameters are kept for the later reset.
 */
#include "Tests/Support/TestDevice.h"

#include <cstring>

#include "Platform/Win32/Window.h"

namespace
{
LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* RegisteredClass()
{
    // Window classes last for the whole process and a name can be registered only once, so later
    // devices reuse the first registration. A failed attempt is repeated next time.
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSEXW windowClass;
        std::memset(&windowClass, 0, sizeof windowClass);
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = L"TestDeviceWindow";
        registered = RegisterClassExW(&windowClass) != 0;
    }
    return L"TestDeviceWindow";
}
} // namespace

TestDevice::TestDevice(unsigned width, unsigned height)
{
    m_window = CreateWindowExW(0, RegisteredClass(), L"test", WS_POPUP, 0, 0, static_cast<int>(width),
                               static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Whatever was created before this return is still released by the destructor.
    if (!m_window || !m_d3d)
        return;
    D3DPRESENT_PARAMETERS params;
    std::memset(&params, 0, sizeof params);
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = m_window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Saved before CreateDevice, which takes a writable pointer and may fill in fields.
    m_params = params;
    m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                        &m_device);
}

HRESULT TestDevice::LoseAndReset()
{
    if (!m_device)
        return D3DERR_INVALIDCALL;
    TeD3DForceDeviceLost(m_device);
    // Reset may also change what it is given, so it gets a copy and m_params stays as first
    // requested.
    D3DPRESENT_PARAMETERS params = m_params;
    return m_device->Reset(&params);
}

TestDevice::~TestDevice()
{
    // The device goes first, then the object that made it, and last the window it presents to.
    if (m_device)
        m_device->Release();
    if (m_d3d)
        m_d3d->Release();
    if (m_window)
        DestroyWindow(m_window);
}

D3DCOLOR TestDevice::ReadPixel(unsigned x, unsigned y) const
{
    if (!m_device)
        return 0;
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget adds a reference, which is given back at the end of the method.
    if (FAILED(m_device->GetRenderTarget(0, &target)))
        return 0;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    D3DCOLOR pixel = 0;
    // GetRenderTargetData copies into a system memory surface of the same size and format, which
    // the CPU can then lock.
    if (SUCCEEDED(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                        nullptr)) &&
        SUCCEEDED(m_device->GetRenderTargetData(target, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            // Rows are Pitch bytes apart, which may be more than width * 4. With a pitch of 256,
            // pixel (3, 2) starts at byte 2 * 256 + 3 * 4 = 524. The caller must keep x and y
            // inside the target, as neither is checked here.
            std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    target->Release();
    return pixel;
}
