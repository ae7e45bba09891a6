/*
 * Builds, uploads, draws and releases the four-vertex quads of the widgets. A widget fills its
 * vertex array, creates a buffer from it and writes the array over the buffer again when the
 * vertices move. teGuiDrawQuad binds nothing, so stream, format, texture and shader must be set
 * before it.
 */
#include "Engine/Gui/GuiQuad.h"

#include <cstring>

#include "Engine/Render/RenderDevice.h"

IDirect3DDevice9* teGuiGetDevice()
{
    return teGetResourceDevice();
}

void teGuiMakeQuad(teGuiVertex quad[4], float x, float y, float w, float h)
{
    // The corners zigzag, left pair then right pair, so that the strip's two triangles share the
    // diagonal and fill the rectangle. For x 10, y 20, w 100, h 50 they are (10, 20), (10, 70),
    // (110, 20), (110, 70).
    const float corners[4][4] = {
        {x, y, 0.f, 0.f},
        {x, y + h, 0.f, 1.f},
        {x + w, y, 1.f, 0.f},
        {x + w, y + h, 1.f, 1.f},
    };
    for (int i = 0; i < 4; ++i)
        quad[i] = teGuiVertex{corners[i][0], corners[i][1], 0.f, 1.f, 0xFFFFFFFFu, corners[i][2], corners[i][3]};
}

IDirect3DVertexBuffer9* teGuiCreateQuadBuffer(const teGuiVertex quad[4])
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (!device)
        return nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(teGuiQuadBytes, 0, teGuiQuadFVF, D3DPOOL_MANAGED, &buffer, nullptr)))
        return nullptr;
    teGuiWriteQuadBuffer(buffer, quad);
    return buffer;
}

void teGuiWriteQuadBuffer(IDirect3DVertexBuffer9* buffer, const teGuiVertex quad[4])
{
    if (!buffer)
        return;
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data)
        return;
    std::memcpy(data, quad, teGuiQuadBytes);
    buffer->Unlock();
}

void teGuiDrawQuad()
{
    if (IDirect3DDevice9* device = teGuiGetDevice())
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void teGuiReleaseQuadBuffer(IDirect3DVertexBuffer9*& buffer)
{
    if (!buffer)
        return;
    IDirect3DDevice9* device = nullptr;
    if (SUCCEEDED(buffer->GetDevice(&device)) && device)
    {
        IDirect3DVertexBuffer9* bound = nullptr;
        UINT offset = 0, stride = 0;
        // GetStreamSource adds a reference to what it returns, so bound is released below whether
        // or not it matches. GetDevice does the same for the device.
        if (SUCCEEDED(device->GetStreamSource(0, &bound, &offset, &stride)) && bound == buffer)
            device->SetStreamSource(0, nullptr, 0, 0);
        SAFE_RELEASE(bound);
        device->Release();
    }
    SAFE_RELEASE(buffer);
}

void teGuiReleaseDeclaration(IDirect3DVertexDeclaration9*& declaration)
{
    if (!declaration)
        return;
    // Without a GUI device there is nothing to unbind from, and the declaration is just released.
    if (IDirect3DDevice9* device = teGuiGetDevice())
    {
        IDirect3DVertexDeclaration9* bound = nullptr;
        if (SUCCEEDED(device->GetVertexDeclaration(&bound)) && bound == declaration)
            device->SetVertexDeclaration(nullptr);
        SAFE_RELEASE(bound);
    }
    SAFE_RELEASE(declaration);
}
