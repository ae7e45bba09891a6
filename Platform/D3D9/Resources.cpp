// Textures, surfaces, buffers, vertex declarations and shaders of the GL device.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/D3D9/Device.h"

// Implements the objects that hold GL names or CPU memory for the Direct3D 9 layer, and the
// translation of formats, vertex layouts and shader interfaces that they need. Locks work on CPU
// memory: a texture level is read into a buffer kept in m_locks and uploaded at unlock, while
// vertex and index buffers keep a lasting copy. Surfaces taken from a texture pass their locks on
// to it, so both routes share one lock state. Objects that own GL names hold the device by
// default, and their destructors delete those names before the base class lets the device go.
std::atomic<int> g_teD3DLiveObjects{0};

// Each teD3DObject adds one in its constructor and takes one away in its destructor, so a count
// above zero after shutdown means that a reference is still held somewhere.
int TeD3DLiveObjectCount()
{
    return g_teD3DLiveObjects.load();
}

// ---------------------------------------------------------------------------------------------
// Formats

bool teGetGLFormat(D3DFORMAT format, teGLFormat* out)
{
    // Filled locally and copied out at the end, so an unsupported format leaves the caller's
    // structure untouched. A null out pointer turns the call into a plain support test.
    teGLFormat f;
    auto set = [&](GLenum i, GLenum fm, GLenum t, UINT bpp) {
        f.internalFormat = i;
        f.format = fm;
        f.type = t;
        f.bytesPerPixel = bpp;
    };
    switch (format)
    {
    // Direct3D names channels from the highest bits down. On a little-endian machine A8R8G8B8
    // therefore lies in memory as B, G, R, A, which is GL_BGRA with bytes, while A8B8G8R8 below
    // matches GL_RGBA.
    case D3DFMT_A8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4); break;
    case D3DFMT_X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
        // The storage still has an alpha channel holding whatever the unused byte contained; the
        // swizzle makes shaders sample 1 instead.
        f.swizzle[3] = GL_ONE;
        f.forceOpaque = true;
        break;
    case D3DFMT_A8B8G8R8: set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4); break;
    case D3DFMT_X8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4);
        f.swizzle[3] = GL_ONE;
        f.forceOpaque = true;
        break;
    case D3DFMT_R5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2); break;
    case D3DFMT_X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2);
        f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case D3DFMT_A4R4G4B4: set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case D3DFMT_A2R10G10B10: set(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4); break;
    case D3DFMT_A2B10G10R10: set(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4); break;
    case D3DFMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
        // Core GL has no alpha-only format, so the value is stored in red and moved at sampling: a
        // stored 0.5 reads as (0, 0, 0, 0.5). The luminance formats below use the same method but
        // repeat red in all three colours.
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_ZERO;
        f.swizzle[3] = GL_RED;
        break;
    case D3DFMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
        f.swizzle[1] = f.swizzle[2] = GL_RED;
        f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2);
        // The low byte is luminance and lands in red, the high byte is alpha and lands in green,
        // so a texel samples as (R, R, R, G).
        f.swizzle[1] = f.swizzle[2] = GL_RED;
        f.swizzle[3] = GL_GREEN;
        break;
    case D3DFMT_L16:
        set(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2);
        f.swizzle[1] = f.swizzle[2] = GL_RED;
        f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_G16R16: set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4); break;
    case D3DFMT_A16B16G16R16: set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8); break;
    case D3DFMT_R16F: set(GL_R16F, GL_RED, GL_HALF_FLOAT, 2); break;
    case D3DFMT_G16R16F: set(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4); break;
    case D3DFMT_A16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8); break;
    case D3DFMT_R32F: set(GL_R32F, GL_RED, GL_FLOAT, 4); break;
    case D3DFMT_G32R32F: set(GL_RG32F, GL_RG, GL_FLOAT, 8); break;
    case D3DFMT_A32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16); break;
    // Both formats share packed depth-stencil storage, so D24X8 gets a stencil plane as well.
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4);
        f.depth = f.stencil = true;
        break;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2);
        f.depth = true;
        break;
    case D3DFMT_D32:
        set(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4);
        f.depth = true;
        break;
    case D3DFMT_D32F_LOCKABLE:
        set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4);
        f.depth = true;
        break;
    // Compressed formats have no GL transfer format or type and no size per pixel. A non-zero
    // blockBytes is what sends the code below down the compressed path.
    case D3DFMT_DXT1:
        set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0);
        f.blockBytes = 8;
        break;
    case D3DFMT_DXT3:
        set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0);
        f.blockBytes = 16;
        break;
    case D3DFMT_DXT5:
        set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0);
        f.blockBytes = 16;
        break;
    default:
        return false;
    }
    if (out)
        *out = f;
    return true;
}

