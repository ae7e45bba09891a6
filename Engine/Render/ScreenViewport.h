// teScreenViewport: the screen's view of the active world, owned by the renderer.
//
// RenderScene (from teRenderer::Update) runs one frame of the deferred renderer while the
// renderer's deferred flag is set:
//   1. geometry pass: the world's entities fill the G-buffer (depth, normal, diffuse, specular);
//   2. light pass: the world's lights add into the light buffer (light and reflection);
//   3. velocity pass: "velCompute.fx" turns the depth and the camera's matrices of this and the
//      previous frame into a per-pixel screen velocity ("velocityRT"), in the frames that read
//      it (motion blur on, or the G-buffer view shown);
//   4. composite pass: "CompositeFinal.fx" writes diffuse x light + reflection into "finalRT"
//      (a diffuse alpha of 0, the sky's, shows the diffuse unlit), blurred along the velocity
//      with motion blur on;
//   5. particles, a copy of "finalRT" into "compositeRT" (for refracting effects), then the
//      forward entities, the physics debug view and the overlay on top.
// With the flag clear the world draws straight into "finalRT" (a forward frame). A pass whose
// effect did not load is skipped. RenderPostProcess (from teRenderer::Draw, inside the
// back-buffer scene) draws "finalRT" through "postProcessorQuad.fx" with the colour matrix and
// grain of the tePostprocessing, letterboxed to 16:9 in full screen.
#pragma once

#include <memory>

#include "Engine/Render/SharedEffect.h"
#include "Platform/D3D9/D3D9.h"

class teBasicCamera;
class teEffect;
class teGBuffer;
class teLightBuffer;
class tePostprocessing;
class teRenderTarget;
class teScreenQuadBuffer;
class teTexture;
class teWorld;

/// The id of the captured-frame texture (it is not registered with the resource manager).
constexpr int teCapturedFrameId = static_cast<int>(0xFFAAFFAAu);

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

    /// Device viewport (0, 0, width, height, 0, 1); the quad buffer and the post-process effect;
    /// with deferred the G-buffer, the light buffer and the composite effect; the velocity
    /// effect and the targets "velocityRT", "finalRT", "finalRTPrev", "compositeRT" of that size;
    /// the captured-frame texture; the colour grading. The renderer calls it once with the client
    /// size and deferred on.
    void Init(int x, int y, int width, int height, bool deferred);

    /// Loads the camera's projection (when it reports ProjectionChanged) and view (when it
    /// changed since its last Render) into the device, makes it the current camera and renders
    /// the frame into "finalRT" (deferred or forward by the renderer's flag). dt in seconds.
    virtual void RenderScene(float dt);
    /// Inside the renderer's back-buffer scene: draws "finalRT" into the stored device viewport
    /// through the post-process effect (as it is, when that effect did not load); in full screen
    /// with letterbox mode 1 or 2 that viewport becomes (0, 152, 1280, 720) first and the
    /// camera's aspect 16:9.
    virtual void RenderPostProcess();
    /// Do nothing.
    virtual void UserHookA(int) {}
    virtual void UserHookB(int) {}

    void EnableMotionBlur() { m_motionBlur = 1; }
    void DisableMotionBlur() { m_motionBlur = 0; }
    bool IsMotionBlur() const { return m_motionBlur != 0; }
    /// Shows or hides the G-buffer's tiles (and the velocity tile) from the next frame on.
    void SetShowGBuffer(bool show);
    void SetShowLightBuffer(bool show) { m_showLightBuffer = show ? 1 : 0; }
    bool IsShowingGBuffer() const { return m_showGBuffer != 0; }
    bool IsShowingLightBuffer() const { return m_showLightBuffer != 0; }
    /// The next deferred frame is kept in the captured-frame texture.
    void CaptureFrame() { m_capture = 1; }
    /// The texture holding the last captured frame (owned by the viewport; it wraps the texture
    /// of "finalRTPrev" as that target holds it now, also after a device reset).
    teTexture* GetCapturedFrame();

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
    teRenderTarget* GetPreviousFinalTarget() const { return m_finalRTPrev.get(); }
    teRenderTarget* GetCompositeTarget() const { return m_compositeRT.get(); }
    teRenderTarget* GetVelocityTarget() const { return m_velocityRT.get(); }
    /// Null unless Init built the deferred objects.
    teGBuffer* GetGBuffer() const { return m_gbuffer.get(); }
    teLightBuffer* GetLightBuffer() const { return m_lightBuffer.get(); }
    teEffect* GetCompositeEffect() const { return m_compositeEffect.get(); }
    teEffect* GetVelocityEffect() const { return m_velocityEffect.get(); }
    teEffect* GetPostProcessEffect() const { return m_postProcessEffect.Get(); }
    bool IsDeferredBuilt() const { return m_deferredBuilt; }

private:
    /// The forward frame: the world's passes into "finalRT".
    void RenderForwardFrame();
    /// Steps 1 to 5 of the deferred frame.
    void RenderDeferredFrame();
    void VelocityPass();
    void CompositePass();
    /// "finalRT" over the device viewport, as it is (the final pass without its effect).
    void DrawFinalImage(IDirect3DDevice9* device);
    /// 0.5 / width, 0.5 / height of the viewport.
    void HalfPixel(float* x, float* y) const;

    bool m_deferredBuilt = false;
    std::unique_ptr<teEffect> m_compositeEffect;
    std::unique_ptr<teEffect> m_velocityEffect;
    std::unique_ptr<teRenderTarget> m_velocityRT;
    unsigned char m_showGBuffer = 0;
    unsigned char m_showLightBuffer = 0;
    D3DVIEWPORT9 m_viewport = {0, 0, 0, 0, 0.f, 1.f};
    teBasicCamera* m_camera = nullptr; ///< borrowed
    teWorld* m_world = nullptr;        ///< borrowed
    std::unique_ptr<teScreenQuadBuffer> m_quadBuffer;
    teSharedEffect m_postProcessEffect;
    std::unique_ptr<teTexture> m_capturedFrame;
    unsigned char m_capture = 0;
    unsigned char m_swapped = 0; ///< "finalRT" and "finalRTPrev" are exchanged for a capture
    unsigned char m_motionBlur = 0;
    std::unique_ptr<teRenderTarget> m_compositeRT;
    std::unique_ptr<teRenderTarget> m_finalRT;
    std::unique_ptr<teRenderTarget> m_finalRTPrev;
    std::unique_ptr<teGBuffer> m_gbuffer;
    std::unique_ptr<teLightBuffer> m_lightBuffer;
    std::unique_ptr<tePostprocessing> m_postprocessing;
};
