// ID3DXSprite over the device's fixed-function path (see Sprite.h).
#include "Platform/Win32/RefCounted.h"
#include "Platform/D3DX9/Sprite.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace
{

/// The pre-transformed vertex of a sprite corner (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct SpriteVertex
{
    // The order of the fields is the one the FVF prescribes, and the struct's size is the stride
    // given to DrawPrimitiveUP. x and y are in pixels; Draw sets rhw to 1, so there is no
    // perspective.
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

/// A render, texture-stage or sampler state the batch sets, with the value it sets.
struct StateValue
{
    // Kept as a DWORD so one struct serves all three kinds of state; the calls cast it back to the
    // enum they need.
    DWORD state;
    DWORD value;
};

// Begin saves the device's state and sets the batch's own, Draw only queues quads, Flush draws the
// queue, and End draws it and puts the saved state back. Draw, Flush and End fail outside a batch.
class Sprite : public teRefCounted<ID3DXSprite>
{
public:
    explicit Sprite(IDirect3DDevice9* device) : m_device(device) { m_device->AddRef(); }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }

    HRESULT Begin(DWORD flags) override
    {
        // A second Begin would save the batch's own states as if they were the caller's, and
        // overwrite saved references that have not been released.
        if (m_begun)
            return D3DERR_INVALIDCALL;
        if (flags & ~D3DXSPRITE_ALPHABLEND)
            std::fprintf(stderr, "D3DX: sprite flags 0x%x are not supported and are ignored\n",
                         static_cast<unsigned>(flags & ~D3DXSPRITE_ALPHABLEND));
        m_begun = true;
        // Must come before the first Set call below, or End would restore the batch's values
        // instead of the caller's.
        SaveStates();
        const bool blend = (flags & D3DXSPRITE_ALPHABLEND) != 0;
        // Each state listed here must also be in SavedRenderStates, or it would stay changed after
        // End. The stage and sampler states need no such care, as one table serves both saving and
        // setting.
        const StateValue renderStates[] = {
            {D3DRS_ALPHABLENDENABLE, blend ? 1u : 0u},
            {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
            {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
            {D3DRS_BLENDOP, D3DBLENDOP_ADD},
            {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
            {D3DRS_ALPHATESTENABLE, FALSE},
            {D3DRS_ZENABLE, FALSE},
            {D3DRS_ZWRITEENABLE, FALSE},
            {D3DRS_CULLMODE, D3DCULL_NONE},
            {D3DRS_FILLMODE, D3DFILL_SOLID},
            {D3DRS_LIGHTING, FALSE},
        };
        for (const StateValue& s : renderStates)
            m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
        for (const StateValue& s : StageStates())
            m_device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
        for (const StateValue& s : SamplerStates())
            m_device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
        // With no shaders bound, the device uses the texture stage states set above.
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        m_device->SetFVF(kSpriteFvf);
        return D3D_OK;
    }

    // Places the quad on the CPU and sends nothing to the device. Only x and y of center and
    // position count, and a null pointer for either means the origin.
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override
    {
        if (!m_begun || !texture)
            return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc;
        // A failed query or an empty level is refused here, before the divisions by width and
        // height below.
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
            return D3DERR_INVALIDCALL;
        RECT source = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        // The rectangle is not clipped to the texture. Past its edge the coordinates exceed 1 and
        // the clamp addressing repeats the border texels.
        if (sourceRect)
            source = *sourceRect;
        // center is the point of the sprite that lands on position. A 32x32 texture with center
        // (16, 16) at (100, 50) has its left at 84 and its top at 34, so its corners run from
        // (83.5, 33.5) to (115.5, 65.5).
        const float left = (position ? position->x : 0.f) - (center ? center->x : 0.f);
        const float top = (position ? position->y : 0.f) - (center ? center->y : 0.f);
        const float width = static_cast<float>(source.right - source.left);
        const float height = static_cast<float>(source.bottom - source.top);
        const float u0 = static_cast<float>(source.left) / desc.Width;
        const float v0 = static_cast<float>(source.top) / desc.Height;
        const float u1 = static_cast<float>(source.right) / desc.Width;
        const float v1 = static_cast<float>(source.bottom) / desc.Height;
        // Direct3D 9 samples pixel centres at integer coordinates: the -0.5 maps texels onto pixels.
        const float x0 = left - 0.5f, y0 = top - 0.5f, x1 = left + width - 0.5f, y1 = top + height - 0.5f;
        Queued quad;
        quad.texture = texture;
        // The queue's own reference lets the caller release the texture before the batch is drawn.
        // It is taken after the last early return, so a refused call leaves no reference behind.
        texture->AddRef();
        const SpriteVertex corners[4] = {
            {x0, y0, 0.f, 1.f, color, u0, v0},
            {x1, y0, 0.f, 1.f, color, u1, v0},
            {x0, y1, 0.f, 1.f, color, u0, v1},
            {x1, y1, 0.f, 1.f, color, u1, v1},
        };
        // Corners are top left, top right, bottom left, bottom right; the two triangles share the
        // diagonal from 1 to 2 and wind the same way.
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i)
            quad.vertices[i] = corners[order[i]];
        m_queue.push_back(quad);
        return D3D_OK;
    }

    // Draws what is queued but leaves the batch open and its states set, so more sprites can
    // follow.
    HRESULT Flush() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        DrawQueue();
        return D3D_OK;
    }

    HRESULT End() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        // The queue needs the batch's states, so it is drawn before they are replaced.
        DrawQueue();
        RestoreStates();
        m_begun = false;
        return D3D_OK;
    }

    // The sprite creates no device resources of its own: quads wait in system memory until
    // DrawPrimitiveUP, so there is nothing to rebuild after a reset.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    struct Queued
    {
        IDirect3DTexture9* texture = nullptr; ///< a reference until drawn
        SpriteVertex vertices[6];
    };

    ~Sprite() override
    {
        // A batch left open is finished here, while the device reference is still held: the
        // caller's states go back and the saved references are released.
        if (m_begun)
            End();
        for (Queued& quad : m_queue)
            quad.texture->Release();
        m_device->Release();
    }

    static const std::vector<StateValue>& StageStates()
    {
        // Texture times vertex colour, for alpha as well as colour: opaque white leaves the texels
        // as they are, and a lower alpha in the colour fades the sprite.
        static const std::vector<StateValue> states = {
            {D3DTSS_COLOROP, D3DTOP_MODULATE},   {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_COLORARG2, D3DTA_DIFFUSE},   {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},   {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        };
        return states;
    }

    static const std::vector<StateValue>& SamplerStates()
    {
        // Without mip filtering only the top level is sampled, the one Draw takes the size from.
        // Clamping keeps linear filtering from blending in texels of the opposite edge.
        static const std::vector<StateValue> states = {
            {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
            {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
            {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
            {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
            {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
        };
        return states;
    }

    static const std::vector<D3DRENDERSTATETYPE>& SavedRenderStates()
    {
        static const std::vector<D3DRENDERSTATETYPE> states = {
            D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,  D3DRS_DESTBLEND,    D3DRS_BLENDOP,
            D3DRS_SEPARATEALPHABLENDENABLE,          D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,
            D3DRS_ZWRITEENABLE,     D3DRS_CULLMODE,  D3DRS_FILLMODE,     D3DRS_LIGHTING,
        };
        return states;
    }

    /// What Begin changes, read from the device so End can put it back.
    void SaveStates()
    {
        // The lists still hold the previous batch's values, since RestoreStates does not empty
        // them.
        m_savedRender.clear();
        for (D3DRENDERSTATETYPE state : SavedRenderStates())
        {
            DWORD value = 0;
            m_device->GetRenderState(state, &value);
            m_savedRender.push_back({static_cast<DWORD>(state), value});
        }
        m_savedStage.clear();
        for (const StateValue& s : StageStates())
        {
            DWORD value = 0;
            m_device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), &value);
            m_savedStage.push_back({s.state, value});
        }
        m_savedSampler.clear();
        for (const StateValue& s : SamplerStates())
        {
            DWORD value = 0;
            m_device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), &value);
            m_savedSampler.push_back({s.state, value});
        }
        // These getters add a reference to each object they return, which RestoreStates gives back
        // through ReleaseSaved.
        m_device->GetVertexShader(&m_savedVertexShader);
        m_device->GetPixelShader(&m_savedPixelShader);
        m_device->GetVertexDeclaration(&m_savedDeclaration);
        m_device->GetFVF(&m_savedFvf);
        m_device->GetTexture(0, &m_savedTexture);
        // Saved although Begin does not set it, because DrawPrimitiveUP clears stream 0.
        m_device->GetStreamSource(0, &m_savedStream, &m_savedStreamOffset, &m_savedStreamStride);
    }

    void RestoreStates()
    {
        for (const StateValue& s : m_savedRender)
            m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
        for (const StateValue& s : m_savedStage)
            m_device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
        for (const StateValue& s : m_savedSampler)
            m_device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
        m_device->SetVertexShader(m_savedVertexShader);
        m_device->SetPixelShader(m_savedPixelShader);
        // A declaration and an FVF replace each other on the device, so only one is put back; the
        // FVF serves when no declaration was returned.
        if (m_savedDeclaration)
            m_device->SetVertexDeclaration(m_savedDeclaration);
        else
            m_device->SetFVF(m_savedFvf);
        m_device->SetTexture(0, m_savedTexture);
        m_device->SetStreamSource(0, m_savedStream, m_savedStreamOffset, m_savedStreamStride);
        // Released only after the device has been given the objects again: ours may be the last
        // reference until then.
        ReleaseSaved(m_savedVertexShader);
        ReleaseSaved(m_savedPixelShader);
        ReleaseSaved(m_savedDeclaration);
        ReleaseSaved(m_savedTexture);
        ReleaseSaved(m_savedStream);
    }

    // Takes the pointer by reference so the member itself becomes null, and the next batch does
    // not start with a stale object.
    template <class T>
    static void ReleaseSaved(T*& object)
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    /// One draw per run of the same texture, in queue order.
    void DrawQueue()
    {
        std::vector<SpriteVertex> run;
        size_t i = 0;
        // The queue is not sorted by texture, because with depth testing off later sprites must
        // cover earlier ones. Textures A, A, B, A take three draws, of 4, 2 and 2 triangles.
        while (i < m_queue.size())
        {
            IDirect3DTexture9* texture = m_queue[i].texture;
            run.clear();
            size_t j = i;
            for (; j < m_queue.size() && m_queue[j].texture == texture; ++j)
                run.insert(run.end(), m_queue[j].vertices, m_queue[j].vertices + 6);
            // Texture and vertex format are set for each run, so whatever the caller bound since
            // Begin does not matter.
            m_device->SetTexture(0, texture);
            m_device->SetFVF(kSpriteFvf);
            // The vertices are consumed during the call, so run can be cleared and filled again
            // for the next texture.
            m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(run.size() / 3), run.data(),
                                      sizeof(SpriteVertex));
            i = j;
        }
        // One release for each queued quad, matching the AddRef in Draw, even where several quads
        // share a texture.
        for (Queued& quad : m_queue)
            quad.texture->Release();
        m_queue.clear();
    }

    IDirect3DDevice9* m_device; ///< a reference
    // True between Begin and End; the saved states and references below are meaningful only then.
    bool m_begun = false;
    std::vector<Queued> m_queue;
    std::vector<StateValue> m_savedRender, m_savedStage, m_savedSampler;
    IDirect3DVertexShader9* m_savedVertexShader = nullptr; ///< references while a batch is open
    IDirect3DPixelShader9* m_savedPixelShader = nullptr;
    IDirect3DVertexDeclaration9* m_savedDeclaration = nullptr;
    DWORD m_savedFvf = 0;
    IDirect3DBaseTexture9* m_savedTexture = nullptr;
    IDirect3DVertexBuffer9* m_savedStream = nullptr;
    UINT m_savedStreamOffset = 0, m_savedStreamStride = 0;
};

} // namespace

// The new sprite takes its own reference on the device, and the caller must release the sprite.
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!device || !sprite)
        return D3DERR_INVALIDCALL;
    *sprite = new Sprite(device);
    return D3D_OK;
}
