// The water level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelWater : public vxGSPlaceholder
{
public:
    static vxGSLevelWater& Get();
    vxGSLevelWater() : vxGSPlaceholder(true) {}
};
