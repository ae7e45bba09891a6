// A real Direct3D device on a hidden window for tests that draw or load onto the GPU (the
// offscreen SDL driver gives a GL context with no display).
#pragma once

#include "Platform/D3D9/D3D9.h"

class TestDevice
{
public:
    /// A width x height back buffer with a D24S8 depth buffer; Get() is null when no GL is available.
    explicit TestDevice(unsigned width = 64, unsigned height = 64);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    IDirect3DDevice9* Get() const { return m_device; }
    /// Loses the device (the test seam) and resets it with the parameters it was made with.
    HRESULT LoseAndReset();
    /// The back buffer's pixel as 0xAARRGGBB (0 when it cannot be read).
    D3DCOLOR ReadPixel(unsigned x, unsigned y) const;

private:
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    HWND m_window = nullptr;
    D3DPRESENT_PARAMETERS m_params{};
};