void teFormatLayout(D3DFORMAT format, UINT width, UINT height, UINT* pitch, UINT* rows)
{
    // An unsupported format leaves f at its defaults, which gives a pitch of 0.
    teGLFormat f;
    teGetGLFormat(format, &f);
    // Compressed levels count rows of 4 x 4 blocks, rounded up. A 10 x 10 DXT1 level has (10 + 3)
    // / 4 = 3 blocks across, so the pitch is 3 * 8 = 24 bytes and there are 3 rows. A 1 x 1 level
    // still takes a whole block.
    if (f.blockBytes)
    {
        *pitch = std::max(1u, (width + 3) / 4) * f.blockBytes;
        *rows = std::max(1u, (height + 3) / 4);
    }
    else
    {
        *pitch = width * f.bytesPerPixel;
        *rows = height;
    }
}

namespace
{
void SetSwizzle(GLenum target, const teGLFormat& f)
{
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
}

/// The bytes of a whole level in the layer's layout (rows packed, top row first).
size_t LevelBytes(D3DFORMAT format, UINT w, UINT h, UINT d)
{
    UINT pitch, rows;
    teFormatLayout(format, w, h, &pitch, &rows);
    return static_cast<size_t>(pitch) * rows * d;
}

// Rows are packed without padding, but GL assumes 4-byte alignment by default. An L8 level 5
// texels wide has a pitch of 5, where GL would step 8 bytes per row and run past the buffer. This
// is context state, so it is set again before each texture transfer.
void PackAlignment()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Resources

template <class Interface>
teD3DResource<Interface>::teD3DResource(teD3DDevice* device, bool holdsDevice)
    : m_device(device), m_holdsDevice(holdsDevice)
{
    // An object that the device itself owns has to pass false, since two objects holding each
    // other would never reach a count of zero.
    if (m_holdsDevice)
        m_device->AddRef();
}

// Base destructors run after derived ones, so the device reference is dropped only after the
// derived destructor has deleted its GL names.
template <class Interface>
teD3DResource<Interface>::~teD3DResource()
{
    if (m_holdsDevice)
        m_device->Release();
}

// The returned pointer carries a new reference, which the caller has to release.
template <class Interface>
HRESULT teD3DResource<Interface>::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

// The template bodies live in this source, so other sources can link only to the instantiations
// listed here. A resource with a new interface needs its own line.
template class teD3DResource<IDirect3DSurface9>;
template class teD3DResource<IDirect3DTexture9>;
template class teD3DResource<IDirect3DCubeTexture9>;
template class teD3DResource<IDirect3DVolumeTexture9>;
template class teD3DResource<IDirect3DVertexBuffer9>;
template class teD3DResource<IDirect3DIndexBuffer9>;
template class teD3DResource<IDirect3DVertexShader9>;
template class teD3DResource<IDirect3DPixelShader9>;

// ---------------------------------------------------------------------------------------------
// Surfaces

teD3DSurface::teD3DSurface(teD3DDevice* device, teD3DBaseTexture* owner, GLenum target, UINT level,
                           const D3DSURFACE_DESC& desc)
    : teD3DResource(device), m_owner(owner), m_texture(owner->Name()), m_target(target), m_level(level), m_desc(desc)
{
    // The GL name is borrowed from the texture, so the texture has to outlive the surface. The
    // reference goes through Interface() because teD3DBaseTexture has no count of its own.
    m_owner->Interface()->AddRef();
}

teD3DSurface::teD3DSurface(teD3DDevice* device, const D3DSURFACE_DESC& desc, bool holdsDevice)
    : teD3DResource(device, holdsDevice), m_desc(desc)
{
    teGLFormat f;
    // A constructor cannot return a status, so failure is recorded in m_valid, which the creator
    // has to read through Valid().
    if (!teGetGLFormat(desc.Format, &f) || desc.Width == 0 || desc.Height == 0)
    {
        m_valid = false;
        return;
    }
    // System-memory and scratch surfaces never get a GL name. Their zeroed bytes are the only
    // storage, and locks point straight into them.
    if (IsCpu())
    {
        m_cpu.assign(LevelBytes(desc.Format, desc.Width, desc.Height, 1), 0);
        return;
    }
    m_device->MakeCurrent();
    glGenTextures(1, &m_texture);
    m_ownsTexture = true;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // GL's default filter expects a full mip chain. Limiting the texture to level 0 makes this
    // single image complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A compressed format arrives here with format and type 0, which GL rejects, so such a surface
    // ends up invalid through the error check below.
    glTexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, desc.Width, desc.Height, 0, f.format, f.type, nullptr);
    SetSwizzle(GL_TEXTURE_2D, f);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_valid = glGetError() == GL_NO_ERROR;
}

teD3DSurface::~teD3DSurface()
{
    // Only a stand-alone surface deletes its texture; the name of a texture level belongs to
    // m_owner.
    if (m_ownsTexture && m_texture)
    {
        m_device->MakeCurrent();
        m_device->NoteDeletion();
        glDeleteTextures(1, &m_texture);
    }
    // This may destroy the texture, so nothing may use m_owner or its GL name afterwards.
    if (m_owner)
        m_owner->Interface()->Release();
}

