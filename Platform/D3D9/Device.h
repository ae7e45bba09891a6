// The device and the Direct3D object over GL (internal to Platform/D3D9; see D3D9.h).
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/D3D9/Internal.h"

class teD3D9 : public teD3DObject<IDirect3D9>
{
public:
    teD3D9();
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** returnedDevice) override;

private:
    std::vector<D3DDISPLAYMODE> m_modes;
};

/// A linked program and the locations of the uniforms the device feeds.
struct teProgramInfo
{
    GLuint program = 0;
    GLint worldViewProj = -1, preTransformed = -1, viewport = -1;
    GLint colorOp = -1, colorArg1 = -1, colorArg2 = -1, alphaOp = -1, alphaArg1 = -1, alphaArg2 = -1;
    GLint textureFactor = -1, alphaTest = -1, alphaFunc = -1, alphaRef = -1;
    GLint vsConstants = -1, psConstants = -1;
    /// Which of te_FragColor, te_FragColor1..3 the fragment stage writes: a bound target it
    /// does not write is masked for the draw and keeps its pixels (GL would leave it undefined).
    bool writesTarget[4] = {true, false, false, false};
    /// Registers of te_VSConst / te_PSConst the program reads (their active sizes), and whether
    /// element k sits at location + k, so a part of the array can be uploaded alone.
    GLint vsCount = 0, psCount = 0;
    bool vsConsecutive = false, psConsecutive = false;

    /// What the program holds: a draw uploads only what differs. Unknown until the first draw.
    struct Held
    {
        bool known = false;
        D3DMATRIX worldViewProj;
        GLint preTransformed = 0;
        float viewport[4] = {};
        GLint stage[6] = {}; ///< colour op and arguments, alpha op and arguments of stage 0
        GLint alphaTest = 0, alphaFunc = 0;
        float alphaRef = 0.f;
        float textureFactor[4] = {};
        std::vector<float> vsConstants, psConstants;
    } held;
};

/// What the device last bound on one texture unit (target 0: nothing).
struct teBoundTexture
{
    GLenum target = 0;
    GLuint name = 0;
    bool operator==(const teBoundTexture& o) const { return target == o.target && name == o.name; }
    bool operator!=(const teBoundTexture& o) const { return !(*this == o); }
};

/// A vertex attribute as the last draw specified it.
struct teBoundAttribute
{
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    uintptr_t offset = 0;
    bool operator==(const teBoundAttribute& o) const
    {
        return enabled == o.enabled && buffer == o.buffer && size == o.size && type == o.type &&
               normalized == o.normalized && stride == o.stride && offset == o.offset;
    }
    bool operator!=(const teBoundAttribute& o) const { return !(*this == o); }
};

/// A texture level attached to the device's framebuffer (name 0: nothing).
struct teAttachedLevel
{
    GLenum point = 0; ///< the attachment point (depth: GL_DEPTH_ATTACHMENT or GL_DEPTH_STENCIL_ATTACHMENT)
    GLenum target = 0;
    GLuint name = 0;
    GLint level = 0;
    bool operator==(const teAttachedLevel& o) const
    {
        return point == o.point && target == o.target && name == o.name && level == o.level;
    }
    bool operator!=(const teAttachedLevel& o) const { return !(*this == o); }
};

/// A GL buffer that draws from caller memory append to, orphaned when full, so no upload waits
/// for a draw that still reads the buffer.
struct teStreamBuffer
{
    GLuint name = 0;
    GLsizeiptr capacity = 0;
    GLsizeiptr used = 0;
};

/// The device's counters (see TeD3DCounters); the loader thread adds its uploads and waits too,
/// so each is atomic.
struct teD3DCounterSet
{
    using Counter = std::atomic<unsigned long long>;
    Counter draws{0}, copies{0}, targetChanges{0}, depthChanges{0}, clears{0}, programChanges{0}, constantBytes{0},
        textureBinds{0}, bufferBytes{0}, waits{0};
    /// Adds n to the counter (relaxed: the counts order nothing).
    static void Add(Counter& counter, unsigned long long n = 1) { counter.fetch_add(n, std::memory_order_relaxed); }
    void Read(TeD3DCounters* out) const;
};

