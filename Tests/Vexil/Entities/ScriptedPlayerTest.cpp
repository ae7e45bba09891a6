// Scripts reach the player's classes by name: CreateEntity gives a value for the player, its
// shots and the enemies' balls (the script's state owns them and deletes them when it closes),
// and the player's action codes read as the table PlayerAction.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Script/LuaScript.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/TempDir.h"
#include "Vexil/GameSetup.h"

TEST(ScriptedPlayerTest, ScriptsCreateThePlayerAndItsProjectilesByName)
{
    TempDir dir;
    dir.Enter();
    vxRegisterGame();
    auto world = std::make_unique<teWorld>();
    teWorld::SetActive(world.get());
    world->CreatePhysicsWorld();
    dir.Write("made.lua",
              "local made = { CreateEntity('Player'), CreateEntity('PlayerProjectile'),\n"
              "  CreateEntity('BeamProjectile'), CreateEntity('BoxyProjectile'),\n"
              "  CreateEntity('FlameProjectile'), CreateEntity('DarknessProjectile'), CreateEntity('Projectile') }\n"
              "local all = true\n"
              "for i = 1, 7 do all = all and made[i] ~= nil end\n"
              "function AllMade() return all end\n"
              "function Unknown() return CreateEntity('NoSuchPlayer') == nil end\n"
              "function Codes() return PlayerAction.ACTION_SHOOT == 5 and PlayerAction.ACTION_WEAPON_NEXT == 17 end\n");
    {
        teLuaScript script;
        ASSERT_TRUE(script.LoadAndRun("made.lua"));
        ASSERT_TRUE(script.IsRunOk());
        EXPECT_TRUE(script.CallBoolFunction("AllMade"));
        EXPECT_TRUE(script.CallBoolFunction("Unknown"));
        EXPECT_TRUE(script.CallBoolFunction("Codes"));
        script.Close(); // deletes what the script made, while its world is still active
    }
    world.reset();
    teWorld::SetActive(nullptr);
}
