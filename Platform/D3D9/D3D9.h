// Direct3D 9 over OpenGL 3.3 core.
//
// The engine draws through IDirect3DDevice9 exactly as it would on Windows; underneath, each object
// is a thin shell over a GL handle. The device keeps Direct3D's conventions:
// - left-handed row-vector matrices (D3DMATRIX), depth 0..1 and y down: GL clip control is
//   GL_UPPER_LEFT / GL_ZERO_TO_ONE, so row 0 of every render target is its top row;
// - the back buffer is an offscreen framebuffer that Present copies to the window, so read-backs
//   (GetRenderTargetData) are top-down like Direct3D's;
// - pre-transformed vertices (D3DFVF_XYZRHW) are in pixels with Direct3D 9's pixel centres;
// - draws without shaders run a small cache of GL programs that emulate the fixed-function
//   pipeline the engine uses: world/view/projection transforms, pre-transformed vertices, texture
//   stage 0 modulated by the diffuse colour, alpha test. Lighting and fog are not emulated.
//
// Shaders: CreateVertexShader / CreatePixelShader take NUL-terminated GLSL 3.30 text in place of
// Direct3D byte code (the D3DX compiler hands its buffer of text straight through). Vertex inputs
// are bound by name: te_Position, te_Normal, te_Color0, te_Color1, te_TexCoord0..te_TexCoord7,
// te_Tangent, te_Binormal, te_BlendWeight, te_BlendIndices. Constants set with
// Set{Vertex,Pixel}ShaderConstantF land in "uniform vec4 te_VSConst[256]" / "te_PSConst[224]"
// when the shader declares them; sampler i is "uniform sampler* te_Sampler<i>". A shader paired
// with the fixed-function other half talks through "te_vColor" (vec4) and "te_vTexCoord0" (vec4).
//
// A draw hands GL only what changed since the last one (textures, attributes, program, constant
// registers, samplers, targets); TeD3DGetCounters reports the work handed over, which the level
// benchmarks print per frame.
//
// Device loss does not happen on GL: it is emulated. Reset after a mode switch and the test hook
// TeD3DForceDeviceLost put the device into the lost state; TestCooperativeLevel then reports
// D3DERR_DEVICELOST once and D3DERR_DEVICENOTRESET until Reset succeeds. Reset fails while
// D3DPOOL_DEFAULT resources other than the back buffer are still alive, as on Direct3D.
//
// Drawing, states, targets and Present belong to the thread that created the device. One other
// thread at a time (the background loader) may create, lock, fill and release resources: it works
// in a second GL context shared with the device's, and each of its uploads is finished before the
// call returns, so the device's thread can draw with the object at once.
#pragma once

#include "Platform/D3D9/Types.h"
#include "Platform/Win32/Unknown.h"

struct IDirect3DDevice9;

struct IDirect3D9 : public IUnknown
{
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    /// The display modes of the format (only D3DFMT_X8R8G8B8 has any).
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
    /// Creates the device on the focus window (made by CreateWindowExW); the GL context is made
    /// current on the calling thread.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentationParameters,
                                 IDirect3DDevice9** returnedDevice) = 0;
};

struct IDirect3DResource9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

struct IDirect3DSurface9 : public IDirect3DResource9
{
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    /// Lockable: textures' levels (uploaded at UnlockRect) and system-memory surfaces. Render
    /// targets and depth-stencil surfaces are not lockable (D3DERR_INVALIDCALL); read a render
    /// target back with IDirect3DDevice9::GetRenderTargetData.
    virtual HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DBaseTexture9 : public IDirect3DResource9
{
    virtual DWORD GetLevelCount() = 0;
    /// Builds the lower levels from level 0 (also done at every level-0 unlock of an
    /// D3DUSAGE_AUTOGENMIPMAP texture).
    virtual void GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : public IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    /// The level as a surface (a new reference the caller releases).
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

struct IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
};

struct IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) = 0;
    virtual HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox(UINT level) = 0;
};