HRESULT teD3DSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return D3D_OK;
}

// There are three cases: a texture level passes the lock to its texture, a CPU surface hands out
// its own memory, and a stand-alone GL surface cannot be locked. The flags matter only in the
// first case.
HRESULT teD3DSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (!lockedRect || m_locked)
        return D3DERR_INVALIDCALL;
    if (m_owner)
    {
        D3DLOCKED_BOX box;
        D3DBOX region;
        D3DBOX* use = nullptr;
        if (rect)
        {
            region = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), static_cast<UINT>(rect->right),
                      static_cast<UINT>(rect->bottom), 0, 1};
            use = &region;
        }
        // The texture records the lock under the same target and level as its own LockRect, so a
        // level already locked there is refused here too. m_locked is set only after success,
        // which keeps a failed call from needing an unlock.
        HRESULT hr = m_owner->LockLevel(m_target, m_level, &box, use, flags);
        if (FAILED(hr))
            return hr;
        lockedRect->Pitch = box.RowPitch;
        lockedRect->pBits = box.pBits;
        m_locked = true;
        return D3D_OK;
    }
    if (!IsCpu())
        return D3DERR_INVALIDCALL;
    UINT pitch, rows;
    teFormatLayout(m_desc.Format, m_desc.Width, m_desc.Height, &pitch, &rows);
    size_t offset = 0;
    if (rect)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(m_desc.Width) ||
            rect->bottom > static_cast<LONG>(m_desc.Height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        teGLFormat f;
        teGetGLFormat(m_desc.Format, &f);
        // Block formats address whole blocks. In a DXT1 surface 64 wide the pitch is 16 * 8 = 128,
        // so left 8 and top 4 give 1 * 128 + 2 * 8 = 144. Coordinates inside a block are rounded
        // down to its start.
        if (f.blockBytes)
            offset = static_cast<size_t>(rect->top / 4) * pitch + (rect->left / 4) * f.blockBytes;
        else
            offset = static_cast<size_t>(rect->top) * pitch + rect->left * f.bytesPerPixel;
    }
    lockedRect->Pitch = static_cast<INT>(pitch);
    lockedRect->pBits = m_cpu.data() + offset;
    m_locked = true;
    return D3D_OK;
}

HRESULT teD3DSurface::UnlockRect()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // A CPU surface was written in place, so there is nothing to upload.
    if (!m_owner)
        return D3D_OK;
    m_device->MakeCurrent();
    HRESULT hr = m_owner->UnlockLevel(m_target, m_level);
    m_device->FinishIfOffThread();
    return hr;
}

// The first parameter is the framebuffer target, and the caller must have bound the framebuffer
// there. Volume levels are passed over because glFramebufferTexture2D takes no 3D target.
void teD3DSurface::Attach(GLenum framebuffer, GLenum attachment) const
{
    if (m_target == GL_TEXTURE_3D)
        return;
    glFramebufferTexture2D(framebuffer, attachment, m_target, m_texture, m_level);
}

// ---------------------------------------------------------------------------------------------
// Textures

