#include "Vexil/States/GSInit.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Scene/World.h"

vxGSInit& vxGSInit::Get()
{
    static vxGSInit state;
    return state;
}

void vxGSInit::Load()
{
    GameCore* core = teGetGameCore();
    if (!core)
        return;
    core->PushWorld(new teWorld);
    core->PushGuiContainer();
}

void vxGSInit::Unload()
{
    GameCore* core = teGetGameCore();
    if (!core)
        return;
    core->PopGuiContainer();
    core->PopWorld();
}
