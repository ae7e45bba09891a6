// Lights without a device: colours, radii, the directional lights' shared objects and the saved
// lines of a point light, the depth a point light's reach ends at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Tests/Support/TempDir.h"

namespace
{
TEST(Lights, ColourBytesAndRadius)
{
    tePointLight light;
    // Bytes are scaled by 255, so 128 becomes 128 / 255 = 0.5019608. A divisor of 256 would give
    // 0.5 here and keep 255 from reaching 1.
    light.SetColorBytes(255, 128, 0);
    D3DXVECTOR3 colour;
    light.GetColor(colour);
    EXPECT_FLOAT_EQ(colour.x, 1.f);
    EXPECT_FLOAT_EQ(colour.y, 0.5019608f);
    EXPECT_FLOAT_EQ(colour.z, 0.f);

    // 8 is the radius of a light on which none has been set.
    EXPECT_FLOAT_EQ(light.GetRadius(), 8.f);
    // The sign is dropped on the way in, and the volume sphere takes the same size as its scale. A
    // negative scale would mirror the sphere and turn its faces inside out.
    light.SetRadius(-5.f);
    EXPECT_FLOAT_EQ(light.GetRadius(), 5.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetScale()->x, 5.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetScale()->z, 5.f);

    light.SetPosition(1.f, 2.f, 3.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetPosition()->y, 2.f) << "the volume follows the light";
    // GetPosition hands out the stored vector itself, so this write moves no volume; the Update
    // below has to carry it over.
    light.GetPosition()->x = 7.f; // moved behind the setters' back
    light.Update(0.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetPosition()->x, 7.f);
}

TEST(Lights, DirectionalLightsShareOneEffectWhileAnyLives)
{
    // Holds as long as no directional light is alive elsewhere in the process; one leaked by an
    // earlier test would fail here.
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), nullptr);
    std::unique_ptr<teDirectionalLight> first(new teDirectionalLight());
    teEffect* shared = teDirectionalLight::GetSharedEffect();
    ASSERT_NE(shared, nullptr);
    std::unique_ptr<teDirectionalLight> second(new teDirectionalLight());
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), shared);
    // The light that caused the effect to be made goes first, which shows that the effect's life
    // hangs on the number of lights and not on its first user.
    first.reset();
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), shared) << "one light still uses it";
    EXPECT_EQ(teDirectionalLight::GetDirectionalCount(), 1);
    second.reset();
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), nullptr);

    // The count has been back to zero by now, so this light starts the shared objects afresh.
    teDirectionalLight light;
    EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0.f, 0.f, 0.f)) << "at the origin, aimed at the origin";
    light.SetPosition(1.f, 1.f, 0.f);
    // (1, -1, 4) - (1, 1, 0) = (0, -2, 4), a vector of length sqrt(20), so code that needs a unit
    // direction has to normalise it.
    light.SetAim(1.f, -1.f, 4.f);
    EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0.f, -2.f, 4.f)) << "aim - position, not normalised";
    light.Render(); // the effect did not load: nothing is drawn, nothing breaks
}

