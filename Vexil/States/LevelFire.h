// The fire level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelFire : public vxGSPlaceholder
{
public:
    static vxGSLevelFire& Get();
    vxGSLevelFire() : vxGSPlaceholder(true) {}
};
