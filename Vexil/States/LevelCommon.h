// What the playing levels of the road (Darkness and the city finale) share: their Pause body
// (LevelPause), the reading of the player's health, stopping and hiding a player who has won,
// and the level-owned closing fade of a won level.
#pragma once

class Entity;
class GameState;
class teBasicCamera;
class tePostProcessorTrigger;
class teWorld;

/// Level status values.
enum vxLevelStatus
{
    VX_LEVEL_STARTING = 0,
    VX_LEVEL_PLAYING = 2,
    VX_LEVEL_LOST = 3,
    VX_LEVEL_WON = 4,
};

/// The one Pause of the playing levels: the controller lets go of player and camera, the HUD is
/// frozen and hidden, the frame clock's reset request is cleared and motion blur goes off.
void vxLevelPause();

/// The player's life-component health; false without a player or a life component.
bool vxPlayerHealth(Entity* player, float* health);

/// Momentum 0 in x and y, the body woken, the player hidden.
void vxStopAndHidePlayer(Entity* player);

/// The closing fade of a won level, run by the level itself so that the change happens however
/// and wherever the win box was touched: each call lowers the fade by dt / 2 (black in 2 s, as the
/// closing post-processing trigger), starting from the current brightness the first time, and
/// writes it (never below 0) as the brightness; the HUD is told the level fades, so bullet time
/// leaves the brightness alone. True once the picture is black.
bool vxStepWinFade(float* fade, bool* started, float dt);

/// The playing, lost and won statuses of a road level, stepped once a frame: playing turns lost
/// when the player's health reaches 0; lost changes to the main menu; won stops and hides the
/// player and runs the closing fade, then changes to `next`. Other statuses are left to the level.
void vxStepLevelStatus(int* status, Entity* player, float* fade, bool* fadeStarted, float dt, GameState* next);

/// The post-processing brightness (1 without a renderer).
float vxBrightness();

/// A post-processing trigger at (x, y) with a sensor of w x h whose brightness blends from b0 to
/// b1 over bt seconds and saturation from s0 to s1 over st; added to the active world.
tePostProcessorTrigger* vxAddPostProcessorTrigger(float x, float y, float w, float h, float b0, float b1, float bt,
                                                  float s0, float s1, float st);
/// The level kit's player (null without the kit), its body placed at (x, y) once more.
Entity* vxCreateLevelPlayer(float x, float y);
/// The level kit's camera (or one of the same kind), following the player through a camera
/// component.
teBasicCamera* vxCreateFollowCamera(Entity* player);
/// The post-processing brightness and saturation.
void vxSetPicture(float brightness, float saturation);
/// The common part of a level's Resume: deferred shading, the renderer's camera and world,
/// motion blur on, the HUD unfrozen and shown, the controller given player and camera.
void vxResumeLevel(teBasicCamera* camera, teWorld* world, Entity* player);
/// The player's health and the run's score into the HUD.
void vxCopyToHUD(Entity* player);
