// teRenderer: the one renderer object.
//
// GameCore makes it right after the device and publishes it through teGetRenderer; every drawing
// object reaches it there. Each frame teRenderer::Update renders the scene into render targets
// (through the screen viewport it owns) and teRenderer::Draw draws the post-processed image and the
// 2-D layers into the back buffer. Around that it holds what all drawing shares:
// - the current camera whose matrices entities and lights use, and an overlay camera of its own;
// - the deferred-shading flag that picks the entities' techniques ("deferredRendererGPass" while
//   set, "forwardRenderer" while clear);
// - a cache of the last device objects bound, by the caller's resource id, so that entities of one
//   kind drawn in a row bind their shared buffers, shaders and textures once. Whoever binds device
//   objects behind the renderer's back (effects, full-screen quads, the GUI) invalidates it first;
// - a stack of saved render-state groups, always used as Begin, Push..., Commit, draw, Pop;
// - the registry of device-dependent objects (teILostReset) told around a device reset. Objects
//   built on the background loader register from that thread, so the registry takes a lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/D3D9/D3D9.h"

class Entity;
class teBasicCamera;
class teILostReset;
class tePostprocessing;
class teRenderTarget;
class teScreenViewport;
class tePhysicsDebugPicture;
class teWorld;

/// The slots of the renderer's state cache; 0 in a slot means nothing is cached.
enum teStateCacheSlot
{
    TSC_STREAM_SOURCE = 0,
    TSC_INDICES = 1,
    TSC_VERTEX_DECLARATION = 2,
    TSC_TEXTURE = 3,
    TSC_TEXTURE_STAGE = 4,
    TSC_MATERIAL = 5,
    TSC_SPARE_A = 6,
    TSC_PIXEL_SHADER = 7,
    TSC_VERTEX_SHADER = 8,
    TSC_SPARE_B = 9,
    TSC_COUNT = 10,
};

/// The size OnDeviceReset gave the screen viewport whatever the back buffer's size; it is kept
/// only as the fallback when the back buffer's size cannot be read.
constexpr int teResetViewportWidth = 1920;
constexpr int teResetViewportHeight = 1200;

class teRenderer
{
public:
    /// Publishes itself (teGetRenderer), takes render target 0 as the back buffer, builds the
    /// overlay camera (CT_AIM at (0, 0, -1.1) aimed at the origin, also the current camera), the
    /// screen viewport at the screen size with deferred mode and "finaleRT". Deferred flag 0,
    /// letterbox mode 2. The device is borrowed and must outlive the renderer.
    explicit teRenderer(IDirect3DDevice9* device);
    /// Frees the saved state groups, releases the back buffer, deletes the overlay camera, the
    /// screen viewport and "finaleRT", and clears teGetRenderer when it names this renderer.
    ~teRenderer();
    teRenderer(const teRenderer&) = delete;
    teRenderer& operator=(const teRenderer&) = delete;

    // --- Frame ----------------------------------------------------------------------------------

    /// Renders the scene into the render targets (dt in seconds): the overlay entities' Update,
    /// then the screen viewport's RenderScene.
    void Update(float dt);
    /// Draws into the back buffer: cull none (and solid fill in wireframe mode) for the whole
    /// call; clear; inside one scene the viewport's final pass and the 2-D layers (GUI container,
    /// the top state, the editor panel, the profiler); then the overlay entities; states restored.
    void Draw();

    // --- Cameras, world, modes ------------------------------------------------------------------

    /// The screen viewport's camera := camera; the current camera := the viewport's camera.
    /// Borrowed: the caller keeps the camera alive while it is set.
    void SetCamera(teBasicCamera* camera);
    /// The world whose passes the screen viewport runs (borrowed).
    void SetWorld(teWorld* world);
    void SetCurrentCamera(teBasicCamera* camera) { m_currentCamera = camera; }
    teBasicCamera* GetCurrentCamera() const { return m_currentCamera; }
    /// The screen viewport's colour grading (owned by the viewport).
    tePostprocessing* GetPostprocessing() const;

    void SetDeferredShading(bool enabled) { m_deferred = enabled ? 1 : 0; }
    void EnableDeferredShading() { m_deferred = 1; }
    void DisableDeferredShading() { m_deferred = 0; }
    bool IsDeferredShading() const { return m_deferred != 0; }

    /// Switches the device's fill mode to wireframe (true) or solid (false). When the device
    /// already has the requested mode, neither it nor the flag changes.
    void SetWireframe(bool enabled);
    bool IsWireframe() const { return m_wireframe != 0; }

    /// 1 or 2 letterbox the final pass to 16:9 in full screen; other values do not. 2 at first.
    void SetLetterboxMode(int mode) { m_letterboxMode = mode; }
    int GetLetterboxMode() const { return m_letterboxMode; }

    // --- Cached binds (stream 0, offset 0; ids are resource ids, 0 = none) ---------------------

