/*
 * Draws two kinds of water surface, a flat one with its own colour and wave settings and a
 * waterfall that samples the rendered scene, each through its own effect. Both take references to
 * shared resources with Hold when constructed and give them back with Drop when destroyed. Update
 * keeps the world matrix current, and Render combines it with the camera's matrices, fills the
 * effect parameters and runs the passes. teWater draws its mesh itself, whereas teWaterfallObject
 * hands a child mesh to the model component and lets Entity::Render run inside each pass.
 */
#include "Engine/Render/Water.h"

#include <string>

#include "Engine/Core/FilePath.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/World.h"

namespace
{
const wchar_t kNoiseVolume[] = L"Resources\\Textures\\Volume\\NoiseVolume.dds";

// Adds the reference that a later Drop gives back. Null passes through, so a failed lookup can be
// wrapped directly.
template <class T>
T* Hold(T* resource)
{
    if (resource)
        resource->AddRef();
    return resource;
}

// Takes the pointer by reference so that the member itself becomes null, which makes a second Drop
// harmless.
template <class T>
void Drop(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

/// world x the current camera's view-projection (the identity without a camera).
D3DXMATRIX WorldViewProjection(teRenderer& renderer, const D3DXMATRIX* world)
{
    D3DXMATRIX viewProjection;
    D3DXMatrixIdentity(&viewProjection);
    if (teBasicCamera* camera = renderer.GetCurrentCamera())
        viewProjection = *camera->GetViewProjectionMatrix();
    D3DXMATRIX wvp;
    // D3DX uses row vectors, so the world matrix stands on the left to be applied first.
    D3DXMatrixMultiply(&wvp, world, &viewProjection);
    return wvp;
}

/// The cube texture of the active world's default skybox; null while there is none.
IDirect3DBaseTexture9* SkyCube()
{
    teWorld* world = teWorld::GetActive();
    // A missing world, a missing skybox or an object of another type each turn into null and fall
    // through to the return. The texture is borrowed; no reference is added.
    auto* skybox = world ? dynamic_cast<teSkybox*>(world->GetDefaultSkybox()) : nullptr;
    auto* cube = skybox ? dynamic_cast<teTextureBase*>(skybox->GetCubeTexture()) : nullptr;
    return cube ? cube->GetTexture() : nullptr;
}

IDirect3DBaseTexture9* DeviceTexture(const teTextureBase* texture)
{
    return texture ? texture->GetTexture() : nullptr;
}
} // namespace

// --- teWater -----------------------------------------------------------------------------------

teWater::teWater(float waveSpeed, float noiseSpeed, float reflect, float fadeBias, float fadeExp, uint32_t argb)
    : WaveSpeed(waveSpeed), NoiseSpeed(noiseSpeed), FadeBias(fadeBias), FadeExp(fadeExp), Reflect(reflect)
{
    // This is 1/255, mapping a byte to 0 to 1. The argument is packed as ARGB but the array is
    // stored as red, green, blue, alpha: 0x80FF4000 becomes about 1.0, 0.251, 0 and 0.502.
    const float scale = 0.003921569f;
    WaterColor[0] = static_cast<float>((argb >> 16) & 0xFF) * scale;
    WaterColor[1] = static_cast<float>((argb >> 8) & 0xFF) * scale;
    WaterColor[2] = static_cast<float>(argb & 0xFF) * scale;
    WaterColor[3] = static_cast<float>((argb >> 24) & 0xFF) * scale;
    Show();
    if (ResourceManager* manager = teGetResourceManager())
    {
        m_noiseTexture = Hold(manager->GetTexture(kNoiseVolume, 2, 2));
        m_effect = Hold(manager->GetEffect(L"Resources\\Shaders\\Effects\\water.fx", 2));
        m_mesh = Hold(manager->GetMeshFromFile(L"Resources\\Meshes\\Water\\", L"water.x", 2));
    }
    ResetTransform();
    UpdateWorldMatrix();
}

teWater::~teWater()
{
    Drop(m_noiseTexture);
    Drop(m_effect);
    Drop(m_mesh);
}

void teWater::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
    // Each water runs on its own clock, which starts with the object and advances with dt, unlike
    // the waterfall, which uses teRunSeconds.
    m_time += dt;
}

