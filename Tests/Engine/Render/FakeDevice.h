// A recording stand-in for the Direct3D 9 device: keeps render, sampler and texture-stage states
// (so saved values can be read back), logs every call the renderer makes, and hands out a back
// buffer surface of a chosen size. Texture and buffer creation fail, so render targets stay empty.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/D3D9/D3D9.h"

/// A surface that only knows its size and counts its references.
class FakeSurface : public IDirect3DSurface9
{
public:
    // The size is all a caller chooses; GetDesc reports it with a fixed X8R8G8B8 format.
    FakeSurface(UINT width, UINT height) : m_width(width), m_height(height) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Returns the new count, as COM does. GetRenderTarget calls this for each reference it hands
    // out.
    ULONG AddRef() override { return ++m_references; }
    // Only counts down and never deletes, because the back buffer is a plain member of FakeDevice
    // and not a heap object.
    ULONG Release() override { return --m_references; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    // Locking is refused: there are no pixels behind the surface, and the caller's rectangle is
    // not written.
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }
    /// References held by others than the device.
    ULONG References() const { return m_references - 1; }
    // Changes only what later GetDesc calls report; the reference count and the device's viewport
    // stay as they are.
    void Resize(UINT width, UINT height) { m_width = width; m_height = height; }

private:
    UINT m_width, m_height;
    // Starts at 1 for the device's own reference. One GetRenderTarget raises it to 2, so
    // References() gives 1 until the caller releases, then 0 again.
    ULONG m_references = 1;
};

// Tests use the public members in both directions: they read the log and the stored states after
// running code on the device, and set cooperativeLevel or resize backBuffer beforehand to steer
// that code.
class FakeDevice : public IDirect3DDevice9
{
public:
    // The size goes to the back buffer alone; the viewport stays empty until SetViewport is
    // called.
    FakeDevice(UINT width = 800, UINT height = 600) : backBuffer(width, height) {}

    /// Every call made, one line each ("SetRenderState 7 1", "SetTexture 0 0x1 "...).
    std::vector<std::string> log;
    // Holds the last value per state, keyed by the D3DRENDERSTATETYPE number. A state has an entry
    // only once it has been set, so a test can tell "set to 0" from "never set".
    std::map<int, DWORD> renderStates;
    // Keyed by sampler index, then by state type, so the same type on two samplers keeps two
    // values.
    std::map<std::pair<DWORD, int>, DWORD> samplerStates;
    // Keyed like samplerStates, with the texture stage as the first part.
    std::map<std::pair<DWORD, int>, DWORD> stageStates;
    // The last matrix per transform state; world, view and projection each have their own key.
    std::map<int, D3DMATRIX> transforms;
    // The last viewport given to SetViewport, including the depth range that the log line omits.
    D3DVIEWPORT9 viewport = {0, 0, 0, 0, 0.f, 1.f};
    // What TestCooperativeLevel answers. Setting D3DERR_DEVICELOST plays a lost device for code
    // that asks; the other calls do not look at it and answer as before.
    HRESULT cooperativeLevel = D3D_OK;
    // Held by value, so pointers from GetRenderTarget are valid only while this device lives.
    FakeSurface backBuffer;

    /// The lines of the log that start with the call's name.
    std::vector<std::string> Calls(const std::string& name) const;
    // Empties the log but keeps the stored states, so a test can drop the lines of its setup and
    // still have GetRenderState return the values set there.
    void ClearLog() { log.clear(); }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The device does not count references. Release never destroys it, so whoever created it must
    // end its life.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // Leaves no line in the log, so polling it does not disturb comparisons of the log.
    HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    // The parameter name here hides the member of the same name; the definition calls it value so
    // that it can assign to the member.
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** target) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* target) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    // Sets the output to null before failing, so a caller that tests either the result or the
    // pointer sees the failure.
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9** texture,
                          HANDLE*) override;
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, HANDLE*) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** declaration) override;

    // Everything else answers D3D_OK and does nothing.
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override { return {}; }
    // Not logged: a presented frame shows in the log only through its other calls, such as
    // BeginScene and EndScene.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void* dirtyRegion) override { return {}; }
    HRESULT GetDirect3D(IDirect3D9** direct3D) override { return {}; }
    // The structure is not filled in: the caller reads back what it held before the call. The same
    // goes for the display mode below.
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return {}; }
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override { return {}; }
    // An empty initialiser is 0 here, so the device reports no free texture memory.
    UINT GetAvailableTextureMem() override { return {}; }
    BOOL ShowCursor(BOOL show) override { return {}; }
    // Does not consult samplerStates; only render states can be read back through the device
    // interface. Tests look at the map instead.
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override { return {}; }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override { return {}; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override { return {}; }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return {}; }
    HRESULT SetScissorRect(const RECT* rect) override { return {}; }
    HRESULT GetScissorRect(RECT* rect) override { return {}; }
    HRESULT GetMaterial(D3DMATERIAL9* material) override { return {}; }
    // Unlike CreateTexture, this succeeds without writing the output pointer, so a caller sees
    // null only if it put null there first. The other creation calls in this group behave the same
    // way.
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** surface, HANDLE* sharedHandle) override { return {}; }
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override { return {}; }
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override { return {}; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override { return {}; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override { return {}; }
    // The index parameter hides the backBuffer member, and no surface is handed out; the back
    // buffer is reached through GetRenderTarget(0).
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** backBufferSurface) override { return {}; }
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface, const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override { return {}; }
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override { return {}; }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override { return {}; }
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes, UINT* stride) override { return {}; }
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override { return {}; }
    HRESULT SetFVF(DWORD fvf) override { return {}; }
    HRESULT GetFVF(DWORD* fvf) override { return {}; }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) override { return {}; }
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override { return {}; }
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override { return {}; }
    // Shader constants are dropped, neither stored nor logged, so tests on this device cannot
    // check them.
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override { return {}; }
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override { return {}; }
    // The draw calls succeed without reading their arguments or adding to the log. A test sees the
    // states, textures and streams set up for a draw, but not the draw itself.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override { return {}; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primCount) override { return {}; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override { return {}; }
    // The index and vertex pointers are never followed, so their contents do not matter here.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices, UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat, const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override { return {}; }
     
};
