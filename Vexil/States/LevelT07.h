// Test corridor T07: the plain corridor with the player and no goal (vxGSTestCorridor); it never
// ends. One static object in the game's state table.
#pragma once

#include "Vexil/States/TestCorridor.h"

class vxGSLevelT07 : public vxGSTestCorridor
{
public:
    static vxGSLevelT07& Get();
};
