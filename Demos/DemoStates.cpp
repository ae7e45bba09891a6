// The one object of each demonstration state, built before main in this order.
#include "Demos/DemoStates.h"

namespace
{
// Within this one source file the declaration order fixes the construction order, and destruction
// runs in reverse after main returns. Against static objects of other source files no order is
// guaranteed, so Get() must not be called from their constructors.
GameStateMainMenu g_mainMenu;
GameStateOptionsMenu g_optionsMenu;
GameStateAsteroid g_asteroid;
GameStateIntro g_intro;
GameStateDeferredTest g_deferredTest;
GameStateTupaOK g_tupaOK;
GameStatePhysicsDemo1 g_physicsDemo1;
GameStatePhysicsDemo2 g_physicsDemo2;
vxGSPhysicsDemo g_gamePhysicsDemo;
ParticleLevel g_particleLevel;
GameStateTechDemo g_techDemo;
GameStateLogo g_logo;
TestLevel g_testLevel;
} // namespace

// The reference is to a static object that outlives each visit to the state. Callers must not
// delete it, and its members keep their values between visits unless Load or Unload resets them.
GameStateMainMenu& GameStateMainMenu::Get()
{
    return g_mainMenu;
}

GameStateOptionsMenu& GameStateOptionsMenu::Get()
{
    return g_optionsMenu;
}

GameStateIntro& GameStateIntro::Get()
{
    return g_intro;
}

GameStatePhysicsDemo1& GameStatePhysicsDemo1::Get()
{
    return g_physicsDemo1;
}

GameStatePhysicsDemo2& GameStatePhysicsDemo2::Get()
{
    return g_physicsDemo2;
}

GameStateLogo& GameStateLogo::Get()
{
    return g_logo;
}

vxGSPhysicsDemo& vxGSPhysicsDemo::Get()
{
    return g_gamePhysicsDemo;
}

GameStateTupaOK& GameStateTupaOK::Get()
{
    return g_tupaOK;
}

GameStateAsteroid& GameStateAsteroid::Get()
{
    return g_asteroid;
}

GameStateTechDemo& GameStateTechDemo::Get()
{
    return g_techDemo;
}

TestLevel& TestLevel::Get()
{
    return g_testLevel;
}

GameStateDeferredTest& GameStateDeferredTest::Get()
{
    return g_deferredTest;
}

ParticleLevel& ParticleLevel::Get()
{
    return g_particleLevel;
}
