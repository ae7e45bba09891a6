/*
 * Draws a cube map as the sky and manages the cube texture behind it. All skyboxes share one
 * vertex and one index buffer, built and released by the instance count, while each holds its own
 * cube texture, either borrowed by reference from the resource manager or made here from a 2-D
 * texture. Update refreshes a made cube from its source, and Render sets the states and picks the
 * technique that Draw runs. DropCubeTexture comes before every change of texture, because it alone
 * knows which of the two kinds must be deleted and which released.
 */
#include "Engine/Render/Skybox.h"

#include <cstring>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"

int teSkybox::InstanceCount = 0;
IDirect3DVertexBuffer9* teSkybox::SharedVertices = nullptr;
IDirect3DIndexBuffer9* teSkybox::SharedIndices = nullptr;

namespace
{
const wchar_t* const kSkyboxEffect = L"Resources\\Shaders\\Effects\\skybox.fx";
const wchar_t* const kMadeCubeName = L"greatSkyboxShitter";

// Corners 0 to 3 lie at z = -1.5 and 4 to 7 at z = 1.5, in the same x, y order, so corner i + 4 is
// opposite corner i along z. The index table relies on this order.
const float kCubePositions[8][3] = {
    {-1.5f, -1.5f, -1.5f}, {-1.5f, 1.5f, -1.5f}, {1.5f, 1.5f, -1.5f}, {1.5f, -1.5f, -1.5f},
    {-1.5f, -1.5f, 1.5f},  {-1.5f, 1.5f, 1.5f},  {1.5f, 1.5f, 1.5f},  {1.5f, -1.5f, 1.5f},
};
// Two triangles per face, in the order -z, +z, -x, +x, +y, -y. The indices are 16-bit to match the
// D3DFMT_INDEX16 buffer they are copied into.
const WORD kCubeIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 4, 5, 1, 4, 1, 0,
                               3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 4, 0, 3, 4, 3, 7};

// A template because the vertex and index buffer interfaces have no common base with Lock, though
// both take the same arguments.
template <class Buffer>
bool Fill(Buffer* buffer, const void* data, unsigned size)
{
    void* target = nullptr;
    if (FAILED(buffer->Lock(0, size, &target, 0)))
        return false;
    std::memcpy(target, data, size);
    buffer->Unlock();
    return true;
}
} // namespace

teSkybox::teSkybox()
{
    // The count is tested before it is raised, so only the first living skybox builds the buffers.
    // A virtual call in a constructor runs teSkybox's own version, so an override in a derived
    // class is not reached from here; the same holds for the release in the destructor.
    if (InstanceCount == 0)
        BuildSharedGeometry();
    ++InstanceCount;
    m_typeId = ETID_SKYBOX;
    if (ResourceManager* manager = teGetResourceManager())
        m_effect = manager->GetEffect(kSkyboxEffect, 2);
    if (m_effect)
        m_effect->AddRef();
    AddRenderComponent();
    Show();
    ResetTransform();
    UpdateWorldMatrix();
}

teSkybox::~teSkybox()
{
    // Done whether or not a cube was ever made, since the skybox keeps no record of being
    // registered. An entry left in the list would have the renderer call a destroyed object at the
    // next device reset.
    if (teRenderer* renderer = teGetRenderer())
        renderer->UnregisterLostReset(this);
    if (m_effect)
        m_effect->Release();
    DropCubeTexture();
    if (--InstanceCount == 0)
        ReleaseSharedGeometry();
}

void teSkybox::BuildSharedGeometry()
{
    IDirect3DDevice9* device = teDrawDevice();
    if (!device)
        return;
    // Managed-pool buffers survive a device reset, which is why OnLostDevice and OnResetDevice
    // deal only with the made cube. The null test keeps a repeated call from replacing, and so
    // leaking, an existing buffer.
    if (!SharedVertices &&
        SUCCEEDED(device->CreateVertexBuffer(sizeof kCubePositions, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &SharedVertices,
                                             nullptr)))
        Fill(SharedVertices, kCubePositions, sizeof kCubePositions);
    if (!SharedIndices && SUCCEEDED(device->CreateIndexBuffer(sizeof kCubeIndices, 0, D3DFMT_INDEX16,
                                                              D3DPOOL_MANAGED, &SharedIndices, nullptr)))
        Fill(SharedIndices, kCubeIndices, sizeof kCubeIndices);
}

