// One frame of the deferred pipeline on the real device, read back headless: a sphere lit by a
// directional or a point light, drawn deferred and forward, through the final colour grading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "Engine/Render/GBuffer.h"
#include "Engine/Render/LightBuffer.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Texture.h"
#include "Tests/Engine/Render/LitSphereScene.h"

namespace
{
// Screen points on the unit sphere at the origin seen from (0, 0, -5): its centre, a point well
// left and one well right of it, and the background.
constexpr unsigned kCentre = 32;
// Column and row two pixels in from the screen's edges, where the sphere does not reach.
constexpr unsigned kCorner = 2;

using DeferredPixelTest = LitSphereScene;

TEST_F(DeferredPixelTest, DirectionalLightBrightensTheLitSideOnlyWhenDeferred)
{
    Build();
    auto* light = new teDirectionalLight();
    light->SetAim(1.f, 0.f, 0.f); // shines towards +x: the -x side faces it
    world->AddEntity(light, ET_LIGHT);

    Frame(true);
    // Both points lie on the camera's side of the sphere, mirrored in x. Their normals meet the
    // direction to the light, (-1, 0, 0), at +0.7 and -0.7, so one is clearly lit and the other
    // gets nothing.
    const unsigned litColumn = Column(-0.7f, 0.f, -0.7f);
    const unsigned darkColumn = Column(0.7f, 0.f, -0.7f);
    // Works whichever side of the screen -x falls on, and taking the smaller from the larger keeps
    // the unsigned difference from wrapping. It is an ASSERT because the comparisons below mean
    // nothing if the two columns nearly coincide.
    ASSERT_GT(std::max(litColumn, darkColumn) - std::min(litColumn, darkColumn), 10u);
    const Rgb lit = Pixel(litColumn, kCentre);
    const Rgb dark = Pixel(darkColumn, kCentre);
    EXPECT_GT(lit.r, 40) << "the side facing the light";
    EXPECT_LT(dark.r, 8) << "the side turned away gets no light";
    EXPECT_LT(Pixel(kCorner, kCorner).r, 8) << "the background stays black";
    EXPECT_TRUE(renderer->IsDeferredShading()) << "the frame gives the flag back";

    // The same frame forward: the diffuse colour, unlit, on both sides.
    Frame(false);
    EXPECT_NEAR(Pixel(litColumn, kCentre).r, 0x80, 2);
    EXPECT_NEAR(Pixel(darkColumn, kCentre).r, 0x80, 2);
}

TEST_F(DeferredPixelTest, PointLightFadesWithDistanceAndEndsAtItsRadius)
{
    Build();
    auto* light = new tePointLight();
    light->SetPosition(0.f, 0.f, -1.3f); // 0.3 in front of the sphere; the camera stays outside the volume
    world->AddEntity(light, ET_LIGHT);
    struct Case
    {
        float radius;
        bool reaches;
    };
    // The nearest surface point (0, 0, -1) is 0.3 from the light: inside a radius of 2.5, outside
    // one of 0.25.
    for (const Case& c : {Case{2.5f, true}, Case{0.25f, false}})
    {
        SCOPED_TRACE(c.radius);
        light->SetRadius(c.radius);
        Frame(true);
        const Rgb centre = Pixel(kCentre, kCentre);
        // This point is about 0.66 from the light and its normal meets the light direction at a
        // cosine of only about 0.19, against 1 at the centre, so both distance and angle dim it.
        const Rgb side = Pixel(Column(-0.5f, 0.f, -0.866f), kCentre);
        if (c.reaches)
        {
            EXPECT_GT(centre.r, 80) << "0.3 from the light: most of its light";
            EXPECT_GT(side.r, 2);
            EXPECT_LT(side.r, centre.r - 20) << "farther and turned away: less";
        }
        else
        {
            EXPECT_LT(centre.r, 4) << "the sphere lies beyond the light's radius";
        }
    }
}

TEST_F(DeferredPixelTest, FinalPassAppliesTheColourMatrix)
{
    Build(0xFFC04020u); // reddish, so that grey, black and a turned hue all show
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(tePostprocessing*);
        bool (*check)(const Rgb&);
    };
    const Case cases[] = {
        {"as it is", [](tePostprocessing*) {},
         [](const Rgb& p) { return std::abs(p.r - 0xC0) <= 2 && std::abs(p.g - 0x40) <= 2 && std::abs(p.b - 0x20) <= 2; }},
        {"saturation 0", [](tePostprocessing* p) { p->SetSaturation(0.f); },
         [](const Rgb& p) { return p.r > 20 && std::abs(p.r - p.g) <= 2 && std::abs(p.g - p.b) <= 2; }},
        {"brightness 0", [](tePostprocessing* p) { p->SetBrightness(0.f); },
         [](const Rgb& p) { return p.r <= 1 && p.g <= 1 && p.b <= 1; }},
        {"hue turn", [](tePostprocessing* p) { p->SetHue(1.5707964f, true); },
         [](const Rgb& p) { return std::max(p.g, p.b) > p.r + 40; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tePostprocessing* grading = renderer->GetPostprocessing();
        // The grading belongs to the renderer and outlives each case, so it is set back to neutral
        // before the case's own change; otherwise saturation 0 would carry over into the hue case.
        grading->SetBrightness(1.f);
        grading->SetSaturation(1.f);
        grading->SetHue(0.f, true);
        c.apply(grading);
        // Forward, so the unlit diffuse colour reaches the grading and the first case can expect
        // C0, 40, 20 almost exactly.
        Frame(false);
        const Rgb p = Pixel(kCentre, kCentre);
        EXPECT_TRUE(c.check(p)) << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(DeferredPixelTest, TargetsSurviveAForcedDeviceReset)
{
    Build();
    auto* light = new teDirectionalLight();
    light->SetAim(1.f, 0.f, 0.f);
    world->AddEntity(light, ET_LIGHT);
    Frame(true);
    // The pointer is kept across the reset on purpose: the target object lives on and only its
    // device resource is released and created again.
    teRenderTarget* position = renderer->GetScreenViewport()->GetGBuffer()->GetTarget(GBT_POSITION);
    ASSERT_TRUE(position && position->IsValid());

    // The order is fixed: release, reset, create again. Direct3D 9 refuses a reset while
    // default-pool resources are still alive, which is what the ASSERT below relies on.
    renderer->OnDeviceLost();
    EXPECT_FALSE(position->IsValid()) << "default-pool targets are released before the reset";
    ASSERT_EQ(device->LoseAndReset(), D3D_OK) << "nothing of the default pool was left alive";
    renderer->OnDeviceReset();
    EXPECT_TRUE(position->IsValid());

    Frame(true);
    EXPECT_GT(Pixel(Column(-0.7f, 0.f, -0.7f), kCentre).r, 40);
    EXPECT_LT(Pixel(Column(0.7f, 0.f, -0.7f), kCentre).r, 8);

    // The captured frame follows "finalRTPrev" to its new texture.
    renderer->GetScreenViewport()->CaptureFrame();
    Frame(true);
    teTexture* captured = renderer->GetScreenViewport()->GetCapturedFrame();
    ASSERT_NE(captured, nullptr);
    // Compares the textures themselves, since a captured frame still holding the texture from
    // before the reset would differ here.
    EXPECT_EQ(captured->GetTexture(), renderer->GetScreenViewport()->GetPreviousFinalTarget()->GetTexture());
}

TEST_F(DeferredPixelTest, BrokenEffectSkipsItsPassWithoutCrashing)
{
    struct Case
    {
        const char* file;
        bool litSideShows; ///< the final image still shows the lit side
    };
    // Only the directional light and the final composite are needed for the lit side to show;
    // without either one the pixel stays dark, while losing one of the others leaves it lit.
    for (const Case& c : {Case{"ClearGBuffer.fx", true}, Case{"velCompute.fx", true}, Case{"CompositeFinal.fx", false},
                          Case{"postProcessorQuad.fx", true}, Case{"directionalLight.fx", false}})
    {
        SCOPED_TRACE(c.file);
        // Has to be written before Build, so that the scene is built with the broken effect in
        // place.
        dir.Write(std::string("Resources/Shaders/Effects/") + c.file, "technique broken { pass P0 { Nonsense }");
        Build();
        auto* light = new teDirectionalLight();
        light->SetAim(1.f, 0.f, 0.f);
        world->AddEntity(light, ET_LIGHT);
        // The plain frame comes first because motion blur, once enabled, is not switched off again
        // within the case.
        for (bool motionBlur : {false, true})
        {
            if (motionBlur)
                renderer->GetScreenViewport()->EnableMotionBlur();
            Frame(true);
            const unsigned litColumn = Column(-0.7f, 0.f, -0.7f);
            if (c.litSideShows)
                EXPECT_GT(Pixel(litColumn, kCentre).r, 40);
            else
                EXPECT_LT(Pixel(litColumn, kCentre).r, 8);
        }
        // The scene goes before the resource manager is replaced, and the intact effect is copied
        // back so that the next case has just one broken file.
        DropScene();
        std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Resources" / "Shaders" / "Effects" / c.file,
                                   std::filesystem::path(dir.Path()) / "Resources" / "Shaders" / "Effects" / c.file,
                                   std::filesystem::copy_options::overwrite_existing);
        // Emptied first so that the old manager is destroyed before the new one is constructed;
        // reset with a new object alone would do it the other way round. The global pointer is
        // then set to the new manager.
        manager.reset();
        manager.reset(new ResourceManager());
        teSetResourceManager(manager.get());
    }
}
} // namespace

namespace
{
TEST_F(DeferredPixelTest, GBufferTilesShowAndHideFromTheNextFrame)
{
    Build();
    teScreenViewport* viewport = renderer->GetScreenViewport();
    // Layout 0: the normal tile is the second quarter of the bottom rows; away from the sphere
    // it shows the cleared normal (0.5, 0.5, 0.5).
    const unsigned x = kSize / 4 + 2;
    const unsigned y = kSize - 2;
    viewport->SetShowGBuffer(true);
    Frame(true);
    EXPECT_NEAR(Pixel(x, y).g, 0x80, 2) << "the normal tile";
    viewport->SetShowGBuffer(false);
    Frame(true);
    EXPECT_LT(Pixel(x, y).g, 4) << "hidden again";
    EXPECT_FALSE(viewport->GetGBuffer()->IsDebugShown());
}

TEST_F(DeferredPixelTest, ForwardCaptureLeavesTheTargetsInPlace)
{
    Build();
    teScreenViewport* viewport = renderer->GetScreenViewport();
    // Noted before the capture is requested, so that the checks compare against the original
    // arrangement of the two targets.
    teRenderTarget* final = viewport->GetFinalTarget();
    teRenderTarget* previous = viewport->GetPreviousFinalTarget();
    viewport->CaptureFrame();
    Frame(false);
    EXPECT_EQ(viewport->GetFinalTarget(), final) << "a forward frame exchanges nothing";
    EXPECT_EQ(viewport->GetPreviousFinalTarget(), previous);
    Frame(true); // the capture waits for a deferred frame
    EXPECT_EQ(viewport->GetFinalTarget(), final) << "exchanged for the frame and back after it";
    EXPECT_EQ(viewport->GetCapturedFrame()->GetTexture(), previous->GetTexture());
    // Also shows that the last frame really was deferred: a forward frame would leave the unlit
    // diffuse colour here instead of black.
    EXPECT_NEAR(SplitRgb(device->ReadPixel(kCentre, kCentre)).r, 0, 4) << "no light: a black sphere";
}

TEST_F(DeferredPixelTest, CameraInsideAPointLightSwitchesTheCullModeForOneDrawOnly)
{
    Build();
    auto* light = new tePointLight();
    light->SetPosition(0.f, 0.f, -2.5f);
    light->SetRadius(2.5f); // the camera at (0, 0, -5) stands exactly on the sphere
    world->AddEntity(light, ET_LIGHT);
    // Not the Direct3D 9 default, so putting back a fixed default instead of the mode that was
    // found would fail the check below.
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Frame(true);
    // 0 is not a valid cull mode, so a query that wrote nothing cannot pass as D3DCULL_NONE.
    DWORD cull = 0;
    Device()->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE)) << "the mode the draw found comes back";
    EXPECT_FALSE(light->GetChCullMode());
    EXPECT_GT(Pixel(kCentre, kCentre).r, 20) << "lit from inside its volume";
}

TEST_F(DeferredPixelTest, TargetsDumpToTgaFiles)
{
    Build();
    Frame(true);
    teRenderTarget* normal = renderer->GetScreenViewport()->GetGBuffer()->GetTarget(GBT_NORMAL);
    const std::wstring file = normal->SaveToFile();
    EXPECT_EQ(file, L"NormalBuffer_0.000.tga") << "no run timer outside the game: 0 seconds";
    // An 18-byte TGA header and 64 x 64 pixels of 3 bytes come to 12306 bytes, and the file must
    // be larger than that.
    EXPECT_GT(dir.Read("NormalBuffer_0.000.tga").size(), 18u + 64u * 64u * 3u);
    EXPECT_EQ(renderer->GetScreenViewport()->GetGBuffer()->GetTarget(3), nullptr) << "flags are 1, 2, 4, 8";
}

TEST(DebugTiles, LayoutsOfTheClientRectangle)
{
    int tiles[4][4];
    ASSERT_TRUE(teLayoutDebugTiles(0, 1280, 720, false, tiles));
    // Each row is left, top, right, bottom. Four tiles of 1280 / 4 = 320 share the bottom 160
    // rows; with the flag set they move to the top, where their lower edge is 160.
    const int bottom[4][4] = {{0, 560, 320, 720}, {320, 560, 640, 720}, {640, 560, 960, 720}, {960, 560, 1280, 720}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(tiles[i][k], bottom[i][k]) << i << "," << k;
    ASSERT_TRUE(teLayoutDebugTiles(0, 1280, 720, true, tiles));
    EXPECT_EQ(tiles[1][0], 320);
    EXPECT_EQ(tiles[1][3], 160);
    // Layout 1 divides the area into quarters. Odd sizes round down, 1281 / 2 = 640 and 721 / 2 =
    // 360, and the last tile runs to the full width of 1281, so no column is left uncovered.
    ASSERT_TRUE(teLayoutDebugTiles(1, 1281, 721, false, tiles));
    EXPECT_EQ(tiles[3][0], 640);
    EXPECT_EQ(tiles[3][1], 360);
    EXPECT_EQ(tiles[3][2], 1281);
    EXPECT_FALSE(teLayoutDebugTiles(2, 1280, 720, false, tiles)) << "other layouts set no tiles";
}
} // namespace
