// The program's entry point: registers the game's classes, hands the frame shell the game's first
// state, its HUD and its editors (App/GameHandOver.h), then builds GameCore and runs it. The
// program takes no arguments.
#include "App/GameHandOver.h"
#include "Engine/Frame/GameCore.h"
#include "Vexil/GameSetup.h"

int main()
{
    vxRegisterGame();
    HandOverGameToFrame();
    GameCore core;
    core.Initialize();
    core.Run();
    core.Quit();
    return 0;
}
