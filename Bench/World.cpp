// World frame cost: 10,000 entities updated, removed at the end of the update and deleted by the
// garbage collection, every frame. The summary is the cost per entity of that update plus
// collection; creating and adding the entities is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Bench/Support/Summary.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

namespace
{

constexpr int kEntities = 10000;
/// The categories whose entities the removal takes out.
const int kCategories[] = {ET_GENERAL, ET_ENEMY, ET_LIGHT, ET_PARTICLESYSTEM, ET_FORDWARDPP};

/// An entity that moves a little and recomposes its matrix each frame, as the game's do.
class MovingEntity : public Entity
{
public:
    void Update(float dt) override
    {
        SetPositionX(dt, false);
        UpdateWorldMatrix();
        Entity::Update(dt);
    }
};

/// A component that holds its owner, as the physics component does.
class OwnerComponent : public Component
{
public:
    explicit OwnerComponent(Entity* owner) : Component(owner)
    {
        m_typeId = CT_PHYSICS;
        owner->AddRef();
    }
    ~OwnerComponent() override { m_owner->Release(); }
    void Update(float dt) override { m_elapsed += dt; }
    void Render() override {}

private:
    float m_elapsed = 0.f;
};

double g_seconds = 0.0;
long long g_entities = 0;

void BM_WorldUpdateAndCollect(benchmark::State& state)
{
    teWorld world;
    teWorld::SetActive(&world);
    std::vector<int> ids(kEntities);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kEntities; ++i)
        {
            auto* entity = new MovingEntity;
            entity->AddComponent(new OwnerComponent(entity));
            world.AddEntity(entity, kCategories[i % std::size(kCategories)]);
            ids[i] = static_cast<int>(entity->GetId());
        }
        for (int id : ids)
            world.RemoveEntity(id);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        world.Update(1.f / 60.f);
        world.CollectGarbage();
        g_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_entities += kEntities;
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    teWorld::SetActive(nullptr);
}
BENCHMARK(BM_WorldUpdateAndCollect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_entities > 0)
        teBenchSummary("world update+collect per entity", g_seconds * 1e9 / static_cast<double>(g_entities), "ns");
    return 0;
}
