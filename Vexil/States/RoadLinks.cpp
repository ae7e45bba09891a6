/*
 * Fills one shared table of callbacks with small lambdas that forward to the level kit, the
 * gameplay controller, the HUD and a few states. Singletons and the HUD are looked up when a link
 * is called, not when it is registered, so set-up does not depend on them.
 */
#include "Vexil/States/RoadLinks.h"

#include "Engine/Frame/GameCore.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/CollisionPolygonFile.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCity.h"
#include "Vexil/States/MainMenu.h"

vxRoadLinks& vxGetRoadLinks()
{
    // Built on the first call and the same object afterwards, so whoever fills the table and
    // whoever calls through it share one set of links.
    static vxRoadLinks links;
    return links;
}

void vxRegisterRoadLinks()
{
    // The level editor's quick load and the boundary walls sit above the game and are linked by
    // the program's hand-over (App/GameHandOver.cpp).
    vxRoadLinks& links = vxGetRoadLinks();
    links.mainMenu = [] { return static_cast<GameState*>(&vxGSMainMenu::Get()); };

    links.resetHUDForLevel = [](float seconds) { ResetHUDForLevel(seconds); };
    // The stated return type makes the lambda yield the base pointer that the link's signature
    // asks for.
    links.createPlayer = [](float x, float y) -> Entity* { return CreatePlayer(x, y); };
    links.createLevelCamera = [] { return CreateLevelCamera(); };
    links.createGroundEmitter = [] { CreateGroundEmitter(); };
    // The link takes plain floats, which keeps the vector type out of the header; they are packed
    // into position and rotation here.
    links.createTempleProp = [](int kind, float x, float y, float z, float rx, float ry, float rz) {
        CreateTempleProp(kind, D3DXVECTOR3(x, y, z), D3DXVECTOR3(rx, ry, rz));
    };

    links.controllerHandleInput = [] { LevelHandleInput(); };
    links.controllerSetPlayer = [](Entity* player) { vxGameplayController::GetInstance().SetPlayer(player); };
    links.controllerSetCamera = [](teBasicCamera* camera) { vxGameplayController::GetInstance().SetCamera(camera); };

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
        // Without a HUD, bullet time counts as inactive.
        return hud && hud->IsBulletTimeActive();
    };
    links.buildLightShow = [](tePointLight* lights[70]) { vxGSLevelCity::BuildLightShow(lights); };
    links.loadCollisionPolygon = [](const std::wstring& path) { return LoadCollisionPolygon(path); };
}