void teSkybox::ReleaseSharedGeometry()
{
    // The draws bind the cube on the device directly: take it off first, so the device does not
    // keep the buffers (and they it) alive.
    if (IDirect3DDevice9* device = teDrawDevice())
    {
        IDirect3DVertexBuffer9* stream = nullptr;
        UINT offset = 0, stride = 0;
        // GetStreamSource and GetIndices add a reference to what they return, so each result is
        // released below even when it is not the shared buffer. Only the shared buffers are
        // unbound; another object's binding stays.
        if (SUCCEEDED(device->GetStreamSource(0, &stream, &offset, &stride)) && stream)
        {
            if (stream == SharedVertices)
                device->SetStreamSource(0, nullptr, 0, 0);
            stream->Release();
        }
        IDirect3DIndexBuffer9* indices = nullptr;
        if (SUCCEEDED(device->GetIndices(&indices)) && indices)
        {
            if (indices == SharedIndices)
                device->SetIndices(nullptr);
            indices->Release();
        }
    }
    if (SharedVertices)
        SharedVertices->Release();
    if (SharedIndices)
        SharedIndices->Release();
    SharedVertices = nullptr;
    SharedIndices = nullptr;
}

void teSkybox::AddRenderComponent()
{
    m_renderComponent = new RenderComponent();
    m_renderComponent->AddVertexElement(TVE_POSITION);
    m_renderComponent->BuildVertexDeclaration(teDrawDevice());
    // A nonzero result is taken as a refusal: the list does not own the component, so it is
    // deleted here and the pointer cleared.
    if (AddComponent(m_renderComponent) != 0)
    {
        delete m_renderComponent;
        m_renderComponent = nullptr;
    }
}

// --- Cube textures ------------------------------------------------------------------------------

void teSkybox::DropCubeTexture()
{
    // With a made cube, m_cubeTexture points to the same object as m_madeCube. The else keeps it
    // from being released as well as deleted.
    if (m_madeCube)
    {
        m_madeCube->Unload(true);
        delete m_madeCube;
        m_madeCube = nullptr;
    }
    else if (m_cubeTexture)
        m_cubeTexture->Release();
    m_cubeTexture = nullptr;
    m_sourceTexture = nullptr;
}

bool teSkybox::LoadCubeTexture(const char* path)
{
    std::wstring wide;
    // Widens byte by byte, without decoding any multibyte encoding. Going through unsigned char
    // stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. A null path ends up as an empty
    // string.
    for (const char* c = path; c && *c; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return LoadCubeTexture(wide.c_str());
}

bool teSkybox::LoadCubeTexture(const wchar_t* path)
{
    // The old texture goes first, so a failed load leaves no sky rather than the previous one.
    DropCubeTexture();
    ResourceManager* manager = teGetResourceManager();
    teTextureBase* texture = manager && path ? manager->GetTexture(path, 1, 2) : nullptr;
    // The cast gives null for a null pointer too, so this one test covers no manager, a null path,
    // a failed fetch and a texture of another kind.
    auto* cube = dynamic_cast<teCubeTexture*>(texture);
    if (!cube || !cube->GetCubeTexture())
    {
        WindowManager::ConsolePrint(L"Skybox: \"%s\" is not a cube texture; the sky is not drawn", path ? path : L"");
        return false;
    }
    m_cubeTexture = cube;
    // This reference is the one DropCubeTexture gives back.
    cube->AddRef();
    return true;
}

// Needs m_madeCube to exist already, because the new device texture is put into it. Both the first
// creation and the one after a reset come through here.
bool teSkybox::CreateMadeCube()
{
    IDirect3DDevice9* device = teDrawDevice();
    IDirect3DCubeTexture9* cube = nullptr;
    // StretchRect can write to these faces only because the cube is a render target, and Direct3D
    // 9 allows render targets only in the default pool. That pool is what makes the lost/reset
    // handling necessary.
    if (!device || FAILED(device->CreateCubeTexture(teSkyboxMadeCubeEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                    D3DPOOL_DEFAULT, &cube, nullptr)))
    {
        WindowManager::ConsolePrint(L"Skybox: the cube for a texture cannot be created");
        return false;
    }
    m_madeCube->Adopt(kMadeCubeName, cube, 100, true, true); // takes the creation's reference
    return m_madeCube->IsLoaded();
}

void teSkybox::CopySourceToCube()
{
    // Returns at once for a cube loaded from a file, which has no source, so Update can call this
    // every frame.
    if (!m_sourceTexture || !m_madeCube || !m_madeCube->IsLoaded())
        return;
    IDirect3DDevice9* device = teDrawDevice();
    IDirect3DTexture9* source = m_sourceTexture->GetTexture2D();
    IDirect3DCubeTexture9* cube = m_madeCube->GetCubeTexture();
    if (!device || !source || !cube)
        return;
    IDirect3DSurface9* from = nullptr;
    if (FAILED(source->GetSurfaceLevel(0, &from)))
        return;
    // Face numbers 0 to 5 are the D3DCUBEMAP_FACES values from positive x to negative z. Each face
    // gets the whole source picture stretched to fit: a 1280 x 720 frame is squeezed to 640 x 640
    // and loses its proportions.
    for (int face = 0; face < 6; ++face)
    {
        IDirect3DSurface9* to = nullptr;
        if (SUCCEEDED(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &to)))
        {
            device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_LINEAR);
            to->Release();
        }
    }
    from->Release();
}

