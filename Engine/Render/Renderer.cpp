/*
 * Drives each frame's scene rendering and back-buffer drawing through viewports, and keeps the
 * device state that drawing code shares. Update renders the scene and stores the frame time; Draw
 * then puts the result on the back buffer and reuses that time for the overlay camera. Binds go
 * through a cache of ids, which must be cleared whenever code uses the device directly. Render
 * states are changed in groups that are saved, stacked and restored in reverse. Around a device
 * reset, OnDeviceLost must run before it and OnDeviceReset after it, and both pass the event on to
 * the registered objects under one lock.
 */
#include "Engine/Render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ILostReset.h"
#include "Engine/Render/PhysicsDebugPicture.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Octree.h"

namespace
{
// Atomic because objects built on the loader thread look the renderer up too, while the main
// thread may publish or clear it.
std::atomic<teRenderer*> g_renderer{nullptr};

/// The trees' debug lines inside a wireframe, no-cull state group.
void DrawTreeLinesWireframe(const std::vector<teTreeLineVertex>& lines)
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    // The group is committed before the lines are drawn, so the drawing may open groups of its
    // own. It also nests inside the group that Draw keeps on the stack.
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    renderer->PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    renderer->CommitRenderStates();
    teDrawTreeLines(renderer->GetDevice(), lines);
    renderer->PopRenderStates();
    // teDrawTreeLines works on the raw device, so the cached ids may no longer match what is
    // bound. Without this, the next cached bind could be skipped wrongly.
    renderer->InvalidateStateCache();
}

/// The physics picture on the renderer's device; the drawing unsets the stream source.
void DrawPhysicsDebug(tePhysicsWorld& world)
{
    teRenderer* renderer = teGetRenderer();
    // With its stand-ins loaded the picture shows red markers and arrows; without them (no
    // resources) the store draws its own vertex lists.
    tePhysicsDebugPicture* picture = renderer ? renderer->GetPhysicsDebugPicture() : nullptr;
    if (picture && picture->IsReady())
    {
        // DebugDraw has to run first, here with no device, because the picture then draws from
        // world.debugDraw.
        world.DebugDraw(nullptr);
        picture->Draw(world.debugDraw);
    }
    else
        world.DebugDraw(renderer ? renderer->GetDevice() : nullptr);
    if (renderer)
        renderer->InvalidateStreamSource();
}

// Direct3D 9 takes float render states as the raw bits of the float in a DWORD. 120.f becomes
// 0x42F00000; a numeric cast would pass 120, which read back as a float is almost zero.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

teRenderer* teGetRenderer() { return g_renderer.load(); }
void teSetRenderer(teRenderer* renderer) { g_renderer.store(renderer); }

// --- Construction -----------------------------------------------------------------------------

teRenderer::teRenderer(IDirect3DDevice9* device) : m_device(device)
{
    // Published before any part is built, because teRenderTarget is given no renderer and
    // registers with the published one. m_device is already set by the initializer list at this
    // point.
    teSetRenderer(this);
    // The scene's and the physics' debug pictures are drawn through the renderer (whichever is
    // current when they draw).
    teSetTreeLineDrawer(&DrawTreeLinesWireframe);
    tePhysicsWorld::SetDebugDrawTarget(&DrawPhysicsDebug);

    m_overlayCamera.reset(new teBasicCamera(CT_AIM));
    m_overlayCamera->SetPosition(0.f, 0.f, -1.1f);
    m_overlayCamera->SetAim(0.f, 0.f, 0.f);
    m_currentCamera = m_overlayCamera.get();
    m_wireframe = 0;

    // GetRenderTarget adds a reference to the surface, which this object must release in the
    // destructor and before each device reset.
    if (m_device)
        m_device->GetRenderTarget(0, &m_backBuffer);

    // The size comes from differences because the rectangle need not start at 0: left 1920 and
    // right 3840 give a width of 1920.
    const RECT screen = teGetRendererLinks().getScreenRect(m_device);
    const int width = static_cast<int>(screen.right - screen.left);
    const int height = static_cast<int>(screen.bottom - screen.top);
    m_screenViewport.reset(new teScreenViewport());
    m_screenViewport->Init(0, 0, width, height, true);

    m_finaleRT.reset(new teRenderTarget(L"finaleRT", width, height, 0, D3DFMT_X8R8G8B8));

    m_deferred = 0;
    m_letterboxMode = 2;
}

