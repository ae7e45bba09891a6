// The vector arrow's path, vertices, indices, growth and per-arrow buffers; the water and the
// waterfall drawn headless on the real device, without a default skybox, and with effects that
// fail to load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Engine/Core/FilePath.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/Resource.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/VectorArrow.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ModelComponent.h"
#include "Platform/Win32/WideFormat.h"
#include "Tests/Engine/Render/LitSphereScene.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
namespace fs = std::filesystem;
// Side of the square back buffer; the tests read the pixel at its centre, (32, 32).
constexpr unsigned kSize = 64;
// Doubles as the "nothing was drawn" answer: a middle pixel still equal to this colour means no
// triangle changed it.
constexpr D3DCOLOR kClear = 0xFF102030;

// Fixture for drawing single entities at the origin. Effects are not installed here: each drawing
// test picks the project's file or a broken one through InstallEffect.
class WaterArrowTest : public RenderFixture
{
protected:
    WaterArrowTest()
        : RenderFixture(kSize, kSize, {"Textures/unknown.png", "Textures/Volume/NoiseVolume.dds", "Meshes/Debug/no_mesh.x"})
    {
    }
    void SetUp() override
    {
        RenderFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before files are copied.
        if (IsSkipped())
            return;
        // A closed box stands in for the water and waterfall meshes.
        const fs::path crate = fs::path(TE_SOURCE_DIR) / "Resources" / "Meshes" / "Test" / "crate.x";
        const fs::path to = fs::path(dir.Path()) / "Resources" / "Meshes";
        Copy(crate, to / "Water" / "water.x");
        Copy(crate, to / "waterfall" / "waterfall_01.x");
        Copy(crate, to / "waterfall" / "waterfall_02.x");
    }
    void TearDown() override
    {
        // The camera goes before the base class tears down; as a plain member it would otherwise
        // live until the fixture object itself is destroyed, after TearDown.
        camera.reset();
        RenderFixture::TearDown();
    }
    static void Copy(const fs::path& from, const fs::path& to)
    {
        // copy_file does not create missing directories, and without overwrite_existing it would
        // fail on a file that is already there.
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    /// The project's effect under the test's resources; broken: a file that does not compile.
    void InstallEffect(const char* name, bool broken = false)
    {
        const fs::path to = fs::path(dir.Path()) / "Resources" / "Shaders" / "Effects" / name;
        if (broken)
            dir.Write(std::string("Resources/Shaders/Effects/") + name, "technique { this is not an effect");
        else
            Copy(fs::path(TE_SOURCE_DIR) / "Resources" / "Shaders" / "Effects" / name, to);
    }
    /// Clears, draws the entity in one scene, and reads the middle pixel.
    D3DCOLOR DrawAndRead(Entity& entity)
    {
        IDirect3DDevice9* d3d = device->Get();
        // A camera five units in front of the origin, looking at it.
        if (!camera)
        {
            // Made on the first draw and kept, so all draws of one test share the same view and
            // their pixels can be compared.
            camera.reset(NewCameraOnTheOrigin(5.f));
            renderer->SetCamera(camera.get());
        }
        camera->Update(0.016f);
        // Binds the back buffer explicitly, so the clear and the draw go there whatever target was
        // bound before.
        d3d->SetRenderTarget(0, renderer->GetBackBuffer());
        // Depth is reset to the farthest value along with the colour; otherwise the depth left by
        // one draw could reject the pixels of the next.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.f, 0);
        d3d->BeginScene();
        entity.Render();
        d3d->EndScene();
        // The camera looks at the origin, so an object placed there is expected to cover this
        // pixel.
        return device->ReadPixel(kSize / 2, kSize / 2);
    }

    // Empty until the first DrawAndRead of a test.
    std::unique_ptr<teBasicCamera> camera;
};

// Checks the geometry built by the constructor: width 4, duration 2 and 10 segments, hence 11
// points. The path is a straight line lifted by a half ellipse 35 high, plus a random offset, so
// the inner points can only be checked against bounds.
TEST_F(WaterArrowTest, ArrowPathRunsFromStartToExactlyEndWithBoundedJitter)
{
    const D3DXVECTOR3 start(10.f, 5.f, -3.f), end(110.f, 25.f, 17.f);
    teVectorArrow arrow(4.f, start, end, 2.f, 10);
    const auto& points = arrow.GetPoints();
    ASSERT_EQ(points.size(), 11u);
    EXPECT_FLOAT_EQ(points.front().x, start.x);
    EXPECT_FLOAT_EQ(points.front().y, start.y);
    EXPECT_FLOAT_EQ(points.front().z, start.z);
    // Compared exactly, not within a tolerance: the last point must be the given end itself,
    // without jitter or rounding.
    EXPECT_EQ(points.back(), end);
    for (int i = 1; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        // Maps the distance along x to -1..1 around the middle of the 100 long span. For i = 1, t
        // is -0.8 and the lift 35 * 0.6 = 21, which puts the base at (20, 28, -1); the full 35 is
        // reached at i = 5.
        const float t = (i * 10.f - 50.f) / 50.f;
        const D3DXVECTOR3 base(start.x + i * 10.f, start.y + i * 2.f + 35.f * std::sqrt(1.f - t * t), start.z + i * 2.f);
        const D3DXVECTOR3 offset = points[i] - base;
        EXPECT_LE(std::fabs(offset.x), 12.f);
        EXPECT_LE(std::fabs(offset.y), 5.f);
        EXPECT_LE(std::fabs(offset.z), 12.f);
        // The offsets are whole numbers.
        EXPECT_NEAR(offset.x, std::round(offset.x), 1e-3f);
    }

    // Three lanes per point: z +- width / 2, outer white, middle black; u the moment reached,
    // v the previous point's moment; the normal slot the previous point's lane.
    const auto& vertices = arrow.GetVertices();
    ASSERT_EQ(vertices.size(), 33u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        SCOPED_TRACE(i);
        for (int k = -1; k <= 1; ++k)
        {
            // Three vertices per point in the order k = -1, 0, 1; the middle one of point 2 is
            // vertex 7.
            const teWorldVertex& v = vertices[3 * i + k + 1];
            EXPECT_FLOAT_EQ(v.x, points[i].x);
            EXPECT_FLOAT_EQ(v.z, points[i].z + 2.f * k);
            EXPECT_EQ(v.color, k == 0 ? 0xFF000000u : 0xFFFFFFFFu);
            // A duration of 2 over 10 segments gives 0.2 per point, so the last point is reached
            // at 2.0.
            EXPECT_FLOAT_EQ(v.u, i * 0.2f);
            EXPECT_FLOAT_EQ(v.v, i == 0 ? 0.f : (i - 1) * 0.2f);
            // The first point has no predecessor, so its slots for the previous point are zero.
            if (i == 0)
                EXPECT_FLOAT_EQ(v.nz, 0.f);
            else
                EXPECT_FLOAT_EQ(v.nz, points[i - 1].z + 2.f * k);
        }
    }
    const auto& indices = arrow.GetIndices();
    // Each segment has four triangles, two on either side of the middle lane: 10 * 4 * 3 = 120.
    ASSERT_EQ(indices.size(), 120u);
    // The second segment joins point 1 (vertices 3, 4, 5) to point 2 (vertices 6, 7, 8), and its
    // indices start at 12.
    const WORD second[12] = {6, 3, 7, 3, 4, 7, 7, 4, 8, 4, 5, 8};
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(indices[12 + n], second[n]) << n;
    for (WORD index : indices)
        EXPECT_LT(index, vertices.size());
}

TEST_F(WaterArrowTest, ArrowGrowsToItsWholeLength)
{
    teVectorArrow arrow(4.f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0), 2.f, 10);
    EXPECT_EQ(arrow.GetMaxPrimitives(), 40u);
    // The steps add up on one arrow. The counts fit the segments already passed plus the one being
    // entered, four triangles each: at 1.5 that is 7 + 1 = 8 segments, or 32. Time stops at the
    // duration, so the last step changes nothing.
    const struct
    {
        float dt;
        float time;
        unsigned primitives;
    } steps[] = {{0.f, 0.f, 4}, {1.f, 1.f, 24}, {0.5f, 1.5f, 32}, {0.5f, 2.f, 40}, {5.f, 2.f, 40}};
    for (const auto& step : steps)
    {
        arrow.Update(step.dt);
        EXPECT_FLOAT_EQ(arrow.GetTime(), step.time);
        EXPECT_EQ(arrow.GetPrimitiveCount(), step.primitives);
    }
}

