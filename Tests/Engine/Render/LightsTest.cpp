// Lights without a device: colours, radii, the directional lights' shared objects and the saved
// lines of a point light.
#include <gtest/gtest.h>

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
    light.SetColorBytes(255, 128, 0);
    D3DXVECTOR3 colour;
    light.GetColor(colour);
    EXPECT_FLOAT_EQ(colour.x, 1.f);
    EXPECT_FLOAT_EQ(colour.y, 0.5019608f);
    EXPECT_FLOAT_EQ(colour.z, 0.f);

    EXPECT_FLOAT_EQ(light.GetRadius(), 8.f);
    light.SetRadius(-5.f);
    EXPECT_FLOAT_EQ(light.GetRadius(), 5.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetScale()->x, 5.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetScale()->z, 5.f);

    light.SetPosition(1.f, 2.f, 3.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetPosition()->y, 2.f) << "the volume follows the light";
    light.GetPosition()->x = 7.f; // moved behind the setters' back
    light.Update(0.f);
    EXPECT_FLOAT_EQ(light.GetSphere()->GetPosition()->x, 7.f);
}

TEST(Lights, DirectionalLightsShareOneEffectWhileAnyLives)
{
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), nullptr);
    std::unique_ptr<teDirectionalLight> first(new teDirectionalLight());
    teEffect* shared = teDirectionalLight::GetSharedEffect();
    ASSERT_NE(shared, nullptr);
    std::unique_ptr<teDirectionalLight> second(new teDirectionalLight());
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), shared);
    first.reset();
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), shared) << "one light still uses it";
    EXPECT_EQ(teDirectionalLight::GetDirectionalCount(), 1);
    second.reset();
    EXPECT_EQ(teDirectionalLight::GetSharedEffect(), nullptr);

    teDirectionalLight light;
    EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0.f, 0.f, 0.f)) << "at the origin, aimed at the origin";
    light.SetPosition(1.f, 1.f, 0.f);
    light.SetAim(1.f, -1.f, 4.f);
    EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0.f, -2.f, 4.f)) << "aim - position, not normalised";
    light.Render(); // the effect did not load: nothing is drawn, nothing breaks
}

TEST(Lights, PointLightSavesItsValuesAndLoadsANegativeRadiusAsItsSize)
{
    TempDir dir;
    dir.Enter();
    {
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
    const size_t colour = text.find("<Color>");
    const size_t radius = text.find("<LightRadius>");
    const size_t intensity = text.find("<LightIntensity>");
    const size_t cull = text.find("<ChCullMode>");
    ASSERT_NE(colour, std::string::npos);
    EXPECT_LT(colour, radius);
    EXPECT_LT(radius, intensity);
    EXPECT_LT(intensity, cull);
    dir.Write("light.xml", std::regex_replace(text, std::regex("<LightRadius>"), "<LightRadius>-"));

    tePointLight loaded;
    teFileIO file;
    file.Open("light.xml");
    loaded.Load(file);
    EXPECT_FLOAT_EQ(loaded.GetRadius(), 5.f);
    EXPECT_FLOAT_EQ(loaded.GetIntensity(), 0.75f);
    EXPECT_FLOAT_EQ(loaded.GetColor().y, 0.5f);
    EXPECT_FLOAT_EQ(loaded.GetSphere()->GetPosition()->z, 4.f) << "the volume moved with the loaded position";
    EXPECT_FLOAT_EQ(loaded.GetSphere()->GetScale()->x, 5.f);
    EXPECT_FLOAT_EQ(loaded.GetScale()->y, 5.f);
}
} // namespace
