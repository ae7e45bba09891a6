// The forward list in a deferred frame, read back headless from the presented frame: forward
// entities (editor markers, arrows, title quads) draw over the lit scene and test against its
// depth, with motion blur on and off and through the final colour grading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Render/Lights.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Texture.h"
#include "Tests/Engine/Render/LitSphereScene.h"

namespace
{
class ForwardListPixelTest : public LitSphereScene
{
protected:
    void SetUp() override
    {
        LitSphereScene::SetUp();
        if (IsSkipped())
            return;
        // The lit deferred wall: the grey unit sphere at the origin, lit head-on.
        ASSERT_NO_FATAL_FAILURE(Build());
        green = SolidTexture(Device(), 0xFF00FF00u);
        auto* light = new teDirectionalLight();
        light->SetAim(0.f, 0.f, 1.f);
        world->AddEntity(light, ET_LIGHT);
    }

    void TearDown() override
    {
        DropScene();
        SAFE_RELEASE(green);
        LitSphereScene::TearDown();
    }

    /// A small green ball in the forward list.
    SphereProp* AddMarker(float x, float y, float z)
    {
        auto* marker = new SphereProp(sphereMesh, green, specular, 0.25f);
        marker->SetPosition(x, y, z);
        world->AddEntity(marker, ET_FORDWARDPP);
        return marker;
    }

    void Frame(bool deferred = true) { LitSphereScene::Frame(deferred); }

    /// A render target's pixel where the world point shows.
    Rgb TargetPixel(teRenderTarget* target, float x, float y, float z)
    {
        unsigned column = 0;
        unsigned row = 0;
        Project(x, y, z, &column, &row);
        IDirect3DSurface9* copy = nullptr;
        Rgb pixel{-1, -1, -1};
        if (column < kSize && row < kSize && target && target->GetSurface() &&
            SUCCEEDED(Device()->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                            nullptr)) &&
            SUCCEEDED(Device()->GetRenderTargetData(target->GetSurface(), copy)))
        {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                pixel = SplitRgb(static_cast<const D3DCOLOR*>(locked.pBits)[row * (locked.Pitch / 4) + column]);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        return pixel;
    }

    IDirect3DTexture9* green = nullptr;
};

bool IsMarkerGreen(const Rgb& p) { return p.g > 200 && p.r < 40 && p.b < 40; }

TEST_F(ForwardListPixelTest, MarkersShowOverTheLitSceneAndHideBehindIt)
{
    SphereProp* overSky = AddMarker(1.6f, 0.f, 0.f);    // beside the wall, over the black background
    SphereProp* inFront = AddMarker(0.f, 0.f, -1.6f);   // between the camera and the wall
    SphereProp* behind = AddMarker(0.f, 0.6f, 1.6f);    // behind the wall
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
            const Rgb p = Pixel(kSize / 2 - 4, row);
            EXPECT_TRUE(p.b > 200 && p.r < 40 && p.g < 40) << row << ": " << p.r << " " << p.g << " " << p.b;
        }
        const Rgb wall = Pixel(kSize / 2 + 4, kSize / 2);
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
    SphereProp* marker = AddMarker(1.6f, 0.f, 0.f);
    Frame(false);
    EXPECT_EQ(marker->renders, 0);
    EXPECT_FALSE(IsMarkerGreen(Pixel(1.6f, 0.f, 0.f)));
    EXPECT_GT(Pixel(0.f, 0.f, -1.f).r, 100) << "the unlit wall in its diffuse colour";
}
} // namespace