teRenderer::~teRenderer()
{
    // Saved groups are dropped here without being restored to the device.
    m_stateStack.clear();
    m_currentStates.reset();
    SAFE_RELEASE(m_backBuffer);
    m_overlayCamera.reset();
    m_physicsDebugPicture.reset();
    m_screenViewport.reset();
    // The target unregisters itself while being destroyed, so it goes while the registry, its lock
    // and the published pointer still exist. Leaving it to member destruction would run that after
    // the pointer is cleared.
    m_finaleRT.reset();
    teRenderer* self = this;
    // Clears the pointer only if it still names this renderer, so a newer one that has published
    // itself stays. The exchange overwrites its first argument on failure, hence the local copy of
    // this.
    g_renderer.compare_exchange_strong(self, nullptr);
}

// --- Frame ------------------------------------------------------------------------------------

void teRenderer::Update(float dt)
{
    m_frameTime = dt;
    for (Entity* entity : m_overlayEntities)
        entity->Update(dt);
    // Extra viewports replace the screen viewport rather than add to it; Draw makes the same
    // choice, so both halves of the frame use the same viewports.
    if (m_extraViewports.empty())
        m_screenViewport->RenderScene(dt);
    else
        for (teScreenViewport* viewport : m_extraViewports)
            viewport->RenderScene(dt);
}

void teRenderer::Draw()
{
    const teRendererLinks& links = teGetRendererLinks();

    BeginRenderStates();
    PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // In wireframe mode the device's fill mode is wireframe, which would reduce the final
    // full-screen image to outlines. Solid fill is pushed for this call, and the pop at the end
    // brings wireframe back for the next scene pass.
    if (m_wireframe)
        PushRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    CommitRenderStates();

    // Scene rendering may have left another surface in slot 0, so the back buffer is bound again
    // before the clear.
    if (m_device && m_backBuffer)
        m_device->SetRenderTarget(0, m_backBuffer);
    links.clear(m_device);

    if (m_extraViewports.empty())
    {
        links.beginScene(m_device);
        m_screenViewport->RenderPostProcess();
        links.drawLayers();
        links.endScene(m_device);
    }
    else
    {
        for (teScreenViewport* viewport : m_extraViewports)
            viewport->RenderPostProcess();
    }

    if (!m_overlayEntities.empty())
    {
        m_overlayCamera->Update(m_frameTime);
        m_overlayCamera->Render();
        // Entities take their matrices from the current camera, while fixed-function drawing takes
        // them from the device transforms, so both are switched to the overlay camera.
        m_currentCamera = m_overlayCamera.get();
        if (m_device)
        {
            m_device->SetTransform(D3DTS_PROJECTION, m_overlayCamera->GetProjectionMatrix());
            m_device->SetTransform(D3DTS_VIEW, m_overlayCamera->GetViewMatrix());
        }
        links.beginScene(m_device);
        for (Entity* entity : m_overlayEntities)
            entity->Render();
        links.endScene(m_device);
    }

    PopRenderStates();
}

// --- Cameras, world, modes --------------------------------------------------------------------

void teRenderer::SetCamera(teBasicCamera* camera)
{
    m_screenViewport->SetCamera(camera);
    m_currentCamera = m_screenViewport->GetCamera();
}

tePhysicsDebugPicture* teRenderer::GetPhysicsDebugPicture()
{
    // Made at the first debug drawing: the resource manager exists by then.
    if (!m_physicsDebugPicture && m_device && teGetResourceManager())
        m_physicsDebugPicture.reset(new tePhysicsDebugPicture());
    return m_physicsDebugPicture.get();
}

void teRenderer::SetWorld(teWorld* world) { m_screenViewport->SetWorld(world); }

tePostprocessing* teRenderer::GetPostprocessing() const { return m_screenViewport->GetPostprocessing(); }

void teRenderer::SetWireframe(bool enabled)
{
    if (!m_device)
        return;
    // 0 is neither wireframe nor solid, so if the read fails the comparison below does not match
    // and the mode is still set.
    DWORD fillMode = 0;
    m_device->GetRenderState(D3DRS_FILLMODE, &fillMode);
    const DWORD wanted = enabled ? D3DFILL_WIREFRAME : D3DFILL_SOLID;
    if (fillMode == wanted)
        return;
    m_wireframe = enabled ? 1 : 0;
    m_device->SetRenderState(D3DRS_FILLMODE, wanted);
}

// --- Cached binds -----------------------------------------------------------------------------

void teRenderer::SetStreamSource(IDirect3DVertexBuffer9* buffer, UINT stride, int id)
{
    // Only the id is compared, so one id must always stand for the same buffer and stride. An
    // emptied slot holds 0, so real resources need nonzero ids to be bound after an invalidation.
    if (id == m_cache[TSC_STREAM_SOURCE])
        return;
    if (m_device)
        m_device->SetStreamSource(0, buffer, 0, stride);
    m_cache[TSC_STREAM_SOURCE] = id;
}

void teRenderer::SetIndices(IDirect3DIndexBuffer9* buffer, int id)
{
    if (id == m_cache[TSC_INDICES])
        return;
    if (m_device)
        m_device->SetIndices(buffer);
    m_cache[TSC_INDICES] = id;
}

