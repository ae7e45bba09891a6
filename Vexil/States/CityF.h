// The city finale, the second level of a new game.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own, in which Escape pauses.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSCityF : public vxGSPlaceholder
{
public:
    static vxGSCityF& Get();
    vxGSCityF() : vxGSPlaceholder(true) {}
};
