// The program's entry point: builds GameCore and runs it. The program takes no arguments.
#include "Engine/Core/GameCore.h"
#include "Vexil/GameSetup.h"

int main()
{
    vxRegisterGame();
    GameCore core;
    core.Initialize();
    core.Run();
    core.Quit();
    return 0;
}
