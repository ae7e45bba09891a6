// The trigger family's start-up: the entity names the registry and the level records create
// ("Trigger", "Spawner", "BounceBackTrigger") and the game's links of the triggers
// (TriggerLinks.h). Called once from vxRegisterGame; a second call changes nothing.
#pragma once

void vxRegisterTriggerEntities();
