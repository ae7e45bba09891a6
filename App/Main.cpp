// The program's entry point: builds GameCore and runs it. The program takes no arguments.
#include "Engine/Core/GameCore.h"

int main()
{
    GameCore core;
    core.Initialize();
    core.Run();
    core.Quit();
    return 0;
}
