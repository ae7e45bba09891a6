// A headless Direct3D device for the fuzz targets that load through one: made once per process on
// a small hidden window (SDL's offscreen driver), or null when the platform has none, in which
// case the target says so once on standard error and reads what it can without a device.
#pragma once

#include <cstdio>
#include <cstring>

#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"

namespace fuzz
{

inline LRESULT DeviceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

/// The process's device (owned here, never released), or null.
inline IDirect3DDevice9* HeadlessDevice()
{
    static IDirect3DDevice9* device = [] {
        WNDCLASSEXW windowClass;
        std::memset(&windowClass, 0, sizeof windowClass);
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DeviceWindowProc;
        windowClass.lpszClassName = L"FuzzDeviceWindow";
        RegisterClassExW(&windowClass);
        HWND window = CreateWindowExW(0, L"FuzzDeviceWindow", L"fuzz", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                      nullptr, nullptr);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        IDirect3DDevice9* made = nullptr;
        if (window && d3d)
        {
            D3DPRESENT_PARAMETERS params;
            std::memset(&params, 0, sizeof params);
            params.BackBufferWidth = 64;
            params.BackBufferHeight = 64;
            params.BackBufferFormat = D3DFMT_X8R8G8B8;
            params.BackBufferCount = 1;
            params.SwapEffect = D3DSWAPEFFECT_DISCARD;
            params.hDeviceWindow = window;
            params.Windowed = TRUE;
            d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &params, &made);
        }
        if (!made)
            std::fprintf(stderr, "fuzz: no headless device; reading without one\n");
        return made;
    }();
    return device;
}

} // namespace fuzz
