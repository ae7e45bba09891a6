// teRenderTarget: a texture the renderer draws into, bound to one multiple-render-target slot.
//
// Targets live in the device's default pool, so they take part in the renderer's lost/reset
// broadcast: the texture and its surface are released before a reset and made again after it.
// Each target can show itself as a debug tile (its own rectangle, or the whole screen) and dump
// its surface to a TGA file.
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

    /// Its debug tile := the rectangle (x0, y0) to (x1, y1) in pixels of the client area.
    void SetDebugRect(int x0, int y0, int x1, int y1);
    bool HasDebugRect() const { return m_hasDebugRect; }
    /// The renderer's texture cache forgotten; the texture drawn over its debug tile, or over the
    /// whole target size without one. Nothing without a texture.
    void DrawDebug();
    /// Writes the surface to "<name>_<seconds>.tga" in the working directory (seconds of the run
    /// timer, three decimals). Returns the file name written, or empty on failure.
    std::wstring SaveToFile();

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
    bool m_hasDebugRect = false;
    int m_debugRect[4] = {0, 0, 0, 0}; ///< x0, y0, x1, y1
};

/// Draws a texture over a pixel rectangle of the bound target through the fixed-function path
/// (pre-transformed corners on Direct3D's pixel grid, so every texel lands on its pixel) with
/// culling, depth, blending and alpha test off for the draw, and forgets the renderer's cached
/// binds afterwards.
void teDrawTexturedRect(IDirect3DDevice9* device, IDirect3DBaseTexture9* texture, float x0, float y0, float x1,
                        float y1);