void teRenderer::SetPixelShader(IDirect3DPixelShader9* shader, int id)
{
    if (id == m_cache[TSC_PIXEL_SHADER])
        return;
    if (m_device)
        m_device->SetPixelShader(shader);
    m_cache[TSC_PIXEL_SHADER] = id;
}

void teRenderer::SetVertexShader(IDirect3DVertexShader9* shader, int id)
{
    if (id == m_cache[TSC_VERTEX_SHADER])
        return;
    if (m_device)
        m_device->SetVertexShader(shader);
    m_cache[TSC_VERTEX_SHADER] = id;
}

void teRenderer::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration, int id)
{
    if (m_device)
        m_device->SetVertexDeclaration(declaration);
    m_cache[TSC_VERTEX_DECLARATION] = id;
}

void teRenderer::SetTexture(IDirect3DBaseTexture9* texture, DWORD stage, int id, bool force)
{
    // One stage and id pair is remembered for all stages, not one per stage. Binding id 7 to stage
    // 0, then 9 to stage 1, then 7 to stage 0 again makes three device calls, because the second
    // replaced the first in the cache.
    if (!force && static_cast<int>(stage) == m_cache[TSC_TEXTURE_STAGE] && id == m_cache[TSC_TEXTURE])
        return;
    if (m_device)
        m_device->SetTexture(stage, texture);
    m_cache[TSC_TEXTURE] = force ? 0 : id;
    m_cache[TSC_TEXTURE_STAGE] = force ? 0 : static_cast<int>(stage);
}

void teRenderer::SetMaterial(const D3DMATERIAL9* material, int id, bool force)
{
    if (!force && id == m_cache[TSC_MATERIAL])
        return;
    if (m_device)
        m_device->SetMaterial(material);
    m_cache[TSC_MATERIAL] = force ? -1 : id;
}

void teRenderer::InvalidateStateCache() { std::fill(std::begin(m_cache), std::end(m_cache), 0); }

// --- Helpers ----------------------------------------------------------------------------------

void teRenderer::CreateVertexBuffer(IDirect3DVertexBuffer9** buffer, const void* data, UINT count, UINT stride)
{
    if (!buffer)
        return;
    *buffer = nullptr;
    if (!m_device)
        return;
    // Rejects sizes that would wrap in 32 bits; the stride test also avoids dividing by zero. With
    // stride 32 the largest count is 134217727; one more would multiply to 0.
    if (stride != 0 && count > UINT_MAX / stride)
        return;
    const UINT length = count * stride;
    // Managed buffers survive a device reset, so they need no entry in the lost/reset registry.
    if (FAILED(m_device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, buffer, nullptr)) ||
        !*buffer)
    {
        *buffer = nullptr;
        return;
    }
    void* memory = nullptr;
    // A failed Lock leaves the buffer created but unfilled, and the caller still receives it.
    if (data && length > 0 && SUCCEEDED((*buffer)->Lock(0, 0, &memory, 0)) && memory)
    {
        std::memcpy(memory, data, length);
        (*buffer)->Unlock();
    }
}

void teRenderer::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    // Without a device *declaration keeps the caller's value, unlike CreateVertexBuffer, which
    // nulls its output first. Callers should initialise the pointer.
    if (m_device)
        m_device->CreateVertexDeclaration(elements, declaration);
}

// --- Render-state groups ----------------------------------------------------------------------

void teRenderer::BeginRenderStates()
{
    // Only one group can be open at a time; groups nest once the outer one is committed. States
    // already pushed into a dropped group stay set on the device, since their saved values are
    // lost.
    teAssert(!m_currentStates, "BeginRenderStates while a group is open: the open group is dropped");
    m_currentStates.reset(new StateList());
}

void teRenderer::SaveRenderState(D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    if (m_device)
        m_device->GetRenderState(state, &value);
    // Needs an open group; PushRenderState makes sure of one before calling.
    m_currentStates->emplace_back(state, value);
}

void teRenderer::PushRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!m_currentStates)
    {
        teAssert(false, "PushRenderState without BeginRenderStates: a group is opened");
        m_currentStates.reset(new StateList());
    }
    // The old value must be read before the new one is set, or the group would save and later
    // restore the new value.
    SaveRenderState(state);
    if (m_device)
        m_device->SetRenderState(state, value);
}

void teRenderer::CommitRenderStates()
{
    if (!m_currentStates)
    {
        teAssert(false, "CommitRenderStates without BeginRenderStates");
        m_currentStates.reset(new StateList());
    }
    // The move leaves m_currentStates null, which is what lets the next BeginRenderStates open a
    // nested group.
    m_stateStack.push_back(std::move(m_currentStates));
}

