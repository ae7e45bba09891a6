// How the level objects reach the player and the HUD without knowing their classes.
//
// Enemies credit the player with score, marbles and platforms ask for and change its form, the
// slow-motion pick-up hands bullet time to the HUD and the wall gun fires the player's family's
// wall beam. These few calls go through one table of functions, so the objects' family needs none
// of the player's or the HUD's classes. The default table knows no player, keeps no score, has no
// HUD and fires no beam; the player's family installs the real answers when the game registers
// its classes (vxRegisterPlayerEntities), and tests may install their own.
#pragma once

#include <cstdint>

class Entity;

struct vxObjectLinks
{
    /// The player's form (0 light sphere, 1 tank ball, 2 blast orb) when the entity is the
    /// player, otherwise -1. A null entity gives -1.
    int (*playerForm)(Entity* entity) = nullptr;
    /// Morphs the entity to the form when it is the player; others are left alone.
    void (*morphPlayer)(Entity* entity, int form) = nullptr;
    /// Adds points x multiplier to the run's score record.
    void (*addScore)(int32_t points, int32_t multiplier) = nullptr;
    /// Hands seconds of bullet-time energy to the HUD; false when there is no HUD.
    bool (*addBulletTime)(float seconds) = nullptr;
    /// Fires the wall gun's beam from the gun into the active world.
    void (*fireWallBeam)(Entity* gun) = nullptr;
};

/// The table in use (never has a null entry).
const vxObjectLinks& vxGetObjectLinks();
/// Installs a table; a null entry keeps the default for that call.
void vxSetObjectLinks(const vxObjectLinks& links);
/// Back to the default table.
void vxResetObjectLinks();

/// Shorthands through the table in use.
int vxPlayerForm(Entity* entity);
bool vxIsPlayer(Entity* entity);
void vxMorphPlayer(Entity* entity, int form);
