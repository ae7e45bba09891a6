// The forward list in a deferred frame, read back headless from the presented frame: forward
// entities (editor markers, arrows, title quads) draw over the lit scene and test against its
// depth, with motion blur on and off and through the final colour grading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{
constexpr unsigned kSize = 64;

const char* const kContent[] = {"Shaders/Effects/ClearGBuffer.fx",      "Shaders/Effects/velCompute.fx",
                                "Shaders/Effects/CompositeFinal.fx",    "Shaders/Effects/postProcessorQuad.fx",
                                "Shaders/Effects/general.fx",           "Shaders/Effects/directionalLight.fx",
                                "Shaders/PixelShaders/postprocessing.teps", "Textures/unknown.png",
                                "Textures/Volume/Random3D.dds",         "Meshes/Sphere/sphere.x"};

struct Rgb
{
    int r, g, b;
};

/// A 1 x 1 managed texture of one colour.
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

/// A sphere of the given radius and place through "general.fx", with the technique the
/// renderer's deferred flag selects, as the engine's meshes do.
class Ball : public Entity
{
public:
    Ball(teMeshResource* mesh, IDirect3DTexture9* diffuse, IDirect3DTexture9* specular, float radius)
        : m_mesh(mesh), m_diffuse(diffuse), m_specular(specular), m_radius(radius)
    {
        m_effect.Load(L"Resources\\Shaders\\Effects\\general.fx", 0);
    }
    void Render() override
    {
        teRenderer* renderer = teGetRenderer();
        teBasicCamera* camera = renderer->GetCurrentCamera();
        if (!m_mesh || !m_mesh->GetMesh() || !camera)
            return;
        ++renders;
        D3DXMATRIX scale, move, world, wvp;
        D3DXMatrixScaling(&scale, m_radius, m_radius, m_radius);
        D3DXMatrixTranslation(&move, GetPosition()->x, GetPosition()->y, GetPosition()->z);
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
            for (unsigned subset = 0; subset < std::max(1u, m_mesh->GetMaterialCount()); ++subset)
                m_mesh->GetMesh()->DrawSubset(subset);
            m_effect.EndPass();
        }
        m_effect.End();
        renderer->InvalidateStateCache();
    }

    int renders = 0;

private:
    teMeshResource* m_mesh;
    IDirect3DTexture9* m_diffuse;
    IDirect3DTexture9* m_specular;
    float m_radius;
    teEffect m_effect;
};

class ForwardListPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!device.Get())
            GTEST_SKIP() << "no GL device";
        const std::filesystem::path source = std::filesystem::path(TE_SOURCE_DIR) / "Resources";
        const std::filesystem::path to = std::filesystem::path(dir.Path()) / "Resources";
        for (const char* file : kContent)
        {
            std::filesystem::create_directories((to / file).parent_path());
            std::filesystem::copy_file(source / file, to / file);
        }
        dir.Enter();
        teSetResourceDevice(device.Get());
        manager = new ResourceManager();
        teSetResourceManager(manager);

        renderer.reset(new teRenderer(device.Get()));
        device.Get()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); // as the window manager's device
        grey = SolidTexture(device.Get(), 0xFF808080u);
        green = SolidTexture(device.Get(), 0xFF00FF00u);
        black = SolidTexture(device.Get(), 0xFF000000u);
        sphere = manager->GetMeshFromFile(L"Resources\\Meshes\\Sphere\\", L"sphere.x", 0);
        ASSERT_NE(sphere, nullptr);
        world.reset(new teWorld());
        // The lit deferred wall: a unit sphere at the origin, lit head-on.
        world->AddEntity(new Ball(sphere, grey, black, 1.f), ET_GENERAL);
        auto* light = new teDirectionalLight();
        light->SetAim(0.f, 0.f, 1.f);
        world->AddEntity(light, ET_LIGHT);
        camera.reset(new teBasicCamera(CT_AIM));
        camera->SetPosition(0.f, 0.f, -5.f);
        camera->SetAim(0.f, 0.f, 0.f);
        camera->SetAspectRatio(CAR_SPECIAL, 1.f);
        renderer->SetCamera(camera.get());
        renderer->SetWorld(world.get());
    }

    void TearDown() override
    {
        world.reset();
        if (renderer)
            renderer->SetCamera(nullptr);
        camera.reset();
        renderer.reset();
        SAFE_RELEASE(grey);
        SAFE_RELEASE(green);
        SAFE_RELEASE(black);
        delete manager;
        teSetResourceManager(nullptr);
        teSetResourceDevice(nullptr);
    }

    /// A small green ball in the forward list.
    Ball* AddMarker(float x, float y, float z)
    {
        auto* marker = new Ball(sphere, green, black, 0.25f);
        marker->SetPosition(x, y, z);
        world->AddEntity(marker, ET_FORDWARDPP);
        return marker;
    }

    void Frame(bool deferred = true)
    {
        renderer->SetDeferredShading(deferred);
        camera->Update(0.016f);
        world->Update(0.016f);
        renderer->Update(0.016f);
        renderer->Draw();
    }

    /// The presented frame's pixel (read from the back buffer, as the program's frames are).
    Rgb ScreenPixel(unsigned column, unsigned row) const
    {
        const D3DCOLOR c = device.ReadPixel(column, row);
        return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
    }
    /// Where the world point shows on the screen (the camera of the last frame).
    void Project(float x, float y, float z, unsigned* column, unsigned* row) const
    {
        const D3DXVECTOR3 point(x, y, z);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, camera->GetViewProjectionMatrix());
        *column = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * static_cast<float>(kSize));
        *row = static_cast<unsigned>((0.5f - clip.y * 0.5f) * static_cast<float>(kSize));
    }
    /// The presented frame's pixel where the world point shows.
    Rgb Pixel(float x, float y, float z)
    {
        unsigned column = 0;
        unsigned row = 0;
        Project(x, y, z, &column, &row);
        if (column >= kSize || row >= kSize)
            return {-1, -1, -1};
        return ScreenPixel(column, row);
    }
    /// A render target's pixel where the world point shows.
    Rgb TargetPixel(teRenderTarget* target, float x, float y, float z)
    {
        unsigned column = 0;
        unsigned row = 0;
        Project(x, y, z, &column, &row);
        IDirect3DSurface9* copy = nullptr;
        Rgb pixel{-1, -1, -1};
        if (column < kSize && row < kSize && target && target->GetSurface() &&
            SUCCEEDED(device.Get()->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                &copy, nullptr)) &&
            SUCCEEDED(device.Get()->GetRenderTargetData(target->GetSurface(), copy)))
        {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                const D3DCOLOR c = static_cast<const D3DCOLOR*>(locked.pBits)[row * (locked.Pitch / 4) + column];
                pixel = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        return pixel;
    }

    TempDir dir;
    TestDevice device{kSize, kSize};
    ResourceManager* manager = nullptr;
    std::unique_ptr<teRenderer> renderer;
    std::unique_ptr<teWorld> world;
    std::unique_ptr<teBasicCamera> camera;
    teMeshResource* sphere = nullptr;
    IDirect3DTexture9* grey = nullptr;
    IDirect3DTexture9* green = nullptr;
    IDirect3DTexture9* black = nullptr;
};

bool IsMarkerGreen(const Rgb& p) { return p.g > 200 && p.r < 40 && p.b < 40; }

TEST_F(ForwardListPixelTest, MarkersShowOverTheLitSceneAndHideBehindIt)
{
    Ball* overSky = AddMarker(1.6f, 0.f, 0.f);    // beside the wall, over the black background
    Ball* inFront = AddMarker(0.f, 0.f, -1.6f);   // between the camera and the wall
    Ball* behind = AddMarker(0.f, 0.6f, 1.6f);    // behind the wall
    for (bool motionBlur : {false, true})
    {
        SCOPED_TRACE(motionBlur ? "motion blur" : "no motion blur");
        if (motionBlur)
            renderer->GetScreenViewport()->EnableMotionBlur();
        else
            renderer->GetScreenViewport()->DisableMotionBlur();
        for (int frame = 0; frame < 2; ++frame)
            Frame();
        const Rgb sky = Pixel(1.6f, 0.f, 0.f);
        const Rgb front = Pixel(0.f, 0.f, -1.6f);
        const Rgb back = Pixel(0.f, 0.6f, 1.6f);
        EXPECT_TRUE(IsMarkerGreen(sky)) << sky.r << " " << sky.g << " " << sky.b;
        EXPECT_TRUE(IsMarkerGreen(front)) << front.r << " " << front.g << " " << front.b;
        EXPECT_FALSE(IsMarkerGreen(back)) << "hidden by the nearer wall";
        EXPECT_GT(back.r, 40) << "the lit wall shows where the hidden marker is";
        EXPECT_TRUE(renderer->IsDeferredShading()) << "the frame gives the flag back";
    }
    EXPECT_GT(overSky->renders, 0);
    EXPECT_GT(inFront->renders, 0);
    EXPECT_GT(behind->renders, 0);
}

