// The intro video.
// Its own work builds it; until then it is a placeholder of the game's state table: an empty
// world of its own.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSIntro : public vxGSPlaceholder
{
public:
    static vxGSIntro& Get();
    vxGSIntro() : vxGSPlaceholder(false) {}
};
