// vxTriggerLinks: how the trigger volumes, the spawners and the falling fire reach the parts of
// the game around them - the player's form, the respawn point, the HUD's hold, the time scale,
// the keyboard, the post-processing of the screen, sound effects, instruction cards, the bomb
// spawner and the enemies' actions.
//
// One process-wide table of calls, filled with the game's own implementations at start-up
// (vxRegisterTriggerEntities) and replaced by tests that watch a trigger act in a headless world.
// A call left empty does nothing (and a query answers "no").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Entity;
class teAction;
class teBombSpawner;
class tePostprocessing;

struct vxTriggerLinks
{
    /// The player's form (0 light sphere, 1 tank ball, 2 blast orb) when the entity is the
    /// player, otherwise -1.
    std::function<int(Entity*)> playerMorph;
    /// The respawn point := the entity's position.
    std::function<void(Entity*)> setRespawnFromEntity;
    /// The entity is put back on the respawn point.
    std::function<void(Entity*)> moveToRespawn;
    /// The HUD's hold switched (held: the clock and bullet time stop).
    std::function<void()> toggleHudHold;
    /// The HUD's hold cleared, whatever it was.
    std::function<void()> releaseHudHold;
    /// The game's time scale.
    std::function<void(float)> setTimeScale;
    std::function<void()> resetTimeScale;
    /// Whether the key (a TEK_ scan code) is down this frame.
    std::function<bool(int)> keyDown;
    /// The colour grading of the current screen, or null.
    std::function<tePostprocessing*()> postprocessing;
    /// Plays the sound file once as a sound effect (not streamed).
    std::function<void(const std::wstring&)> playSound;
    /// Makes, adds (overlay category) and starts an instruction card; returns it or null.
    std::function<Entity*(const std::wstring& texture, float x, float y, float width, float height,
                          float showTime)>
        showCard;
    /// teBombSpawner::Start and Stop.
    std::function<void(teBombSpawner*)> startBombs;
    std::function<void(teBombSpawner*)> stopBombs;
    /// A new action for an enemy: moving, maximum speed, the projectile it shoots at its target
    /// (aimed at the target), the fire rate (0: never fires). Null when actions are not there.
    std::function<teAction*(Entity* owner, float maxSpeed, const char* projectile, Entity* target,
                            float fireRate)>
        makeEnemyAction;
    /// The next number of the game's random generator (the falling fire's depth and place).
    std::function<uint32_t()> nextRandom;
};

/// The process-wide table.
vxTriggerLinks& vxGetTriggerLinks();
/// Fills every call with the game's own implementation (vxRegisterTriggerEntities calls it).
void vxInstallGameTriggerLinks();

/// Shorthands through the table.
int vxTriggerPlayerMorph(Entity* entity);
bool vxTriggerIsPlayer(Entity* entity);
bool vxTriggerKeyDown(int code);
tePostprocessing* vxTriggerPostprocessing();
/// The game's generator, or a generator of the triggers' own when there is none (or no link).
uint32_t vxTriggerRandom();
