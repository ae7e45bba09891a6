// The slots the tutorial and test levels share (and the hell level's aiming and music): the
// weapon aimed by pad or mouse with the looped "Perfect" track, the Resume that hands the renderer
// the level camera and the controller the second camera, the Update that keeps the second camera
// on the first, and the loader of the plain test corridor. Main thread; the bodies keep no state:
// each level passes its own members.
#pragma once

class Entity;
class teBasicCamera;
class teWorld;

/// What a tutorial or test level keeps of its scene (all owned by its world).
struct vxTestLevelScene
{
    Entity* player = nullptr;
    teBasicCamera* camera = nullptr;
    teBasicCamera* secondCamera = nullptr;
    int status = 2;
    bool padAim = false;
};

/// With a player: pad 0 connected - pad flag 1 and the current action shoots "PlayerProjectile"
/// aimed with the pad; else flag 0 and aimed with the mouse.
void vxAimPlayerWeapon(Entity* player, bool* padAim);
/// "Resources\Sound\Music\Perfect.ogg" (streamed) looped from 26.48 s to 132.418 s for ever and
/// handed to the audio manager (paused); with restart it also starts from the beginning.
void vxPlayPerfectLoop(bool restart);

/// TestLevelInitialize: vxAimPlayerWeapon, then the looped music, which the test levels start
/// (restart) as the tutorial does.
void TestLevelInitialize(vxTestLevelScene& scene);
/// TestLevelResume: frame-clock reset, deferred shading, the camera and the active world to the
/// renderer, motion blur, the HUD unfrozen and shown, the controller given the player and the
/// camera, then the second camera (which it keeps).
void TestLevelResume(vxTestLevelScene& scene);
/// TestLevelFollowCamera: unless the level editor is on, the second camera := the camera's
/// position.
void TestLevelFollowCamera(vxTestLevelScene& scene);
/// TestLevelUpdate: while playing TestLevelFollowCamera; the controller's empty update; with a
/// player its life and score into the HUD.
void TestLevelUpdate(vxTestLevelScene& scene, float dt);
/// The common start of the seven levels' Load: a world (pushed, with a physics world) and a GUI
/// container; status 2.
void vxTestLevelBeginLoad(vxTestLevelScene& scene, teWorld** world);
/// The common end: the HUD reset for 120 s, gravity (0, -20), air drag 0.00015.
void vxTestLevelEndLoad();
/// The corridor map "Resources\Levels\zizizid\zizizid.xml", its ground box and a directional light
/// over it.
void vxLoadCorridor();
/// BuildTestLevel: the active world's player (one is made at (-2450, 10) when there is none)
/// with its body at (-2450, 10), the level camera held by its camera component, the corridor,
/// and the second camera at the camera's position.
void BuildTestLevel(vxTestLevelScene& scene);
/// The player's body (integrator state and position copy) at (x, y).
void vxPlacePlayerBody(Entity* player, float x, float y);
/// A camera component for the player holding the camera.
void vxFollowWithCamera(Entity* player, teBasicCamera* camera);
/// A level camera moved to the other camera's position (at the origin without one).
teBasicCamera* vxCreateSecondCamera(teBasicCamera* camera);
