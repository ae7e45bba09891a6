#include "Tests/Support/BackBuffer.h"

#include <cstring>

#include "Engine/Core/WindowManager.h"
#include "Platform/D3D9/D3D9.h"

std::vector<uint32_t> teReadBackBuffer(unsigned* width, unsigned* height)
{
    return teReadBackBuffer(teGetDevice(), width, height);
}

std::vector<uint32_t> teReadBackBuffer(IDirect3DDevice9* device, unsigned* width, unsigned* height)
{
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    IDirect3DSurface9* target = nullptr;
    if (!device || FAILED(device->GetRenderTarget(0, &target)))
        return pixels;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            pixels.resize(size_t(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
            *width = desc.Width;
            *height = desc.Height;
        }
    }
    if (copy)
        copy->Release();
    target->Release();
    return pixels;
}
