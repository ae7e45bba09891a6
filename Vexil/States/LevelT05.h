// Test corridor T05: the plain corridor with the player and no goal (vxGSTestCorridor); it never
// ends. One static object in the game's state table.
#pragma once

#include "Vexil/States/TestCorridor.h"

class vxGSLevelT05 : public vxGSTestCorridor
{
public:
    static vxGSLevelT05& Get();
};