/// A vertex stream as the draw binds it.
struct teBoundStream
{
    GLuint buffer = 0;
    UINT offset = 0;
    UINT stride = 0;
};

class teD3DDevice : public teD3DObject<IDirect3DDevice9>
{
public:
    teD3DDevice(teD3D9* parent, SDL_Window* window, HWND hwnd, const D3DPRESENT_PARAMETERS& params);
    ~teD3DDevice() override;
    /// False when the GL context or the back buffer could not be made.
    bool Init();

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    UINT GetAvailableTextureMem() override { return 512u * 1024u * 1024u; }
    BOOL ShowCursor(BOOL show) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multisampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                    IDirect3DVertexDeclaration9** decl) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;

    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** backBufferSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;

    // Seams and helpers for the layer's own objects.
    void ForceLost() { m_lost = LostState::Lost; }
    void FailNextReset() { m_failNextReset = true; }
    /// Makes a context of the device current on the calling thread: the device's own on the
    /// thread that created it, the loader context (shared with it) on any other thread.
    void MakeCurrent();
    /// After work on another thread than the device's: waits until GL has done it, so the
    /// device's thread sees the finished objects.
    void FinishIfOffThread();
    /// A shader is going away (on any thread): forget the programs linked with it.
    void ForgetShader(GLuint name);
    /// A GL texture, buffer or program is being deleted (on any thread): the names the device
    /// remembers as bound may come back for other objects, so the next draw binds afresh.
    void NoteDeletion() { m_deletions.fetch_add(1, std::memory_order_relaxed); }
    uint64_t NextShaderSerial() { return ++m_shaderSerial; }
    teD3DCounterSet& Counters() { return m_counters; }

