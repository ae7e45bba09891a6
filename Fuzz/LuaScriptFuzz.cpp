// libFuzzer target for Lua scripts: the input is a script run by a fresh host, whose usual
// functions are then called as a state machine calls them. A find is any crash or sanitizer
// report, a run that never returns (the host's budgets must stop it), or a host that leaves
// values on the Lua stack.
#include <cstdlib>

#include <lua.hpp>

#include "Engine/Script/LuaScript.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("lua_script");
    fuzz::WriteFile("script.lua", data, size);
    {
        teLuaScript host;
        if (host.LoadAndRun("script.lua"))
        {
            host.CallFunction("Gather_OnEnter");
            host.CallFunction("Gather_Loop");
            host.CallBoolFunction("path_1");
            if (host.IsStateOpen() && lua_gettop(host.GetState()) != 0)
                std::abort();
        }
    }
    fuzz::LeaveRun();
    return 0;
}
