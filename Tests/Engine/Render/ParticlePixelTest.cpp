// Particles drawn on the real device and read back headless: every preset puts sprites on the
// screen through its effect, and the general effect moves a particle to start + v age + a age^2
// and fades its colour by age / lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Tests/Support/RenderFixture.h"

namespace
{

// Renders particle entities into a 64 x 64 back buffer and judges them by counting or sampling
// pixels. The fixture holds a seeded generator, a camera and the last image. A test builds a
// system or a single emitter, advances it with Update and calls Draw, which clears, renders and
// refills the image through ReadBack; Project then gives the coordinates that Pixel looks up. The
// image is that of the latest Draw, so samples must be taken before the next one.
constexpr unsigned kSize = 64;
constexpr float kFrame = 1.f / 60.f;

class ParticlePixelTest : public RenderFixture
{
protected:
    ParticlePixelTest()
        : RenderFixture(kSize, kSize,
                        {"Textures/unknown.png", "Textures/flare.tga", "Textures/spark.tga",
                         "Textures/cloudParticle.png", "Shaders/Effects/GeneralParticle.fx",
                         "Shaders/Effects/PlayerParticle.fx", "Shaders/Effects/Enemy1Particle.fx",
                         "Shaders/Effects/BlackyHole.fx"})
    {
    }

    void SetUp() override
    {
        // Installed ahead of the skip check, so the reset to nullptr in TearDown matches it on a
        // skipped run too.
        teSetParticleRandom(&random);
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        camera.reset(new teBasicCamera(CT_AIM)); // at (0, 2, -5) looking at the origin
        camera->Update(0.f);
        renderer->SetCurrentCamera(camera.get());
    }

    void TearDown() override
    {
        // Released here because the member would otherwise live until the fixture object is
        // destroyed, after RenderFixture::TearDown has run.
        camera.reset();
        RenderFixture::TearDown();
        teSetParticleRandom(nullptr);
    }

    /// Clears the back buffer to black, draws the entity and returns the number of lit pixels.
    int Draw(Entity* entity)
    {
        IDirect3DDevice9* d = Device();
        d->SetRenderTarget(0, renderer->GetBackBuffer());
        // Depth is cleared along with colour, so what an earlier Draw left there cannot reject
        // this one's sprites.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
        d->BeginScene();
        entity->Render();
        d->EndScene();
        ReadBack();
        int lit = 0;
        // The top byte of X8R8G8B8 carries no defined value; unmasked, it could make a black pixel
        // count as lit.
        for (uint32_t pixel : pixels)
            lit += (pixel & 0x00FFFFFFu) != 0 ? 1 : 0;
        return lit;
    }

