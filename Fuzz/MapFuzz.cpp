// libFuzzer target for map files: the input is a level's map (a tagged text file whose "World"
// group names a data script per kind of content), loaded into an active world beside scripts
// that exist, one of which reads a line-segment outline. A find is any crash, sanitizer report or
// exception out of the loader; script paths that leave the game folder are refused by the host.
#include <memory>

#include "Engine/Scene/World.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("map");
    static bool contentWritten = false;
    if (!contentWritten)
    {
        fuzz::WriteFile("Levels/fuzz/lights.lua", "x = 1\n");
        fuzz::WriteFile("Levels/fuzz/static.lua", "y = x\n");
        fuzz::WriteFile("Levels/fuzz/outline.txt", "0 0 0\n10 0 0\n10 5 0\n");
        fuzz::WriteFile("Levels/fuzz/physics.lua", "teCreatePhysicsLineSegmentsFromFile('Levels/fuzz/outline.txt')\n");
        contentWritten = true;
    }
    fuzz::WriteFile("Levels/fuzz/main.xml", data, size);
    auto world = std::make_unique<teWorld>();
    teWorld::SetActive(world.get());
    world->CreatePhysicsWorld();
    world->LoadMap(std::string("Levels\\fuzz\\main.xml"));
    world.reset();
    teWorld::SetActive(nullptr);
    fuzz::LeaveRun();
    return 0;
}
