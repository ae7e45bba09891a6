// What the program hands the frame shell before GameCore starts: the game's first state (the boot
// state), its HUD and its editors, through teFrameHooks (Engine/Frame/FrameHooks.h). The game's
// classes are named here, above the engine, and nowhere in it. Compiled with TE_DEMOS_FIRST (the
// CMake option of that name, and always for the vivovuruzo_demos program) the first state is the
// engine's demo chain (GameStateLogo) instead of the boot state.
//
// main calls it once, after vxRegisterGame and before GameCore is made; the whole-program tests
// that run the program in-process call it the same way.
#pragma once

/// Fills teFrameHooks with the game's state, HUD and editors.
void HandOverGameToFrame();
