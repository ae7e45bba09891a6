// The 2-D physics against Box2D 2.4 on the same scenes, 600 steps of 1/60 s each:
//   - a pyramid of 210 boxes (20 rows) settling on a ground box;
//   - a rain of mixed circles and boxes falling into a container, at 250 to 4,000 bodies. The
//     container widens with the body count so the pile keeps its depth: the cost per body should
//     then stay flat, and the growth exponent near 1 (2 would mean a quadratic broadphase).
// Box2D runs with 10 velocity iterations (the engine's default Iterations) and 3 position
// iterations. Summary lines give the time ratios and the growth exponent; the counter top_y is
// the highest body's height after the run (the pyramid's top starts at 19.9), awake the dynamic
// bodies still awake at its end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "Bench/Support/Summary.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

#ifdef TE_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace
{
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kPyramidRows = 20;
constexpr int kRainDepth = 25; ///< bodies per column of the rain grid
/// Steps of the first phase, timed apart: Box2D's pyramid goes to sleep after about two
/// seconds (its bodies sleep after 0.5 s at rest), ours keeps moving (no warm start, no sleep
/// timer), so the first phase compares the two engines while both solve every contact.
constexpr int kFirstSteps = 120;

/// Seconds per step of each measured run, by name; "<name> first" for the first kFirstSteps.
std::map<std::string, double> g_secondsPerStep;
/// Seconds per step over the first kFirstSteps of the last run.
double g_firstPerStep = 0.0;
/// Height of the highest body at the end of the last run (how well the scene held up).
float g_topHeight = 0.0f;
/// Dynamic bodies still awake at the end of the last run (a scene that has gone to sleep costs
/// its engine almost nothing per step).
int g_awake = 0;

/// A body the scene builders describe once for both engines.
struct SceneBody
{
    bool circle;
    float x, y;
    float half; ///< half extent or radius
};

struct SceneBox
{
    float x0, y0, x1, y1; ///< static box corners
};

struct Scene
{
    std::vector<SceneBox> statics;
    std::vector<SceneBody> bodies;
};

Scene Pyramid()
{
    Scene scene;
    scene.statics.push_back({-40, -1, 40, 0});
    for (int row = 0; row < kPyramidRows; ++row)
        for (int i = 0; i < kPyramidRows - row; ++i)
            scene.bodies.push_back({false, -0.55f * (kPyramidRows - row - 1) + 1.1f * i, 0.5f + 1.02f * row, 0.5f});
    return scene;
}

Scene Rain(int count)
{
    Scene scene;
    const int columns = std::max(10, count / kRainDepth);
    const float spacing = 1.25f;
    const float width = columns * spacing + 2.0f;
    scene.statics.push_back({-width / 2 - 1, -1, width / 2 + 1, 0});
    scene.statics.push_back({-width / 2 - 1, 0, -width / 2, 40});
    scene.statics.push_back({width / 2, 0, width / 2 + 1, 40});
    for (int i = 0; i < count; ++i)
    {
        const int column = i % columns;
        const int row = i / columns;
        // A slight shift per row so the bodies do not land square on each other.
        const float x = -width / 2 + 1.5f + column * spacing + ((row & 1) ? 0.3f : 0.0f);
        const float y = 2.0f + row * spacing;
        scene.bodies.push_back({(i % 3) != 0, x, y, (i % 3) != 0 ? 0.45f : 0.4f});
    }
    return scene;
}

double RunPhysics(const Scene& scene)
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
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
    {
        if (i == kFirstSteps)
            g_firstPerStep = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFirstSteps;
        world.Step(kDt);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    g_topHeight = -1e9f;
    g_awake = 0;
    for (const teRigidBody* body = world.bodies.head; body; body = body->next)
        if (!body->isStatic)
        {
            g_topHeight = std::max(g_topHeight, body->state[TE_STATE_Y]);
            g_awake += body->asleep ? 0 : 1;
        }
    return elapsed.count() / kSteps;
}

#ifdef TE_HAVE_BOX2D
double RunBox2D(const Scene& scene)
{
    b2World world(b2Vec2(0, -10));
    for (const SceneBox& b : scene.statics)
    {
        b2BodyDef def;
        def.position.Set((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox((b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0.5f;
        fixture.restitution = 0.1f;
        body->CreateFixture(&fixture);
    }
    for (const SceneBody& s : scene.bodies)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(s.x, s.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef fixture;
        if (s.circle)
        {
            circle.m_radius = s.half;
            fixture.shape = &circle;
        }
        else
        {
            box.SetAsBox(s.half, s.half);
            fixture.shape = &box;
        }
        fixture.density = 1.0f;
        fixture.friction = 0.5f;
        fixture.restitution = 0.1f;
        body->CreateFixture(&fixture);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
    {
        if (i == kFirstSteps)
            g_firstPerStep = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFirstSteps;
        world.Step(kDt, 10, 3);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    g_topHeight = -1e9f;
    g_awake = 0;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody)
        {
            g_topHeight = std::max(g_topHeight, body->GetPosition().y);
            g_awake += body->IsAwake() ? 1 : 0;
        }
    return elapsed.count() / kSteps;
}
#endif

void Measure(benchmark::State& state, const std::string& name, double (*run)(const Scene&), const Scene& scene)
{
    double perStep = 0.0;
    for (auto _ : state)
    {
        perStep = run(scene);
        state.SetIterationTime(perStep * kSteps);
    }
    g_secondsPerStep[name] = perStep;
    g_secondsPerStep[name + " first"] = g_firstPerStep;
    state.counters["ms_per_step"] = perStep * 1000.0;
    state.counters["bodies"] = double(scene.bodies.size());
    state.counters["top_y"] = g_topHeight;
    state.counters["awake"] = g_awake;
}

void BM_PyramidPhysics(benchmark::State& state)
{
    Measure(state, "pyramid physics", RunPhysics, Pyramid());
}

void BM_RainPhysics(benchmark::State& state)
{
    const int count = int(state.range(0));
    Measure(state, "rain physics " + std::to_string(count), RunPhysics, Rain(count));
}

#ifdef TE_HAVE_BOX2D
void BM_PyramidBox2D(benchmark::State& state)
{
    Measure(state, "pyramid box2d", RunBox2D, Pyramid());
}

void BM_RainBox2D(benchmark::State& state)
{
    const int count = int(state.range(0));
    Measure(state, "rain box2d " + std::to_string(count), RunBox2D, Rain(count));
}
#endif

BENCHMARK(BM_PyramidPhysics)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainPhysics)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef TE_HAVE_BOX2D
BENCHMARK(BM_PyramidBox2D)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainBox2D)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

double Seconds(const std::string& name)
{
    const auto it = g_secondsPerStep.find(name);
    return it == g_secondsPerStep.end() ? 0.0 : it->second;
}

void PrintRatio(const char* scene, const std::string& ours, const std::string& reference)
{
    const double a = Seconds(ours), b = Seconds(reference);
    std::printf("%s: physics %.4f ms/step, box2d %.4f ms/step\n", scene, a * 1000.0, b * 1000.0);
    if (a > 0.0 && b > 0.0)
        teBenchSummary(std::string(scene) + " physics/box2d time ratio", a / b);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    PrintRatio("pyramid", "pyramid physics", "pyramid box2d");
    PrintRatio("pyramid first 120 steps", "pyramid physics first", "pyramid box2d first");
    PrintRatio("rain", "rain physics 1000", "rain box2d 1000");
    for (int count : {250, 500, 1000, 2000, 4000})
        std::printf("rain %d bodies: %.4f ms/step, %.3f us/body/step\n", count,
                    Seconds("rain physics " + std::to_string(count)) * 1000.0,
                    Seconds("rain physics " + std::to_string(count)) * 1e6 / count);
    const double small = Seconds("rain physics 250"), large = Seconds("rain physics 4000");
    if (small > 0.0 && large > 0.0)
        teBenchSummary("rain cost growth exponent 250-4000 bodies", std::log(large / small) / std::log(16.0));
    return 0;
}
