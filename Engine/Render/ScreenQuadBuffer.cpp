/*
 * Owns a vertex buffer and a vertex declaration for one quad that covers the whole clip space, and
 * draws it with whatever shaders and textures are set. The constructor builds both through the
 * renderer, so a renderer with a device must exist by then; otherwise the object stays empty until
 * Build is called again.
 */
#include "Engine/Render/ScreenQuadBuffer.h"

#include "Engine/Render/Renderer.h"

namespace
{
// Strip order: top left, bottom left, top right, bottom right. The two triangles share the middle
// pair.
const teScreenQuadVertex kVertices[4] = {
    {-1.f, 1.f, 0.f, 0xFFFF00FFu, 0.f, 0.f},
    {-1.f, -1.f, 0.f, 0xFFFFFFFFu, 0.f, 1.f},
    {1.f, 1.f, 0.f, 0xFF00FFFFu, 1.f, 0.f},
    {1.f, -1.f, 0.f, 0xFFFFFFFFu, 1.f, 1.f},
};

// Offsets follow the vertex layout: 12 bytes of position, 4 of colour, then 8 of texture
// coordinates, 24 in all.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};
} // namespace

teScreenQuadBuffer::teScreenQuadBuffer() { Build(); }
teScreenQuadBuffer::~teScreenQuadBuffer() { Release(); }

const teScreenQuadVertex* teScreenQuadBuffer::GetVertices() { return kVertices; }

void teScreenQuadBuffer::Build()
{
    // Drops the earlier objects first, so building again does not leak them.
    Release();
    teRenderer* renderer = teGetRenderer();
    if (!renderer || !renderer->GetDevice())
        return;
    renderer->CreateVertexDeclaration(kElements, &m_declaration);
    renderer->CreateVertexBuffer(&m_buffer, kVertices, 4, sizeof(teScreenQuadVertex));
}

void teScreenQuadBuffer::Draw()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer || !IsValid())
        return;
    IDirect3DDevice9* device = renderer->GetDevice();
    // The calls below go straight to the device, so the renderer's cached state is dropped before
    // and after them.
    renderer->InvalidateStateCache();
    device->SetVertexDeclaration(m_declaration);
    device->SetStreamSource(0, m_buffer, 0, sizeof(teScreenQuadVertex));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    renderer->InvalidateStateCache();
}

void teScreenQuadBuffer::Release()
{
    SAFE_RELEASE(m_buffer);
    SAFE_RELEASE(m_declaration);
}
