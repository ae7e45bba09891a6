// The game's one set-up call: registers the game's entity, component and record creators with
// the engine's registries and its Lua functions. App/Main calls it once, before GameCore starts.
#pragma once

/// Registers every game class the registries and scripts create by name. Safe to call twice.
void vxRegisterGame();
