// The program's entry point: enters the game folder, registers the game's classes, hands the
// frame shell the game's first state, its HUD and its editors (App/GameHandOver.h), then builds
// GameCore and runs it. The program takes no arguments; it may be started from any folder.
#include <cstdio>
#include <string>

#include "App/GameHandOver.h"
#include "Engine/Frame/GameCore.h"
#include "Platform/Win32/Path.h"
#include "Vexil/GameSetup.h"

int main(int argc, char** argv)
{
    std::string error;
    if (!WinEnterGameFolder(&error))
    {
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] ? argv[0] : "vivovuruzo", error.c_str());
        return 1;
    }
    vxRegisterGame();
    HandOverGameToFrame();
    GameCore core;
    core.Initialize();
    core.Run();
    core.Quit();
    return 0;
}
