// The pause menu, pushed over a playing level when the player presses Escape. It shows the frame
// that was on screen at that moment, slides two black bars in from the sides, then offers back
// to the game, settings (pushes the settings menu) and back to the menu (asks "are you sure":
// yes changes to the main menu, no returns). Escape, Return or the pad's Back and Start close it:
// the bars slide out and the menu pops, back to the level. Its buttons answer the mouse only.
// The game's sound is muted while it is the top state; leaving it, or pushing the settings menu
// over it, gives back the master volume it found (the master slider's value).
//
// Its own world and GUI container replace the level's while it is shown, so the level is
// neither updated nor drawn.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teGuiButton;
class teSSQuad;
class teTimer;
class teXboxController;

class vxGSPauseMenu : public GameStateBaseMenu
{
public:
    enum Mode
    {
        ModeOpening = 0,
        ModeMenu = 1,
        ModeConfirm = 2,
        ModeClosing = 3,
    };
    /// Button user data.
    enum Button
    {
        ButtonBackToGame = 0,
        ButtonBackToMenu = 1,
        ButtonSettings = 2,
        ButtonYes = 3,
        ButtonNo = 4,
        ButtonCount = 5,
    };
    /// Screen widths per second the bars slide.
    static constexpr float kBarSpeed = 8.f;

    static vxGSPauseMenu& Get();
    ~vxGSPauseMenu() override;

    /// The load counter raised; world, container, pad, camera, the frozen frame, the timer, the
    /// five buttons, the two bars (vertex data of their own for each load), title, are-you-sure.
    void Load() override;
    /// Opening, first frame pending; buttons, title and are-you-sure hidden.
    void Init() override;
    /// Brightness 1, deferred off; back from the settings menu: the menu again; camera and world
    /// to the renderer; the sound muted (the master volume kept to give back).
    void Resume() override;
    /// Escape, Return, pad Back or Start: closing.
    void HandleInput() override;
    /// By mode: the bars sliding in, the menu, the question, the bars sliding out and the pop.
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    /// The master volume given back (before the settings menu, and when the menu leaves).
    void Pause() override;
    void Free() override { teNoOp(); }
    /// The timer deleted; the container and the world popped (the level's are active again).
    void Unload() override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int GetLoadCount() const { return m_loadCount; }
    teGuiButton* GetButton(int button) const { return button >= 0 && button < ButtonCount ? m_buttons[button] : nullptr; }
    teSSQuad* GetTopBar() const { return m_topBar; }
    teSSQuad* GetBottomBar() const { return m_bottomBar; }
    teSSQuad* GetTitle() const { return m_title; }
    teSSQuad* GetAreYouSure() const { return m_areYouSure; }
    teBasicCamera* GetFrontEndCamera() const { return m_ownCamera; }

private:
    void ShowMenu(bool show);
    void ShowQuestion(bool show);

    teXboxController* m_pad = nullptr;    ///< borrowed from the input manager
    teTimer* m_timer = nullptr;           ///< owned; from Load to Unload, not otherwise used
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
    teGuiButton* m_buttons[ButtonCount] = {}; ///< owned by the GUI container, by user data
    teSSQuad* m_title = nullptr;      ///< the quads: owned by the world
    teSSQuad* m_areYouSure = nullptr;
    teSSQuad* m_topBar = nullptr;
    teSSQuad* m_bottomBar = nullptr;
    int m_mode = ModeOpening;
    uint8_t m_firstFrame = 0;
    bool m_muted = false;       ///< this menu muted the sound and has not given it back
    float m_masterVolume = 1.f; ///< the master volume found when muting
    int m_loadCount = 0;        ///< every load of the class, from 0
};

/// The buttons' callback: 0 closing, 1 the question, 2 pushes the settings menu, 3 changes to
/// the main menu, 4 back to the menu.
void PauseMenuButtonCallback(int userData);
