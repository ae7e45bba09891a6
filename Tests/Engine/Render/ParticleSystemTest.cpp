// Particle systems without a device: emitters following the system, the system record, beams,
// restarts, the presets' populations, and the lifetime that removes a system from its world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/Random.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{

constexpr float kFrame = 1.f / 60.f;
constexpr float kHalfPi = 1.5707964f;

// The particle code draws its random numbers from the generator set here. GoogleTest builds a new
// fixture for each test, so every test starts from seed 77 and the populations checked below do
// not depend on which tests ran before.
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { teSetParticleRandom(&random); }
    // The generator is a member of the fixture, so the particle code must let go of it before the
    // fixture is destroyed.
    void TearDown() override { teSetParticleRandom(nullptr); }

    // Runs a writer that prints to a FILE* and returns what it printed, so records can be compared
    // as strings. The temporary file disappears when it is closed.
    static std::string Written(const std::function<void(FILE*)>& write)
    {
        FILE* f = std::tmpfile();
        write(f);
        // A stream that was written to must be flushed or repositioned before it is read. The
        // rewind also puts the reading at the first byte.
        std::fflush(f);
        std::rewind(f);
        std::string text;
        // The character is held in an int so that EOF stays distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }

    // Makes an emitter that is ready to run: defaults first, then the build, then the start. The
    // tests pass the raw pointer to AddEmitter and do not delete it themselves.
    static SphereEmitter* Emitter()
    {
        SphereEmitter* e = new SphereEmitter();
        e->SetDefaults();
        e->Build();
        e->StartEmitting();
        return e;
    }

    teRandom random{77u};
};

// Two emitters under one system differ only in KeepOrientation and in their starting rotation, so
// each expectation shows which rule placed the emitter.
TEST_F(ParticleSystemTest, EmittersFollowTheSystemOnlyWhenItMoves)
{
    ParticleSystem system;
    // An index past the last emitter gives null: 0 on an empty system here, and 2 on a system of
    // two below.
    EXPECT_EQ(system.GetEmitter(0), nullptr);
    SphereEmitter* turned = Emitter();
    SphereEmitter* kept = Emitter();
    kept->KeepOrientation = true;
    kept->SetRotation(0.3f, 0.f, 0.f);
    system.AddEmitter(turned);
    system.AddEmitter(kept);
    EXPECT_EQ(system.GetEmitter(1), kept);
    EXPECT_EQ(system.GetEmitter(2), nullptr);

    // With the system at (5, 5, 0) and turned a quarter turn about z, the offset (1, 0, 0) becomes
    // (0, 1, 0). The turned emitter therefore lands at (5, 6, 0), while the other adds the offset
    // as it is and lands at (6, 5, 0).
    system.SetOffset(1.f, 0.f, 0.f);
    system.SetPosition(5.f, 5.f, 0.f);
    system.SetRotation(0.f, 0.f, kHalfPi);
    system.Update(kFrame);
    EXPECT_NEAR(turned->GetPosition()->x, 5.f, 1e-5f);
    EXPECT_NEAR(turned->GetPosition()->y, 6.f, 1e-5f) << "the offset turns with the system";
    EXPECT_FLOAT_EQ(turned->GetRotation()->z, kHalfPi);
    EXPECT_EQ(*kept->GetPosition(), D3DXVECTOR3(6.f, 5.f, 0.f)) << "keep-orientation takes the plain offset";
    EXPECT_EQ(*kept->GetRotation(), D3DXVECTOR3(0.3f, 0.f, 0.f));
    // Update clears the dirty flag once the emitters have been placed, and the next step relies on
    // that.
    EXPECT_FALSE(system.IsDirty());

    // An emitter moved by hand keeps its place as long as the system is clean, because Update
    // places emitters only after the system has moved.
    turned->SetPosition(-1.f, -1.f, -1.f);
    system.Update(kFrame);
    EXPECT_EQ(*turned->GetPosition(), D3DXVECTOR3(-1.f, -1.f, -1.f)) << "the system did not move";
    // The move marks the system dirty again, so the hand-set position is overwritten: the turned
    // offset (0, 1, 0) added to (7, 5, 0) gives (7, 6, 0).
    system.SetPositionX(7.f, true);
    system.Update(kFrame);
    EXPECT_NEAR(turned->GetPosition()->x, 7.f, 1e-5f);
    EXPECT_NEAR(turned->GetPosition()->y, 6.f, 1e-5f);

    system.KillEmitters();
    EXPECT_FALSE(turned->IsActive());
    EXPECT_FALSE(kept->IsActive());
}

