/*
 * Holds the one object of each state class and gives access to it through that class's Get. The
 * objects sit in an unnamed namespace, so Get is the way in for other files, and this is why the
 * Get functions are defined here and not beside their classes. A second table pairs each object's
 * address with its class name; the optional trace uses it to print which state is on top after a
 * change.
 */
#include "Vexil/States/GameStates.h"

#include <cstdio>
#include <cstdlib>

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/Intro.h"
#include "Vexil/States/Level0.h"
#include "Vexil/States/Level1.h"
#include "Vexil/States/LevelBlueSphere.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/LevelFire.h"
#include "Vexil/States/LevelHell.h"
#include "Vexil/States/LevelIntro.h"
#include "Vexil/States/LevelT02.h"
#include "Vexil/States/LevelT05.h"
#include "Vexil/States/LevelT07.h"
#include "Vexil/States/LevelT08.h"
#include "Vexil/States/LevelT09.h"
#include "Vexil/States/LevelT10.h"
#include "Vexil/States/LevelTutorial.h"
#include "Vexil/States/LevelWater.h"
#include "Vexil/States/Loading.h"
#include "Vexil/States/LoseScreen.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/PellamLogo.h"
#include "Vexil/States/SettingsMenu.h"
#include "Vexil/States/VarivozeLogo.h"
#include "Vexil/States/VivovuruzoLogo.h"

namespace
{
// The table, in its order: the objects are built in this order before main and destroyed in the
// opposite order at exit.
vxGSInit g_GSInit;
// A new state needs an object here, a line in kNames and a Get below. These constructors run
// before main, in no fixed order relative to globals of other source files, so they must not rely
// on such globals being ready.
vxGSIntro g_GSIntro;
vxGSSettingsMenu g_GSSettingsMenu;
vxGSMainMenu g_GSMainMenu;
vxGSPauseMenu g_GSPauseMenu;
vxGSVarivozeLogo g_GSVarivozeLogo;
vxGSPellamLogo g_GSPellamLogo;
vxGSVivovuruzoLogo g_GSVivovuruzoLogo;
vxGSLoseScreen g_GSLoseScreen;
vxGSLevelIntro g_GSLevelIntro;
vxGSLevelFire g_GSLevelFire;
vxGSLoading g_GSLoading;
vxGSLevelWater g_GSLevelWater;
vxGSLevelT02 g_GSLevelT02;
vxGSLevelTutorial g_GSLevelTutorial;
vxGSLevelBlueSphere g_GSLevelBlueSphere;
vxGSLevelCity g_GSLevelCity;
vxGSLevelDarkness g_GSLevelDarkness;
vxGSCityF g_GSCityF;
vxGSLevelHell g_GSLevelHell;
vxGSLevelT05 g_GSLevelT05;
vxGSCredits g_GSCredits;
vxGSLevelT10 g_GSLevelT10;
vxGSLevelT07 g_GSLevelT07;
vxGSLevelT08 g_GSLevelT08;
vxGSLevelT09 g_GSLevelT09;
vxGSLevel1 g_GSLevel1;
vxGSLevel0 g_GSLevel0;

// The address is held as the base class pointer, the same type the lookup receives, so the two can
// be compared directly.
struct NamedState
{
    const GameState* state;
    const char* name;
};
// The lookup goes by address, so the order of these lines does not matter. A state left out still
// works but is traced as "?".
const NamedState kNames[] = {
    {&g_GSInit, "vxGSInit"},
    {&g_GSIntro, "vxGSIntro"},
    {&g_GSSettingsMenu, "vxGSSettingsMenu"},
    {&g_GSMainMenu, "vxGSMainMenu"},
    {&g_GSPauseMenu, "vxGSPauseMenu"},
    {&g_GSVarivozeLogo, "vxGSVarivozeLogo"},
    {&g_GSPellamLogo, "vxGSPellamLogo"},
    {&g_GSVivovuruzoLogo, "vxGSVivovuruzoLogo"},
    {&g_GSLoseScreen, "vxGSLoseScreen"},
    {&g_GSLevelIntro, "vxGSLevelIntro"},
    {&g_GSLevelFire, "vxGSLevelFire"},
    {&g_GSLoading, "vxGSLoading"},
    {&g_GSLevelWater, "vxGSLevelWater"},
    {&g_GSLevelT02, "vxGSLevelT02"},
    {&g_GSLevelTutorial, "vxGSLevelTutorial"},
    {&g_GSLevelBlueSphere, "vxGSLevelBlueSphere"},
    {&g_GSLevelCity, "vxGSLevelCity"},
    {&g_GSLevelDarkness, "vxGSLevelDarkness"},
    {&g_GSCityF, "vxGSCityF"},
    {&g_GSLevelHell, "vxGSLevelHell"},
    {&g_GSLevelT05, "vxGSLevelT05"},
    {&g_GSCredits, "vxGSCredits"},
    {&g_GSLevelT10, "vxGSLevelT10"},
    {&g_GSLevelT07, "vxGSLevelT07"},
    {&g_GSLevelT08, "vxGSLevelT08"},
    {&g_GSLevelT09, "vxGSLevelT09"},
    {&g_GSLevel1, "vxGSLevel1"},
    {&g_GSLevel0, "vxGSLevel0"},
};

// The trace hook. A change to the main menu at 12.5 s prints "[state] change vxGSMainMenu 12.500".
void PrintStateChange(char request, GameState* top)
{
    // 'c' is a change and 'u' a push; every other letter is printed as a pop.
    const char* what = request == 'c' ? "change" : request == 'u' ? "push" : "pop";
    // May be null, in which case the time is printed as 0.000.
    teTimer* clock = teGetRunTimer();
    std::fprintf(stderr, "[state] %s %s %.3f\n", what, vxGameStateName(top),
                 clock ? static_cast<double>(clock->GetElapsedSeconds()) : 0.0);
}
} // namespace