void teWater::Render()
{
    Entity::Render();
    teRenderer* renderer = teGetRenderer();
    if (!IsShown() || !renderer)
        return;
    // The effect and the D3DX mesh set buffers, declaration and textures on the device directly,
    // so what the renderer remembers about them can no longer be relied on.
    renderer->InvalidateIndices();
    renderer->InvalidateMaterial();
    renderer->InvalidateStreamSource();
    renderer->InvalidateTexture();
    renderer->InvalidateVertexDeclaration();
    ID3DXMesh* mesh = m_mesh ? m_mesh->GetMesh() : nullptr;
    if (!m_effect || !mesh)
        return;

    // The technique has to be chosen before Begin, since Begin starts the passes of the current
    // one.
    m_effect->SetTechnique(renderer->IsDeferredShading() ? "deferredRendererGPass" : "forwardRenderer");
    m_effect->Begin();
    const D3DXMATRIX wvp = WorldViewProjection(*renderer, GetWorldMatrix());
    m_effect->SetMatrix("mWorldViewProj", &wvp);
    m_effect->SetMatrix("mWorld", GetWorldMatrix());
    const D3DXVECTOR4 colour(WaterColor[0], WaterColor[1], WaterColor[2], WaterColor[3]);
    m_effect->SetVector("fWaterColor", &colour);
    // Without a camera fCameraPosition is not written at all, while the matrix above falls back to
    // an identity view-projection.
    if (teBasicCamera* camera = renderer->GetCurrentCamera())
    {
        const D3DXVECTOR3* eye = camera->GetPosition();
        m_effect->SetVector3("fCameraPosition", eye->x, eye->y, eye->z);
    }
    m_effect->SetFloat("fWaveSpeed", WaveSpeed);
    m_effect->SetFloat("fNoiseSpeed", NoiseSpeed);
    m_effect->SetFloat("fFadeBias", FadeBias);
    m_effect->SetFloat("fFadeExp", FadeExp);
    m_effect->SetFloat("fReflect", Reflect);
    m_effect->SetFloat("fTime", m_time);
    m_effect->SetTexture("noiseTexture", DeviceTexture(m_noiseTexture));
    // Without a default skybox there is no sky to reflect: nothing is bound.
    m_effect->SetTexture("envMapTexture", SkyCube());
    m_effect->CommitChanges();
    for (unsigned pass = 0; pass < m_effect->GetPassCount(); ++pass)
    {
        m_effect->BeginPass();
        if (const D3DMATERIAL9* material = m_mesh->GetMaterial(0))
            renderer->SetMaterial(material, 0, true);
        m_effect->SetDiffuseMap(m_mesh->GetDiffuseTexture(0));
        m_effect->SetNormalMap(m_mesh->GetNormalTexture(0));
        m_effect->SetSpecularMap(m_mesh->GetSpecularTexture(0));
        // The maps were set inside an open pass, and D3DX effects apply such changes to the device
        // only on CommitChanges, so it must come before the draw.
        m_effect->CommitChanges();
        // Only subset 0 is drawn, matching the material and maps taken from index 0; further
        // subsets of a mesh would not appear.
        mesh->DrawSubset(0);
        m_effect->EndPass();
    }
    m_effect->End();
}

// --- teWaterfallObject -------------------------------------------------------------------------

teWaterfallObject::teWaterfallObject()
{
    if (ResourceManager* manager = teGetResourceManager())
    {
        m_noiseTexture = Hold(manager->GetTexture(kNoiseVolume, 2, 0));
        m_colorTexture = Hold(manager->GetTexture2D(L"Resources\\Textures\\icetex01_normal.jpg", 0));
        m_effect = Hold(manager->GetEffect(L"Resources\\Shaders\\Effects\\waterfall.fx", 0));
    }
    // Must follow the effect lookup, because SetMesh passes m_effect to the new child mesh.
    SetMesh(teFilePath(L"Resources\\Meshes\\waterfall\\waterfall_01.x"));
}

teWaterfallObject::~teWaterfallObject()
{
    Drop(m_noiseTexture);
    Drop(m_colorTexture);
    Drop(m_effect);
}

// Replaces the child mesh. The old one is removed from the model component by its id and the
// pointer cleared before the new mesh is made, loaded and added, so Render draws with one child at
// a time.
void teWaterfallObject::SetMesh(const teFilePath& path)
{
    if (m_child)
    {
        if (auto* models = dynamic_cast<teModelComponent*>(GetComponent(CT_MODEL)))
            models->RemoveChild(static_cast<int>(m_child->GetId()));
        m_child = nullptr;
    }
    m_child = new teMesh(m_effect, true);
    std::wstring directory = path.GetDirectoryW();
    // The directory and the file name are passed separately, so a missing separator is added:
    // "Meshes\waterfall" becomes "Meshes\waterfall\". An empty directory stays empty, as a lone
    // backslash would mean the root of the drive, and testing for it first keeps back() valid.
    if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/')
        directory += L'\\';
    m_child->LoadMesh(directory.c_str(), path.GetFileNameW());
    AddModel(m_child);
}

void teWaterfallObject::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teWaterfallObject::Render()
{
    teRenderer* renderer = teGetRenderer();
    // A missing effect, for example when there was no resource manager at construction, means
    // nothing is drawn, components included.
    if (!IsShown() || !m_child || !m_effect || !renderer)
        return;
    const D3DXMATRIX wvp = WorldViewProjection(*renderer, GetWorldMatrix());
    m_effect->SetMatrix("mWorldViewProj", &wvp);
    m_effect->SetMatrix("mWorld", GetWorldMatrix());
    teScreenViewport* viewport = renderer->GetScreenViewport();
    teRenderTarget* scene = viewport ? viewport->GetCompositeTarget() : nullptr;
    // The composite target supplies the picture of the scene; without a viewport or target, null
    // is bound instead.
    m_effect->SetTexture("sceneTexture", scene ? scene->GetTexture() : nullptr);
    m_effect->SetTexture("noiseTexture", DeviceTexture(m_noiseTexture));
    m_effect->SetTexture("colorTexture", DeviceTexture(m_colorTexture));
    m_effect->SetFloat("fTime", teRunSeconds());
    const D3DXVECTOR3* scale = GetScale();
    m_effect->SetVector3("fScale", scale->x, scale->y, scale->z);
    m_effect->SetFloat("fIndexOfRefraction", m_indexOfRefraction);
    m_effect->SetVector3("fChromaticAberration", 0.9f, 0.8f, 0.6f);
    m_effect->SetTechnique("ForwardWaterfallShader");
    m_effect->Begin();
    for (unsigned pass = 0; pass < m_effect->GetPassCount(); ++pass)
    {
        m_effect->BeginPass();
        // Called within the pass so that the components draw while this effect's shaders are
        // active. With several passes, Entity::Render runs once for each.
        Entity::Render();
        m_effect->EndPass();
    }
    m_effect->End();
}
