// The registration of the level objects' family: enemies, items, marbles, breakables, bombs,
// tubes, platforms and boards.
#pragma once

/// Registers "Enemy", "Item" and "BreakableGlass" with the entity registry. Safe to call twice.
/// (The player's family hands the physics filter vxIsBreakable and the ground pound
/// vxMakeShockWave, and installs the objects' links to the player and the HUD.)
void vxRegisterObjectEntities();
