/*
 * Gives access to one shared set of service pointers, which the getters read afresh on each call.
 */
#include "Engine/Core/ProcessServices.h"

teProcessServices& teGetProcessServices()
{
    // Constructed on the first call, so static objects elsewhere can use it during start-up.
    static teProcessServices services;
    return services;
}

teTimer* teGetRunTimer()
{
    return teGetProcessServices().runTimer;
}

InputManager* teGetInputManager()
{
    return teGetProcessServices().inputManager;
}

teRandom* teGetFirstRandom()
{
    return teGetProcessServices().firstRandom;
}

teRandom* teGetSecondRandom()
{
    return teGetProcessServices().secondRandom;
}

teFrameTimer* teGetFrameTimer()
{
    return teGetProcessServices().frameTimer;
}