UINT teD3DBaseTexture::FullChain(UINT width, UINT height, UINT depth)
{
    // The largest side decides the length, with each halving rounded down: 256 x 64 gives 8
    // halvings and thus 9 levels, and 100 x 100 gives 100, 50, 25, 12, 6, 3, 1, which is 7.
    UINT largest = std::max(width, std::max(height, depth));
    UINT levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Needs a current GL context, which the constructors of the three texture kinds provide first.
// Returning before glGenTextures leaves m_name at 0, so DestroyStorage then has nothing to delete.
bool teD3DBaseTexture::CreateStorage(teD3DDevice* device, GLenum bindTarget, D3DFORMAT format, UINT width,
                                     UINT height, UINT depth, UINT levels, DWORD usage, D3DPOOL pool)
{
    m_storageDevice = device;
    teGLFormat f;
    if (!teGetGLFormat(format, &f) || width == 0 || height == 0 || depth == 0)
        return false;
    // Direct3D 9 allows render targets in the default pool only.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return false;
    m_bindTarget = bindTarget;
    m_format = format;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_usage = usage;
    m_pool = pool;
    UINT full = FullChain(width, height, bindTarget == GL_TEXTURE_3D ? depth : 1);
    // Zero asks for the full chain, and automatic mip generation forces it whatever was requested.
    // Other counts are clamped: 12 levels for a 256 x 256 texture become 9.
    m_levels = (levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP)) ? full : std::min(levels, full);

    glGenTextures(1, &m_name);
    glBindTexture(bindTarget, m_name);
    glTexParameteri(bindTarget, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit, a texture with fewer levels than the full chain would be incomplete for
    // mipmapped sampling.
    glTexParameteri(bindTarget, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels - 1));
    SetSwizzle(bindTarget, f);
    PackAlignment();
    std::vector<uint8_t> zeros;
    for (UINT level = 0; level < m_levels; ++level)
    {
        UINT w = LevelWidth(level), h = LevelHeight(level), d = bindTarget == GL_TEXTURE_3D ? LevelDepth(level) : 1;
        size_t bytes = LevelBytes(format, w, h, d);
        // Compressed levels start as zeroed blocks; the others pass null, which allocates storage
        // with undefined contents.
        if (f.blockBytes)
            zeros.assign(bytes, 0);
        const void* data = f.blockBytes ? zeros.data() : nullptr;
        if (bindTarget == GL_TEXTURE_3D)
        {
            if (f.blockBytes)
                glCompressedTexImage3D(bindTarget, level, f.internalFormat, w, h, d, 0, static_cast<GLsizei>(bytes), data);
            else
                glTexImage3D(bindTarget, level, f.internalFormat, w, h, d, 0, f.format, f.type, nullptr);
        }
        else if (bindTarget == GL_TEXTURE_CUBE_MAP)
        {
            for (GLenum face = 0; face < 6; ++face)
            {
                // GL numbers its face targets consecutively in the order of the Direct3D faces:
                // +X, -X, +Y, -Y, +Z, -Z. The cube texture's methods rely on this when they add a
                // face number to POSITIVE_X.
                GLenum t = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
                if (f.blockBytes)
                    glCompressedTexImage2D(t, level, f.internalFormat, w, h, 0, static_cast<GLsizei>(bytes), data);
                else
                    glTexImage2D(t, level, f.internalFormat, w, h, 0, f.format, f.type, nullptr);
            }
        }
        else
        {
            if (f.blockBytes)
                glCompressedTexImage2D(bindTarget, level, f.internalFormat, w, h, 0, static_cast<GLsizei>(bytes), data);
            else
                glTexImage2D(bindTarget, level, f.internalFormat, w, h, 0, f.format, f.type, nullptr);
        }
    }
    glBindTexture(bindTarget, 0);
    GLenum error = glGetError();
    // The name is kept on failure, and the texture's destructor deletes it when the caller
    // releases the failed object.
    if (error != GL_NO_ERROR)
    {
        fprintf(stderr, "D3D9: texture storage failed (format %d, %ux%u): GL error 0x%x\n", static_cast<int>(format),
                width, height, error);
        return false;
    }
    return true;
}

// Called from the destructors of the texture kinds, where the borrowed device pointer is still
// valid because the resource base has not yet released it. Clearing the name makes a second call
// do nothing.
void teD3DBaseTexture::DestroyStorage()
{
    if (m_name)
    {
        if (m_storageDevice)
            m_storageDevice->NoteDeletion();
        glDeleteTextures(1, &m_name);
    }
    m_name = 0;
}