TEST_F(WaterArrowTest, ArrowsOwnConsecutivelyNamedBuffersUnloadedWhenTheyDie)
{
    // The counter is static and may have been advanced by other arrows, so the names are worked
    // out from its current value.
    const int first = teVectorArrow::GetArrowCounter();
    auto* a = new teVectorArrow(2.f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(50, 0, 0), 1.f, 4);
    auto* b = new teVectorArrow(2.f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(50, 0, 0), 1.f, 4);
    EXPECT_EQ(teVectorArrow::GetArrowCounter(), first + 2);
    for (int n : {first, first + 1})
    {
        SCOPED_TRACE(n);
        Resource* vertices = manager->Find(RPT_VERTEXLISTS, WinFormatW(L"vectorArrow_%i", n));
        Resource* indices = manager->Find(RPT_INDEXBUFFERS, WinFormatW(L"vectorArrowIB_%i", n));
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        // Four segments make 5 points with 3 vertices each, 15 vertices of 36 bytes; the index
        // buffer takes 12 two-byte indices, 24 bytes, per segment.
        EXPECT_EQ(vertices->GetSize(), 36 * 15);
        EXPECT_EQ(indices->GetSize(), 24 * 4);
    }
    EXPECT_NE(a->GetVertexData(), b->GetVertexData());
    EXPECT_NE(teSharedVertexBuffer(a->GetVertexData()), nullptr);

    // Headless drawing with the project's effect does not disturb anything.
    InstallEffect("VectorArrow.fx");
    teVectorArrow drawn(2.f, D3DXVECTOR3(-1.f, -1.f, 0.f), D3DXVECTOR3(1.f, -1.f, 0.f), 1.f, 4);
    ASSERT_NE(drawn.GetEffect(), nullptr);
    EXPECT_FALSE(drawn.GetEffect()->GetTechniqueNames().empty()) << drawn.GetEffect()->GetErrors();
    drawn.Update(1.f);
    DrawAndRead(drawn);

    // Fetched before the delete, because the arrow cannot be asked for it afterwards; the
    // manager's entry outlives the arrow.
    Resource* aData = a->GetVertexData();
    delete a;
    // The entry stays under its name, its buffer is gone.
    EXPECT_EQ(manager->Find(RPT_VERTEXLISTS, WinFormatW(L"vectorArrow_%i", first)), aData);
    EXPECT_EQ(aData->GetState(), 2);
    // Deleting one arrow must leave the other one's buffer alone.
    EXPECT_TRUE(b->GetVertexData()->IsLoaded());
    delete b;
}

