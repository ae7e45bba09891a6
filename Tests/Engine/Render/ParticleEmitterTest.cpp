// Particle emitters without a device: emission counts and the carried fraction, limits and the
// capacity (one record always free, also when a parameter record raises MaxNumber after Build),
// ageing, the births of a moving emitter spread along its way, the random draws on a fixed seed,
// each shape's distribution, the volumetric box and the parameter record written, read back and
// refused when damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{

constexpr float kFrame = 1.f / 60.f;

/// Whether a console line printed since the last take holds the text.
bool CapturedHas(const wchar_t* text)
{
    return teMentions(teConsoleTakeCaptured(), text);
}

/// Every test draws from its own generator on a fixed seed.
class ParticleEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override { teSetParticleRandom(&random); }
    void TearDown() override { teSetParticleRandom(nullptr); }

    /// A sphere emitter with the defaults, long-lived particles and room for many.
    static SphereEmitter* LongLived(float rate, int maxNumber)
    {
        SphereEmitter* e = new SphereEmitter();
        e->SetDefaults();
        e->SetDuration(100.f, 100.f);
        e->Rate = rate;
        e->MaxNumber = maxNumber;
        e->Build();
        e->StartEmitting();
        return e;
    }

    /// The live count after each of frames updates of dt.
    static std::vector<int> Counts(ParticleEmitter* e, int frames, float dt)
    {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i)
        {
            e->Update(dt);
            counts.push_back(e->GetLiveCount());
        }
        return counts;
    }

    /// A whole stream's text.
    static std::string Text(FILE* f)
    {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            text += static_cast<char>(c);
        return text;
    }

    static FILE* StreamOf(const std::string& text)
    {
        FILE* f = std::tmpfile();
        std::fputs(text.c_str(), f);
        std::rewind(f);
        return f;
    }

    teRandom random{1234u};
};

TEST_F(ParticleEmitterTest, RateCarriesTheFractionFromFrameToFrame)
{
    SphereEmitter* e = LongLived(128.f, 1000);
    const std::vector<int> counts = Counts(e, 8, kFrame);
    // 2.1333 per frame: two a frame, the eighth frame reaches 3.0667 and makes three.
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 17}));
    EXPECT_NEAR(e->GetRemainder(), 0.0667f, 1e-3f);
    EXPECT_EQ(e->EmitCount, 3) << "the last frame's share";

    // Below one particle in a frame: nothing made, the fraction kept.
    SphereEmitter* slow = LongLived(1.f, 100);
    slow->EmitCount = 7;
    slow->Update(0.5f);
    EXPECT_EQ(slow->GetLiveCount(), 0);
    EXPECT_FLOAT_EQ(slow->GetRemainder(), 0.5f);
    EXPECT_EQ(slow->EmitCount, 0) << "a value written from outside lasts one frame";
    slow->Update(0.5f);
    EXPECT_EQ(slow->GetLiveCount(), 1);
    delete e;
    delete slow;
}

TEST_F(ParticleEmitterTest, ALimitedEmitterMakesOneLessThanItsCapacityThenTurnsInactive)
{
    SphereEmitter* e = new SphereEmitter();
    e->SetDefaults();
    e->SetParticlesLeft(10);
    e->MaxNumber = 10;
    e->Build();
    e->StartEmitting();
    EXPECT_EQ(Counts(e, 5, kFrame), (std::vector<int>{2, 4, 6, 8, 9}));
    EXPECT_EQ(e->EmitCount, 1) << "cut to the free records";
    EXPECT_FALSE(e->IsEmitting());
    EXPECT_TRUE(e->IsActive());
    for (int i = 0; i < 80 && e->IsActive(); ++i)
        e->Update(kFrame);
    EXPECT_EQ(e->GetLiveCount(), 0);
    EXPECT_FALSE(e->IsActive()) << "limited and empty";

    // Restart with PLeft run out below zero: the negative count clamps to the free records.
    e->SetParticlesLeft(-3);
    e->Restart();
    e->Update(kFrame);
    EXPECT_EQ(e->GetLiveCount(), 9);
    EXPECT_FALSE(e->IsEmitting());
    delete e;
}