HRESULT teD3DBaseTexture::LockLevel(GLenum target, UINT level, D3DLOCKED_BOX* box, const D3DBOX* region, DWORD flags)
{
    if (!box || level >= m_levels || (m_usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    // For a cube, target is the face rather than the bind target, so its six faces lock
    // independently. The presence of an entry is itself the lock state.
    auto key = std::make_pair(target, level);
    if (m_locks.count(key))
        return D3DERR_INVALIDCALL;
    teGLFormat f;
    teGetGLFormat(m_format, &f);
    UINT w = LevelWidth(level), h = LevelHeight(level), d = m_bindTarget == GL_TEXTURE_3D ? LevelDepth(level) : 1;
    UINT pitch, rows;
    teFormatLayout(m_format, w, h, &pitch, &rows);
    // Coordinates are unsigned here. A negative left edge from a RECT has become a huge number and
    // fails the Left >= Right test, as an empty region does.
    if (region && (region->Right > w || region->Bottom > h || region->Left >= region->Right ||
                   region->Top >= region->Bottom || (m_bindTarget == GL_TEXTURE_3D && region->Back > d)))
        return D3DERR_INVALIDCALL;

    // Indexing creates the entry and so marks the level locked, which is why it comes after the
    // checks. Map nodes do not move, so the pointer handed out stays valid while other levels are
    // locked and unlocked.
    Lock& lock = m_locks[key];
    // Unlock uploads the whole level, so after a discard lock any byte that the caller does not
    // write becomes zero, even outside the requested region.
    lock.data.assign(LevelBytes(m_format, w, h, d), 0);
    lock.readOnly = (flags & D3DLOCK_READONLY) != 0;
    if (!(flags & D3DLOCK_DISCARD))
    {
        // Keep what the level holds: the lock hands out the whole level, so a partial write must
        // not wipe the rest at unlock.
        glBindTexture(m_bindTarget, m_name);
        PackAlignment();
        if (f.blockBytes)
            glGetCompressedTexImage(target, level, lock.data.data());
        else
            glGetTexImage(target, level, f.format, f.type, lock.data.data());
        glBindTexture(m_bindTarget, 0);
        // Reading a level back makes the CPU wait for GL to finish with it, so each such lock is
        // counted. A discard lock avoids both the wait and the count.
        teD3DCounterSet::Add(m_storageDevice->Counters().waits);
    }
    size_t offset = 0;
    if (region)
    {
        size_t slice = static_cast<size_t>(pitch) * rows;
        // For A8R8G8B8 at 64 x 64 the pitch is 256, so left 3 and top 2 start at 2 * 256 + 3 * 4 =
        // 524. Front then skips whole slices; it is 0 for regions made from a RECT.
        if (f.blockBytes)
            offset = (region->Top / 4) * pitch + (region->Left / 4) * f.blockBytes;
        else
            offset = static_cast<size_t>(region->Top) * pitch + region->Left * f.bytesPerPixel;
        offset += region->Front * slice;
    }
    // Pitches describe the whole level, not the region, so callers must step by them rather than
    // by the width they asked for.
    box->RowPitch = static_cast<INT>(pitch);
    box->SlicePitch = static_cast<INT>(pitch * rows);
    box->pBits = lock.data.data() + offset;
    return D3D_OK;
}

HRESULT teD3DBaseTexture::UnlockLevel(GLenum target, UINT level)
{
    auto key = std::make_pair(target, level);
    auto found = m_locks.find(key);
    if (found == m_locks.end())
        return D3DERR_INVALIDCALL;
    // Anything written through a read-only lock is dropped along with the buffer.
    if (!found->second.readOnly)
    {
        teGLFormat f;
        teGetGLFormat(m_format, &f);
        UINT w = LevelWidth(level), h = LevelHeight(level), d = m_bindTarget == GL_TEXTURE_3D ? LevelDepth(level) : 1;
        const std::vector<uint8_t>& data = found->second.data;
        glBindTexture(m_bindTarget, m_name);
        PackAlignment();
        // The full level goes up whatever region was locked; this is correct because the buffer
        // was filled with the old contents or zeros first.
        if (m_bindTarget == GL_TEXTURE_3D)
        {
            if (f.blockBytes)
                glCompressedTexSubImage3D(target, level, 0, 0, 0, w, h, d, f.internalFormat,
                                          static_cast<GLsizei>(data.size()), data.data());
            else
                glTexSubImage3D(target, level, 0, 0, 0, w, h, d, f.format, f.type, data.data());
        }
        else if (f.blockBytes)
            glCompressedTexSubImage2D(target, level, 0, 0, w, h, f.internalFormat, static_cast<GLsizei>(data.size()),
                                      data.data());
        else
            glTexSubImage2D(target, level, 0, 0, w, h, f.format, f.type, data.data());
        glBindTexture(m_bindTarget, 0);
        // Only a write to level 0 rebuilds the chain, and this overwrites whatever the lower
        // levels held.
        if (level == 0 && (m_usage & D3DUSAGE_AUTOGENMIPMAP))
            GenerateMips();
    }
    // Erasing ends the lock and frees the buffer, so the caller's pointer is dead from here on.
    m_locks.erase(found);
    return D3D_OK;
}

void teD3DBaseTexture::GenerateMips()
{
    teGLFormat f;
    teGetGLFormat(m_format, &f);
    // A single level has nothing to fill, and mip generation is not attempted for compressed or
    // depth formats.
    if (m_levels < 2 || f.blockBytes || f.depth)
        return;
    glBindTexture(m_bindTarget, m_name);
    glGenerateMipmap(m_bindTarget);
    glBindTexture(m_bindTarget, 0);
}

namespace
{
D3DSURFACE_DESC LevelDesc(const teD3DBaseTexture& t, UINT level)
{
    D3DSURFACE_DESC desc = {};
    desc.Format = t.Format();
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = t.Usage();
    desc.Pool = t.Pool();
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = t.LevelWidth(level);
    desc.Height = t.LevelHeight(level);
    return desc;
}

// A rectangle becomes a box one slice deep, from 0 to 1, so that LockLevel can serve flat and
// volume textures alike.
D3DBOX RectToBox(const RECT* rect, D3DBOX* box)
{
    *box = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), static_cast<UINT>(rect->right),
            static_cast<UINT>(rect->bottom), 0, 1};
    return *box;
}
} // namespace

// The object exists even when *ok comes back false. The creator then has to release it, which also
// frees any GL name made before the failure.
teD3DTexture::teD3DTexture(teD3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                           D3DPOOL pool, bool* ok)
    : teD3DResource(device)
{
    device->MakeCurrent();
    *ok = CreateStorage(device, GL_TEXTURE_2D, format, width, height, 1, levels, usage, pool);
    device->FinishIfOffThread();
}

HRESULT teD3DTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_levels)
        return D3DERR_INVALIDCALL;
    *desc = LevelDesc(*this, level);
    return D3D_OK;
}

// Each call makes a new surface object with one reference for the caller, so two calls for one
// level return different pointers. The surface in turn keeps this texture alive.
HRESULT teD3DTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface || level >= m_levels)
        return D3DERR_INVALIDCALL;
    *surface = new teD3DSurface(m_device, this, GL_TEXTURE_2D, level, LevelDesc(*this, level));
    return D3D_OK;
}