TEST_F(WaterArrowTest, DegenerateArrowsStayFinite)
{
    // Start and end share x: no half circle to draw, a straight (jittered) path instead.
    teVectorArrow vertical(2.f, D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(5, 40, 0), 1.f, 6);
    // The half circle divides by half the x span, which is zero here; a division that slipped
    // through would show up as a NaN or an infinity.
    for (const D3DXVECTOR3& p : vertical.GetPoints())
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // No segments would divide by zero: one is made.
    teVectorArrow none(2.f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), 1.f, 0);
    EXPECT_EQ(none.GetSegments(), 1);
    EXPECT_EQ(none.GetPoints().size(), 2u);
    EXPECT_EQ(none.GetMaxPrimitives(), 4u);
}

TEST_F(WaterArrowTest, WaterUnpacksItsColourAndDrawsWithoutASkybox)
{
    InstallEffect("water.fx");
    // The last argument packs the colour as ARGB while WaterColor holds red, green, blue, alpha:
    // FF gives 1, 80 gives 128 / 255 = 0.50196, and the top byte ends up last.
    teWater water(1.f, 0.5f, 0.f, -1.f, 1.f, 0x80FF8000);
    EXPECT_FLOAT_EQ(water.WaterColor[0], 1.f);
    EXPECT_NEAR(water.WaterColor[1], 0.5019608f, 1e-6f);
    EXPECT_FLOAT_EQ(water.WaterColor[2], 0.f);
    EXPECT_NEAR(water.WaterColor[3], 0.5019608f, 1e-6f);
    ASSERT_NE(water.GetEffect(), nullptr);
    ASSERT_EQ(water.GetEffect()->GetTechniqueNames().size(), 2u) << water.GetEffect()->GetErrors();
    ASSERT_NE(water.GetMesh(), nullptr);
    water.Update(0.25f);
    EXPECT_FLOAT_EQ(water.GetTime(), 0.25f);

    // Forward: a box in front of the camera; no world, so no sky.
    water.Update(0.f);
    EXPECT_NE(DrawAndRead(water), kClear);
    // Deferred: the G-buffer technique runs as well.
    renderer->EnableDeferredShading();
    // The pixel is not compared in this mode; the call only has to run through. Forward shading is
    // restored for the check below.
    DrawAndRead(water);
    renderer->DisableDeferredShading();
    // Hidden: nothing drawn.
    water.Hide();
    // The same water changed this pixel in the forward draw above, so the clear colour now comes
    // from Hide.
    EXPECT_EQ(DrawAndRead(water), kClear);
}

