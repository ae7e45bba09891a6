// What the two race levels (the long lava race and the night race over the water) share: their
// phase numbers, the weapon and music of Init, the titles and voices both fetch while loading,
// the HUD and physics a race starts with, the common part of Resume and Pause, and the player's
// life. Main thread; nothing here keeps state.
#pragma once

class Entity;
class teBasicCamera;
class teWorld;

/// A race's phases. 2, 3 and 4 are also the level status values of the other levels (playing,
/// lost, won), which is how the goal's trigger writes "won" into a race.
enum vxRacePhase
{
    VX_RACE_INTRODUCTION = 0,
    VX_RACE_COUNTDOWN = 1,
    VX_RACE_RACING = 2,
    VX_RACE_LOST = 3,
    VX_RACE_WON = 4,
};

/// The race's soundtrack.
extern const wchar_t* const vxRaceMusic;
/// The countdown's voices, the number 3 first, "go" last.
extern const wchar_t* const vxRaceVoices[4];
/// The countdown's titles, the number 3 first, "go" last, and the two result titles.
extern const wchar_t* const vxRaceTitles[4];
extern const wchar_t* const vxRaceLoserTitle;
extern const wchar_t* const vxRaceWinnerTitle;

/// With a player: pad 0 connected - pad control on and the player's action shoots
/// "PlayerProjectile" aimed with the pad's right stick; else off and aimed at the mouse. Then the
/// soundtrack (streamed) from its start.
void vxRaceInit(Entity* player, bool* padControl);
/// The result titles, the voices and the bullet-time sounds into the resource manager, so the
/// race does not stop to load them.
void vxRacePreload();
/// The HUD at the start of a race: the maximum health, a full 5 s of bullet time refilling 0.4 s
/// per second, 120 s on the clock, frozen until Resume; what the last level left (a hold, its
/// fading, the time scale) cleared.
void vxRaceHUD(float maxHealth);
/// Gravity (0, -10) and air drag 0.00015 for the world's physics.
void vxRacePhysics(teWorld* world);
/// Motion blur on, the frame clock's reset requested, deferred shading, the camera and the active
/// world to the renderer, the HUD unfrozen and shown.
void vxRaceResume(teBasicCamera* camera);
/// The HUD frozen, the frame clock's reset request cleared, motion blur off.
void vxRacePause();
/// The player's life-component health; 0 without a player or a life.
float vxRaceLife(Entity* player);