HRESULT teD3DTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (!lockedRect)
        return D3DERR_INVALIDCALL;
    m_device->MakeCurrent();
    D3DLOCKED_BOX box;
    D3DBOX region;
    // The comma expression fills region first and then yields it as an lvalue, so its address can
    // be passed on. A null rect selects the whole level.
    HRESULT hr = LockLevel(GL_TEXTURE_2D, level, &box, rect ? &(RectToBox(rect, &region), region) : nullptr, flags);
    if (SUCCEEDED(hr))
    {
        lockedRect->Pitch = box.RowPitch;
        lockedRect->pBits = box.pBits;
    }
    return hr;
}

HRESULT teD3DTexture::UnlockRect(UINT level)
{
    m_device->MakeCurrent();
    HRESULT hr = UnlockLevel(GL_TEXTURE_2D, level);
    m_device->FinishIfOffThread();
    return hr;
}

teD3DCubeTexture::teD3DCubeTexture(teD3DDevice* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                   D3DPOOL pool, bool* ok)
    : teD3DResource(device)
{
    device->MakeCurrent();
    *ok = CreateStorage(device, GL_TEXTURE_CUBE_MAP, format, edge, edge, 1, levels, usage, pool);
    if (*ok)
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, m_name);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
}

HRESULT teD3DCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= m_levels)
        return D3DERR_INVALIDCALL;
    *desc = LevelDesc(*this, level);
    return D3D_OK;
}

HRESULT teD3DCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    // Faces are checked here because the number is added to a GL enum, and a value above 5 would
    // name something that is not a cube face.
    if (!surface || level >= m_levels || face < 0 || face > 5)
        return D3DERR_INVALIDCALL;
    *surface = new teD3DSurface(m_device, this, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, LevelDesc(*this, level));
    return D3D_OK;
}

HRESULT teD3DCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                                   DWORD flags)
{
    if (!lockedRect || face < 0 || face > 5)
        return D3DERR_INVALIDCALL;
    m_device->MakeCurrent();
    D3DLOCKED_BOX box;
    D3DBOX region;
    HRESULT hr = LockLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, &box,
                           rect ? &(RectToBox(rect, &region), region) : nullptr, flags);
    if (SUCCEEDED(hr))
    {
        lockedRect->Pitch = box.RowPitch;
        lockedRect->pBits = box.pBits;
    }
    return hr;
}

HRESULT teD3DCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    if (face < 0 || face > 5)
        return D3DERR_INVALIDCALL;
    m_device->MakeCurrent();
    HRESULT hr = UnlockLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level);
    m_device->FinishIfOffThread();
    return hr;
}

teD3DVolumeTexture::teD3DVolumeTexture(teD3DDevice* device, UINT width, UINT height, UINT depth, UINT levels,
                                       DWORD usage, D3DFORMAT format, D3DPOOL pool, bool* ok)
    : teD3DResource(device)
{
    // A render-target volume is refused before CreateStorage runs, so no GL name is made for it.
    device->MakeCurrent();
    *ok = !(usage & D3DUSAGE_RENDERTARGET) &&
          CreateStorage(device, GL_TEXTURE_3D, format, width, height, depth, levels, usage, pool);
}

HRESULT teD3DVolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (!desc || level >= m_levels)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_VOLUME;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = LevelWidth(level);
    desc->Height = LevelHeight(level);
    desc->Depth = LevelDepth(level);
    return D3D_OK;
}

HRESULT teD3DVolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags)
{
    m_device->MakeCurrent();
    // LockLevel itself checks for a null lockedVolume and a level out of range.
    return LockLevel(GL_TEXTURE_3D, level, lockedVolume, box, flags);
}

HRESULT teD3DVolumeTexture::UnlockBox(UINT level)
{
    m_device->MakeCurrent();
    HRESULT hr = UnlockLevel(GL_TEXTURE_3D, level);
    m_device->FinishIfOffThread();
    return hr;
}

// The texture kinds inherit from two bases, so teD3DBaseTexture lies at a different address from
// the interface. The cast has to pass through the concrete class, chosen by GetType, for the
// compiler to adjust the pointer.
teD3DBaseTexture* teAsTexture(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return nullptr;
    switch (texture->GetType())
    {
    case D3DRTYPE_TEXTURE: return static_cast<teD3DTexture*>(static_cast<IDirect3DTexture9*>(texture));
    case D3DRTYPE_CUBETEXTURE: return static_cast<teD3DCubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture));
    case D3DRTYPE_VOLUMETEXTURE:
        return static_cast<teD3DVolumeTexture*>(static_cast<IDirect3DVolumeTexture9*>(texture));
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Buffers

