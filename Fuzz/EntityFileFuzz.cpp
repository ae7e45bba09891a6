// libFuzzer target for entity description files: the input is a description, loaded through
// teLoadEntityFile into an active world with a physics world, as the level builders load them.
// A find is any crash, sanitizer report or exception out of the loader, a body left in the
// physics world after the entity is gone, or a number that is not finite in the entity or its body.
#include <cstdlib>
#include <memory>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/World.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
void CheckFinite(Entity& entity)
{
    const D3DXVECTOR3 scale = *entity.GetScale(), rotation = *entity.GetRotation();
    fuzz::CheckFinite({scale.x, scale.y, scale.z, rotation.x, rotation.y, rotation.z});
    auto* component = static_cast<tePhysicsComponent*>(entity.GetComponent(CT_PHYSICS));
    teRigidBody* body = component ? component->GetBody() : nullptr;
    if (!body)
        return;
    fuzz::CheckFinite({body->density, body->restitution, body->friction, body->state[TE_STATE_ANGLE]});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("entity_file");
    fuzz::WriteFile("entity.xml", data, size);
    auto world = std::make_unique<teWorld>();
    teWorld::SetActive(world.get());
    tePhysicsWorld* physics = world->CreatePhysicsWorld();
    {
        std::unique_ptr<Entity> entity(teLoadEntityFile("entity.xml"));
        if (physics->GetBodyCount() > 1)
            std::abort();
        if (entity)
            CheckFinite(*entity);
    }
    if (physics->GetBodyCount() != 0)
        std::abort();
    world.reset();
    teWorld::SetActive(nullptr);
    fuzz::LeaveRun();
    return 0;
}
