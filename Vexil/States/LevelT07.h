// A test level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelT07 : public vxGSPlaceholder
{
public:
    static vxGSLevelT07& Get();
    vxGSLevelT07() : vxGSPlaceholder(true) {}
};