template <class Interface>
teD3DBuffer<Interface>::teD3DBuffer(teD3DDevice* device, GLenum target, UINT length, DWORD usage, D3DPOOL pool)
    : teD3DResource<Interface>(device), m_target(target), m_usage(usage), m_pool(pool), m_data(length, 0)
{
    device->MakeCurrent();
    glGenBuffers(1, &m_name);
    // GL_COPY_WRITE_BUFFER serves as a neutral binding point. Binding an index buffer to
    // GL_ELEMENT_ARRAY_BUFFER would change the current vertex array object.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    device->FinishIfOffThread();
}

template <class Interface>
teD3DBuffer<Interface>::~teD3DBuffer()
{
    this->m_device->MakeCurrent();
    this->m_device->NoteDeletion();
    glDeleteBuffers(1, &m_name);
}

// Hands out a pointer into m_data without touching GL. The vector keeps its size from
// construction, so that pointer remains valid. One lock at a time is allowed.
template <class Interface>
HRESULT teD3DBuffer<Interface>::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    if (!data || m_locked || offsetToLock > m_data.size())
        return D3DERR_INVALIDCALL;
    // Zero means up to the end: offset 100 in a buffer of 400 bytes locks 300.
    if (sizeToLock == 0)
        sizeToLock = static_cast<UINT>(m_data.size()) - offsetToLock;
    if (offsetToLock + sizeToLock > m_data.size())
        return D3DERR_INVALIDCALL;
    m_lockOffset = offsetToLock;
    // A stored size of 0 tells Unlock that there is nothing to upload, which is how read-only
    // locks avoid GL work.
    m_lockSize = (flags & D3DLOCK_READONLY) ? 0 : sizeToLock;
    m_discard = (flags & D3DLOCK_DISCARD) != 0;
    m_locked = true;
    *data = m_data.data() + offsetToLock;
    return D3D_OK;
}

template <class Interface>
HRESULT teD3DBuffer<Interface>::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_lockSize == 0)
        return D3D_OK;
    this->m_device->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    teD3DCounterSet::Add(this->m_device->Counters().bufferBytes, m_discard ? m_data.size() : m_lockSize);
    // Respecifying the store lets GL give the buffer fresh memory instead of waiting for draws
    // that still read the old one. The new store starts empty, so the whole CPU copy is sent, not
    // just the locked range. Without discard, only that range is updated.
    if (m_discard)
        glBufferData(GL_COPY_WRITE_BUFFER, m_data.size(), m_data.data(),
                     (m_usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, m_lockOffset, m_lockSize, m_data.data() + m_lockOffset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    this->m_device->FinishIfOffThread();
    return D3D_OK;
}

template class teD3DBuffer<IDirect3DVertexBuffer9>;
template class teD3DBuffer<IDirect3DIndexBuffer9>;

HRESULT teD3DVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = Length();
    desc->FVF = m_fvf;
    return D3D_OK;
}

HRESULT teD3DIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = Length();
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex declarations

HRESULT teD3DVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    // The count includes the end record, so 3 elements report 4. Callers can pass null elements to
    // learn the size, then call again with an array of that many entries.
    if (!count)
        return D3DERR_INVALIDCALL;
    *count = static_cast<UINT>(m_elements.size() + 1);
    if (elements)
    {
        std::copy(m_elements.begin(), m_elements.end(), elements);
        elements[m_elements.size()] = D3DDECL_END();
    }
    return D3D_OK;
}

// The order of the steps is the memory order that Direct3D fixes for these vertices, so it must
// not change. Position, normal and one default texture coordinate set take 12 + 12 + 8 bytes,
// giving a stride of 32.
std::vector<D3DVERTEXELEMENT9> teFVFToElements(DWORD fvf, UINT* stride)
{
    std::vector<D3DVERTEXELEMENT9> out;
    WORD offset = 0;
    // Each element starts where the previous one ended; the running offset finally becomes the
    // stride.
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        out.push_back(D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + size);
    };
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16); break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
    {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        // The blend codes rise in steps of 2 from XYZB1, so XYZB3 gives 4 / 2 + 1 = 3 weights.
        int weights = static_cast<int>(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1);
        static const BYTE types[] = {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4};
        // Five values do not fit one element. They are split into four float weights and a last
        // 4-byte slot read as packed indices, 20 bytes together.
        if (weights > 4)
        {
            add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0, 16);
            add(D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0, 4);
        }
        else
            add(types[weights - 1], D3DDECLUSAGE_BLENDWEIGHT, 0, static_cast<WORD>(4 * weights));
        break;
    }
    default: break;
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can exceed 8, but the format bits for a ninth set would lie beyond the
    // 32-bit word.
    for (UINT i = 0; i < texCount && i < 8; ++i)
    {
        // Each set has two format bits from bit 16 up, so set 2 uses bits 20 and 21. Zero, the
        // default, stands for two floats.
        switch ((fvf >> (16 + i * 2)) & 3u)
        {
        case D3DFVF_TEXTUREFORMAT1: add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 4); break;
        case D3DFVF_TEXTUREFORMAT3: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 12); break;
        case D3DFVF_TEXTUREFORMAT4: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 16); break;
        default: add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 8); break;
        }
    }
    if (stride)
        *stride = offset;
    return out;
}

