// Every demonstration state of the engine, for the demo menu that pushes them and the tests.
#pragma once

#include "Demos/GSPhysicsDemo.h"
#include "Demos/GameStateAsteroid.h"
#include "Demos/GameStateDeferredTest.h"
#include "Demos/GameStateIntro.h"
#include "Demos/GameStateLogo.h"
#include "Demos/GameStateMainMenu.h"
#include "Demos/GameStateOptionsMenu.h"
#include "Demos/GameStatePhysicsDemo1.h"
#include "Demos/GameStatePhysicsDemo2.h"
#include "Demos/GameStateTechDemo.h"
#include "Demos/GameStateTupaOK.h"
#include "Demos/ParticleLevel.h"
#include "Demos/TestLevel.h"
