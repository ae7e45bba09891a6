// The process-wide services GameCore makes and publishes, which every floor of the engine may
// read: the run stopwatch, the input manager, the two random generators and the frame timer.
// GameCore (Engine/Frame) fills the table in CreateManagers and empties it in Shutdown; outside
// that span every entry is null. The table is written on the main thread only; the loader thread
// reads the second random generator (the particle emitters' and render entities' draws).
#pragma once

class GameCore;
class InputManager;
class teFrameTimer;
class teRandom;
class teTimer;

struct teProcessServices
{
    teTimer* runTimer = nullptr;         ///< started first in CreateManagers, stopped last
    InputManager* inputManager = nullptr;
    teRandom* firstRandom = nullptr;
    teRandom* secondRandom = nullptr;
    teFrameTimer* frameTimer = nullptr;  ///< GameCore's frame clock
    GameCore* gameCore = nullptr;        ///< the application object (the scripts' "GameCore")
};

/// The table itself (for its owner, GameCore).
teProcessServices& teGetProcessServices();

/// The run stopwatch, started by CreateManagers.
teTimer* teGetRunTimer();
/// The input manager (null before CreateManagers and after shut-down).
InputManager* teGetInputManager();
/// The first and the second process-wide random generators (null outside GameCore's lifetime).
/// The particle emitters and the render entities draw from the second.
teRandom* teGetFirstRandom();
teRandom* teGetSecondRandom();
/// The frame clock (null outside GameCore's lifetime).
teFrameTimer* teGetFrameTimer();