TEST(Lights, PointLightSavesItsValuesAndLoadsANegativeRadiusAsItsSize)
{
    TempDir dir;
    dir.Enter();
    {
        // The inner scope ends the saved light and its writer before the file is read and changed.
        tePointLight saved;
        saved.SetPosition(2.f, 3.f, 4.f);
        saved.SetRadius(5.f);
        saved.SetIntensity(0.75f);
        saved.SetColor(0.25f, 0.5f, 1.f);
        teFileIO file;
        file.Create("light.xml");
        saved.Save(file);
        file.EndWrite();
    }
    std::string text = dir.Read("light.xml");
    // The offsets of the opening tags are compared, so the test fixes the order of the lines as
    // well as their presence.
    const size_t colour = text.find("<Color>");
    const size_t radius = text.find("<LightRadius>");
    const size_t intensity = text.find("<LightIntensity>");
    const size_t cull = text.find("<ChCullMode>");
    ASSERT_NE(colour, std::string::npos);
    EXPECT_LT(colour, radius);
    EXPECT_LT(radius, intensity);
    EXPECT_LT(intensity, cull);
    // Puts a minus right after the opening tag, turning the saved 5 into -5 and leaving the other
    // lines as Save wrote them.
    dir.Write("light.xml", std::regex_replace(text, std::regex("<LightRadius>"), "<LightRadius>-"));

    tePointLight loaded;
    teFileIO file;
    file.Open("light.xml");
    // No Update follows, so Load itself must move and scale the volume for the checks below to
    // pass.
    loaded.Load(file);
    EXPECT_FLOAT_EQ(loaded.GetRadius(), 5.f);
    EXPECT_FLOAT_EQ(loaded.GetIntensity(), 0.75f);
    EXPECT_FLOAT_EQ(loaded.GetColor().y, 0.5f);
    EXPECT_FLOAT_EQ(loaded.GetSphere()->GetPosition()->z, 4.f) << "the volume moved with the loaded position";
    EXPECT_FLOAT_EQ(loaded.GetSphere()->GetScale()->x, 5.f);
    EXPECT_FLOAT_EQ(loaded.GetScale()->y, 5.f);
}
// The point light's pass keeps only pixels whose stored depth is at most GetReachDepth: every point
// within the radius must pass (or the picture loses light), and a point well behind the reach
// should not (or the bound spares nothing).
TEST(Lights, ReachDepthPassesEveryPointWithinTheRadiusAndNotTheSceneBehind)
{
    D3DXMATRIX view, projection;
    // The camera looks straight along +z from z = -30, so a point's view depth is simply z + 30,
    // which makes the cases easy to work out by hand.
    const D3DXVECTOR3 eye(3.f, 2.f, -30.f), at(3.f, 2.f, 0.f), up(0.f, 1.f, 0.f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.785f, 16.f / 9.f, 1.f, 500.f);
    // The depth stored for a point, or -1 for one before the near plane (never drawn).
    const auto windowDepth = [&](const D3DXVECTOR3& p, float minZ, float maxZ) {
        D3DXVECTOR4 clip;
        D3DXMATRIX viewProjection = view * projection;
        D3DXVec3Transform(&clip, &p, &viewProjection);
        // With this projection clip.w is the view depth, so the 1 here must stay equal to the near
        // plane given above. The -1 passes any "at most" check, as an undrawn point should. The
        // last term maps 0..1 to the viewport's range: 0.9 in 0.25..0.75 gives 0.25 + 0.9 * 0.5 =
        // 0.7.
        return clip.w < 1.f ? -1.f : minZ + clip.z / clip.w * (maxZ - minZ);
    };
    struct Case
    {
        const char* what;
        D3DXVECTOR3 centre;
        float radius, minZ, maxZ;
    };
    // For "ahead" the centre has view depth 34 and the sphere ends at 42, stored as about 0.97815.
    // The last case puts the centre 3 units before the eye with radius 8, so part of the sphere
    // lies behind the camera while its far end is at depth 11.
    const Case cases[] = {
        {"ahead", {5.f, 1.f, 4.f}, 8.f, 0.f, 1.f},
        {"far off", {-20.f, 10.f, 200.f}, 3.f, 0.f, 1.f},
        {"a viewport depth range", {5.f, 1.f, 4.f}, 8.f, 0.25f, 0.75f},
        {"a negative radius counts as its size", {5.f, 1.f, 4.f}, -8.f, 0.f, 1.f},
        {"the camera within the reach", {3.f, 2.f, -27.f}, 8.f, 0.f, 1.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float reach = tePointLight::GetReachDepth(view, projection, c.minZ, c.maxZ, c.centre, c.radius);
        const float r = std::fabs(c.radius);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j <= 6; ++j)
            {
                // Steps of 30 degrees around and from pole to pole. i = 3, j = 3 gives the
                // direction (0, 0, 1), the deepest point of the sphere for this camera and so the
                // one that tests the bound hardest.
                const float theta = 6.2831853f * i / 12.f, phi = 3.1415926f * j / 6.f;
                const D3DXVECTOR3 onSphere = c.centre + r * D3DXVECTOR3(std::sin(phi) * std::cos(theta), std::cos(phi),
                                                                        std::sin(phi) * std::sin(theta));
                EXPECT_LE(windowDepth(onSphere, c.minZ, c.maxZ), reach) << i << ", " << j;
            }
        // A tenth of the radius past the far end must already fail: for "ahead" that is depth
        // 42.8, stored as about 0.97859, which leaves the reach a narrow gap to fall in.
        EXPECT_GT(windowDepth(c.centre + D3DXVECTOR3(0.f, 0.f, 1.1f * r), c.minZ, c.maxZ), reach)
            << "the scene behind the reach is kept";
    }
    // A light behind the camera leaves nothing out.
    EXPECT_FLOAT_EQ(tePointLight::GetReachDepth(view, projection, 0.f, 1.f, eye - D3DXVECTOR3(0.f, 0.f, 50.f), 8.f),
                    1.f);
}
} // namespace