TEST_F(ParticleEmitterTest, CapacityFromBuildAndTheFreeRecord)
{
    struct Case
    {
        int maxNumber;
        float durationMax, rate;
        int capacity, live; ///< after a second of frames at the rate
    };
    const Case cases[] = {
        {0, 1.1f, 128.f, 140, 127}, // Duration max x Rate, truncated; live particles age out
        {80, 100.f, 128.f, 80, 79}, // at most capacity - 1 alive
        {1, 100.f, 128.f, 1, 0},    // one record: never a live particle
        {0, 0.001f, 128.f, 0, 0},   // nothing to allocate: no emission, nothing written
        {0, 1.f, -50.f, 0, 0},      // a negative rate allocates nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "MaxNumber " << c.maxNumber << " duration " << c.durationMax);
        SphereEmitter* e = new SphereEmitter();
        e->SetDefaults();
        e->SetDuration(c.durationMax, c.durationMax);
        e->Rate = c.rate;
        e->MaxNumber = c.maxNumber;
        e->Build();
        e->StartEmitting();
        EXPECT_EQ(e->GetCapacity(), c.capacity);
        int most = 0;
        for (int i = 0; i < 60; ++i)
        {
            e->Update(kFrame);
            most = std::max(most, e->GetLiveCount());
            ASSERT_LE(e->GetLiveCount(), std::max(0, c.capacity - 1));
        }
        if (c.maxNumber != 0 || c.capacity == 0)
        {
            EXPECT_EQ(most, c.live);
        }
        delete e;
    }
}

TEST_F(ParticleEmitterTest, ARecordRaisingMaxNumberAfterBuildKeepsTheBuiltCapacity)
{
    SphereEmitter* e = LongLived(2000.f, 16);
    FILE* f = std::tmpfile();
    e->WriteParameters(f);
    std::string record = Text(f);
    std::fclose(f);
    const size_t at = record.find("MaxNumber");
    ASSERT_NE(at, std::string::npos);
    record.replace(at, record.find(',', at) - at, "MaxNumber100000.000000");
    f = StreamOf(record);
    e->ReadParameters(f);
    std::fclose(f);
    EXPECT_EQ(e->MaxNumber, 100000);
    EXPECT_EQ(e->GetCapacity(), 16);
    for (int i = 0; i < 10; ++i)
        e->Update(kFrame);
    EXPECT_EQ(e->GetLiveCount(), 15) << "the array of 16 is never written past";
    delete e;
}