void teRenderer::RestoreRenderStates(const StateList& list)
{
    if (!m_device)
        return;
    // If cull mode is CW and a group pushes NONE and then CCW, it holds CW, NONE. Going backwards
    // sets NONE and then CW, the value from before the group; going forwards would end on NONE.
    for (auto saved = list.rbegin(); saved != list.rend(); ++saved)
        m_device->SetRenderState(saved->first, saved->second);
}

void teRenderer::PopRenderStates()
{
    if (m_stateStack.empty())
        return;
    RestoreRenderStates(*m_stateStack.back());
    m_stateStack.pop_back();
}

// --- Device lost and reset --------------------------------------------------------------------

void teRenderer::RegisterLostReset(teILostReset* object)
{
    if (!object)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lostResetLock);
    // A second entry would make each broadcast call the object twice, for example creating its
    // resources twice after a reset.
    if (std::find(m_lostReset.begin(), m_lostReset.end(), object) == m_lostReset.end())
        m_lostReset.push_back(object);
}

void teRenderer::UnregisterLostReset(teILostReset* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_lostResetLock);
    auto found = std::find(m_lostReset.begin(), m_lostReset.end(), object);
    if (found != m_lostReset.end())
        m_lostReset.erase(found);
}

bool teRenderer::IsRegisteredLostReset(teILostReset* object) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lostResetLock);
    return std::find(m_lostReset.begin(), m_lostReset.end(), object) != m_lostReset.end();
}

// The lock is held for the whole broadcast: an object the loader thread builds meanwhile waits to
// register until the broadcast is over (and so is not told about a reset it never saw), and one
// the loader thread deletes cannot leave the registry while it is being told. An object that
// unregisters another during the broadcast (on this thread) keeps that one from being told.
template <typename Call>
void teRenderer::Broadcast(Call call)
{
    std::lock_guard<std::recursive_mutex> lock(m_lostResetLock);
    // Iterates over a copy because a callback may register or unregister objects, which would
    // invalidate iterators into m_lostReset. The recursive lock lets it do so on this thread.
    // Objects added during the broadcast are not in the copy and are not told.
    const std::vector<teILostReset*> snapshot = m_lostReset;
    for (teILostReset* object : snapshot)
        if (std::find(m_lostReset.begin(), m_lostReset.end(), object) != m_lostReset.end())
            call(object);
}

void teRenderer::OnDeviceLost()
{
    // Direct3D 9 refuses to reset while references to the back buffer or default-pool resources
    // are held, so this reference goes along with those of the registered objects.
    SAFE_RELEASE(m_backBuffer);
    Broadcast([](teILostReset* object) { object->OnLostDevice(); });
    InvalidateStateCache();
}

void teRenderer::OnDeviceReset()
{
    // Normally already null after OnDeviceLost; releasing again keeps a reference from leaking if
    // this runs without it.
    SAFE_RELEASE(m_backBuffer);
    if (m_device)
        m_device->GetRenderTarget(0, &m_backBuffer);

    // The viewport takes the size of the back buffer it now draws into.
    D3DSURFACE_DESC desc = {};
    if (m_backBuffer && SUCCEEDED(m_backBuffer->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0)
        m_screenViewport->Resize(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
    else
        m_screenViewport->Resize(teResetViewportWidth, teResetViewportHeight);

    // The viewport is resized first, so objects told here find it at its new size. Default states
    // follow the broadcast, so they override any of the same states that a callback changed.
    Broadcast([](teILostReset* object) { object->OnResetDevice(); });
    SetDefaultStates();
    m_screenViewport->ApplyCamera();
}

void teRenderer::SetDefaultStates()
{
    if (!m_device)
        return;
    const teRendererLinks& links = teGetRendererLinks();
    links.setRenderState(m_device, D3DRS_ZENABLE, D3DZB_TRUE);
    links.setRenderState(m_device, D3DRS_LIGHTING, 0);
    links.setRenderState(m_device, D3DRS_CULLMODE, D3DCULL_CW);
    links.setRenderState(m_device, D3DRS_AMBIENT, 0xFF646464u);
    links.setRenderState(m_device, D3DRS_NORMALIZENORMALS, 1);
    links.setRenderState(m_device, D3DRS_ALPHABLENDENABLE, 1);
    links.setRenderState(m_device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    links.setRenderState(m_device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0084u);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(120.f));
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(145.f));
    // Pixels pass with alpha above 4 out of 255: 4 is rejected and 5 is drawn. This drops nearly
    // transparent pixels before blending, so they do not write depth either.
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(D3DRS_ALPHAREF, 4);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Stage 0 alpha is vertex alpha times texture alpha, so 0.5 and 0.5 give 0.25, which the blend
    // factors above then use as the source weight.
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
}
