// The road states' calls into game pieces that live outside them: the main menu state and the
// level kit, the gameplay controller, the HUD's values and the level editor's quick load. The
// game fills them once at set-up (vxRegisterRoadLinks); tests fill them with their own. An
// empty entry is skipped (a state that needs the main menu then stays where it is).
#pragma once

#include <functional>
#include <string>

class Entity;
class GameState;
class teBasicCamera;
class tePointLight;
class teShapePolygon;

struct vxRoadLinks
{
    /// The main menu (where the credits and lost levels go).
    std::function<GameState*()> mainMenu;

    // The level kit.
    std::function<void(float seconds)> resetHUDForLevel;
    std::function<Entity*(float x, float y)> createPlayer;
    std::function<teBasicCamera*()> createLevelCamera;
    std::function<void()> createGroundEmitter;
    std::function<void(int kind, float x, float y, float z, float rx, float ry, float rz)> createTempleProp;
    std::function<void(float leftX, float rightX)> createBounceBackWalls;

    // The gameplay controller and the HUD.
    std::function<void()> controllerHandleInput;
    std::function<void(Entity* player)> controllerSetPlayer;
    std::function<void(teBasicCamera* camera)> controllerSetCamera;
    std::function<void(float health)> hudSetHealth;
    std::function<void(int score)> hudSetScore;
    std::function<bool()> bulletTimeActive;

    /// The city level's light show: fills the seventy lights (seven groups of ten) in the active
    /// world.
    std::function<void(tePointLight* lights[70])> buildLightShow;
    /// The polygon of an outline file (the palette objects' reader); null when none.
    std::function<teShapePolygon*(const std::wstring& path)> loadCollisionPolygon;

    /// The level editor's quick load of a level save file (with the rebuild flag).
    std::function<void(const std::wstring& path, bool rebuild)> quickLoad;
};

vxRoadLinks& vxGetRoadLinks();
/// Fills the links with the game's own pieces that exist.
void vxRegisterRoadLinks();