TEST_F(ParticleEmitterTest, AgeingSizesRetiresAndSpreadsNewAgesOverTheFrame)
{
    SphereEmitter* e = new SphereEmitter();
    e->SetDefaults();
    e->SetDuration(2.f, 2.f);
    e->SetSize(1.f, 3.f);
    e->Rate = 4.f;
    e->MaxNumber = 100;
    e->Build();
    e->StartEmitting();
    e->Update(1.f); // four new ones, ages 0, 0.25, 0.5, 0.75, not yet aged or sized
    ASSERT_EQ(e->GetLiveCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(e->GetParticles()[i].age, 0.25f * i);
        EXPECT_FLOAT_EQ(e->GetParticles()[i].size, 1.f);
    }
    e->StopEmitting();
    e->Update(1.f); // ages 1 .. 1.75: sized by age / lifetime
    ASSERT_EQ(e->GetLiveCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const ParticleVertex& p = e->GetParticles()[i];
        EXPECT_FLOAT_EQ(p.size, 1.f + 2.f * p.age / 2.f);
    }
    e->Update(0.25f); // the one aged exactly 2 dies
    EXPECT_EQ(e->GetLiveCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(e->GetParticles()[i].age, 2.f);
    // All three are due, but the last one moved into the first dead slot is not aged this frame.
    e->Update(1.f);
    ASSERT_EQ(e->GetLiveCount(), 1);
    EXPECT_FLOAT_EQ(e->GetParticles()[0].age, 1.75f);
    e->Update(1.f);
    EXPECT_EQ(e->GetLiveCount(), 0);
    EXPECT_TRUE(e->IsActive()) << "unlimited: stays active with no particles";
    delete e;
}

TEST_F(ParticleEmitterTest, AMovingEmitterStartsAFramesBirthsAlongTheWayItTravelled)
{
    // Each frame's births start where the emitter was at their birth: a record of age a starts
    // way x a / dt short of the emitter's place, the youngest at the place itself.
    for (const float dt : {0.25f, 0.1f, kFrame})
    {
        SCOPED_TRACE(dt);
        SphereEmitter* e = LongLived(64.f, 1000);
        e->SetPosition(5.f, 2.f, -1.f);
        e->Update(dt);
        const int first = e->GetLiveCount();
        for (int i = 0; i < first; ++i)
            EXPECT_EQ(e->GetParticles()[i].position, D3DXVECTOR3(5.f, 2.f, -1.f)) << "the first update has no way";

        e->SetPosition(7.f, 2.f, -1.f);
        e->Update(dt);
        ASSERT_GT(e->GetLiveCount(), first);
        std::vector<float> xs;
        for (int i = first; i < e->GetLiveCount(); ++i)
        {
            const ParticleVertex& p = e->GetParticles()[i];
            EXPECT_NEAR(p.position.x, 7.f - 2.f * p.age / dt, 1e-4f);
            EXPECT_FLOAT_EQ(p.position.y, 2.f);
            EXPECT_FLOAT_EQ(p.position.z, -1.f);
            EXPECT_GT(p.position.x, 5.f) << "the last frame's youngest already stands at the old place";
            xs.push_back(p.position.x);
        }
        EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 7.f);
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end()), xs.end()) << "no two births share a point";
        delete e;
    }
}

TEST_F(ParticleEmitterTest, AMovingEmittersTrailHasNoGapsAtAnyFrameRate)
{
    // 40 units a second at 100 particles a second: births 0.4 apart, whatever the frame rate. A
    // frame's whole share made at one point left gaps of a frame's way (8 units at 5 frames a
    // second); the carried fraction allows at most twice the spacing.
    const float speed = 40.f;
    const float rate = 100.f;
    for (const int fps : {2, 5, 12, 30, 60})
    {
        SCOPED_TRACE(fps);
        SphereEmitter* e = LongLived(rate, 1000);
        const float dt = 1.f / static_cast<float>(fps);
        float x = 0.f;
        for (int frame = 0; frame < fps * 2; ++frame)
        {
            x += speed * dt;
            e->SetPosition(x, 0.f, 0.f);
            e->Update(dt);
        }
        std::vector<float> xs;
        for (int i = 0; i < e->GetLiveCount(); ++i)
            xs.push_back(e->GetParticles()[i].position.x);
        std::sort(xs.begin(), xs.end());
        ASSERT_GT(xs.size(), 100u);
        float widest = 0.f;
        for (size_t i = 1; i < xs.size(); ++i)
            widest = std::max(widest, xs[i] - xs[i - 1]);
        EXPECT_LE(widest, 2.f * speed / rate + 1e-3f);
        EXPECT_FLOAT_EQ(xs.back(), x) << "the trail reaches the emitter";
        delete e;
    }
}