    /// The whole back buffer into pixels (0xXXRRGGBB, top row first).
    void ReadBack()
    {
        IDirect3DDevice9* d = Device();
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system-memory surface of the target's size and format.
        // ASSERT_EQ compiles only in a function returning void, so the image goes into a member
        // instead of a return value.
        ASSERT_EQ(d->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        // Zeroed first, so a failed read leaves black and not the previous image.
        pixels.assign(kSize * kSize, 0u);
        D3DLOCKED_RECT locked;
        if (d->GetRenderTargetData(renderer->GetBackBuffer(), copy) == D3D_OK &&
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            // Copied row by row because Pitch may be larger than the 256 bytes of a 64-pixel row.
            for (unsigned y = 0; y < kSize; ++y)
                std::memcpy(&pixels[y * kSize], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSize * 4);
            copy->UnlockRect();
        }
        else
            ADD_FAILURE() << "the back buffer cannot be read";
        copy->Release();
    }

    // Both coordinates must be below kSize; the index is row-major, so (32, 32) reads element
    // 2080.
    uint32_t Pixel(unsigned x, unsigned y) const { return pixels[y * kSize + x] & 0x00FFFFFFu; }

    /// The pixel a world point lands on.
    void Project(const D3DXVECTOR3& world, unsigned* x, unsigned* y) const
    {
        D3DXVECTOR3 ndc;
        // Includes the divide by w, giving -1 to 1 across the view. The y axis is flipped below
        // since rows count downwards: (0, 0) lands on pixel (32, 32). The point must be in view,
        // as a negative result does not fit an unsigned.
        D3DXVec3TransformCoord(&ndc, &world, camera->GetViewProjectionMatrix());
        *x = static_cast<unsigned>((ndc.x * 0.5f + 0.5f) * kSize);
        *y = static_cast<unsigned>((0.5f - ndc.y * 0.5f) * kSize);
    }

    std::vector<uint32_t> pixels;
    teRandom random{2024u};
    std::unique_ptr<teBasicCamera> camera;
};

TEST_F(ParticlePixelTest, EveryPresetDrawsItsSprites)
{
    struct Case
    {
        const char* name;
        // Returns a new system that the caller owns. Construction waits until the loop calls it,
        // so one system at a time exists.
        std::function<ParticleSystem*()> make;
    };
    const Case cases[] = {
        {"Explosion", [] { return new ParticleSystemExplosion(); }},
        {"Player", [] { return new ParticleSystemPlayer(); }},
        {"PlayerProjectile", [] { return new ParticleSystemPlayerProjectile(); }},
        {"FireEnemy", [] { return new ParticleSystemFireEnemy(); }},
        {"SpiralExplosion", [] { return new ParticleSystemSpiralExplosion(); }},
        {"FireBall", [] { return new ParticleSystemFireBall(); }},
        {"IceBall", [] { return new ParticleSystemIceBall(); }},
        {"IceExplosion", [] { return new ParticleSystemIceExplosion(); }},
        {"IceEnemy", [] { return new ParticleSystemIceEnemy(); }},
        {"Wall", [] { return new ParticleSystemWall(); }},
        {"MetalSparks", [] { return new ParticleSystemMetalSparks(); }},
        {"Trail", [] { return new ParticleSystemTrail(); }},
        {"Blacky", [] { return new ParticleSystemBlacky(); }},
        {"Window", [] { return new ParticleSystemWindow(); }},
        {"Splash", [] { return new ParticleSystemSplash(); }},
        {"DarknessEnemy", [] { return new ParticleSystemDarknessEnemy(); }},
        {"Beam",
         [] {
             auto* beam = new ParticleSystemBeam();
             beam->BuildBeam(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(1.f, 1.f, 0.f), 20.f);
             return beam;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ParticleSystem> system(c.make());
        // Also shows that the cleared buffer reads back black, so pixels lit later come from the
        // particles.
        EXPECT_EQ(Draw(system.get()), 0) << "nothing before the first update";
        for (int i = 0; i < 6; ++i)
            system->Update(kFrame);
        // A missing buffer or effect ends the test here, which keeps it apart from a system that
        // has both and still draws nothing.
        ASSERT_NE(system->GetEmitter(0)->GetVertexBuffer(), nullptr);
        ASSERT_NE(system->GetEmitter(0)->GetEffectResource(), nullptr);
        EXPECT_GT(Draw(system.get()), 0);
        system->Hide();
        EXPECT_EQ(Draw(system.get()), 0) << "a hidden system draws nothing";
    }
}

/// A sphere emitter of flare sprites through the general effect, blended; the test shapes it.
void FlareEmitter(SphereEmitter& e)
{
    // Goes first so the defaults cannot overwrite the settings after it. A test's own settings
    // belong between this function and EmitOne, which builds the emitter.
    e.SetDefaults();
    e.GpuBuffer = 1;
    e.SetTexture(L"Resources\\Textures\\flare.tga");
    e.SetEffect(L"Resources\\Shaders\\Effects\\GeneralParticle.fx");
    e.SetTechnique("Blend");
}

/// The emitter built and emitting its first particle: one a second for a second.
void EmitOne(SphereEmitter& e)
{
    e.Rate = 1.f;
    // Must be set before Build, which fixes the capacity. One record always stays free, so 1 here
    // would never give a live particle.
    e.MaxNumber = 4;
    e.Build();
    e.StartEmitting();
    e.Update(1.f);
}

TEST_F(ParticlePixelTest, TheEffectMovesAndFadesTheParticleByItsAge)
{
    SphereEmitter e;
    FlareEmitter(e);
    e.SetDirection(1.f, 0.f, 0.f);
    // No spread, and equal speed limits below, make the velocity exactly (2, 0, 0) whatever the
    // generator draws.
    e.SetAngle(0.f, 0.f, 0.f);
    e.SetSpeed(2.f, 2.f);
    e.SetAcceleration(0.f, 4.f, 0.f);
    // With a lifetime of 1 the age is also the fade fraction, so age 0.5 means halfway.
    e.SetDuration(1.f, 1.f);
    e.SetSize(0.6f, 0.6f);
    e.SetColors(D3DXCOLOR(1.f, 0.f, 0.f, 1.f), D3DXCOLOR(1.f, 0.f, 0.f, 1.f), D3DXCOLOR(0.f, 0.f, 1.f, 1.f),
                D3DXCOLOR(0.f, 0.f, 1.f, 1.f));
    EmitOne(e); // one particle at the origin, age 0
    ASSERT_EQ(e.GetLiveCount(), 1);
    e.StopEmitting();
    e.Update(0.5f); // age 0.5: at (2 x 0.5, 4 x 0.25, 0) = (1, 1, 0), halfway from red to blue

    ASSERT_GT(Draw(&e), 0);
    unsigned x, y;
    Project(D3DXVECTOR3(1.f, 1.f, 0.f), &x, &y);
    const uint32_t there = Pixel(x, y);
    const int r = (there >> 16) & 0xFF, g = (there >> 8) & 0xFF, b = there & 0xFF;
    EXPECT_GT(r, 60) << std::hex << there;
    EXPECT_GT(b, 60) << std::hex << there;
    EXPECT_NEAR(r, b, 8) << "halfway between the colours";
    EXPECT_EQ(g, 0);
    // The second point is where the particle would be without acceleration. Both lie at least 1
    // unit from (1, 1, 0), out of reach of a sprite of size 0.6.
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(1.f, 0.f, 0.f)})
    {
        Project(p, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0u) << "neither the start nor the start + v age";
    }
}

TEST_F(ParticlePixelTest, TheColourMaskScalesEachChannelOfTheDrawnParticles)
{
    SphereEmitter e;
    FlareEmitter(e);
    e.SetSpeed(0.f, 0.f);
    e.SetDuration(10.f, 10.f);
    e.SetSize(0.8f, 0.8f);
    // Half grey leaves headroom: a red mask of 2 gives 0.5 x 2 = 1, where white would already be
    // at the limit.
    const D3DXCOLOR grey(0.5f, 0.5f, 0.5f, 1.f);
    e.SetColors(grey, grey, grey, grey);
    EmitOne(e); // one particle resting at the origin
    ASSERT_EQ(e.GetLiveCount(), 1);
    EXPECT_EQ(e.ColorMask, D3DXCOLOR(1.f, 1.f, 1.f, 1.f)) << "white at construction";
    unsigned x, y;
    Project(D3DXVECTOR3(0.f, 0.f, 0.f), &x, &y);

    struct Case
    {
        const char* name;
        D3DXCOLOR mask;
        bool red, green, blue;
    };
    // Zero alpha expects all three channels dark although their own factors are 1, because the
    // sprite is blended by its alpha over black.
    const Case cases[] = {
        {"white", D3DXCOLOR(1.f, 1.f, 1.f, 1.f), true, true, true},
        {"no red", D3DXCOLOR(0.f, 1.f, 1.f, 1.f), false, true, true},
        {"green only", D3DXCOLOR(0.f, 1.f, 0.f, 1.f), false, true, false},
        {"no alpha", D3DXCOLOR(1.f, 1.f, 1.f, 0.f), false, false, false},
    };
    int plainRed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        e.ColorMask = c.mask;
        // No Update runs between the draws, so the mask alone differs from case to case.
        Draw(&e);
        const uint32_t there = Pixel(x, y);
        const int r = (there >> 16) & 0xFF, g = (there >> 8) & 0xFF, b = there & 0xFF;
        EXPECT_EQ(r > 0, c.red) << std::hex << there;
        EXPECT_EQ(g > 0, c.green) << std::hex << there;
        EXPECT_EQ(b > 0, c.blue) << std::hex << there;
        // The white case supplies the reference for the brightening check below; without it
        // plainRed would stay 0 and any red at all would pass.
        if (c.mask == D3DXCOLOR(1.f, 1.f, 1.f, 1.f))
            plainRed = r;
    }
    // A channel above 1 brightens it.
    e.ColorMask = D3DXCOLOR(2.f, 1.f, 1.f, 1.f);
    Draw(&e);
    EXPECT_GT(static_cast<int>((Pixel(x, y) >> 16) & 0xFF), plainRed);
    // The records keep their colours: the mask is applied where they are drawn.
    EXPECT_NEAR(e.GetParticles()[0].startColor.r, 0.5f, 0.01f);
}

TEST_F(ParticlePixelTest, AResetRecreatesTheBufferAndTheParticlesGoOn)
{
    ParticleSystemIceEnemy system;
    for (int i = 0; i < 30; ++i)
        system.Update(kFrame);
    ParticleEmitter* e = system.GetEmitter(0);
    const int live = e->GetLiveCount();
    // Has to precede the reset: Direct3D 9 refuses to reset a device while default-pool resources
    // are still held.
    renderer->OnDeviceLost();
    EXPECT_EQ(e->GetVertexBuffer(), nullptr);
    ASSERT_EQ(device->LoseAndReset(), D3D_OK);
    renderer->OnDeviceReset();
    EXPECT_NE(e->GetVertexBuffer(), nullptr);
    EXPECT_EQ(e->GetLiveCount(), live);
    // Drawn without another Update, so the new buffer must be filled from the particle records
    // that outlived the reset.
    EXPECT_GT(Draw(&system), 0);
}

} // namespace
