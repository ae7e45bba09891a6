// The lose screen.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLoseScreen : public vxGSPlaceholder
{
public:
    static vxGSLoseScreen& Get();
    vxGSLoseScreen() : vxGSPlaceholder(false) {}
};
