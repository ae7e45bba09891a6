// The hell level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelHell : public vxGSPlaceholder
{
public:
    static vxGSLevelHell& Get();
    vxGSLevelHell() : vxGSPlaceholder(true) {}
};
