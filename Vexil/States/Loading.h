// The loading screen shown while a level loads in the background.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLoading : public vxGSPlaceholder
{
public:
    static vxGSLoading& Get();
    vxGSLoading() : vxGSPlaceholder(false) {}
};
