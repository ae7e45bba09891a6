// The GL side of the Direct3D 9 layer: the object shells, shared by the device's sources only.
// Nothing outside Platform/D3D9 (and the D3DX layer beside it) includes this.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/D3D9/D3D9.h"

struct SDL_Window;
class teD3DDevice;

/// How a Direct3D format is stored in GL.
struct teGLFormat
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    UINT bytesPerPixel = 0; ///< 0 for block-compressed formats
    UINT blockBytes = 0;    ///< bytes per 4 x 4 block of a compressed format, else 0
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool depth = false;
    bool stencil = false;
    bool forceOpaque = false; ///< X8 formats: alpha reads back as 0xFF
};
/// False for a format the layer does not store.
bool teGetGLFormat(D3DFORMAT format, teGLFormat* out);
/// Row pitch (bytes) and number of rows of a level of the format.
void teFormatLayout(D3DFORMAT format, UINT width, UINT height, UINT* pitch, UINT* rows);

extern std::atomic<int> g_teD3DLiveObjects;

/// Reference counting shared by every object of the layer.
template <class Interface>
class teD3DObject : public Interface
{
public:
    teD3DObject() { ++g_teD3DLiveObjects; }
    ~teD3DObject() override { --g_teD3DLiveObjects; }
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

/// A resource keeps its device alive (the device holds the GL context its names live in).
template <class Interface>
class teD3DResource : public teD3DObject<Interface>
{
public:
    explicit teD3DResource(teD3DDevice* device, bool holdsDevice = true);
    ~teD3DResource() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    teD3DDevice* Device() const { return m_device; }

protected:
    teD3DDevice* m_device;
    bool m_holdsDevice;
};

class teD3DBaseTexture;

/// A surface: a level (or cube face) of a texture, a render target or depth-stencil with its own
/// GL texture, or CPU memory (system memory pool).
class teD3DSurface : public teD3DResource<IDirect3DSurface9>
{
public:
    /// A level of a texture (holds a reference to it).
    teD3DSurface(teD3DDevice* device, teD3DBaseTexture* owner, GLenum target, UINT level, const D3DSURFACE_DESC& desc);
    /// A stand-alone render target / depth-stencil (own GL texture) or system-memory surface.
    teD3DSurface(teD3DDevice* device, const D3DSURFACE_DESC& desc, bool holdsDevice);
    ~teD3DSurface() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    bool Valid() const { return m_valid; }
    const D3DSURFACE_DESC& Desc() const { return m_desc; }
    GLuint Texture() const { return m_texture; }
    GLenum Target() const { return m_target; }
    UINT Level() const { return m_level; }
    bool IsCpu() const { return m_desc.Pool == D3DPOOL_SYSTEMMEM || m_desc.Pool == D3DPOOL_SCRATCH; }
    std::vector<uint8_t>& CpuData() { return m_cpu; }
    /// Attaches the surface to the bound framebuffer at the attachment point.
    void Attach(GLenum framebuffer, GLenum attachment) const;

private:
    teD3DBaseTexture* m_owner = nullptr;
    GLuint m_texture = 0;
    bool m_ownsTexture = false;
    GLenum m_target = GL_TEXTURE_2D;
    UINT m_level = 0;
    D3DSURFACE_DESC m_desc;
    std::vector<uint8_t> m_cpu;
    bool m_locked = false;
    bool m_valid = true;
};

/// What the three texture kinds share: the GL name, the format and the per-level lock buffers.
class teD3DBaseTexture
{
public:
    virtual ~teD3DBaseTexture() = default;
    virtual IDirect3DBaseTexture9* Interface() = 0;
    GLuint Name() const { return m_name; }
    GLenum BindTarget() const { return m_bindTarget; }
    D3DFORMAT Format() const { return m_format; }
    UINT Levels() const { return m_levels; }
    DWORD Usage() const { return m_usage; }
    D3DPOOL Pool() const { return m_pool; }
    UINT LevelWidth(UINT level) const { return std::max(1u, m_width >> level); }
    UINT LevelHeight(UINT level) const { return std::max(1u, m_height >> level); }
    UINT LevelDepth(UINT level) const { return std::max(1u, m_depth >> level); }

    /// Locks a level (face: a GL cube face target or the 2-D / 3-D target).
    HRESULT LockLevel(GLenum target, UINT level, D3DLOCKED_BOX* box, const D3DBOX* region, DWORD flags);
    HRESULT UnlockLevel(GLenum target, UINT level);
    void GenerateMips();

protected:
    /// The GL storage, made in the device's GL objects (the device is borrowed: the texture holds it).
    bool CreateStorage(teD3DDevice* device, GLenum bindTarget, D3DFORMAT format, UINT width, UINT height, UINT depth,
                       UINT levels, DWORD usage, D3DPOOL pool);
    void DestroyStorage();
    static UINT FullChain(UINT width, UINT height, UINT depth);

