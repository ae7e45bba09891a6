// Physics demo 1: an empty physics world with standard gravity and light air drag under a free
// camera (W, S, A, D and the mouse); Escape held pops back to the demo menu.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;

class GameStatePhysicsDemo1 : public GameState
{
public:
    static GameStatePhysicsDemo1& Get();

    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override;
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override { StateUnloadWorld(); }

    teBasicCamera* GetOwnCamera() const { return m_ownCamera; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
};