struct IDirect3DVertexBuffer9 : public IDirect3DResource9
{
    /// sizeToLock 0 locks from offsetToLock to the end. The data is uploaded at Unlock.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : public IDirect3DResource9
{
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DVertexDeclaration9 : public IUnknown
{
    /// Copies the elements (with the D3DDECL_END record) when elements is not null; count receives
    /// their number including the end record.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

struct IDirect3DVertexShader9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

struct IDirect3DPixelShader9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

struct IDirect3DDevice9 : public IUnknown
{
    /// D3D_OK, D3DERR_DEVICELOST (once, right after the loss) or D3DERR_DEVICENOTRESET.
    virtual HRESULT TestCooperativeLevel() = 0;
    /// Rebuilds the back buffer and depth-stencil from the parameters and brings every state and
    /// binding back to its default; switches the window to or from full screen. On failure the
    /// device stays not-reset. Width or height 0 take the window's client size.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) = 0;
    /// Shows the back buffer in the window (immediately; no wait for the retrace). All four
    /// arguments must be null.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const void* dirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    /// Clears the viewport (or the rectangles) of the bound targets; honours the scissor test.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    virtual HRESULT GetDirect3D(IDirect3D9** direct3D) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    /// Shows or hides the mouse cursor over the window; returns the previous visibility.
    virtual BOOL ShowCursor(BOOL show) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                        HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                                       HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                              BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
    /// A CPU-side surface (D3DPOOL_SYSTEMMEM or D3DPOOL_SCRATCH), the target of read-backs.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                            IDirect3DVertexDeclaration9** decl) = 0;
    /// function: NUL-terminated GLSL text (see the banner). D3DERR_INVALIDCALL when it does not
    /// compile; the compiler log goes to standard error.
    virtual HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;

    /// Render target 0 is the back buffer after creation and Reset; up to four targets at once.
    virtual HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) = 0;
    virtual HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** backBufferSurface) = 0;
    /// Copies (and scales) between render targets or texture levels; filter D3DTEXF_POINT or
    /// D3DTEXF_LINEAR (D3DTEXF_NONE means point).
    virtual HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                IDirect3DSurface9* destSurface, const RECT* destRect,
                                D3DTEXTUREFILTERTYPE filter) = 0;
    /// Reads a render target back into a system-memory surface of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) = 0;

    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                    UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                                    UINT* stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) = 0;
    /// Setting an FVF replaces the vertex declaration, and the other way round.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primCount) = 0;
    /// Draws from caller memory; afterwards stream 0 is unset, as on Direct3D.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                    const void* vertexStreamZeroData, UINT vertexStreamZeroStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                           const void* vertexStreamZeroData, UINT vertexStreamZeroStride) = 0;
};

/// Creates the Direct3D object (null when SDL's video or GL is not available, or after
/// TeD3DFailNextCreate). The caller releases it.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

/// Test seam: the next Direct3DCreate9 returns null.
void TeD3DFailNextCreate();
/// Test seam: the device behaves as after losing the display (see the banner).
void TeD3DForceDeviceLost(IDirect3DDevice9* device);
/// Test seam: the next Reset of the device fails with D3DERR_INVALIDCALL.
void TeD3DFailNextReset(IDirect3DDevice9* device);
/// Counts of live device objects (textures, surfaces, buffers, shaders, declarations).
int TeD3DLiveObjectCount();

/// What a device has handed to GL since it was made: the work of its frames, as the benchmarks
/// print it per frame.
struct TeD3DCounters
{
    unsigned long long draws = 0;          ///< draw calls
    unsigned long long copies = 0;         ///< framebuffer blits (StretchRect, Present)
    unsigned long long targetChanges = 0;  ///< colour targets re-pointed, and blits into other targets
    unsigned long long depthChanges = 0;   ///< depth-stencil surface re-pointed
    unsigned long long clears = 0;         ///< GL clears
    unsigned long long programChanges = 0; ///< another GL program made current
    unsigned long long constantBytes = 0;  ///< bytes of uniforms uploaded
    unsigned long long textureBinds = 0;   ///< GL texture binds of draws
    unsigned long long bufferBytes = 0;    ///< bytes of vertex and index data uploaded
    unsigned long long waits = 0;          ///< calls that make the driver wait: finishes and read-backs
};
/// The device's counters so far (all zero for a null device).
void TeD3DGetCounters(IDirect3DDevice9* device, TeD3DCounters* counters);
