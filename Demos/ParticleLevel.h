// The particle-script level: one particle system whose behaviour comes from the state-machine
// file "Resources\LUAScript\Particles_data.tsd" and its Lua script, seen from straight above by
// a free camera over an orientation gizmo. K reloads every live machine's script in its current
// state (edit the script, press K, watch the change); W, S, A, D and the mouse fly the camera;
// Escape held pops. The world owns the particle system, its component and the machine.
#pragma once

#include "Vexil/States/StateOperations.h"

class ParticleSystem;
class teBasicCamera;
class teStateMachine;

class ParticleLevel : public GameState
{
public:
    static ParticleLevel& Get();

    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override;
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// The world popped first (with the machine), then the GUI container.
    void Unload() override;

    teStateMachine* GetMachine() const { return m_machine; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the world
    teStateMachine* m_machine = nullptr;  ///< owned by the particle system's component
};
