// Scripts compare item types with the table ItemType: its values are the item records' types.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Script/LuaScript.h"
#include "Tests/Support/TempDir.h"
#include "Vexil/Entities/Item.h"

// Runs a two-line script that copies two ItemType entries into globals, then reads them back
// through the Lua stack and compares them with the type of a default-constructed teItem and with
// IT_RIREVEZ.
TEST(ItemTypeScriptTest, TheScriptTableHoldsTheItemTypes)
{
    TempDir dir;
    dir.Enter();
    dir.Write("types.lua", "undefined = ItemType.IT_UNDEFINED\nrirevez = ItemType.IT_RIREVEZ\n");
    teConsoleCapture(true);
    teLuaScript host;
    host.LoadAndRun("types.lua");
    teConsoleTakeCaptured();
    teConsoleCapture(false);
    lua_State* state = host.GetState();
    ASSERT_NE(state, nullptr);
    lua_getglobal(state, "undefined");
    lua_getglobal(state, "rirevez");
    // The global pushed first lies at -2. The signed step keeps a negative script value's bits: -1
    // would compare as 0xFFFFFFFF.
    EXPECT_EQ(static_cast<uint32_t>(static_cast<int32_t>(lua_tointeger(state, -2))), teItem().GetRecord().Type);
    EXPECT_EQ(static_cast<uint32_t>(lua_tointeger(state, -1)), static_cast<uint32_t>(IT_RIREVEZ));
    lua_pop(state, 2);
}