TEST_F(ParticleSystemTest, TheRecordIsTheSystemsFollowedByEachEmittersWithNothingBetween)
{
    ParticleSystem system;
    SphereEmitter* a = Emitter();
    SphereEmitter* b = Emitter();
    b->SetAcceleration(0.f, -9.f, 0.f);
    system.AddEmitter(a);
    system.AddEmitter(b);
    // The expected tail comes from the emitters' own writer. This test therefore fixes the
    // system's header, the order of the emitters and the lack of a separator, but not the format
    // of an emitter's record.
    const std::string records = Written([&](FILE* f) { a->WriteParameters(f); }) +
                                Written([&](FILE* f) { b->WriteParameters(f); });
    EXPECT_EQ(Written([&](FILE* f) { system.WriteText(f); }),
              "<Offset0.000000,0.000000,0.000000,EmitterSize2,UseOffset0>" + records);

    // A non-zero offset turns UseOffset from 0 to 1, and the third emitter raises EmitterSize to
    // 3.
    system.SetOffset(1.5f, -2.f, 0.25f);
    system.AddEmitter(Emitter());
    const std::string text = Written([&](FILE* f) { system.WriteText(f); });
    // The header ends at the first '>', so the text is cut just after it and the nine characters
    // that follow must already belong to the first emitter.
    EXPECT_EQ(text.substr(0, text.find('>') + 1), "<Offset1.500000,-2.000000,0.250000,EmitterSize3,UseOffset1>");
    EXPECT_EQ(text.substr(text.find('>') + 1, 9), "Direction");
}

TEST_F(ParticleSystemTest, BeamLaysItsParticlesAlongTheLineInTheFirstFrame)
{
    ParticleSystemBeam beam;
    // The length is taken in the xy plane: sqrt(3*3 + 4*4) = 5, whatever the z of 5. At a density
    // of 2 per unit that makes 5 * 2 = 10 particles.
    beam.BuildBeam(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(3.f, 4.f, 5.f), 2.f);
    ASSERT_EQ(beam.GetEmitterCount(), 1u);
    auto* e = static_cast<teParametricEmitter*>(beam.GetEmitter(0));
    EXPECT_FLOAT_EQ(e->TMax, 5.f) << "z is ignored";
    EXPECT_FLOAT_EQ(e->GetRotation()->z, std::atan2(4.f, 3.f));
    EXPECT_EQ(e->GetParticlesLeft(), 10);
    EXPECT_EQ(e->MaxNumber, 10);
    beam.Update(kFrame);
    // A maximum of 10 yields 9 live particles, the same limit of one below capacity that the
    // presets are held to further down.
    EXPECT_EQ(e->GetLiveCount(), 9);
    for (int i = 0; i < 9; ++i)
    {
        // Positions are in the emitter's own space: x runs along the beam from 0 up to 5 and y
        // stays 0, although the line itself climbs to y = 4. The emitter's z rotation is what
        // turns them onto the line.
        const ParticleVertex& p = e->GetParticles()[i];
        EXPECT_GE(p.position.x, 0.f);
        EXPECT_LT(p.position.x, 5.f);
        EXPECT_EQ(p.position.y, 0.f);
    }

    // A broken density makes an empty beam, not a huge one.
    ParticleSystemBeam broken;
    broken.BuildBeam(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(1.f, 0.f, 0.f), std::nanf(""));
    broken.Update(kFrame);
    // The emitter is dereferenced here, so even a beam with a NaN density must have created one.
    EXPECT_EQ(broken.GetEmitter(0)->GetLiveCount(), 0);
}