    /// Skipped when id is the cached stream id.
    void SetStreamSource(IDirect3DVertexBuffer9* buffer, UINT stride, int id);
    /// Skipped when id is the cached index id.
    void SetIndices(IDirect3DIndexBuffer9* buffer, int id);
    /// Skipped when id is the cached pixel-shader id.
    void SetPixelShader(IDirect3DPixelShader9* shader, int id);
    /// Skipped when id is the cached vertex-shader id.
    void SetVertexShader(IDirect3DVertexShader9* shader, int id);
    /// Always binds; caches the id.
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration, int id);
    /// Skipped unless forced when both stage and id are cached. Forced: always binds and leaves
    /// the cache at id 0, stage 0.
    void SetTexture(IDirect3DBaseTexture9* texture, DWORD stage, int id, bool force);
    /// Skipped unless forced when id is cached. Forced: always binds and caches -1, so the next
    /// unforced call with any id binds.
    void SetMaterial(const D3DMATERIAL9* material, int id, bool force);

    void InvalidateTexture() { m_cache[TSC_TEXTURE] = 0; }
    void InvalidateStreamSource() { m_cache[TSC_STREAM_SOURCE] = 0; }
    void InvalidateIndices() { m_cache[TSC_INDICES] = 0; }
    void InvalidateVertexDeclaration() { m_cache[TSC_VERTEX_DECLARATION] = 0; }
    void InvalidateMaterial() { m_cache[TSC_MATERIAL] = 0; }
    /// Forgets every cached bind; call it after binding device objects directly.
    void InvalidateStateCache();
    int GetCachedId(teStateCacheSlot slot) const { return m_cache[slot]; }

    // --- Helpers --------------------------------------------------------------------------------

    /// A write-only managed vertex buffer of count x stride bytes filled with data (which may be
    /// null: the buffer is then left as created). *buffer is null when creation fails.
    void CreateVertexBuffer(IDirect3DVertexBuffer9** buffer, const void* data, UINT count, UINT stride);
    /// The device's CreateVertexDeclaration.
    void CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);

    // --- Render-state groups --------------------------------------------------------------------

    /// Opens a new, empty group.
    void BeginRenderStates();
    /// Saves the device's current value of state in the open group, then sets state := value.
    void PushRenderState(D3DRENDERSTATETYPE state, DWORD value);
    /// Puts the open group on the stack.
    void CommitRenderStates();
    /// Restores every state of the group on top and drops it. Does nothing on an empty stack.
    void PopRenderStates();
    /// Saved groups on the stack.
    size_t GetRenderStateDepth() const { return m_stateStack.size(); }

    // --- Device lost and reset ------------------------------------------------------------------

    /// Appends the object unless it is registered already. Safe from the loader thread.
    void RegisterLostReset(teILostReset* object);
    /// Removes the object when present. Safe from the loader thread.
    void UnregisterLostReset(teILostReset* object);
    bool IsRegisteredLostReset(teILostReset* object) const;
    /// Before the device's Reset: releases the back buffer, tells every registered object
    /// (OnLostDevice, registration order) and forgets the cached binds.
    void OnDeviceLost();
    /// After a successful Reset: takes the new back buffer, sizes the screen viewport to it, tells
    /// every registered object (OnResetDevice), sets the default states and loads the camera.
    void OnDeviceReset();

    // --- Parts ----------------------------------------------------------------------------------

    IDirect3DDevice9* GetDevice() const { return m_device; }
    teScreenViewport* GetScreenViewport() const { return m_screenViewport.get(); }
    /// The physics debug picture's billboard and arrow (made on first use; null without a device
    /// or a resource manager).
    tePhysicsDebugPicture* GetPhysicsDebugPicture();
    teBasicCamera* GetOverlayCamera() const { return m_overlayCamera.get(); }
    /// Render target 0 as taken at construction and after every reset (null between lost and
    /// reset). Borrowed.
    IDirect3DSurface9* GetBackBuffer() const { return m_backBuffer; }
    /// The argument of the last Update, in seconds.
    float GetFrameTime() const { return m_frameTime; }

private:
    using StateList = std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>;

    /// Appends (state, the device's value of it) to the open group.
    void SaveRenderState(D3DRENDERSTATETYPE state);
    /// Sets every saved pair of the group on the device, last to first, so a state pushed twice in
    /// one group gets back the value it had before the group.
    void RestoreRenderStates(const StateList& list);
    /// The reset's default render, sampler and texture-stage states.
    void SetDefaultStates();
    /// The registry's objects at this moment, each told only while it is still registered.
    template <typename Call>
    void Broadcast(Call call);

    std::vector<teILostReset*> m_lostReset; ///< borrowed, registration order, no duplicates
    mutable std::recursive_mutex m_lostResetLock;
    std::unique_ptr<StateList> m_currentStates; ///< the group being filled, or null
    int m_deferred = 0;
    float m_frameTime = 0.f;
    uint8_t m_wireframe = 0;
    IDirect3DSurface9* m_backBuffer = nullptr; ///< owned reference
    IDirect3DDevice9* m_device;                ///< borrowed
    std::vector<Entity*> m_overlayEntities;    ///< borrowed; nothing fills it
    std::vector<teScreenViewport*> m_extraViewports; ///< borrowed; nothing fills it
    teBasicCamera* m_currentCamera = nullptr;        ///< borrowed
    std::unique_ptr<teBasicCamera> m_overlayCamera;
    int m_cache[TSC_COUNT] = {};
    std::deque<std::unique_ptr<StateList>> m_stateStack;
    std::unique_ptr<teRenderTarget> m_finaleRT;
    int m_letterboxMode = 2;
    std::unique_ptr<teScreenViewport> m_screenViewport;
    std::unique_ptr<tePhysicsDebugPicture> m_physicsDebugPicture; ///< made at the first debug drawing
};

/// The process's renderer (null before GameCore makes it and after it is gone).
teRenderer* teGetRenderer();
/// Set by the renderer's constructor; the frame loop clears it at shut-down.
void teSetRenderer(teRenderer* renderer);
