// The texture kinds of Resource: 2-D, cube and volume textures loaded through the D3DX loaders
// from image files or memory, or adopting a device texture (a render target shown as a texture).
// Each holds one reference to its device texture while loaded.
#pragma once

#include <string>

#include "Engine/Render/Resource.h"
#include "Platform/D3DX9/D3DX9.h"

class teTextureBase : public Resource
{
public:
    teTextureBase();
    /// Releases the device texture when the data is owned and the texture is loaded.
    ~teTextureBase() override;

    using Resource::LoadFromFile;
    using Resource::LoadFromMemory;

    /// Only when loaded and a device texture exists: releases it.
    void ReleaseData() override;
    /// Back to the state of construction (empty, no name, no users, no data).
    virtual void ResetState();
    /// Creates the device texture from an image file's bytes. state 1 or -1; the D3DX result.
    virtual HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) = 0;
    virtual HRESULT CreateFromFile(IDirect3DDevice9* device, const std::wstring& path) = 0;
    /// Only in state 0, 2 or -1: CreateFromFile; name := path. Test IsLoaded afterwards.
    virtual void LoadFromFile(IDirect3DDevice9* device, const std::wstring& path, bool fileMode);
    /// Only in state 0, 2 or -1: CreateFromMemory from an image file held in data (not retained).
    virtual void LoadFromMemory(IDirect3DDevice9* device, const std::wstring& name, const void* data, unsigned size);
    /// The device texture (borrowed; null until created).
    virtual IDirect3DBaseTexture9* GetTexture() const { return m_texture; }
    /// Only in state 0, 2 or -1: the texture becomes this resource's data (the reference is taken).
    void Adopt(const std::wstring& name, IDirect3DBaseTexture9* texture, unsigned size, bool ownsData, bool fileMode);
    /// Gives an unregistered texture the id its owner picked (videos name their own textures).
    void SetId(int id) { m_id = id; }
    const D3DXIMAGE_INFO& GetImageInfo() const { return m_info; }

protected:
    bool CanLoad() const { return m_state == 0 || m_state == 2 || m_state == -1; }
    /// Stores a created texture (state 1) or marks the failure (state -1).
    HRESULT Finish(HRESULT result, IDirect3DBaseTexture9* texture);

    D3DXIMAGE_INFO m_info{};
    IDirect3DBaseTexture9* m_texture = nullptr; ///< a reference while loaded
};

class teTexture : public teTextureBase
{
public:
    HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) override;
    HRESULT CreateFromFile(IDirect3DDevice9* device, const std::wstring& path) override;
    /// Exactly the file's format, with the filters and colour key given (0xAARRGGBB, 0 none).
    HRESULT CreateFromFileEx(IDirect3DDevice9* device, const std::wstring& path, D3DCOLOR colorKey, DWORD filter,
                             DWORD mipFilter);
    /// Only in state 0, 2 or -1: CreateFromFileEx; name := path.
    void LoadFromFileEx(IDirect3DDevice9* device, const std::wstring& path, D3DCOLOR colorKey, DWORD filter,
                        DWORD mipFilter);
    IDirect3DTexture9* GetTexture2D() const { return static_cast<IDirect3DTexture9*>(m_texture); }
};

class teCubeTexture : public teTextureBase
{
public:
    HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) override;
    HRESULT CreateFromFile(IDirect3DDevice9* device, const std::wstring& path) override;
    IDirect3DCubeTexture9* GetCubeTexture() const { return static_cast<IDirect3DCubeTexture9*>(m_texture); }
};

class teVolumetricTexture : public teTextureBase
{
public:
    HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size) override;
    HRESULT CreateFromFile(IDirect3DDevice9* device, const std::wstring& path) override;
    IDirect3DVolumeTexture9* GetVolumeTexture() const { return static_cast<IDirect3DVolumeTexture9*>(m_texture); }
};