TEST_F(WaterArrowTest, WaterfallDrawsItsChildAndReplacesIt)
{
    InstallEffect("waterfall.fx");
    teWaterfallObject waterfall;
    EXPECT_FLOAT_EQ(waterfall.GetIndexOfRefraction(), 1.309f);
    ASSERT_NE(waterfall.GetEffect(), nullptr);
    ASSERT_EQ(waterfall.GetEffect()->GetTechniqueNames().size(), 1u) << waterfall.GetEffect()->GetErrors();
    teMesh* first = waterfall.GetChild();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsOwnerDriven());
    auto* models = dynamic_cast<teModelComponent*>(waterfall.GetComponent(CT_MODEL));
    ASSERT_NE(models, nullptr);
    // The mesh hangs in the model component as its only child, and GetChild gives access to it.
    ASSERT_EQ(models->GetChildCount(), 1);

    waterfall.Update(0.f);
    // No composited scene exists: the scene texture is unbound and the box still draws.
    EXPECT_NE(DrawAndRead(waterfall), kClear);

    // Both waterfall files are copies of the same box, so this checks the exchange and not a new
    // shape: the count stays at one, and the component and the waterfall must agree on the new
    // child.
    waterfall.SetMesh(teFilePath(L"Resources\\Meshes\\waterfall\\waterfall_02.x"));
    ASSERT_EQ(models->GetChildCount(), 1);
    EXPECT_EQ(models->GetChild(0), waterfall.GetChild());
    EXPECT_TRUE(waterfall.GetChild()->IsLoaded());
    waterfall.Update(0.f);
    EXPECT_NE(DrawAndRead(waterfall), kClear);
}

TEST_F(WaterArrowTest, BrokenEffectsDrawNothingAndDoNotCrash)
{
    // Installed before the objects are built, so each constructor meets an effect that does not
    // compile.
    for (const char* name : {"water.fx", "waterfall.fx", "VectorArrow.fx"})
        InstallEffect(name, true);
    teWater water(1.f, 1.f, 1.f, 0.f, 1.f, 0xFF0000FF);
    water.Update(0.f);
    EXPECT_EQ(DrawAndRead(water), kClear);
    teWaterfallObject waterfall;
    waterfall.Update(0.f);
    EXPECT_EQ(DrawAndRead(waterfall), kClear);
    teVectorArrow arrow(2.f, D3DXVECTOR3(-1.f, -1.f, 0.f), D3DXVECTOR3(1.f, -1.f, 0.f), 1.f, 4);
    // The duration is 1, so this grows the arrow to its whole length and all its triangles are due
    // in the draw.
    arrow.Update(1.f);
    EXPECT_EQ(DrawAndRead(arrow), kClear);
}
} // namespace
