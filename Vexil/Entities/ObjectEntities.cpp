/*
 * Makes three level object classes creatable by name, so that teCreateEntity can build them; each
 * name is tied to a creator for its class.
 */
#include "Vexil/Entities/ObjectEntities.h"

#include "Engine/Scene/Registries.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"

void vxRegisterObjectEntities()
{
    teEntityRegistry& registry = teEntityRegistry::Get();
    registry.Register("Enemy", &teCreateEntityOf<teEnemy>);
    registry.Register("Item", &teCreateEntityOf<teItem>);
    registry.Register("BreakableGlass", &teCreateEntityOf<teBreakableGlass>);
}
