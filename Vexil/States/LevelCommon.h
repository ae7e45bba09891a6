// What the playing levels share: the Pause body of the road's levels (LevelPause), the screen
// part of every level's Resume, the reading of the player's health, stopping and hiding a player
// who has won, the level-owned closing fade of a won level, and the night sky and the sea of the
// levels over the water.
#pragma once

class Entity;
class GameState;
class teBasicCamera;
class teWater;
class tePhysicsWorld;
class tePostProcessorTrigger;
class teShapePolygon;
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
/// The screen part of a level's Pause: the HUD frozen, the frame clock's reset request cleared,
/// motion blur off.
void vxPauseScreen();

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
/// What vxResumeScreen does besides the renderer and unfreezing the HUD.
enum vxResumeFlags
{
    VX_RESUME_RESET_CLOCK = 1, ///< the frame clock's reset requested (the paused time not counted)
    VX_RESUME_SHOW_HUD = 2,    ///< the HUD shown (a pause or an earlier screen may have hidden it)
};
/// The screen part of a level's Resume: the frame clock per `flags`, deferred shading, the camera
/// and world to the renderer, motion blur on, the HUD unfrozen (and shown per `flags`). The
/// controller is left to the caller. Camera and world are borrowed.
void vxResumeScreen(teBasicCamera* camera, teWorld* world, int flags);
/// The common part of a road level's Resume: vxResumeScreen without the clock reset and with the
/// HUD shown, then the controller (through the road links) given player and camera.
void vxResumeLevel(teBasicCamera* camera, teWorld* world, Entity* player);
/// The night sky's skybox added to the world; false (nothing added) when the cube is missing or
/// not a cube, which the skybox has reported: the level then goes on without a sky.
bool vxAddNightSky(teWorld* world);
/// The sea under a level: the water (owned by the world from here) just below y 0, scaled 300,
/// added to the world's general entities.
teWater* vxAddSea(teWorld* world, teWater* water);
/// The floor of the city's boss platform: a static body (friction 0.8, restitution 0.2, collision
/// id 31) of the outline (owned by the body from here) at (x, 0), added to the physics world.
void vxAddBossPlatformBody(tePhysicsWorld* physics, teShapePolygon* outline, float x);
/// The player's health and the run's score into the HUD.
void vxCopyToHUD(Entity* player);
