/*
 * Builds a scene of one sphere, draws it by the forward or the deferred path and reads back the
 * colours that reached the screen. Build has to come before Frame and Project, which use the
 * renderer, world and camera without checking them. Frame sets the renderer's deferred flag, and
 * the sphere reads the same flag to pick its technique while it is drawn. A world point is read by
 * projecting it with the camera's matrix to a column and row. DropScene undoes Build in an order
 * that follows who borrows from whom.
 */
#include "Tests/Engine/Render/LitSphereScene.h"

#include <algorithm>

#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"

Rgb SplitRgb(D3DCOLOR c)
{
    // The alpha byte is dropped: 0xFF804020 gives 128, 64, 32.
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The caller owns the one reference and releases it; null means that the texture could not be
// made.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR color)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        *static_cast<D3DCOLOR*>(locked.pBits) = color;
        texture->UnlockRect(0);
    }
    return texture;
}

// The caller owns the camera. The fixed ratio of 1 suits the square target, so a sphere shows as a
// circle.
teBasicCamera* NewCameraOnTheOrigin(float distance)
{
    auto* camera = new teBasicCamera(CT_AIM);
    camera->SetPosition(0.f, 0.f, -distance);
    camera->SetAim(0.f, 0.f, 0.f);
    camera->SetAspectRatio(CAR_SPECIAL, 1.f);
    return camera;
}

// The mesh and texture pointers are stored without taking a reference, so they must outlive the
// prop.
SphereProp::SphereProp(teMeshResource* mesh, IDirect3DTexture9* diffuse, IDirect3DTexture9* specular, float radius)
    : m_mesh(mesh), m_diffuse(diffuse), m_specular(specular), m_radius(radius)
{
    m_effect.Load(L"Resources\\Shaders\\Effects\\general.fx", 0);
}

void SphereProp::Render()
{
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer->GetCurrentCamera();
    // Leaves before the counter, so renders does not count a call that had no mesh or camera to
    // draw with.
    if (!m_mesh || !m_mesh->GetMesh() || !camera)
        return;
    ++renders;
    D3DXMATRIX scale, move, world, wvp;
    D3DXMatrixScaling(&scale, m_radius, m_radius, m_radius);
    D3DXMatrixTranslation(&move, GetPosition()->x, GetPosition()->y, GetPosition()->z);
    // Scale first, then move: with radius 2 at x = 5 the point x = 1 lands on 7. The other order
    // would scale the offset too and give 12.
    D3DXMatrixMultiply(&world, &scale, &move);
    D3DXMatrixMultiply(&wvp, &world, camera->GetViewProjectionMatrix());
    m_effect.SetTechnique(renderer->IsDeferredShading() ? "deferredRendererGPass" : "forwardRenderer");
    m_effect.SetMatrix("mWorld", &world);
    m_effect.SetMatrix("mWorldViewProj", &wvp);
    m_effect.SetDiffuseMap(m_diffuse);
    m_effect.SetSpecularMap(m_specular);
    m_effect.Begin();
    for (unsigned pass = 0; pass < m_effect.GetPassCount(); ++pass)
    {
        m_effect.BeginPass();
        // A mesh that lists no materials still has subset 0 to draw.
        for (unsigned subset = 0; subset < std::max(1u, m_mesh->GetMaterialCount()); ++subset)
            m_mesh->GetMesh()->DrawSubset(subset);
        m_effect.EndPass();
    }
    m_effect.End();
    // The effect and DrawSubset change device state directly, so what the renderer remembers of it
    // may no longer hold.
    renderer->InvalidateStateCache();
}

LitSphereScene::LitSphereScene()
    : RenderFixture(kSize, kSize,
                    {"Shaders/Effects/ClearGBuffer.fx", "Shaders/Effects/velCompute.fx",
                     "Shaders/Effects/CompositeFinal.fx", "Shaders/Effects/postProcessorQuad.fx",
                     "Shaders/Effects/general.fx", "Shaders/Effects/directionalLight.fx",
                     "Shaders/Effects/pointLight.fx", "Shaders/Effects/skybox.fx",
                     "Shaders/PixelShaders/postprocessing.teps",
                     "Textures/unknown.png", "Textures/Volume/Random3D.dds", "Meshes/Sphere/sphere.x"},
                    false)
{
}

void LitSphereScene::TearDown()
{
    DropScene();
    RenderFixture::TearDown();
}

void LitSphereScene::Build(D3DCOLOR diffuseColor)
{
    renderer.reset(new teRenderer(Device()));
    // The window manager's device culls clockwise faces from its creation on; the content
    // winds its front faces counter-clockwise.
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    diffuse = SolidTexture(Device(), diffuseColor);
    specular = SolidTexture(Device(), 0xFF000000u);
    sphereMesh = manager->GetMeshFromFile(L"Resources\\Meshes\\Sphere\\", L"sphere.x", 0);
    // A failed ASSERT returns from Build alone, before the world and camera exist; the calling
    // test runs on unless it checks for a fatal failure.
    ASSERT_NE(sphereMesh, nullptr);
    world.reset(new teWorld());
    world->AddEntity(new SphereProp(sphereMesh, diffuse, specular), ET_GENERAL);
    camera.reset(NewCameraOnTheOrigin(5.f));
    renderer->SetCamera(camera.get());
    renderer->SetWorld(world.get());
}

void LitSphereScene::DropScene()
{
    // The world goes first because its sphere borrows the textures, and the renderer lets go of
    // the camera before that is deleted. SAFE_RELEASE nulls the pointers, so TearDown may run this
    // again after a test has.
    world.reset();
    if (renderer)
        renderer->SetCamera(nullptr);
    camera.reset();
    renderer.reset();
    SAFE_RELEASE(diffuse);
    SAFE_RELEASE(specular);
}

void LitSphereScene::Frame(bool deferred)
{
    renderer->SetDeferredShading(deferred);
    camera->Update(0.016f);
    world->Update(0.016f);
    renderer->Update(0.016f);
    renderer->Draw();
}

Rgb LitSphereScene::Pixel(unsigned column, unsigned row) const
{
    return SplitRgb(device->ReadPixel(column, row));
}

Rgb LitSphereScene::Pixel(float x, float y, float z) const
{
    unsigned column = 0;
    unsigned row = 0;
    Project(x, y, z, &column, &row);
    if (column >= kSize || row >= kSize)
        return {-1, -1, -1};
    return Pixel(column, row);
}

void LitSphereScene::Project(float x, float y, float z, unsigned* column, unsigned* row) const
{
    const D3DXVECTOR3 point(x, y, z);
    D3DXVECTOR3 clip;
    // Divides by w as well, giving -1..1 across the screen. Rows grow downwards, hence the turned
    // sign for y: clip (0, 0.5) is column 32, row 16 of 64.
    D3DXVec3TransformCoord(&clip, &point, camera->GetViewProjectionMatrix());
    *column = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * static_cast<float>(kSize));
    *row = static_cast<unsigned>((0.5f - clip.y * 0.5f) * static_cast<float>(kSize));
}

unsigned LitSphereScene::Column(float x, float y, float z) const
{
    unsigned column = 0;
    unsigned row = 0;
    Project(x, y, z, &column, &row);
    return column;
}
