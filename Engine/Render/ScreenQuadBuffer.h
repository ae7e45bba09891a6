// teScreenQuadBuffer: four vertices covering the whole of the bound viewport in clip space, drawn
// as one triangle strip. The full-screen passes of the screen viewport (G-buffer clear, lights,
// velocity, composite, the final pass) draw it through effects whose vertex stage passes the
// position through. Vertex: position (three floats), colour (D3DCOLOR at 12), texture coordinates
// (two floats at 16); 24 bytes. Texture row 0 is the top row, so (0, 0) sits at the top left.
#pragma once

#include "Platform/D3D9/D3D9.h"

/// One vertex of the full-screen quad.
struct teScreenQuadVertex
{
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(teScreenQuadVertex) == 24, "the quad's vertices are 24 bytes");

class teScreenQuadBuffer
{
public:
    /// Build.
    teScreenQuadBuffer();
    /// Release.
    ~teScreenQuadBuffer();
    teScreenQuadBuffer(const teScreenQuadBuffer&) = delete;
    teScreenQuadBuffer& operator=(const teScreenQuadBuffer&) = delete;

    /// The declaration and the managed vertex buffer through the renderer; nothing without one.
    void Build();
    /// The renderer's state cache forgotten, the declaration, stream 0 := the buffer (stride 24),
    /// one strip of two triangles. Nothing when the buffer could not be made.
    void Draw();
    void Release();

    bool IsValid() const { return m_buffer && m_declaration; }
    /// The four vertices in strip order.
    static const teScreenQuadVertex* GetVertices();

private:
    IDirect3DVertexDeclaration9* m_declaration = nullptr; ///< owned
    IDirect3DVertexBuffer9* m_buffer = nullptr;           ///< owned
};
