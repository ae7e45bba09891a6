// libFuzzer target for entity description files: the input is a description, loaded through
// teLoadEntityFile into an active world with a physics world, as the level builders load them.
// A find is any crash, sanitizer report or exception out of the loader, or a body left in the
// physics world after the entity is gone.
#include <cstdlib>
#include <memory>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/World.h"
#include "Fuzz/FuzzFolder.h"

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
    }
    if (physics->GetBodyCount() != 0)
        std::abort();
    world.reset();
    teWorld::SetActive(nullptr);
    fuzz::LeaveRun();
    return 0;
}
