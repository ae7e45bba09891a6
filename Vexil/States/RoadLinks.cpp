#include "Vexil/States/RoadLinks.h"

#include "Engine/Frame/GameCore.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/CollisionPolygonFile.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/StateOperations.h"

vxRoadLinks& vxGetRoadLinks()
{
    static vxRoadLinks links;
    return links;
}

void vxRegisterRoadLinks()
{
    // The city level's light show and the level editor's quick load are linked here as they
    // join the game; until then the road states run without them. Until the gameplay
    // controller joins, a level's input is only Escape, which pauses.
    vxRoadLinks& links = vxGetRoadLinks();
    links.mainMenu = [] { return static_cast<GameState*>(&vxGSMainMenu::Get()); };

    links.resetHUDForLevel = [](float seconds) { ResetHUDForLevel(seconds); };
    links.createPlayer = [](float x, float y) -> Entity* { return CreatePlayer(x, y); };
    links.createLevelCamera = [] { return CreateLevelCamera(); };
    links.createGroundEmitter = [] { CreateGroundEmitter(); };
    links.createTempleProp = [](int kind, float x, float y, float z, float rx, float ry, float rz) {
        CreateTempleProp(kind, D3DXVECTOR3(x, y, z), D3DXVECTOR3(rx, ry, rz));
    };

    links.controllerHandleInput = [] { LevelEscapeToPause(); };

    links.hudSetHealth = [](float health) {
        if (vxHUD* hud = vxGetHUD())
            hud->SetHealth(health);
    };
    links.hudSetScore = [](int score) {
        if (vxHUD* hud = vxGetHUD())
            hud->SetScore(score);
    };
    links.bulletTimeActive = [] {
        vxHUD* hud = vxGetHUD();
        return hud && hud->IsBulletTimeActive();
    };
    links.loadCollisionPolygon = [](const std::wstring& path) { return LoadCollisionPolygon(path); };
}