// An index beyond what a usage supports gives -1 instead of spilling into the next location:
// texture coordinate 3 maps to 4 + 3 = 7, while 8 is refused. Point size has no location at all.
int teAttribLocationFor(BYTE usage, BYTE usageIndex)
{
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? TE_ATTR_POSITION : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? TE_ATTR_NORMAL : -1;
    case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? TE_ATTR_COLOR0 + usageIndex : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? TE_ATTR_TEXCOORD0 + usageIndex : -1;
    case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? TE_ATTR_TANGENT : -1;
    case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? TE_ATTR_BINORMAL : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? TE_ATTR_BLENDWEIGHT : -1;
    case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? TE_ATTR_BLENDINDICES : -1;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Shaders

bool teD3DShader::Compile(GLenum stage, const char* source)
{
    m_stage = stage;
    m_name = glCreateShader(stage);
    // A null length array makes GL read the source up to its terminating zero.
    glShaderSource(m_name, 1, &source, nullptr);
    glCompileShader(m_name);
    GLint ok = 0;
    glGetShaderiv(m_name, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(m_name, sizeof log - 1, nullptr, log);
        fprintf(stderr, "D3D9: %s shader does not compile:\n%s\n", stage == GL_VERTEX_SHADER ? "vertex" : "pixel", log);
        glDeleteShader(m_name);
        // Zero marks the shader as absent, so the later Destroy call skips it.
        m_name = 0;
        return false;
    }
    return true;
}

void teD3DShader::Destroy()
{
    if (m_name)
    {
        m_owner->MakeCurrent();
        // The device is told while the name still denotes this shader; once deleted, GL may give
        // the same number to a new one.
        m_owner->ForgetShader(m_name);
        glDeleteShader(m_name);
    }
    m_name = 0;
}

teD3DVertexShader::teD3DVertexShader(teD3DDevice* device, const char* source, bool* ok) : teD3DResource(device)
{
    // Destroy reaches the device through m_owner, so this has to be set before the object can be
    // destroyed, including after a failed compile.
    m_owner = device;
    device->MakeCurrent();
    m_serial = device->NextShaderSerial();
    *ok = Compile(GL_VERTEX_SHADER, source);
    device->FinishIfOffThread();
}

// teD3DShader has no destructor to do this. Here the device is still held, because the resource
// base releases it only afterwards.
teD3DVertexShader::~teD3DVertexShader()
{
    Destroy();
}

teD3DPixelShader::teD3DPixelShader(teD3DDevice* device, const char* source, bool* ok) : teD3DResource(device)
{
    m_owner = device;
    device->MakeCurrent();
    m_serial = device->NextShaderSerial();
    *ok = Compile(GL_FRAGMENT_SHADER, source);
    device->FinishIfOffThread();
}

teD3DPixelShader::~teD3DPixelShader()
{
    Destroy();
}

GLuint teLinkProgram(GLuint vertexShader, GLuint fragmentShader)
{
    // The order has to match teAttribLocation, as the array index is used as the attribute
    // location.
    static const char* const names[TE_ATTR_COUNT] = {
        "te_Position",  "te_Normal",    "te_Color0",    "te_Color1",    "te_TexCoord0", "te_TexCoord1",
        "te_TexCoord2", "te_TexCoord3", "te_TexCoord4", "te_TexCoord5", "te_TexCoord6", "te_TexCoord7",
        "te_Tangent",   "te_Binormal",  "te_BlendWeight", "te_BlendIndices"};
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Attribute and output bindings take effect only at the next link, so both loops must come
    // before glLinkProgram. Names that the shaders do not declare are ignored.
    for (int i = 0; i < TE_ATTR_COUNT; ++i)
        glBindAttribLocation(program, i, names[i]);
    for (int i = 0; i < 4; ++i)
    {
        // Output 0 has no number in its name; the others are te_FragColor1 to te_FragColor3, one
        // for each further render target.
        std::string out = i == 0 ? "te_FragColor" : "te_FragColor" + std::to_string(i);
        glBindFragDataLocation(program, i, out.c_str());
    }
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        fprintf(stderr, "D3D9: shaders do not link:\n%s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    // Samplers are fixed to their stages once.
    glUseProgram(program);
    // glUniform1i acts on the program in use, so the new program is made current first and stays
    // current on return. te_Sampler3 reads from texture unit 3.
    for (int i = 0; i < TE_D3D_MAX_SAMPLERS; ++i)
    {
        std::string name = "te_Sampler" + std::to_string(i);
        GLint location = glGetUniformLocation(program, name.c_str());
        // GL returns -1 for a sampler that is not declared or was optimised away.
        if (location >= 0)
            glUniform1i(location, i);
    }
    return program;
}
