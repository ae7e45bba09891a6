// Test corridor T10: the plain corridor with the player and no goal (vxGSTestCorridor); it never
// ends. One static object in the game's state table.
#pragma once

#include "Vexil/States/TestCorridor.h"

class vxGSLevelT10 : public vxGSTestCorridor
{
public:
    static vxGSLevelT10& Get();
};
