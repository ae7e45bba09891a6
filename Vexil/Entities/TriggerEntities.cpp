/*
 * Ties three registry names to factories for their classes, then installs the links that the
 * spawner and triggers call to reach the rest of the game.
 */
#include "Vexil/Entities/TriggerEntities.h"

#include "Engine/Scene/Registries.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/Entities/TriggerLinks.h"

void vxRegisterTriggerEntities()
{
    teEntityRegistry& registry = teEntityRegistry::Get();
    registry.Register("Trigger", &teCreateEntityOf<teTrigger>);
    registry.Register("Spawner", &teCreateEntityOf<Spawner>);
    registry.Register("BounceBackTrigger", &teCreateEntityOf<teBounceBackTrigger>);
    vxInstallGameTriggerLinks();
}
