// The sky in a deferred frame on the real device, read back headless: a skybox of one known
// colour behind the lit sphere shows that colour where no geometry covers it, whatever lights the
// scene (no light reaches the sky), while the sphere in front keeps its own lighting; with and
// without motion blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Texture.h"
#include "Tests/Engine/Render/LitSphereScene.h"

namespace
{
constexpr unsigned kCentre = 32;
constexpr D3DCOLOR kSkyColour = 0xFF2060C0u;

class DeferredSkyPixelTest : public LitSphereScene
{
protected:
    /// The scene with a default skybox whose six faces are the sky colour.
    void BuildWithSky()
    {
        Build();
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y)
            std::fill_n(reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch), 8,
                        kSkyColour);
        texture->UnlockRect(0);
        m_skySource = new teTexture();
        m_skySource->Adopt(L"skySource", texture, 256, true, true);
        auto* sky = new teSkybox();
        sky->MakeCubeFromTexture(m_skySource);
        world->AddEntity(sky, ET_SKYBOX);
        ASSERT_EQ(world->GetDefaultSkybox(), sky);
    }

    /// The scene, then the sky's source texture (the skybox goes with the world before it).
    void DropSceneAndSky()
    {
        DropScene();
        if (m_skySource)
        {
            m_skySource->Unload(true);
            delete m_skySource;
            m_skySource = nullptr;
        }
    }

    void TearDown() override
    {
        DropSceneAndSky();
        LitSphereScene::TearDown();
    }

    static bool IsSky(const Rgb& p)
    {
        const Rgb sky = SplitRgb(kSkyColour);
        return std::abs(p.r - sky.r) <= 3 && std::abs(p.g - sky.g) <= 3 && std::abs(p.b - sky.b) <= 3;
    }

private:
    teTexture* m_skySource = nullptr;
};

TEST_F(DeferredSkyPixelTest, TheSkyShowsItsColourBehindTheLitSphere)
{
    struct Case
    {
        const char* name;
        void (*addLight)(teWorld*);
        bool sphereLit; ///< the side facing the light shows light
    };
    const Case cases[] = {
        {"no light", [](teWorld*) {}, false},
        {"directional light",
         [](teWorld* w) {
             auto* light = new teDirectionalLight();
             light->SetAim(1.f, 0.f, 0.f); // the -x side faces it
             w->AddEntity(light, ET_LIGHT);
         },
         true},
        {"point light around the sphere",
         [](teWorld* w) {
             auto* light = new tePointLight();
             light->SetPosition(-1.6f, 0.f, -0.8f);
             light->SetRadius(3.f); // its volume covers sky on both sides of the sphere
             w->AddEntity(light, ET_LIGHT);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DropSceneAndSky();
        BuildWithSky();
        c.addLight(world.get());
        for (bool motionBlur : {false, true})
        {
            SCOPED_TRACE(motionBlur ? "motion blur" : "no motion blur");
            if (motionBlur)
                renderer->GetScreenViewport()->EnableMotionBlur();
            else
                renderer->GetScreenViewport()->DisableMotionBlur();
            Frame(true);
            Frame(true); // the second frame has a previous view for the velocities
            for (unsigned corner : {2u, kSize - 3u})
            {
                const Rgb p = Pixel(corner, corner);
                EXPECT_TRUE(IsSky(p)) << "at " << corner << ": " << p.r << " " << p.g << " " << p.b;
            }
            const Rgb beside = Pixel(Column(-1.4f, 0.f, 0.f), kCentre);
            EXPECT_TRUE(IsSky(beside)) << "beside the sphere, inside any light's reach: " << beside.r << " "
                                       << beside.g << " " << beside.b;

            // The sphere covers the sky: grey lit on the side facing the light, dark on the other.
            const Rgb lit = Pixel(Column(-0.7f, 0.f, -0.7f), kCentre);
            const Rgb dark = Pixel(Column(0.7f, 0.f, -0.7f), kCentre);
            EXPECT_FALSE(IsSky(lit));
            EXPECT_LT(dark.b, 8) << "the side turned away is dark, not sky";
            if (c.sphereLit)
            {
                EXPECT_GT(lit.r, 40);
                EXPECT_NEAR(lit.r, lit.b, 3) << "grey light on the grey sphere, no sky mixed in";
            }
            else
            {
                EXPECT_LT(lit.b, 8);
            }
        }
    }
}

TEST_F(DeferredSkyPixelTest, AForwardFrameStillShowsTheSky)
{
    BuildWithSky();
    Frame(false);
    EXPECT_TRUE(IsSky(Pixel(2u, 2u)));
    EXPECT_NEAR(Pixel(kCentre, kCentre).r, 0x80, 2) << "the sphere in front, unlit forward";
}
} // namespace
