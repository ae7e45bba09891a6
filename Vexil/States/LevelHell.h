// The hell level: the shape of the Darkness level without its content - a world with physics,
// the HUD and a level title curtain (level 3), a level camera and nothing else: no player and no
// map. Its music is the looped "Perfect" track, prepared but left paused. Nothing in the game's
// chain enters it; it stays until another state is requested from outside.
//
// The camera is the level kit's (the screen viewport uses the renderer's camera every frame, so
// the level never hands it none). One static object; the world owns camera and entities, the
// state owns the title curtain (deleted in Free).
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class teLevelIntroTransition;

class vxGSLevelHell : public GameState
{
public:
    static vxGSLevelHell& Get();

    /// World, GUI container and physics world; status 2; the HUD reset for 120 s; gravity
    /// (0, -20), air drag 0.00015; the title curtain (made, not started); the level camera.
    void Load() override;
    /// Only with a player (there is none): weapon aim by pad or mouse, the music, the curtain.
    void Init() override;
    /// Deferred shading, camera and world to the renderer, motion blur, the HUD unfrozen and
    /// shown, the controller given the player (none) and the camera.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// The curtain's update, the controller's; with a player its life and score into the HUD.
    void Update(float dt) override;
    /// The title curtain.
    void Draw() override;
    /// LevelPause.
    void Pause() override;
    /// Deletes the title curtain.
    void Free() override;
    /// Pops the GUI container and the world.
    void Unload() override;

    int GetStatus() const { return m_status; }
    bool HasPadAim() const { return m_padAim; }
    Entity* GetPlayer() const { return m_player; }
    teLevelIntroTransition* GetTitleCurtain() const { return m_curtain; }

private:
    teLevelIntroTransition* m_curtain = nullptr; ///< owned
    Entity* m_player = nullptr;                  ///< never set: the level has no player
    teBasicCamera* m_secondCamera = nullptr;     ///< never set
    int m_status = 2;
    bool m_padAim = false;
};