TEST_F(ParticleSystemTest, RestartEmptiesAndStartsAgainWithoutRebuilding)
{
    ParticleSystemMetalSparks sparks;
    ParticleEmitter* e = sparks.GetEmitter(0);
    for (int i = 0; i < 10; ++i)
        sparks.Update(kFrame);
    // Without live particles at this point, the zero expected after the restart would prove
    // nothing.
    ASSERT_GT(e->GetLiveCount(), 0);
    const ParticleVertex* array = e->GetParticles();
    // Emission is stopped first so that the later IsEmitting check shows that Restart itself
    // switches it on again.
    sparks.StopEmitting();
    EXPECT_FALSE(e->IsEmitting());
    sparks.Restart();
    EXPECT_EQ(e->GetLiveCount(), 0);
    EXPECT_TRUE(e->IsEmitting());
    // The same array address means the restart reused the particle storage instead of allocating
    // it anew.
    EXPECT_EQ(e->GetParticles(), array);
    sparks.Update(kFrame);
    // One frame at 1500 a second is 1500 / 60 = 25 particles, with one either way for rounding.
    EXPECT_NEAR(e->GetLiveCount(), 25, 1) << "1500 a second";
}

// Each preset is run for its own number of frames and must then hold a live count within its
// range. The seeded generator keeps those counts repeatable.
TEST_F(ParticleSystemTest, PresetsEmitAtOnceAndStayWithinTheirCapacities)
{
    struct Case
    {
        const char* name;
        std::function<ParticleSystem*()> make;
        // The number of emitters the constructor alone must create; no further set-up call is made
        // on the preset.
        unsigned emitters;
        int frames;
        int liveMin, liveMax; ///< first emitter's live count after the frames
    };
    // Equal bounds demand an exact count, and a range leaves room where the count varies. Frames
    // are sixtieths of a second, so 30 is half a second and 900 is fifteen seconds.
    const Case cases[] = {
        {"Explosion", [] { return new ParticleSystemExplosion(); }, 2, 30, 9, 9},
        {"Player", [] { return new ParticleSystemPlayer(); }, 1, 400, 78, 79},
        {"PlayerProjectile", [] { return new ParticleSystemPlayerProjectile(); }, 1, 60, 18, 18},
        {"FireEnemy", [] { return new ParticleSystemFireEnemy(); }, 1, 60, 191, 191},
        {"SpiralExplosion", [] { return new ParticleSystemSpiralExplosion(); }, 1, 30, 9, 9},
        {"FireBall", [] { return new ParticleSystemFireBall(); }, 1, 60, 15, 18},
        {"IceBall", [] { return new ParticleSystemIceBall(); }, 1, 60, 22, 27},
        {"IceExplosion", [] { return new ParticleSystemIceExplosion(); }, 1, 20, 255, 255},
        {"IceEnemy", [] { return new ParticleSystemIceEnemy(); }, 1, 900, 195, 205},
        {"Wall", [] { return new ParticleSystemWall(); }, 1, 60, 195, 201},
        {"MetalSparks", [] { return new ParticleSystemMetalSparks(); }, 1, 60, 830, 980},
        {"Trail", [] { return new ParticleSystemTrail(); }, 2, 60, 110, 112},
        {"Blacky", [] { return new ParticleSystemBlacky(); }, 2, 60, 740, 755},
        {"Window", [] { return new ParticleSystemWindow(); }, 1, 10, 128, 128},
        {"Splash", [] { return new ParticleSystemSplash(); }, 1, 60, 38, 40},
        {"DarknessEnemy", [] { return new ParticleSystemDarknessEnemy(); }, 1, 60, 22, 27},
    };
    for (const Case& c : cases)
    {
        // Names the preset in every failure message of this pass. An ASSERT that fails leaves the
        // whole test, so the presets after it are not run.
        SCOPED_TRACE(c.name);
        std::unique_ptr<ParticleSystem> system(c.make());
        ASSERT_EQ(system->GetEmitterCount(), c.emitters);
        for (unsigned i = 0; i < c.emitters; ++i)
        {
            EXPECT_TRUE(system->GetEmitter(i)->IsBuilt());
            EXPECT_TRUE(system->GetEmitter(i)->IsEmitting());
        }
        for (int f = 0; f < c.frames; ++f)
        {
            system->Update(kFrame);
            // The limit is checked on every emitter after every frame, because a peak in the
            // middle of the run would not show in the final count.
            for (unsigned i = 0; i < c.emitters; ++i)
            {
                const ParticleEmitter* e = system->GetEmitter(i);
                ASSERT_LE(e->GetLiveCount(), e->GetCapacity() - 1);
            }
        }
        const int live = system->GetEmitter(0)->GetLiveCount();
        EXPECT_GE(live, c.liveMin);
        EXPECT_LE(live, c.liveMax);
        EXPECT_NE(system->GetEmitter(0)->GetTexturePath().find(L"Resources\\Textures\\"), std::wstring::npos);
    }
}

