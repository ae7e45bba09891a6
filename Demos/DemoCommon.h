// What every demonstration state begins with: the common world (a new world made active and a
// new empty GUI container; a physics world on it when asked, with its gravity; the game's HUD
// hidden, as the demo chain shows none) and the common camera (free look, 16:9, far plane 600, owned by the active world). The demo states' ids and
// the hand-over that makes the demo chain the program's first state sit here too.
// Main thread only.
#pragma once

class GameState;
class teBasicCamera;
class tePhysicsWorld;

/// A new teWorld made active and a new GUI container, and the game's HUD hidden (shown with
/// showHud); with physics, the world's physics world made with the given gravity (returned; null
/// without physics or without a frame).
tePhysicsWorld* teDemoPushWorld(bool physics, float gravityX = 0.f, float gravityY = 0.f, bool showHud = false);
/// The common camera, added to the active world's cameras; null without a world.
teBasicCamera* teDemoCommonCamera();
/// The active world's physics world, or null.
tePhysicsWorld* teDemoPhysics();
/// Makes GameStateLogo the frame's first state (teFrameHooks::firstState): the demo chain runs
/// from the logo instead of the game's boot state.
void teHandOverDemosFirst();
/// The demo chain's first state.
GameState* teDemoFirstState();

/// Input of the frame: held, went down this frame, mouse movement; false / 0 without input.
bool teDemoHeld(int key);
bool teDemoPressed(int key);
bool teDemoMousePressed(int button);
float teDemoMouseDX();
float teDemoMouseDY();
/// GameCore's last frame time in seconds (0 without a frame).
float teDemoFrameTime();
/// GameCore's run time in seconds (the stopwatch started with the program).
double teDemoRunTime();
/// GameStateManager::PopState.
void teDemoPop();
/// The free-look step most demos share: yaw and pitch by 0.005 per unit of mouse movement beyond
/// the dead zone (none when deadZone is 0).
void teDemoMouseLook(teBasicCamera* camera, float deadZone);
/// W, S, A, D held move the camera by speed x dt.
void teDemoFlyKeys(teBasicCamera* camera, float speed);
/// The mouse dead zone the demos test against.
constexpr float teDemoDeadZone = 0.000488758f;