TEST_F(ParticleEmitterTest, BirthsStayAtTheEmittersPlaceWithoutAWayToFollow)
{
    // Between two updates the emitter moves by 2 along x, or is changed as the case says; every
    // birth of the second update then starts at the emitter's (local or world) place.
    struct Case
    {
        const char* name;
        D3DXVECTOR3 to;
        void (*between)(SphereEmitter*);
        D3DXVECTOR3 expected;
    };
    const Case cases[] = {
        {"local mode follows the emitter anyway", D3DXVECTOR3(2.f, 0.f, 0.f),
         [](SphereEmitter* e) { e->LocalMode = true; }, D3DXVECTOR3(0.f, 0.f, 0.f)},
        {"a jump faster than any run (a respawn)", D3DXVECTOR3(600.f, 0.f, 0.f), [](SphereEmitter*) {},
         D3DXVECTOR3(600.f, 0.f, 0.f)},
        {"a restart starts afresh", D3DXVECTOR3(2.f, 0.f, 0.f), [](SphereEmitter* e) { e->Restart(); },
         D3DXVECTOR3(2.f, 0.f, 0.f)},
        {"turned on again after being off", D3DXVECTOR3(2.f, 0.f, 0.f),
         [](SphereEmitter* e) {
             e->SetActive(false);
             e->Update(0.25f);
             e->SetActive(true);
         },
         D3DXVECTOR3(2.f, 0.f, 0.f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SphereEmitter* e = LongLived(64.f, 1000);
        e->Update(0.25f);
        const int first = e->GetLiveCount();
        c.between(e);
        const int kept = std::min(first, e->GetLiveCount());
        e->SetPosition(c.to);
        e->Update(0.25f);
        ASSERT_GT(e->GetLiveCount(), kept);
        for (int i = kept; i < e->GetLiveCount(); ++i)
            EXPECT_EQ(e->GetParticles()[i].position, c.expected) << "birth " << i;
        delete e;
    }
}

TEST_F(ParticleEmitterTest, EmissionDurationEndsTheEmitterAtTheFirstFrameStartingPastIt)
{
    SphereEmitter* e = new SphereEmitter();
    e->SetDefaults();
    e->SetEmissionDuration(2.f);
    e->Build();
    e->StartEmitting();
    for (int i = 0; i < 4; ++i)
        e->Update(0.5f);
    EXPECT_TRUE(e->IsActive());
    EXPECT_GT(e->GetLiveCount(), 0);
    e->Update(0.5f); // starts with the clock at 2
    EXPECT_FALSE(e->IsActive());
    EXPECT_FALSE(e->IsEmitting());

    e->SetEmissionDuration(-1.f);
    EXPECT_FLOAT_EQ(e->GetEmissionDuration(), 3.4028235e38f);
    delete e;
}

TEST_F(ParticleEmitterTest, DrawsFollowTheSeedAndEqualColoursDrawNothing)
{
    // A sphere particle: lifetime, [start colour], [end colour], speed, z, y, x.
    struct Case
    {
        bool equalColours;
        int draws;
    };
    for (const Case& c : {Case{true, 5}, Case{false, 7}})
    {
        SCOPED_TRACE(c.draws);
        random.Initialize(99u);
        teRandom expected(random);
        SphereEmitter* e = new SphereEmitter();
        e->SetDefaults();
        e->SetDuration(1.f, 3.f);
        e->SetSpeed(2.f, 4.f);
        const D3DXCOLOR black(0.f, 0.f, 0.f, 1.f), white(1.f, 1.f, 1.f, 1.f);
        e->SetColors(black, c.equalColours ? black : white, white, c.equalColours ? white : black);
        e->Rate = 1.f;
        e->MaxNumber = 10;
        e->Build();
        e->StartEmitting();
        e->Update(1.f);
        ASSERT_EQ(e->GetLiveCount(), 1);
        const ParticleVertex& p = e->GetParticles()[0];
        auto u = [&] { return static_cast<float>(expected.NextUInt32() * (1.0 / 4294967296.0)); };
        EXPECT_FLOAT_EQ(p.lifetime, 1.f + 2.f * u());
        if (c.equalColours)
        {
            EXPECT_EQ(static_cast<DWORD>(p.startColor), 0xFF000000u);
            EXPECT_EQ(static_cast<DWORD>(p.endColor), 0xFFFFFFFFu);
        }
        else
        {
            const float us = u(), ue = u();
            EXPECT_NEAR(p.startColor.r, us, 1e-6f);
            EXPECT_NEAR(p.startColor.a, 1.f, 1e-6f);
            EXPECT_NEAR(p.endColor.g, 1.f - ue, 1e-6f);
        }
        const float speed = 2.f + 2.f * u();
        EXPECT_NEAR(D3DXVec3Length(&p.velocity), speed, 1e-4f);
        for (int i = 0; i < 3; ++i)
            u();
        EXPECT_EQ(random.NextUInt32(), expected.NextUInt32()) << "draws taken: " << c.draws;
        delete e;
    }
}

TEST_F(ParticleEmitterTest, ShapesStayWithinTheirBounds)
{
    const D3DXVECTOR3 at(10.f, 20.f, 30.f);
    auto emit = [&](ParticleEmitter* e) {
        e->SetDuration(100.f, 100.f);
        e->Rate = 600.f;
        e->MaxNumber = 1000;
        e->Build();
        e->SetPosition(at);
        e->StartEmitting();
        e->Update(1.f);
        EXPECT_EQ(e->GetLiveCount(), 600);
    };

    // Plane 5 wide and 20 high, default normal: x within 2.5, z within 10, y at the emitter's.
    PlaneEmitter plane;
    plane.SetDefaults();
    plane.Width = 5.f;
    plane.Height = 20.f;
    emit(&plane);
    float widest = 0.f, deepest = 0.f;
    for (int i = 0; i < plane.GetLiveCount(); ++i)
    {
        const D3DXVECTOR3 d = plane.GetParticles()[i].position - at;
        ASSERT_LE(std::fabs(d.x), 2.5f);
        ASSERT_LE(std::fabs(d.z), 10.f);
        ASSERT_NEAR(d.y, 0.f, 1e-4f);
        widest = std::max(widest, std::fabs(d.x));
        deepest = std::max(deepest, std::fabs(d.z));
    }
    EXPECT_GT(widest, 2.f);
    EXPECT_GT(deepest, 8.f);

    // Circle of radius 2 turned to face x: the disc lies in the y-z plane.
    CircleEmitter circle;
    circle.SetDefaults();
    circle.Radius = 2.f;
    circle.SetNormal(1.f, 0.f, 0.f);
    emit(&circle);
    for (int i = 0; i < circle.GetLiveCount(); ++i)
    {
        const D3DXVECTOR3 d = circle.GetParticles()[i].position - at;
        ASSERT_NEAR(d.x, 0.f, 1e-4f);
        ASSERT_LE(D3DXVec3Length(&d), 2.f + 1e-4f);
    }

    // Radius 0 and a zero normal: every particle at the emitter, no NaN.
    CircleEmitter point;
    point.SetDefaults();
    point.Radius = 0.f;
    point.SetNormal(0.f, 0.f, 0.f);
    emit(&point);
    for (int i = 0; i < point.GetLiveCount(); ++i)
    {
        const D3DXVECTOR3 d = point.GetParticles()[i].position - at;
        ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
        ASSERT_NEAR(D3DXVec3Length(&d), 0.f, 1e-4f);
    }

    // A parametric line in local mode: on the local x axis within [0, 3], motionless.
    teParametricEmitter line;
    line.SetDefaults();
    line.Curve = LineCurve;
    line.TMax = 3.f;
    line.LocalMode = true;
    emit(&line);
    for (int i = 0; i < line.GetLiveCount(); ++i)
    {
        const ParticleVertex& p = line.GetParticles()[i];
        ASSERT_GE(p.position.x, 0.f);
        ASSERT_LT(p.position.x, 3.f);
        ASSERT_EQ(p.position.y, 0.f);
        ASSERT_EQ(p.position.z, 0.f);
        ASSERT_EQ(D3DXVec3Length(&p.velocity), 0.f);
    }

    // Without a curve a parametric particle starts at the emitter.
    teParametricEmitter bare;
    bare.SetDefaults();
    emit(&bare);
    EXPECT_EQ(bare.GetParticles()[0].position, at);
}

TEST_F(ParticleEmitterTest, SphereDirectionsFollowTheRotationAndTheSpread)
{
    // No spread, speed 5, world mode turned a quarter about z: x becomes y.
    SphereEmitter narrow;
    narrow.SetDefaults();
    narrow.SetDirection(1.f, 0.f, 0.f);
    narrow.SetAngle(0.f, 0.f, 0.f);
    narrow.SetSpeed(5.f, 5.f);
    narrow.Build();
    narrow.SetRotation(0.f, 0.f, 1.5707964f);
    narrow.StartEmitting();
    narrow.Update(0.1f);
    ASSERT_GT(narrow.GetLiveCount(), 0);
    for (int i = 0; i < narrow.GetLiveCount(); ++i)
    {
        const D3DXVECTOR3& v = narrow.GetParticles()[i].velocity;
        ASSERT_NEAR(v.x, 0.f, 1e-4f);
        ASSERT_NEAR(v.y, 5.f, 1e-4f);
        ASSERT_NEAR(v.z, 0.f, 1e-4f);
    }

    // Half a turn either way about x and z: the whole sphere of directions.
    SphereEmitter wide;
    wide.SetDefaults();
    wide.SetAngle(3.14159265f, 0.f, 3.14159265f);
    wide.SetSpeed(5.f, 5.f);
    wide.MaxNumber = 600;
    wide.Build();
    wide.StartEmitting();
    wide.Update(4.f);
    int down = 0, up = 0;
    for (int i = 0; i < wide.GetLiveCount(); ++i)
    {
        const D3DXVECTOR3& v = wide.GetParticles()[i].velocity;
        ASSERT_NEAR(D3DXVec3Length(&v), 5.f, 1e-3f);
        (v.y < 0.f ? down : up) += 1;
    }
    EXPECT_GT(down, 50);
    EXPECT_GT(up, 50);
}

TEST_F(ParticleEmitterTest, VolumetricFillsItsBoxOnceAndAddsEachMove)
{
    ParticleEmitterVolumetric empty;
    empty.SetDefaults();
    empty.Build();
    EXPECT_TRUE(empty.IsBuilt());
    EXPECT_EQ(empty.GetCapacity(), 0);
    empty.Update(1.f);

    ParticleEmitterVolumetric box;
    box.SetDefaults();
    box.ParticleCount = 200;
    box.BoxSize = D3DXVECTOR3(2.f, 4.f, 6.f);
    box.Build();
    ASSERT_EQ(box.GetLiveCount(), 200);
    std::vector<D3DXVECTOR3> before;
    for (int i = 0; i < 200; ++i)
    {
        const ParticleVertex& p = box.GetParticles()[i];
        ASSERT_LE(std::fabs(p.position.x), 1.f);
        ASSERT_LE(std::fabs(p.position.y), 2.f);
        ASSERT_LE(std::fabs(p.position.z), 3.f);
        before.push_back(p.position);
    }
    box.Update(1.f); // the reset transform is dirty at the origin: adds nothing
    box.SetPosition(1.f, 0.f, 0.f);
    box.Update(1.f);
    box.SetPosition(0.f, 2.f, 0.f);
    box.Update(1.f);
    box.Update(1.f); // not moved: nothing added
    EXPECT_EQ(box.GetLiveCount(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(box.GetParticles()[i].position, before[i] + D3DXVECTOR3(1.f, 2.f, 0.f));
}

// --- The parameter record ---------------------------------------------------------------------

const char kGolden[] =
    "Direction0.000000,1.000000,0.000000,Angle0.196350,0.000000,0.196350,Acceleration0.000000,-2.500000,"
    "0.000000,Size0.500000,0.250000,Duration1.000000,1.500000,Speed3.000000,4.000000,Rate64.000000,"
    "PLeft12.000000,MaxNumber40.000000,ColorStartMin1.000000,0.100000,0.200000,0.300000,"
    "ColorStartMax0.900000,0.400000,0.500000,0.600000,ColorEndMin0.000000,0.700000,0.800000,0.900000,"
    "ColorEndMax0.500000,1.000000,0.000000,0.250000>";

void Configure(ParticleEmitter* e)
{
    e->SetDefaults();
    e->SetAcceleration(0.f, -2.5f, 0.f);
    e->SetSize(0.5f, 0.25f);
    e->SetDuration(1.f, 1.5f);
    e->SetSpeed(3.f, 4.f);
    e->Rate = 64.f;
    e->SetParticlesLeft(12);
    e->MaxNumber = 40;
    e->SetColors(D3DXCOLOR(0.1f, 0.2f, 0.3f, 1.f), D3DXCOLOR(0.4f, 0.5f, 0.6f, 0.9f), D3DXCOLOR(0.7f, 0.8f, 0.9f, 0.f),
                 D3DXCOLOR(1.f, 0.f, 0.25f, 0.5f));
}

TEST_F(ParticleEmitterTest, TheRecordIsWrittenExactlyAndReadBackWhole)
{
    SphereEmitter source;
    Configure(&source);
    FILE* f = std::tmpfile();
    source.WriteParameters(f);
    EXPECT_EQ(Text(f), kGolden);
    std::rewind(f);

    SphereEmitter copy;
    copy.SetDefaults();
    teConsoleCapture(true);
    copy.ReadParameters(f);
    std::fclose(f);
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
    teConsoleCapture(false);
    EXPECT_EQ(copy.GetParticlesLeft(), 12);
    EXPECT_EQ(copy.MaxNumber, 40);
    EXPECT_FLOAT_EQ(copy.GetColorEndMax()->b, 0.25f);
    EXPECT_FLOAT_EQ(copy.GetColorEndMax()->a, 0.5f);
    EXPECT_FALSE(copy.IsLimited()) << "reading does not make an emitter limited";
    f = std::tmpfile();
    copy.WriteParameters(f);
    EXPECT_EQ(Text(f), kGolden);
    std::fclose(f);
}

TEST_F(ParticleEmitterTest, DamagedRecordsKeepTheFieldsFromTheDamageOn)
{
    const std::string golden = kGolden;
    auto cut = [&](const char* tag) { return golden.substr(0, golden.find(tag)); };
    auto swap = [&](const char* tag, const char* value) {
        std::string text = golden;
        const size_t at = text.find(tag) + std::strlen(tag);
        text.replace(at, text.find_first_of(",>", at) - at, value);
        return text;
    };
    struct Case
    {
        std::string text;
        float rate;    ///< expected Rate afterwards (the default 128 when damaged before it)
        int maxNumber; ///< expected MaxNumber (0 when damaged before it)
        float alphaEndMax;
    };
    const Case cases[] = {
        {"", 128.f, 0, 1.f},
        {"garbage that is no record", 128.f, 0, 1.f},
        {cut("Rate"), 128.f, 0, 1.f},
        {cut("ColorStartMax"), 64.f, 40, 1.f},
        {swap("Rate", "nan"), 128.f, 0, 1.f},
        {swap("Rate", "1e50"), 128.f, 0, 1.f},
        {swap("MaxNumber", "-5.000000"), 64.f, 0, 1.f},
        {swap("MaxNumber", "4000000000.000000"), 64.f, 0, 1.f},
        {swap("PLeft", "inf"), 64.f, 0, 1.f},
        {swap("ColorEndMax", "-inf"), 64.f, 40, 1.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SphereEmitter e;
        e.SetDefaults();
        FILE* f = StreamOf(c.text);
        teConsoleCapture(true);
        e.ReadParameters(f);
        std::fclose(f);
        EXPECT_TRUE(CapturedHas(L"damaged parameter record"));
        teConsoleCapture(false);
        EXPECT_FLOAT_EQ(e.Rate, c.rate);
        EXPECT_EQ(e.MaxNumber, c.maxNumber);
        EXPECT_FLOAT_EQ(e.GetColorEndMax()->a, c.alphaEndMax);
        EXPECT_TRUE(std::isfinite(e.GetDirection()->x));
        // The emitter still builds and runs within its capacity.
        e.Build();
        e.StartEmitting();
        for (int i = 0; i < 5; ++i)
            e.Update(kFrame);
        EXPECT_LT(e.GetLiveCount(), std::max(1, e.GetCapacity()));
    }
}

} // namespace

TEST_F(ParticleEmitterTest, InLightModeEachParticleCarriesALightThatDiesWithIt)
{
    teWorld world;
    teWorld::SetActive(&world);
    SphereEmitter* e = new SphereEmitter();
    e->SetDefaults();
    e->SetDuration(2.f, 2.f);
    e->SetSize(1.f, 3.f);
    e->Rate = 4.f;
    e->MaxNumber = 100;
    e->LightMode = true;
    e->Build();
    e->StartEmitting();
    e->Update(1.f); // four particles, four lights in the world's light list
    ASSERT_EQ(e->GetLiveCount(), 4);
    ASSERT_EQ(e->GetLights().size(), 4u);
    std::vector<int> ids;
    for (tePointLight* light : e->GetLights())
    {
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(world.FindEntity(static_cast<int>(light->GetId())), light);
        EXPECT_EQ(light->GetRefCount(), 2) << "the world's and the emitter's";
        ids.push_back(static_cast<int>(light->GetId()));
    }

    e->StopEmitting();
    e->Update(1.f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const ParticleVertex& p = e->GetParticles()[i];
        tePointLight* light = e->GetLights()[static_cast<size_t>(i)];
        const float t = p.age / p.lifetime;
        EXPECT_TRUE(light->IsShown());
        EXPECT_FLOAT_EQ(light->GetRadius(), p.size);
        EXPECT_FLOAT_EQ(light->GetIntensity(), 4.f);
        const D3DXVECTOR3 place = p.position + p.velocity * p.age + *e->GetAcceleration() * (p.age * p.age);
        EXPECT_NEAR(light->GetPosition()->x, place.x, 1e-4f);
        EXPECT_NEAR(light->GetPosition()->y, place.y, 1e-4f);
        EXPECT_NEAR(light->GetColor().x, p.startColor.r + (p.endColor.r - p.startColor.r) * t, 1e-5f);
    }

    // Ages 1 .. 1.75 become 1.25 .. 2: the one at 2 dies a frame later than without lights.
    e->Update(0.25f);
    EXPECT_EQ(e->GetLiveCount(), 4);
    e->Update(0.25f);
    ASSERT_EQ(e->GetLiveCount(), 3);
    ASSERT_EQ(e->GetLights().size(), 3u);
    world.Update(0.f);
    world.CollectGarbage();
    int gone = 0;
    for (int id : ids)
        gone += world.FindEntity(id) == nullptr ? 1 : 0;
    EXPECT_EQ(gone, 1) << "the dead particle's light left the world";

    // The emitter's end takes the other three with it.
    delete e;
    world.Update(0.f);
    world.CollectGarbage();
    for (int id : ids)
        EXPECT_EQ(world.FindEntity(id), nullptr);
    teWorld::SetActive(nullptr);
}

TEST_F(ParticleEmitterTest, LightModeWithoutAWorldMakesNoLightsAndARestartDropsThem)
{
    SphereEmitter* e = LongLived(4.f, 100);
    e->LightMode = true;
    e->Update(1.f);
    ASSERT_EQ(e->GetLiveCount(), 4);
    for (tePointLight* light : e->GetLights())
        EXPECT_EQ(light, nullptr) << "no active world: the particle goes without";
    e->Update(kFrame);

    teWorld world;
    teWorld::SetActive(&world);
    e->Update(1.f);
    const size_t lit = static_cast<size_t>(std::count_if(e->GetLights().begin(), e->GetLights().end(),
                                                         [](tePointLight* l) { return l != nullptr; }));
    EXPECT_EQ(lit, 4u);
    ASSERT_EQ(e->GetLights().size(), static_cast<size_t>(e->GetLiveCount()));
    e->Restart(); // the particles go; their lights must not stay lit in the world
    e->StopEmitting();
    e->Update(kFrame);
    EXPECT_TRUE(e->GetLights().empty());
    world.Update(0.f);
    world.CollectGarbage();
    delete e;
    teWorld::SetActive(nullptr);
}
