// teRenderTarget: a texture the renderer draws into, bound to one multiple-render-target slot.
//
// Targets live in the device's default pool, so they take part in the renderer's lost/reset
// broadcast: the texture and its surface are released before a reset and made again after it.
// This holds the surface, its binding and its life across resets; the debug tiles and the file
// dump come with the deferred pipeline's debug views.
#pragma once

#include <string>

#include "Engine/Render/ILostReset.h"
#include "Platform/D3D9/D3D9.h"

class teRenderTarget : public teILostReset
{
public:
    /// Creates the texture (width x height, one level, D3DUSAGE_RENDERTARGET, the format,
    /// D3DPOOL_DEFAULT) on the renderer's device and registers with the renderer. A texture that
    /// cannot be made is reported on the console; the target then stays empty (IsValid false)
    /// and binds nothing.
    teRenderTarget(const wchar_t* name, int width, int height, int targetIndex, D3DFORMAT format);
    /// Releases the surfaces and unregisters.
    ~teRenderTarget() override;
    teRenderTarget(const teRenderTarget&) = delete;
    teRenderTarget& operator=(const teRenderTarget&) = delete;

    /// ReleaseSurfaces.
    void OnLostDevice() override;
    /// CreateSurfaces.
    void OnResetDevice() override;

    void CreateSurfaces();
    void ReleaseSurfaces();
    /// Device render target (target index) := the surface. Does nothing without a surface.
    void SetAsTarget();

    /// Borrowed; null while released or when creation failed.
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    IDirect3DSurface9* GetSurface() const { return m_surface; }
    bool IsValid() const { return m_surface != nullptr; }
    int GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetTargetIndex() const { return m_targetIndex; }
    D3DFORMAT GetFormat() const { return m_format; }

    /// Targets alive now.
    static int GetCount();

private:
    int m_id;
    std::wstring m_name;
    int m_width;
    int m_height;
    int m_targetIndex;
    D3DFORMAT m_format;
    IDirect3DTexture9* m_texture = nullptr; ///< owned reference
    IDirect3DSurface9* m_surface = nullptr; ///< owned reference to level 0
};
