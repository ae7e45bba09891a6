#include "Vexil/States/RoadLinks.h"

#include "Vexil/States/MainMenu.h"

vxRoadLinks& vxGetRoadLinks()
{
    static vxRoadLinks links;
    return links;
}

void vxRegisterRoadLinks()
{
    // The main menu, the level kit, the gameplay controller, the HUD's values, the city level's
    // light show, the outline reader and the level editor's quick load are linked here as they
    // join the game; until then the road states run without them.
    vxRoadLinks& links = vxGetRoadLinks();
    links.mainMenu = [] { return static_cast<GameState*>(&vxGSMainMenu::Get()); };
}
