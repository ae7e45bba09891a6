// A tutorial level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelT02 : public vxGSPlaceholder
{
public:
    static vxGSLevelT02& Get();
    vxGSLevelT02() : vxGSPlaceholder(true) {}
};
