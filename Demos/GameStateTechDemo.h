// The technology demo: the collision test map with the game's player and the "Roc" creature of
// its entity file. The arrows move the player, Space jumps, the mouse button shoots; W, S, A, D
// and pad 0's left stick fly the camera, the mouse looks while Left Shift is held and the right
// stick always. Escape (pressed) pops back to the demo menu.
#pragma once

#include "Vexil/States/StateOperations.h"

class Entity;
class teBasicCamera;

class GameStateTechDemo : public GameState
{
public:
    static GameStateTechDemo& Get();

    /// Common world with physics (gravity (0, -10), drag 0.015) and a camera set up in Init.
    void Load() override;
    /// The camera, the map, Roc and the player.
    void Init() override;
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override;
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

    Entity* GetPlayer() const { return m_player; }
    Entity* GetRoc() const { return m_roc; }
    teBasicCamera* GetOwnCamera() const { return m_ownCamera; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the world
    Entity* m_player = nullptr;           ///< owned by the world
    Entity* m_roc = nullptr;              ///< owned by the world
};
