// libFuzzer target for state-machine files: the input is the machine file, loaded beside a small
// script that gives the usual functions, then run for a few frames. A find is any crash or
// sanitizer report, or a machine with more states than its file has records.
#include <cstdlib>

#include "Engine/Script/StateMachine.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
const char kScript[] = "function A_OnEnter() end\n"
                       "function A_Loop() end\n"
                       "function A_OnExit() end\n"
                       "function path_1() return true end\n"
                       "function path_2() return false end\n";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("state_machine");
    static bool scriptWritten = false;
    if (!scriptWritten)
    {
        fuzz::WriteFile("machine.lua", kScript);
        scriptWritten = true;
    }
    fuzz::WriteFile("m.tsd", data, size);
    {
        teStateMachine machine("m.tsd", nullptr);
        if (size < sizeof(teStateMachineFileHeader) && !machine.IsInert())
            std::abort();
        if (machine.GetStateCount() > size / sizeof(teStateMachineStateRecord))
            std::abort();
        for (int frame = 0; frame < 3; ++frame)
            machine.Update();
    }
    if (!teLiveStateMachines().empty())
        std::abort();
    fuzz::LeaveRun();
    return 0;
}
