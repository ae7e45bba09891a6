/*
 * Copies a device's render target into system memory as packed pixels, and writes such pixels as a
 * PNG. The width and height stay 0 until the copy has been locked and read, so a failure at any
 * step gives an empty result.
 */
#include "Tests/Support/BackBuffer.h"

#include <cstring>

#include <stb_image_write.h>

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
    // GetRenderTargetData needs a system-memory surface of the target's own size and format.
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            pixels.resize(size_t(desc.Width) * desc.Height);
            // Copied row by row because a locked row can be longer than Width * 4 bytes; Pitch
            // gives the real step.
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
    // GetRenderTarget added a reference, which is given back here.
    target->Release();
    return pixels;
}

bool teWritePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                int channels)
{
    std::vector<uint8_t> bytes(pixels.size() * size_t(channels));
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        uint8_t* to = &bytes[i * size_t(channels)];
        // Takes the bytes from the top down: 0xFF112233 is written as 11, 22, 33.
        to[0] = uint8_t(pixels[i] >> 16);
        to[1] = uint8_t(pixels[i] >> 8);
        to[2] = uint8_t(pixels[i]);
        if (channels == 4)
            to[3] = 255;
    }
    return stbi_write_png(path.c_str(), int(width), int(height), channels, bytes.data(), int(width) * channels) != 0;
}