// Refracting forward effects (the waterfall) sample "compositeRT": the lit scene as composited,
// copied before the forward list draws, so they never see themselves or the other markers.
TEST_F(ForwardListPixelTest, TheSceneCopyForRefractionHoldsTheLitSceneWithoutTheForwardList)
{
    AddMarker(0.f, 0.f, -1.6f);
    Frame();
    ASSERT_TRUE(IsMarkerGreen(Pixel(0.f, 0.f, -1.6f)));
    const Rgb copied = TargetPixel(renderer->GetScreenViewport()->GetCompositeTarget(), 0.f, 0.f, -1.6f);
    EXPECT_FALSE(IsMarkerGreen(copied)) << copied.r << " " << copied.g << " " << copied.b;
    EXPECT_GT(copied.r, 40) << "the lit wall";
    EXPECT_NEAR(copied.r, copied.g, 3) << "grey";
}

/// A 2 x 2 uncompressed 32-bit TGA of one colour (blue, green, red, alpha bytes).
std::string SolidTga(unsigned char b, unsigned char g, unsigned char r)
{
    std::string tga(18, '\0');
    tga[2] = 2; // true colour, uncompressed
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga[17] = 8; // 8 alpha bits
    for (int i = 0; i < 4; ++i)
        tga += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(0xFF)};
    return tga;
}

TEST_F(ForwardListPixelTest, ScreenQuadsOfTheForwardListCoverTheScene)
{
    dir.Write("Resources/Textures/title.tga", SolidTga(0xFF, 0x00, 0x00));
    // A title quad over the left half of the screen, across the lit wall and the background.
    auto* title = new teSSQuad(0.f, 0.f, kSize / 2.f, static_cast<float>(kSize), 4242);
    title->SetTexture(manager->GetTexture(L"Resources\\Textures\\title.tga", 0, 0));
    world->AddEntity(title, ET_FORDWARDPP);
    for (bool motionBlur : {false, true})
    {
        SCOPED_TRACE(motionBlur ? "motion blur" : "no motion blur");
        if (motionBlur)
            renderer->GetScreenViewport()->EnableMotionBlur();
        Frame();
        for (unsigned row : {2u, kSize / 2})
        {
            const Rgb p = ScreenPixel(kSize / 2 - 4, row);
            EXPECT_TRUE(p.b > 200 && p.r < 40 && p.g < 40) << row << ": " << p.r << " " << p.g << " " << p.b;
        }
        const Rgb wall = ScreenPixel(kSize / 2 + 4, kSize / 2);
        EXPECT_GT(wall.r, 40) << "the lit wall beside the quad";
        EXPECT_LT(wall.b, wall.r + 4) << "grey, not the quad's blue";
    }
}

TEST_F(ForwardListPixelTest, MarkersGoThroughTheColourGrading)
{
    AddMarker(1.6f, 0.f, 0.f);
    renderer->GetPostprocessing()->SetSaturation(0.f);
    Frame();
    const Rgb p = Pixel(1.6f, 0.f, 0.f);
    EXPECT_GT(p.g, 60) << "the marker is there";
    EXPECT_LE(std::abs(p.r - p.g), 3) << "and grey like the rest of the frame";
    EXPECT_LE(std::abs(p.g - p.b), 3);
}

TEST_F(ForwardListPixelTest, ForwardFramesLeaveTheForwardListOut)
{
    Ball* marker = AddMarker(1.6f, 0.f, 0.f);
    Frame(false);
    EXPECT_EQ(marker->renders, 0);
    EXPECT_FALSE(IsMarkerGreen(Pixel(1.6f, 0.f, 0.f)));
    EXPECT_GT(Pixel(0.f, 0.f, -1.f).r, 100) << "the unlit wall in its diffuse colour";
}
} // namespace
