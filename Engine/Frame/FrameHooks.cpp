/*
 * Holds the one hook table, built on the first call.
 */
#include "Engine/Frame/FrameHooks.h"

teFrameHooks& teGetFrameHooks()
{
    static teFrameHooks hooks;
    return hooks;
}
