// The layout the three logo screens share: a picture over the whole screen for two seconds,
// which a fresh press of Space, Escape, Return, a mouse button or (where the logo takes the pad)
// pad 0's A or START skips, straight to the main menu. A key held since before the logo does not
// count. Each logo's Load builds its world, GUI container, camera, picture quad and timer; the
// timer starts when the logo resumes, and Unload deletes the timer and pops the world and the
// container. vxGSPellamLogo, vxGSVarivozeLogo and vxGSVivovuruzoLogo derive from it.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teTimer;
class teXboxController;

class vxGSLogoBase : public GameState
{
public:
    /// Seconds a logo is shown (the change comes in the first frame after more than this).
    static constexpr float kShowSeconds = 2.0f;

    ~vxGSLogoBase() override;

    void Init() override { teNoOp(); }
    void Resume() override { teNoOp(); }
    void HandleInput() override { teNoOp(); }
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// The timer deleted (pointer cleared), the GUI container and the world popped.
    void Unload() override;

    teTimer* GetTimer() const { return m_timer; }
    teBasicCamera* GetFrontEndCamera() const { return m_ownCamera; }

protected:
    /// World and GUI container pushed, pad 0, the camera, the logo quad (texture tag 2), a new
    /// timer that is not started.
    void LoadLogo(const wchar_t* picture);
    /// A skip input went down this frame (the pad's A and START only withPad).
    bool SkipPressed(bool withPad) const;
    /// Skip: ChangeState(main menu). Both tests may queue a change in one frame; the later wins.
    void TestSkip(bool withPad);
    /// More than kShowSeconds on the timer: ChangeState(next).
    void TestTimer(GameState* next);
    void StartTimer();

    teXboxController* m_pad = nullptr;    ///< borrowed from the input manager
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
    teTimer* m_timer = nullptr;           ///< owned; from Load to Unload
};
