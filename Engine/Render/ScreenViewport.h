// teScreenViewport: the screen's view of the active world, owned by the renderer.
//
// RenderScene (from teRenderer::Update) loads the camera's matrices into the device and draws the
// world into "finalRT"; RenderPostProcess (from teRenderer::Draw, inside the back-buffer scene)
// draws "finalRT" into the back buffer, letterboxed to 16:9 in full screen. This holds the
// viewport's camera, world, device viewport, final target and colour grading, the camera upload
// and the letterbox of the final pass. The deferred passes (G-buffer, lights, velocity, composite)
// and the post-processing effect of the final pass come with the deferred pipeline: until then a
// deferred frame draws the world as a forward frame does, and the final pass copies "finalRT"
// unchanged through the fixed-function path.
#pragma once

#include <memory>

#include "Platform/D3D9/D3D9.h"

class teBasicCamera;
class tePostprocessing;
class teRenderTarget;
class teWorld;

/// The letterboxed area of the final pass in full screen (the screen is 1280 x 1024 there).
constexpr DWORD teLetterboxX = 0;
constexpr DWORD teLetterboxY = 152;
constexpr DWORD teLetterboxWidth = 1280;
constexpr DWORD teLetterboxHeight = 720;

class teScreenViewport
{
public:
    teScreenViewport();
    virtual ~teScreenViewport();
    teScreenViewport(const teScreenViewport&) = delete;
    teScreenViewport& operator=(const teScreenViewport&) = delete;

    /// Device viewport (0, 0, width, height, 0, 1); "finalRT" of that size; the colour grading.
    /// The renderer calls it once with the client size and deferred on.
    void Init(int x, int y, int width, int height, bool deferred);

    /// Loads the camera's projection (when it reports ProjectionChanged) and view (when it
    /// changed since its last Render) into the device, makes it the current camera and draws the
    /// world into "finalRT". dt in seconds.
    virtual void RenderScene(float dt);
    /// Inside the renderer's back-buffer scene: draws "finalRT" into the stored device viewport;
    /// in full screen with letterbox mode 1 or 2 that viewport becomes (0, 152, 1280, 720) first
    /// and the camera's aspect 16:9.
    virtual void RenderPostProcess();

    /// Borrowed; the renderer's SetCamera / SetWorld store them.
    void SetCamera(teBasicCamera* camera) { m_camera = camera; }
    teBasicCamera* GetCamera() const { return m_camera; }
    void SetWorld(teWorld* world) { m_world = world; }
    teWorld* GetWorld() const { return m_world; }
    /// D3DTS_PROJECTION := the camera's projection; the camera's Render; D3DTS_VIEW := its view;
    /// the renderer's current camera := the camera. Nothing without a camera.
    void ApplyCamera();
    /// The stored device viewport's width and height (pixels).
    void Resize(int width, int height);
    /// Owned by the viewport.
    tePostprocessing* GetPostprocessing() const { return m_postprocessing.get(); }
    const D3DVIEWPORT9& GetDeviceViewport() const { return m_viewport; }
    /// "finalRT" (owned); null before Init.
    teRenderTarget* GetFinalTarget() const { return m_finalRT.get(); }

private:
    /// Draws the world's passes into the bound target.
    void RenderWorld();
    /// "finalRT" over the device viewport, as it is.
    void DrawFinalImage(IDirect3DDevice9* device);

    bool m_deferredBuilt = false;
    D3DVIEWPORT9 m_viewport = {0, 0, 0, 0, 0.f, 1.f};
    teBasicCamera* m_camera = nullptr; ///< borrowed
    teWorld* m_world = nullptr;        ///< borrowed
    std::unique_ptr<teRenderTarget> m_finalRT;
    std::unique_ptr<tePostprocessing> m_postprocessing;
};