private:
    enum class LostState
    {
        Ok,
        Lost,     ///< TestCooperativeLevel reports D3DERR_DEVICELOST next
        NotReset, ///< reports D3DERR_DEVICENOTRESET until Reset succeeds
    };
    struct Stream
    {
        teD3DVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };

    bool CreateBackBuffer();
    void ReleaseBindings();
    void SetDefaultStates();
    /// Sends the sampler states set since the last draw (sampler objects are not per draw).
    void ApplySamplers();
    void UpdateSampler(DWORD sampler);
    void ApplyFramebuffer();
    /// StretchRect without scaling or conversion, as a texel copy; false when it cannot be one.
    bool CopyUnscaled(teD3DSurface* src, const RECT& s, teD3DSurface* dst, const RECT& d);
    void ApplyRenderStates();
    /// After a deletion anywhere: forgets what the mirrors of bindings hold.
    void SyncBindingMirrors();
    /// The vertex elements of the declaration or FVF; null when neither is set.
    const std::vector<D3DVERTEXELEMENT9>* CurrentElements();
    void BindAttributes(const std::vector<D3DVERTEXELEMENT9>& elements, const teBoundStream* streams);
    void BindElementBuffer(GLuint buffer);
    teProgramInfo* CurrentProgram();
    void UseProgram(GLuint program);
    void SetUniforms(teProgramInfo& info, bool preTransformed);
    /// Uploads the registers of a constant bank that differ from what the program holds.
    unsigned long long UploadConstants(GLint location, GLint count, bool consecutive, const float* registers,
                                       std::vector<float>* held);
    void BindTextures(bool fixedPixel);
    /// Copies bytes to the end of the stream buffer (bound to target); the byte offset there.
    GLintptr StreamUpload(teStreamBuffer* stream, GLenum target, const void* data, GLsizeiptr bytes);
    /// Binds everything and draws: indexType 0 draws arrays from start, else elements at the
    /// byte offset start with the base vertex.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const teBoundStream* streams, GLenum indexType,
                 GLuint indexBuffer, UINT start, INT baseVertex);
    static GLsizei VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);
    static GLenum PrimitiveMode(D3DPRIMITIVETYPE type);

    teD3D9* m_parent;
    SDL_Window* m_window;
    HWND m_hwnd;
    SDL_GLContext m_context = nullptr;
    SDL_Window* m_loaderWindow = nullptr;   ///< hidden 1 x 1 window the loader context draws on
    SDL_GLContext m_loaderContext = nullptr; ///< shares objects with m_context; other threads use it
    std::thread::id m_deviceThread;
    int m_observer = 0;
    D3DPRESENT_PARAMETERS m_params;
    LostState m_lost = LostState::Ok;
    bool m_failNextReset = false;
    bool m_inScene = false;
    bool m_cursorShown = true;

    DWORD m_renderStates[TE_D3DRS_COUNT];
    DWORD m_samplerStates[TE_D3D_MAX_SAMPLERS][TE_D3DSAMP_COUNT];
    DWORD m_appliedSamplers[TE_D3D_MAX_SAMPLERS][TE_D3DSAMP_COUNT]; ///< what the GL samplers hold
    unsigned m_samplersDirty = 0; ///< bit s: sampler s changed since the last draw
    DWORD m_stageStates[TE_D3D_MAX_TEXTURE_STAGES][TE_D3DTSS_COUNT];
    std::map<DWORD, D3DMATRIX> m_transforms;
    D3DVIEWPORT9 m_viewport;
    RECT m_scissor;
    D3DMATERIAL9 m_material;
    bool m_renderStatesDirty = true;

    teD3DSurface* m_backBuffer = nullptr;   ///< owned; does not hold the device
    teD3DSurface* m_autoDepth = nullptr;    ///< owned; does not hold the device
    teD3DSurface* m_renderTargets[4] = {};  ///< references
    teD3DSurface* m_depthStencil = nullptr; ///< reference
    bool m_framebufferDirty = true;
    GLuint m_framebuffer = 0;
    GLuint m_blitFramebuffers[2] = {0, 0};
    GLuint m_vertexArray = 0;
    teStreamBuffer m_upVertices;
    teStreamBuffer m_upIndices;
    GLuint m_samplers[TE_D3D_MAX_SAMPLERS] = {};
    GLuint m_whiteTexture = 0;
    bool m_copyImage = false; ///< glCopyImageSubData is there (GL 4.3 or GL_ARB_copy_image)

    // Mirrors of the GL bindings the draws make, so a draw sends only what changed. Each is
    // "unknown" after a deletion (SyncBindingMirrors). Uploads and the object code bind their
    // textures on kScratchUnit, which no draw samples, so they leave the mirrors true.
    static constexpr GLuint kScratchUnit = TE_D3D_MAX_SAMPLERS;
    std::atomic<unsigned> m_deletions{0};
    unsigned m_seenDeletions = 0;
    bool m_texturesKnown = false;
    teBoundTexture m_boundTextures[TE_D3D_MAX_SAMPLERS];
    bool m_attributesKnown = false;
    teBoundAttribute m_boundAttributes[TE_ATTR_COUNT];
    GLuint m_boundElementBuffer = 0;
    bool m_attachmentsKnown = false;
    teAttachedLevel m_attached[5]; ///< colour 0..3, depth
    GLsizei m_drawBufferCount = -1;
    GLenum m_drawBuffers[4] = {};
    bool m_programKnown = false;
    GLuint m_usedProgram = 0; ///< the program the last draw made current
    DWORD m_fvfElementsOf = 0; ///< the FVF m_fvfElements stands for
    std::vector<D3DVERTEXELEMENT9> m_fvfElements;

    IDirect3DBaseTexture9* m_textures[TE_D3D_MAX_SAMPLERS] = {}; ///< references
    Stream m_streams[4];
    teD3DIndexBuffer* m_indices = nullptr;
    DWORD m_fvf = 0;
    teD3DVertexDeclaration* m_declaration = nullptr;
    teD3DVertexShader* m_vertexShader = nullptr;
    teD3DPixelShader* m_pixelShader = nullptr;
    float m_vsConstants[256 * 4] = {};
    float m_psConstants[224 * 4] = {};

    std::mutex m_programLock; ///< shaders may be released on the loader thread
    std::map<std::pair<GLuint, GLuint>, teProgramInfo> m_programs; ///< by (vertex, fragment) shader
    GLuint m_fixedVertex = 0, m_fixedFragment = 0;
    std::atomic<uint64_t> m_shaderSerial{0};
    teD3DCounterSet m_counters;
};
