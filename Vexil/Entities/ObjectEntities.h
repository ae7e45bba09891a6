// The registration of the level objects' family: enemies, items, marbles, breakables, bombs,
// tubes, platforms and boards.
#pragma once

/// Registers "Enemy", "Item" and "BreakableGlass" with the entity registry, the breakable test
/// of the physics filter and the shock-wave maker of the player. Safe to call twice.
void vxRegisterObjectEntities();
