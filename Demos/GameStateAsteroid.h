// The asteroid field: a test map of rocks under the lost valley's sky, lit by a red point light
// that swings along z with the run time, seen through a free camera (W, S, A, D, the mouse).
// Space fans out twenty random arrows from the origin, the left mouse button drops a random
// light at the camera, Down, Right and Left ring, K reloads the live state machines' scripts,
// and Escape held pops back to the demo menu. Everything lives in the state's world.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class tePointLight;
class teSkybox;

class GameStateAsteroid : public GameState
{
public:
    static constexpr int kArrowsPerFan = 20;

    static GameStateAsteroid& Get();

    void Load() override;
    void Init() override { teNoOp(); }
    /// The renderer draws through the free camera.
    void Resume() override;
    void HandleInput() override;
    /// The swinging light: (-5, 2, sin(0.7 t) x 8 - 6) with t the run time.
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

    teBasicCamera* GetFreeCamera() const { return m_freeCamera; }
    tePointLight* GetSwingingLight() const { return m_swingingLight; }
    teSkybox* GetSkybox() const { return m_skybox; }

private:
    void FanArrows();
    void DropLight();

    teSkybox* m_skybox = nullptr;         ///< the fields are owned by the state's world
    teBasicCamera* m_topCamera = nullptr;
    teBasicCamera* m_sideCamera = nullptr;
    teBasicCamera* m_freeCamera = nullptr;
    tePointLight* m_swingingLight = nullptr;
};
