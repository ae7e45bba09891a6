#include "Vexil/GameSetup.h"

#include "Engine/Scene/Registries.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/ObjectEntities.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/TriggerEntities.h"
#include "Vexil/HUD.h"
#include "Vexil/States/GameStates.h"
#include "Vexil/States/RoadLinks.h"

void vxRegisterGame()
{
    // Each family of game entities adds its creators here, one call per family.
    teEntityRegistry::Get().Register("Actor", &teCreateEntityOf<teActor>);
    vxRegisterPlayerEntities();
    vxRegisterHUD();
    vxRegisterTriggerEntities();
    vxRegisterObjectEntities();
    vxRegisterRoadLinks();
    vxInstallStateTrace();
}
