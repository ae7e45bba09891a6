// The game's physics demonstration: the game's own level pieces (a level camera steered by the
// gameplay controller in its free-camera mode, the HUD) over a water surface with buoyancy in
// the physics world; key 1 drops a tarmac crate of random size that falls onto the water and
// floats (its density 10 is below the water's 25). Music "bloodyTears.mp3" starts on every entry.
// Nothing in the program enters it; it works when entered. Pause takes the camera and the player
// from the controller and freezes the HUD; Unload deletes the world with everything in it.
#pragma once

#include "Vexil/States/StateOperations.h"

class Entity;
class teBasicCamera;

class vxGSPhysicsDemo : public GameState
{
public:
    static constexpr float kWaterLevel = 0.f;
    static constexpr float kWaterDensity = 25.f;

    static vxGSPhysicsDemo& Get();

    void Load() override;
    /// The music, from the start.
    void Init() override;
    void Resume() override;
    /// The gameplay controller, then the crate key.
    void HandleInput() override;
    /// Status 4 changes to the game's main menu; with a player the HUD shows its health and score.
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override;
    void Free() override { teNoOp(); }
    void Unload() override;

    teBasicCamera* GetOwnCamera() const { return m_ownCamera; }
    int GetStatus() const { return m_status; }

private:
    void DropCrate();

    Entity* m_player = nullptr;           ///< none: nothing places a player here
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the world
    int m_spare = 0;
    int m_status = 0;
};
