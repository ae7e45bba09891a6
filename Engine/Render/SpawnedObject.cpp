/*
 * Gives a newly spawned physics body a visible entity in the active world.
 */
#include "Engine/Render/SpawnedObject.h"

#include "Engine/Render/Primitives.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{
const wchar_t* const kSpawnTexture = L"Resources\\Textures\\bricks.jpg";
} // namespace

teSpawnedObjectHooks& teSpawnedObjectHooks::Get()
{
    static teSpawnedObjectHooks hooks;
    return hooks;
}

tePhysicsWorld* teSpawnedObjectHooks::GetActivePhysicsWorld()
{
    teWorld* world = teWorld::GetActive();
    return world ? world->GetPhysicsWorld() : nullptr;
}

void teSpawnedObjectHooks::OnSpawned(teRigidBody* body, const teObjectSpawner& values)
{
    teWorld* world = teWorld::GetActive();
    if (!body || !world)
        return;
    // The render polygon has radius 0.5: twice the spawner's radius fits the body.
    auto* polygon = new tePolygon(values.sides > 0 ? static_cast<unsigned>(values.sides) : 0u);
    polygon->SetTexture(kSpawnTexture);
    // For radius 2 the scale is 4, and 0.5 x 4 gives back 2.
    const float size = 2.f * values.radius;
    polygon->SetScale(size, size, size);
    // Without a physics component the polygon is still added to the world, but nothing ties it to
    // the body.
    if (auto* physics = dynamic_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, polygon)))
    {
        physics->SetBody(body, world->GetPhysicsWorld());
        polygon->AddComponent(physics);
    }
    world->AddEntity(polygon, ET_GENERAL);
}
