/*
 * Creates Direct3D textures from image files or memory and tracks the outcome in the resource
 * state: 1 for loaded, -1 for failed. A load method of the base class checks that loading is
 * allowed, sets the flags, calls the virtual creator of the concrete class and records the name.
 * Each creator differs only in its D3DX call and ends in Finish, which stores the pointer and sets
 * the state. Adopt skips the creators and takes over a texture that already exists. The creators
 * use the managed pool, so their textures survive a device reset without being loaded again.
 */
#include "Engine/Render/Texture.h"

#include "Engine/Core/FilePath.h"

teTextureBase::teTextureBase() = default;

teTextureBase::~teTextureBase()
{
    // A texture adopted with ownsData false is left alone here. Inside a destructor the virtual
    // call resolves to this class's ReleaseData, so an override in a derived class would not run.
    if (m_ownsData && IsLoaded())
        ReleaseData();
}

void teTextureBase::ReleaseData()
{
    if (!IsLoaded() || !m_texture)
        return;
    m_texture->Release();
    m_texture = nullptr;
    // Both data pointers alias the texture object, so they are cleared together with it and cannot
    // outlive the reference.
    m_dataBegin = nullptr;
    m_dataCursor = nullptr;
    m_size = 0;
}

// State 0 makes CanLoad true again, so the object can take a new load afterwards. An open file is
// closed before its handle is cleared.
void teTextureBase::ResetState()
{
    m_state = 0;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_name.clear();
    m_hasName = false;
    m_references = 0;
    m_dataBegin = m_dataCursor = nullptr;
    m_size = 0;
    m_fileMode = true;
    m_mark = m_memoryBacked = m_com = m_ownsData = false;
}

// Takes over the reference the creator received, so there is no AddRef, and a texture held before
// is released first. A success code with a null texture still ends in state -1, so callers should
// judge by the state and not by the returned HRESULT alone.
HRESULT teTextureBase::Finish(HRESULT result, IDirect3DBaseTexture9* texture)
{
    if (SUCCEEDED(result) && texture)
    {
        if (m_texture)
            m_texture->Release();
        m_texture = texture;
        m_dataBegin = m_dataCursor = texture;
        m_state = 1;
    }
    else
        m_state = -1;
    return result;
}

void teTextureBase::LoadFromFile(IDirect3DDevice9* device, const std::wstring& path, bool)
{
    if (!CanLoad())
        return;
    // A refused path returns before the flags and the name are changed here and before D3DX
    // touches the disk.
    if (RefuseUnconfined(teIsContentPathConfined(path, L"Texture")))
        return;
    m_memoryBacked = m_com = m_ownsData = true;
    m_mark = false;
    CreateFromFile(device, path);
    // The name is set whatever the outcome, so a failed texture still tells which path it was
    // meant to hold.
    SetName(path);
}

void teTextureBase::LoadFromMemory(IDirect3DDevice9* device, const std::wstring& name, const void* data, unsigned size)
{
    if (!CanLoad())
        return;
    m_memoryBacked = m_com = true;
    m_mark = false;
    CreateFromMemory(device, data, size);
    // This is the byte count of the encoded image passed in, not the memory the decoded texture
    // takes.
    m_size = size;
    SetName(name);
}

// Bypasses Finish and sets state 1 without looking at the pointer, so the caller must pass a real
// texture along with its reference. m_info is not filled, so GetImageInfo does not describe an
// adopted texture.
void teTextureBase::Adopt(const std::wstring& name, IDirect3DBaseTexture9* texture, unsigned size, bool ownsData,
                          bool fileMode)
{
    if (!CanLoad())
        return;
    m_texture = texture;
    m_dataBegin = m_dataCursor = texture;
    m_state = 1;
    m_memoryBacked = m_com = true;
    m_ownsData = ownsData;
    m_fileMode = fileMode;
    m_size = size;
    m_mark = false;
    SetName(name);
}

HRESULT teTexture::CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size)
{
    IDirect3DTexture9* texture = nullptr;
    // A null device becomes D3DERR_INVALIDCALL, which Finish turns into state -1 instead of a call
    // through a null pointer. The three size arguments are width, height and mip levels, all left
    // for D3DX to derive.
    HRESULT hr = device ? D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                              D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                              D3DX_DEFAULT, D3DX_DEFAULT, 0, &m_info, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

HRESULT teTexture::CreateFromFile(IDirect3DDevice9* device, const std::wstring& path)
{
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = device ? D3DXCreateTextureFromFileExW(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                                       0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                       0, &m_info, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

HRESULT teTexture::CreateFromFileEx(IDirect3DDevice9* device, const std::wstring& path, D3DCOLOR colorKey,
                                    DWORD filter, DWORD mipFilter)
{
    IDirect3DTexture9* texture = nullptr;
    // Passes no image info pointer, so m_info keeps its earlier content after this call, unlike
    // with the plain CreateFromFile.
    HRESULT hr = device ? D3DXCreateTextureFromFileExW(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                                       0, D3DFMT_FROM_FILE, D3DPOOL_MANAGED, filter, mipFilter,
                                                       colorKey, nullptr, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

void teTexture::LoadFromFileEx(IDirect3DDevice9* device, const std::wstring& path, D3DCOLOR colorKey, DWORD filter,
                               DWORD mipFilter)
{
    if (!CanLoad())
        return;
    if (RefuseUnconfined(teIsContentPathConfined(path, L"Texture")))
        return;
    m_memoryBacked = m_com = true;
    m_mark = false;
    CreateFromFileEx(device, path, colorKey, filter, mipFilter);
    SetName(path);
}

HRESULT teCubeTexture::CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size)
{
    IDirect3DCubeTexture9* texture = nullptr;
    // The faces of a cube are square, so one edge length and the mip count replace the width,
    // height and mip count of the 2-D call.
    HRESULT hr = device ? D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                                  D3DX_DEFAULT, 0, &m_info, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

HRESULT teCubeTexture::CreateFromFile(IDirect3DDevice9* device, const std::wstring& path)
{
    IDirect3DCubeTexture9* texture = nullptr;
    HRESULT hr = device ? D3DXCreateCubeTextureFromFileExW(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                           D3DX_DEFAULT, 0, &m_info, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

HRESULT teVolumetricTexture::CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size)
{
    IDirect3DVolumeTexture9* texture = nullptr;
    // Four defaults here, because a volume has a depth as well as width, height and mip levels.
    HRESULT hr = device ? D3DXCreateVolumeTextureFromFileInMemoryEx(
                              device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &m_info, nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}

HRESULT teVolumetricTexture::CreateFromFile(IDirect3DDevice9* device, const std::wstring& path)
{
    IDirect3DVolumeTexture9* texture = nullptr;
    HRESULT hr = device ? D3DXCreateVolumeTextureFromFileExW(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &m_info,
                                                             nullptr, &texture)
                        : D3DERR_INVALIDCALL;
    return Finish(hr, texture);
}
