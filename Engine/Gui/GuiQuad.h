// The textured quad every widget but the label draws: four pre-transformed vertices
// (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) in a 112-byte managed vertex buffer, drawn as a
// triangle strip. Widgets keep a copy of their four vertices beside the buffer, so hit tests and
// placement never read the buffer back.
#pragma once

#include "Platform/D3D9/D3D9.h"

/// FVF of the quad's vertices.
constexpr DWORD teGuiQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
/// Bytes of one vertex and of the whole quad.
constexpr UINT teGuiVertexStride = 28;
constexpr UINT teGuiQuadBytes = 4 * teGuiVertexStride;

struct teGuiVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(teGuiVertex) == teGuiVertexStride, "the quad's vertex layout is 28 bytes");

/// The device widgets create their buffers on and draw with (teGetResourceDevice: the window
/// manager's device unless a test set its own). Null without a device.
IDirect3DDevice9* teGuiGetDevice();

/// The strip (x, y) (0, 0); (x, y + h) (0, 1); (x + w, y) (1, 0); (x + w, y + h) (1, 1); z 0,
/// rhw 1, colour opaque white.
void teGuiMakeQuad(teGuiVertex quad[4], float x, float y, float w, float h);
/// A new managed buffer holding the quad; null without a device or when creation fails.
IDirect3DVertexBuffer9* teGuiCreateQuadBuffer(const teGuiVertex quad[4]);
/// Writes the four vertices over the buffer's contents (nothing for a null buffer).
void teGuiWriteQuadBuffer(IDirect3DVertexBuffer9* buffer, const teGuiVertex quad[4]);
/// DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2) on the GUI device.
void teGuiDrawQuad();
/// Unbinds the buffer from stream 0 of its device when it is bound there (a bound buffer would
/// keep itself and the device alive), then releases it and clears the pointer.
void teGuiReleaseQuadBuffer(IDirect3DVertexBuffer9*& buffer);
/// The same for a vertex declaration set on the GUI device.
void teGuiReleaseDeclaration(IDirect3DVertexDeclaration9*& declaration);
