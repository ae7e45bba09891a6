// A test screen for drawing outside the world: a 640 x 480 screen quad drawn through its own
// "ssdrawing.fx" with an animated "time" and the "shinju.png" texture as "oTexture", a ball
// mesh, the label "Testing..." and a "new game" button, all updated and drawn by the state
// itself (the button is also in the state's GUI container, which updates and draws it too).
// Nothing in the program enters it, and no key leaves it (Escape does nothing here); Unload
// deletes the label, the quad, the ball and the effect that only the state holds, then pops the
// world and the container.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teEffect;
class teGuiButton;
class teGuiLabel;
class teMesh;
class teSSQuad;

class GameStateTupaOK : public GameState
{
public:
    static GameStateTupaOK& Get();
    ~GameStateTupaOK() override;

    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { StateResumeCamera(m_ownCamera); }
    /// The screen takes no input: no key leaves it.
    void HandleInput() override { teNoOp(); }
    void Update(float dt) override;
    /// The quad through the effect's first pass, the ball, the label and the button.
    void Draw() override;
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

    /// The time handed to the effect, kept for the whole run.
    static float GetTime();
    teGuiLabel* GetLabel() const { return m_label; }
    teEffect* GetEffect() const { return m_effect; }

private:
    void Release();

    teEffect* m_effect = nullptr;         ///< owned
    teGuiLabel* m_label = nullptr;        ///< owned (in no container)
    teGuiButton* m_button = nullptr;      ///< owned by the GUI container
    teSSQuad* m_quad = nullptr;           ///< owned (not in the world)
    teMesh* m_ball = nullptr;             ///< owned (not in the world)
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the world
};
