// The physics debug picture on the device: contact points as the red billboard, outline edges as
// the green arrow stretched between their ends, and the renderer's physics drawing using them
// once its stand-ins load.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Billboard.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/PhysicsDebugPicture.h"
#include "Engine/Render/ScreenViewport.h"
#include "Tests/Engine/Render/LitSphereScene.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
constexpr unsigned kSize = 256; // the arrows are 0.15 thick: enough pixels to show them whole

// Sets up a camera at distance 3 from the origin with deferred shading off, so that a test can
// draw at z = 0 and read back the pixel under a world point.
class PhysicsDebugPictureTest : public RenderFixture
{
protected:
    PhysicsDebugPictureTest()
        : RenderFixture(kSize, kSize,
                        {"Textures/red.png", "Textures/unknown.png", "Meshes/Debug/vector_ux.x",
                         "Meshes/Debug/vector_ux.png", "Meshes/Debug/no_mesh.x", "Shaders/Effects/general.fx",
                         "Textures/null_diffuse.tga", "Textures/null_normal.tga", "Textures/null_specular.tga"})
    {
    }
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Returning here does not skip the test body, so each test must check for the device
        // again. The camera stays null in that case.
        if (!Device())
            return;
        camera.reset(NewCameraOnTheOrigin(3.f));
        camera->Render();
        renderer->SetCamera(camera.get());
        renderer->DisableDeferredShading();
        // Billboards share one cached camera rotation that outlives a test. Forgetting it makes
        // them take the rotation of this camera.
        teBillboard::ForgetSharedCameraRotation();
    }
    void TearDown() override
    {
        // The renderer holds a plain pointer to the camera, so it is detached before the camera is
        // destroyed, and both happen before the base fixture is torn down.
        if (renderer)
            renderer->SetCamera(nullptr);
        camera.reset();
        RenderFixture::TearDown();
    }
    /// The pixel a world point lands on.
    D3DCOLOR At(float x, float y) const
    {
        D3DXVECTOR3 world(x, y, 0.f), clip;
        // TransformCoord divides by w, so x and y come out in the range -1 to 1 for points in
        // view.
        D3DXVec3TransformCoord(&clip, &world, camera->GetViewProjectionMatrix());
        // Maps -1..1 onto 0..256, so a clip x of 0 is column 128. The y below is negated because
        // pixel rows count downwards while clip y points up.
        const unsigned px = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * kSize);
        const unsigned py = static_cast<unsigned>((0.5f - clip.y * 0.5f) * kSize);
        return device->ReadPixel(px, py);
    }
    // Colours are packed as ARGB, with red in bits 16 to 23 and green in bits 8 to 15.
    static int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    static int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }

    std::unique_ptr<teBasicCamera> camera;
};
} // namespace

TEST_F(PhysicsDebugPictureTest, PointsAreRedMarkersAndLinesGreenArrowsBetweenTheirEnds)
{
    if (!Device())
        TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    tePhysicsDebugPicture* picture = renderer->GetPhysicsDebugPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->IsReady());
    tePhysicsDebugDraw store;
    // A vertical line on the left and a point on the right leave the centre of the picture empty,
    // so each can be sampled without touching the other.
    store.AddLine(D3DXVECTOR2(-0.5f, -0.6f), D3DXVECTOR2(-0.5f, 0.6f));
    store.AddPoint(D3DXVECTOR2(0.5f, 0.f));

    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    renderer->GetScreenViewport()->ApplyCamera();
    // Cleared to opaque black, so a pixel nobody drew reads as zero once its alpha is masked off.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    Device()->BeginScene();
    picture->Draw(store);
    Device()->EndScene();

    const D3DCOLOR point = At(0.5f, 0.f);
    // The limits of 200 and 60 test which colour dominates, without demanding an exact shade.
    EXPECT_GT(Red(point), 200) << std::hex << point;
    EXPECT_LT(Green(point), 60) << std::hex << point;
    const D3DCOLOR line = At(-0.5f, 0.f);
    EXPECT_GT(Green(line), 200) << std::hex << line;
    EXPECT_LT(Red(line), 60) << std::hex << line;
    EXPECT_EQ(At(0.f, 0.f) & 0xFFFFFFu, 0u) << "nothing between them";
    // Steps of 0.05 from -0.55 stay inside the line's ends at -0.6 and 0.6, so a gap anywhere
    // along the arrow would show up.
    for (float y = -0.55f; y < 0.55f; y += 0.05f)
        EXPECT_GT(Green(At(-0.5f, y)), 200) << "the arrow is whole at y " << y;
    EXPECT_EQ(At(-0.5f, 0.85f) & 0xFFFFFFu, 0u) << "the arrow ends at the line's end";
    EXPECT_GT(Green(At(-0.5f, 0.5f)), 200) << "and reaches it";
}
