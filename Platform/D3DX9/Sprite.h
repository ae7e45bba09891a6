// ID3DXSprite: textured screen rectangles drawn in batches, the way D3DX draws 2-D overlays and
// text. Draw queues a rectangle; Flush and End draw the queue through the device's fixed-function
// path with pre-transformed vertices (pixels, Direct3D pixel centres), one draw per run of the
// same texture. Begin saves the device states the sprite sets and End restores them.
#pragma once

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3DX9/Math.h"

/// Blends the sprites over the target with their alpha (source alpha, inverse source alpha).
#define D3DXSPRITE_ALPHABLEND 0x10u

struct ID3DXSprite : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    /// Opens a batch; D3DERR_INVALIDCALL while one is open. flags: 0 or D3DXSPRITE_ALPHABLEND.
    virtual HRESULT Begin(DWORD flags) = 0;
    /// Queues texture's sourceRect (null: the whole level 0) with its top-left corner at
    /// position - center (pixels; null vectors are 0), modulated by color. Only inside a batch;
    /// the texture is referenced until drawn.
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    /// Draws what is queued, inside the batch.
    virtual HRESULT Flush() = 0;
    /// Draws what is queued and restores the states Begin saved.
    virtual HRESULT End() = 0;
    /// The sprite holds nothing in the default pool: both only return D3D_OK.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
