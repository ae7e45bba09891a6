// The solver's results pinned bit for bit: the benchmark's two scenes (a 20-row pyramid of boxes on
// a ground box, and a rain of 250 circles and boxes falling into a container) run for 600 steps,
// and every body's state (position, momentum, angle, angular momentum) and sleep flag must equal
// the recorded values in GoldenTrajectory.txt exactly. Any change to the physics that moves a
// single bit shows here; a change that must move results (a different summation order) has to
// say so and stay within 1e-5 of the record.
//
// To record the file again (only when a change of results is intended and explained):
//   TE_RECORD_GOLDEN=<source>/Tests/Engine/Physics/GoldenTrajectory.txt test_engine_physics
//       --gtest_filter='GoldenTrajectory.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

namespace
{
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;

struct SceneBody
{
    bool circle;
    float x, y;
    float half; ///< half extent or radius
};

struct SceneBox
{
    float x0, y0, x1, y1;
};

struct Scene
{
    const char* name;
    std::vector<SceneBox> statics;
    std::vector<SceneBody> bodies;
};

// The scenes of Bench/Physics.cpp, built the same way.
Scene Pyramid()
{
    const int rows = 20;
    Scene scene{"pyramid", {}, {}};
    scene.statics.push_back({-40, -1, 40, 0});
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < rows - row; ++i)
            scene.bodies.push_back({false, -0.55f * (rows - row - 1) + 1.1f * i, 0.5f + 1.02f * row, 0.5f});
    return scene;
}

Scene Rain(int count)
{
    const int depth = 25;
    Scene scene{"rain", {}, {}};
    const int columns = std::max(10, count / depth);
    const float spacing = 1.25f;
    const float width = columns * spacing + 2.0f;
    scene.statics.push_back({-width / 2 - 1, -1, width / 2 + 1, 0});
    scene.statics.push_back({-width / 2 - 1, 0, -width / 2, 40});
    scene.statics.push_back({width / 2, 0, width / 2 + 1, 40});
    for (int i = 0; i < count; ++i)
    {
        const int column = i % columns;
        const int row = i / columns;
        const float x = -width / 2 + 1.5f + column * spacing + ((row & 1) ? 0.3f : 0.0f);
        const float y = 2.0f + row * spacing;
        scene.bodies.push_back({(i % 3) != 0, x, y, (i % 3) != 0 ? 0.45f : 0.4f});
    }
    return scene;
}

/// One body's result: the six state floats as bit patterns and the sleep flag.
struct BodyRecord
{
    std::string scene;
    int index = 0;
    uint32_t state[TE_STATE_COUNT] = {};
    int asleep = 0;
};

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void Run(const Scene& scene, std::vector<BodyRecord>& out)
{
    tePhysicsWorld world(1000, 1000, 1000);
    world.gravity = D3DXVECTOR2(0, -10);
    for (const SceneBox& b : scene.statics)
        world.CreateBoxBody(D3DXVECTOR2(b.x0, b.y0), D3DXVECTOR2(b.x1, b.y1), 0.5f, 0.1f, 0, 1)->CollisionFlags = ~0u;
    for (const SceneBody& s : scene.bodies)
    {
        teRigidBody* body = world.CreateBody();
        if (s.circle)
        {
            teShapeSphere* circle = new teShapeSphere();
            circle->radius = circle->baseRadius = s.half;
            body->SetShape(circle);
        }
        else
        {
            teShapePolygon* box = new teShapePolygon();
            box->SetAsBox(D3DXVECTOR2(s.half, s.half));
            body->SetShape(box);
        }
        body->density = 1.0f;
        body->restitution = 0.1f;
        body->CollisionFlags = ~0u;
        body->SetPosition(D3DXVECTOR2(s.x, s.y));
        world.AddBody(body);
    }
    for (int i = 0; i < kSteps; ++i)
        world.Step(kDt);
    int index = 0;
    for (const teRigidBody* body = world.bodies.head; body; body = body->next)
    {
        BodyRecord record;
        record.scene = scene.name;
        record.index = index++;
        for (int k = 0; k < TE_STATE_COUNT; ++k)
            record.state[k] = Bits(body->state[k]);
        record.asleep = body->asleep ? 1 : 0;
        out.push_back(record);
    }
}