void teSkybox::MakeCubeFromTexture(teTexture* source)
{
    DropCubeTexture();
    if (!source)
        return;
    m_madeCube = new teCubeTexture();
    if (!CreateMadeCube())
    {
        delete m_madeCube;
        m_madeCube = nullptr;
        return;
    }
    // Set only once the cube exists, so a failed creation leaves all three texture pointers null
    // and the skybox unregistered.
    m_sourceTexture = source;
    m_cubeTexture = m_madeCube;
    CopySourceToCube();
    if (teRenderer* renderer = teGetRenderer())
        renderer->RegisterLostReset(this);
}

void teSkybox::OnLostDevice()
{
    // Only the device texture goes, as Direct3D 9 refuses a reset while default-pool resources
    // remain. The teCubeTexture object stays, so m_cubeTexture is still a valid pointer.
    if (m_madeCube)
        m_madeCube->Unload(true);
}

void teSkybox::OnResetDevice()
{
    // The IsLoaded test avoids a second cube when the first was not unloaded. If creation fails,
    // m_madeCube is kept and the next reset tries again.
    if (m_madeCube && !m_madeCube->IsLoaded() && CreateMadeCube())
        CopySourceToCube();
}

// --- Frame --------------------------------------------------------------------------------------

void teSkybox::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
    CopySourceToCube();
}

void teSkybox::Render()
{
    Entity::Render();
    if (!IsShown())
        return;
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    // Draw binds its buffers straight on the device, past the renderer, so what the renderer
    // remembers as bound is dropped first.
    renderer->InvalidateTexture();
    renderer->InvalidateStreamSource();
    renderer->InvalidateIndices();
    renderer->BeginRenderStates();
    // Without depth test or depth writes the sky covers what was drawn before it and leaves the
    // depth buffer as it was, so geometry drawn later is not hidden by the small cube. Culling is
    // off because the cube is seen from inside.
    renderer->PushRenderState(D3DRS_ZENABLE, FALSE);
    renderer->PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    renderer->PushRenderState(D3DRS_ZWRITEENABLE, FALSE);
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    renderer->CommitRenderStates();
    if (renderer->IsDeferredShading())
        RenderDeferred();
    else
        RenderForward();
    renderer->PopRenderStates();
}

void teSkybox::RenderDeferred()
{
    Draw("deferredSkybox", false);
}

void teSkybox::RenderForward()
{
    Draw("forwardSkybox", true);
}

void teSkybox::Draw(const char* technique, bool forward)
{
    teRenderer* renderer = teGetRenderer();
    auto* cube = dynamic_cast<teTextureBase*>(m_cubeTexture);
    // Without a cube (a missing or wrong file) or the shared cube there is no sky to draw.
    if (!renderer || !m_effect || !cube || !cube->GetTexture() || !SharedVertices || !SharedIndices)
        return;
    IDirect3DDevice9* device = renderer->GetDevice();
    teBasicCamera* camera = renderer->GetCurrentCamera();
    D3DXMATRIX viewProjection;
    // Without a current camera the identity matrix and an eye at the origin stand in.
    D3DXMatrixIdentity(&viewProjection);
    D3DXVECTOR3 eye(0.f, 0.f, 0.f);
    if (camera)
    {
        viewProjection = *camera->GetViewProjectionMatrix();
        eye = *camera->GetPosition();
    }
    D3DXMATRIX wvp;
    D3DXMatrixMultiply(&wvp, GetWorldMatrix(), &viewProjection);
    device->SetStreamSource(0, SharedVertices, 0, 3 * sizeof(float));
    device->SetIndices(SharedIndices);
    m_effect->SetTechnique(technique);
    m_effect->Begin();
    m_effect->SetTexture("worldTexture", cube->GetTexture());
    m_effect->SetVector3("fCameraPosition", eye.x, eye.y, eye.z);
    m_effect->SetMatrix("mWorldViewProjection", &wvp);
    // The forward technique reads the camera's view-projection (the world is the identity).
    if (forward)
        m_effect->SetMatrix("mViewProjection", &viewProjection);
    m_effect->CommitChanges();
    // The member serves as the pass counter, so after a draw it holds the number of passes, and
    // that is what Save writes: 1 after a one-pass technique.
    for (m_componentIndex = 0; m_componentIndex < m_effect->GetPassCount(); ++m_componentIndex)
    {
        m_effect->BeginPass();
        // 8 corners and 36 / 3 = 12 triangles, matching the two tables above.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
        m_effect->EndPass();
    }
    m_effect->End();
}

void teSkybox::Save(teFileIO& file)
{
    // The count belongs to the class, so every skybox saves the same number here.
    file.AddData("SkyBoxes", InstanceCount);
    file.AddData("WhatthisIstandsfor?", static_cast<unsigned>(m_componentIndex));
}

void teSkybox::Load(teFileIO&) {}