    teD3DDevice* m_storageDevice = nullptr; ///< borrowed; the texture holds a reference to it
    GLuint m_name = 0;
    GLenum m_bindTarget = GL_TEXTURE_2D;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    UINT m_width = 0, m_height = 0, m_depth = 1, m_levels = 1;
    DWORD m_usage = 0;
    D3DPOOL m_pool = D3DPOOL_MANAGED;
    struct Lock
    {
        std::vector<uint8_t> data;
        bool readOnly = false;
    };
    std::map<std::pair<GLenum, UINT>, Lock> m_locks;
};

class teD3DTexture : public teD3DResource<IDirect3DTexture9>, public teD3DBaseTexture
{
public:
    teD3DTexture(teD3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool, bool* ok);
    ~teD3DTexture() override { DestroyStorage(); }
    IDirect3DBaseTexture9* Interface() override { return this; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override { GenerateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
};

class teD3DCubeTexture : public teD3DResource<IDirect3DCubeTexture9>, public teD3DBaseTexture
{
public:
    teD3DCubeTexture(teD3DDevice* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                     bool* ok);
    ~teD3DCubeTexture() override { DestroyStorage(); }
    IDirect3DBaseTexture9* Interface() override { return this; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override { GenerateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
};

class teD3DVolumeTexture : public teD3DResource<IDirect3DVolumeTexture9>, public teD3DBaseTexture
{
public:
    teD3DVolumeTexture(teD3DDevice* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool, bool* ok);
    ~teD3DVolumeTexture() override { DestroyStorage(); }
    IDirect3DBaseTexture9* Interface() override { return this; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override { GenerateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;
};

/// The texture side of a base-texture interface pointer (null for none).
teD3DBaseTexture* teAsTexture(IDirect3DBaseTexture9* texture);

/// Vertex and index buffers: a GL buffer with a CPU copy that locks hand out.
template <class Interface>
class teD3DBuffer : public teD3DResource<Interface>
{
public:
    teD3DBuffer(teD3DDevice* device, GLenum target, UINT length, DWORD usage, D3DPOOL pool);
    ~teD3DBuffer() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    GLuint Name() const { return m_name; }
    UINT Length() const { return static_cast<UINT>(m_data.size()); }
    const uint8_t* Data() const { return m_data.data(); }

protected:
    GLenum m_target;
    GLuint m_name = 0;
    DWORD m_usage;
    D3DPOOL m_pool;
    std::vector<uint8_t> m_data;
    UINT m_lockOffset = 0, m_lockSize = 0;
    bool m_locked = false;
    bool m_discard = false;
};

class teD3DVertexBuffer : public teD3DBuffer<IDirect3DVertexBuffer9>
{
public:
    teD3DVertexBuffer(teD3DDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : teD3DBuffer(device, GL_ARRAY_BUFFER, length, usage, pool), m_fvf(fvf)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    DWORD m_fvf;
};

class teD3DIndexBuffer : public teD3DBuffer<IDirect3DIndexBuffer9>
{
public:
    teD3DIndexBuffer(teD3DDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : teD3DBuffer(device, GL_ELEMENT_ARRAY_BUFFER, length, usage, pool), m_format(format)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DFORMAT Format() const { return m_format; }

private:
    D3DFORMAT m_format;
};

class teD3DVertexDeclaration : public teD3DObject<IDirect3DVertexDeclaration9>
{
public:
    explicit teD3DVertexDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements) : m_elements(elements) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    /// Without the end record.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

/// The elements an FVF stands for (stream 0), and the vertex size in bytes.
std::vector<D3DVERTEXELEMENT9> teFVFToElements(DWORD fvf, UINT* stride);

/// A compiled GLSL stage.
class teD3DShader
{
public:
    GLuint Name() const { return m_name; }
    GLenum Stage() const { return m_stage; }
    uint64_t Serial() const { return m_serial; }

protected:
    bool Compile(GLenum stage, const char* source);
    void Destroy();
    GLuint m_name = 0;
    GLenum m_stage = 0;
    uint64_t m_serial = 0;
    teD3DDevice* m_owner = nullptr;
};

class teD3DVertexShader : public teD3DResource<IDirect3DVertexShader9>, public teD3DShader
{
public:
    teD3DVertexShader(teD3DDevice* device, const char* source, bool* ok);
    ~teD3DVertexShader() override;
};

class teD3DPixelShader : public teD3DResource<IDirect3DPixelShader9>, public teD3DShader
{
public:
    teD3DPixelShader(teD3DDevice* device, const char* source, bool* ok);
    ~teD3DPixelShader() override;
};

/// Vertex attribute locations by Direct3D usage (the names in the banner of D3D9.h).
enum teAttribLocation
{
    TE_ATTR_POSITION = 0,
    TE_ATTR_NORMAL = 1,
    TE_ATTR_COLOR0 = 2,
    TE_ATTR_COLOR1 = 3,
    TE_ATTR_TEXCOORD0 = 4, ///< ... TEXCOORD7 = 11
    TE_ATTR_TANGENT = 12,
    TE_ATTR_BINORMAL = 13,
    TE_ATTR_BLENDWEIGHT = 14,
    TE_ATTR_BLENDINDICES = 15,
    TE_ATTR_COUNT = 16,
};
/// -1 for a usage that no attribute takes.
int teAttribLocationFor(BYTE usage, BYTE usageIndex);
/// Binds the attribute names and links; the log goes to standard error on failure (0 returned).
GLuint teLinkProgram(GLuint vertexShader, GLuint fragmentShader);