std::vector<BodyRecord> RunScenes()
{
    std::vector<BodyRecord> records;
    Run(Pyramid(), records);
    Run(Rain(250), records);
    return records;
}

std::string GoldenPath()
{
    return std::string(TE_SOURCE_DIR) + "/Tests/Engine/Physics/GoldenTrajectory.txt";
}

// One line per body: scene, index, x, y, Px, Py, angle, L as float bit patterns in hex, asleep;
// then the same six values in decimal as a comment for people.
void Write(const std::string& path, const std::vector<BodyRecord>& records)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fprintf(file, "# Physics golden trajectory: every body after %d steps of 1/60 s.\n", kSteps);
    std::fprintf(file, "# scene index x y Px Py angle L (float bits, hex) asleep  # decimal values\n");
    for (const BodyRecord& r : records)
    {
        std::fprintf(file, "%s %d", r.scene.c_str(), r.index);
        for (uint32_t bits : r.state)
            std::fprintf(file, " %08x", unsigned(bits));
        std::fprintf(file, " %d  #", r.asleep);
        for (uint32_t bits : r.state)
            std::fprintf(file, " %.9g", double(FromBits(bits)));
        std::fprintf(file, "\n");
    }
    std::fclose(file);
}

std::vector<BodyRecord> Read(const std::string& path)
{
    std::vector<BodyRecord> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line.substr(0, line.find('#')));
        BodyRecord r;
        fields >> r.scene >> r.index;
        for (uint32_t& bits : r.state)
        {
            std::string hex;
            fields >> hex;
            bits = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
        }
        fields >> r.asleep;
        if (fields)
            records.push_back(r);
    }
    return records;
}

const char* const kFieldNames[TE_STATE_COUNT] = {"x", "y", "Px", "Py", "angle", "L"};
} // namespace

TEST(GoldenTrajectory, PyramidAndRainAfter600StepsMatchTheRecordBitForBit)
{
    const std::vector<BodyRecord> actual = RunScenes();
    if (const char* record = std::getenv("TE_RECORD_GOLDEN"))
    {
        Write(record, actual);
        GTEST_SKIP() << "recorded " << actual.size() << " bodies into " << record;
    }
    const std::vector<BodyRecord> golden = Read(GoldenPath());
    ASSERT_EQ(golden.size(), actual.size()) << GoldenPath();

    int differing = 0;
    double largest = 0.0;
    std::string first;
    for (size_t i = 0; i < golden.size(); ++i)
    {
        const BodyRecord& g = golden[i];
        const BodyRecord& a = actual[i];
        ASSERT_EQ(g.scene, a.scene) << "record " << i;
        ASSERT_EQ(g.index, a.index) << "record " << i;
        bool same = g.asleep == a.asleep;
        for (int k = 0; k < TE_STATE_COUNT; ++k)
        {
            if (g.state[k] == a.state[k])
                continue;
            same = false;
            largest = std::max(largest, std::fabs(double(FromBits(g.state[k])) - double(FromBits(a.state[k]))));
            if (first.empty())
            {
                std::ostringstream s;
                s.precision(9);
                s << a.scene << " body " << a.index << " " << kFieldNames[k] << ": "
                  << FromBits(a.state[k]) << ", recorded " << FromBits(g.state[k]);
                first = s.str();
            }
        }
        if (g.asleep != a.asleep && first.empty())
            first = a.scene + " body " + std::to_string(a.index) + ": sleep flag differs";
        differing += same ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "bodies off the record; first: " << first << "; largest difference "
                            << largest;
}
