// The tutorial level.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelTutorial : public vxGSPlaceholder
{
public:
    static vxGSLevelTutorial& Get();
    vxGSLevelTutorial() : vxGSPlaceholder(true) {}
};
