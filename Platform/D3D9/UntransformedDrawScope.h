// A scope for debug drawing of world-space coloured lines and triangles straight through the
// device: it reads every state it changes, sets an identity world, the vertex format, no texture,
// no shaders, no lighting (and no culling when asked), and puts all of it back when it ends. The
// renderer's state cache does not see these changes, so callers draw through the device alone.
#pragma once

#include "Platform/D3D9/D3D9.h"

class teUntransformedDrawScope
{
public:
    teUntransformedDrawScope(IDirect3DDevice9* device, DWORD fvf, bool cullNone) : m_device(device), m_cull(cullNone)
    {
        device->GetFVF(&m_fvf);
        device->GetVertexDeclaration(&m_declaration);
        device->GetTransform(D3DTS_WORLD, &m_world);
        device->GetRenderState(D3DRS_LIGHTING, &m_lighting);
        if (m_cull)
            device->GetRenderState(D3DRS_CULLMODE, &m_cullMode);
        device->GetTexture(0, &m_texture);
        device->GetVertexShader(&m_vertexShader);
        device->GetPixelShader(&m_pixelShader);

        D3DMATRIX identity = {};
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetFVF(fvf);
        if (m_cull)
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTexture(0, nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }

    ~teUntransformedDrawScope()
    {
        m_device->SetPixelShader(m_pixelShader);
        m_device->SetVertexShader(m_vertexShader);
        m_device->SetTexture(0, m_texture);
        m_device->SetRenderState(D3DRS_LIGHTING, m_lighting);
        if (m_cull)
            m_device->SetRenderState(D3DRS_CULLMODE, m_cullMode);
        m_device->SetTransform(D3DTS_WORLD, &m_world);
        // One of the two is in force: setting either replaces the other.
        if (m_declaration)
            m_device->SetVertexDeclaration(m_declaration);
        else
            m_device->SetFVF(m_fvf);
        SAFE_RELEASE(m_declaration);
        SAFE_RELEASE(m_texture);
        SAFE_RELEASE(m_vertexShader);
        SAFE_RELEASE(m_pixelShader);
    }

    teUntransformedDrawScope(const teUntransformedDrawScope&) = delete;
    teUntransformedDrawScope& operator=(const teUntransformedDrawScope&) = delete;

private:
    IDirect3DDevice9* m_device;
    bool m_cull;
    DWORD m_fvf = 0;
    DWORD m_lighting = 0;
    DWORD m_cullMode = 0;
    D3DMATRIX m_world{};
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    IDirect3DBaseTexture9* m_texture = nullptr;
    IDirect3DVertexShader9* m_vertexShader = nullptr;
    IDirect3DPixelShader9* m_pixelShader = nullptr;
};