// Like each Get below, returns a reference to a static object that callers must not delete. The
// object is reused on every visit with its members as the last visit left them, which is why the
// states' Load sets its fields afresh and Unload clears its pointers.
vxGSInit& vxGSInit::Get()
{
    return g_GSInit;
}

vxGSIntro& vxGSIntro::Get()
{
    return g_GSIntro;
}

vxGSSettingsMenu& vxGSSettingsMenu::Get()
{
    return g_GSSettingsMenu;
}

// The intro video takes this object's address as the target of its state change.
vxGSMainMenu& vxGSMainMenu::Get()
{
    return g_GSMainMenu;
}

vxGSPauseMenu& vxGSPauseMenu::Get()
{
    return g_GSPauseMenu;
}

vxGSVarivozeLogo& vxGSVarivozeLogo::Get()
{
    return g_GSVarivozeLogo;
}

// The boot state's first Update changes to this object.
vxGSPellamLogo& vxGSPellamLogo::Get()
{
    return g_GSPellamLogo;
}

vxGSVivovuruzoLogo& vxGSVivovuruzoLogo::Get()
{
    return g_GSVivovuruzoLogo;
}

vxGSLoseScreen& vxGSLoseScreen::Get()
{
    return g_GSLoseScreen;
}

vxGSLevelIntro& vxGSLevelIntro::Get()
{
    return g_GSLevelIntro;
}

// Level0 changes to this object when its race is won.
vxGSLevelFire& vxGSLevelFire::Get()
{
    return g_GSLevelFire;
}

vxGSLoading& vxGSLoading::Get()
{
    return g_GSLoading;
}

vxGSLevelWater& vxGSLevelWater::Get()
{
    return g_GSLevelWater;
}

vxGSLevelT02& vxGSLevelT02::Get()
{
    return g_GSLevelT02;
}

vxGSLevelTutorial& vxGSLevelTutorial::Get()
{
    return g_GSLevelTutorial;
}

vxGSLevelBlueSphere& vxGSLevelBlueSphere::Get()
{
    return g_GSLevelBlueSphere;
}

vxGSLevelCity& vxGSLevelCity::Get()
{
    return g_GSLevelCity;
}

vxGSLevelDarkness& vxGSLevelDarkness::Get()
{
    return g_GSLevelDarkness;
}

vxGSCityF& vxGSCityF::Get()
{
    return g_GSCityF;
}

vxGSLevelHell& vxGSLevelHell::Get()
{
    return g_GSLevelHell;
}

vxGSLevelT05& vxGSLevelT05::Get()
{
    return g_GSLevelT05;
}

// The credits' progress lives in this object's members; Load puts the stage and the page index
// back to 0 for each showing.
vxGSCredits& vxGSCredits::Get()
{
    return g_GSCredits;
}

vxGSLevelT10& vxGSLevelT10::Get()
{
    return g_GSLevelT10;
}

vxGSLevelT07& vxGSLevelT07::Get()
{
    return g_GSLevelT07;
}

vxGSLevelT08& vxGSLevelT08::Get()
{
    return g_GSLevelT08;
}

vxGSLevelT09& vxGSLevelT09::Get()
{
    return g_GSLevelT09;
}

vxGSLevel1& vxGSLevel1::Get()
{
    return g_GSLevel1;
}

vxGSLevel0& vxGSLevel0::Get()
{
    return g_GSLevel0;
}

// A linear search, which is enough for a short table read only when a name is wanted. The result
// is a string literal: it stays valid for the whole run and must not be freed.
const char* vxGameStateName(const GameState* state)
{
    // No entry holds a null address, so a null state runs through the table and ends at "?".
    for (const NamedState& entry : kNames)
        if (state && entry.state == state)
            return entry.name;
    return "?";
}

void vxInstallStateTrace()
{
    // Only the variable's presence is tested, so TE_TRACE_STATES=0 turns the trace on as well.
    // State changes carried out before this call are not printed.
    if (std::getenv("TE_TRACE_STATES"))
        GameStateManager::SetTraceHook(&PrintStateChange);
}