// The registry returns a new entity that the caller owns, and the dynamic casts prove its concrete
// type, since a wrong class would give null.
TEST_F(ParticleSystemTest, TheRegistryMakesEmittersAndSystemsByName)
{
    std::unique_ptr<Entity> sphere(teCreateEntity("SphereEmitter"));
    EXPECT_NE(dynamic_cast<SphereEmitter*>(sphere.get()), nullptr);
    std::unique_ptr<Entity> volume(teCreateEntity("VolumetricEmitter"));
    EXPECT_NE(dynamic_cast<ParticleEmitterVolumetric*>(volume.get()), nullptr);
    std::unique_ptr<Entity> explosion(teCreateEntity("ParticleSystemExplosion"));
    auto* system = dynamic_cast<ParticleSystemExplosion*>(explosion.get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetEmitterCount(), 2u);
    EXPECT_TRUE(system->GetEmitter(0)->IsEmitting());
    std::unique_ptr<Entity> beam(teCreateEntity("ParticleSystemBeam"));
    ASSERT_NE(dynamic_cast<ParticleSystemBeam*>(beam.get()), nullptr);
    // Unlike the explosion, which arrives with two emitters, a beam has none until BuildBeam is
    // called.
    EXPECT_EQ(static_cast<ParticleSystem*>(beam.get())->GetEmitterCount(), 0u);
}

// Time is counted in frames of 1/60 s, and removal is observed through the size of the
// particle-system category.
TEST_F(ParticleSystemTest, ALifetimeRemovesTheSystemFromItsWorld)
{
    teWorld world;
    teWorld::SetActive(&world);

    // Called twice: one life component, its timer started again.
    ParticleSystem* plain = new ParticleSystem();
    plain->AddEmitter(Emitter());
    plain->SetLifetime(1.f);
    // The world takes over the raw pointer; the test does not delete the system.
    world.AddEntity(plain, ET_PARTICLESYSTEM);
    for (int i = 0; i < 45; ++i)
        world.Update(kFrame);
    // 45 frames are 0.75 s, so 0.25 s of the first lifetime is left. Setting it again starts a
    // full second, and the component count of 1 shows that no second timer was added beside the
    // old one.
    plain->SetLifetime(1.f);
    EXPECT_EQ(plain->GetComponentCount(), 1);
    for (int i = 0; i < 45; ++i)
        world.Update(kFrame);
    EXPECT_EQ(world.GetCategorySize(ET_PARTICLESYSTEM), 1u) << "1.5 s in all, 0.75 s since the restart";

    // The window removes itself 4 seconds after it began updating.
    ParticleSystemWindow* window = new ParticleSystemWindow();
    world.AddEntity(window, ET_PARTICLESYSTEM);
    int frames = 0;
    // The plain system has about 0.25 s left, or 15 frames, so the count should fall from 2 to 1
    // long before the window's 240. The limit of 1000 ends the loop if nothing is ever removed.
    while (world.GetCategorySize(ET_PARTICLESYSTEM) == 2 && frames < 1000)
    {
        world.Update(kFrame);
        ++frames;
        // The window pointer is used only this early, while both systems are still in the world.
        if (frames == 4)
        {
            EXPECT_EQ(window->GetEmitter(0)->GetLiveCount(), 128) << "its 128 particles come at once";
        }
    }
    EXPECT_EQ(world.GetCategorySize(ET_PARTICLESYSTEM), 1u) << "the plain system went first";
    EXPECT_LT(frames, 240);
    while (world.GetCategorySize(ET_PARTICLESYSTEM) == 1 && frames < 1000)
    {
        world.Update(kFrame);
        ++frames;
    }
    // The counter runs on from the first loop, so it measures from the window's first update: 4 s
    // * 60 = 240 frames, give or take one for the summed float time.
    EXPECT_NEAR(frames, 240, 1);
    EXPECT_EQ(world.GetCategorySize(ET_PARTICLESYSTEM), 0u);
    world.CollectGarbage();
    // The active world is a local of this test, so the global pointer to it is cleared before it
    // goes out of scope.
    teWorld::SetActive(nullptr);
}

} // namespace
