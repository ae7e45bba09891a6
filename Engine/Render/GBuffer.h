// teGBuffer: the geometry buffer of the deferred renderer, four targets of the viewport's size
// that the geometry pass fills at once (multiple render targets 0 to 3):
//   flag 1 "PositionBuffer" (R32F): the clip depth z / w, so the lights rebuild world positions
//                                   with the camera's inverse view-projection;
//   flag 2 "NormalBuffer" (A8R8G8B8): the world normal as n * 0.5 + 0.5;
//   flag 4 "DiffuseBuffer" (A8R8G8B8): the surface colour;
//   flag 8 "VariousBuffer" (A8R8G8B8): specular intensity (r) and reflectivity (g).
// The targets register themselves for device resets, so the buffer's own lost/reset calls do
// nothing.
#pragma once

#include <memory>

#include "Engine/Render/ILostReset.h"
#include "Engine/Render/SharedEffect.h"

class teRenderTarget;
class teScreenQuadBuffer;

/// The target flags of the G-buffer.
enum teGBufferTarget
{
    GBT_POSITION = 1,
    GBT_NORMAL = 2,
    GBT_DIFFUSE = 4,
    GBT_VARIOUS = 8,
};

class teGBuffer : public teILostReset
{
public:
    /// CreateTargets, LayoutDebugTiles.
    teGBuffer(int width, int height);
    /// ReleaseTargets.
    ~teGBuffer() override;
    teGBuffer(const teGBuffer&) = delete;
    teGBuffer& operator=(const teGBuffer&) = delete;

    void OnLostDevice() override {}
    void OnResetDevice() override {}

    /// The four targets at the buffer's size, the clear effect (with a reference), the quad.
    void CreateTargets();
    void ReleaseTargets();
    /// Every target's SetAsTarget.
    void Bind();
    /// Device render targets 1, 2 and 3 := none.
    void UnbindExtraTargets();
    /// Bind; alpha blending off in a state group; the clear effect's current technique over the
    /// full-screen quad (a plain clear to 0 when the effect did not load); the depth buffer
    /// cleared to 1; the group popped.
    void Clear();
    /// The target for flag 1, 2, 4 or 8; null for any other value.
    teRenderTarget* GetTarget(int flag) const;

    void ShowDebug() { m_showDebug = 1; }
    void HideDebug() { m_showDebug = 0; }
    bool IsDebugShown() const { return m_showDebug != 0; }
    /// When shown, every target's DrawDebug.
    void DrawDebug();
    /// Every target's SaveToFile.
    void SaveTargets();
    /// The tiles of the debug layout over the client rectangle (see teLayoutGBufferTiles).
    void LayoutDebugTiles();
    void SetDebugLayout(int layout) { m_debugLayout = layout; }
    teEffect* GetClearEffect() const { return m_clearEffect.Get(); }

private:
    teSharedEffect m_clearEffect;
    int m_width;
    int m_height;
    std::unique_ptr<teRenderTarget> m_targets[4]; ///< position, normal, diffuse, various
    std::unique_ptr<teScreenQuadBuffer> m_quad;
    unsigned char m_showDebug = 0;
    int m_debugLayout = 0;
};

/// The debug tiles (x0, y0, x1, y1) of a client rectangle width x height: layout 0 puts the
/// four G-buffer tiles in a row along the bottom and the two light tiles at the top left, layout
/// 1 the G-buffer in the four quadrants and the light buffer in the top half. False for any other
/// layout (no tiles). count is 4 for the G-buffer, 2 for the light buffer.
bool teLayoutDebugTiles(int layout, int width, int height, bool lightBuffer, int tiles[4][4]);
/// The client rectangle's size through the renderer's links (0 x 0 without a renderer).
void teClientSize(int* width, int* height);
