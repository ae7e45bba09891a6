// The city level, loaded in the background.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelCity : public vxGSPlaceholder
{
public:
    static vxGSLevelCity& Get();
    vxGSLevelCity() : vxGSPlaceholder(true) {}
};
