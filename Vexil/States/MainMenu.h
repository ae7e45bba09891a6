// The main menu, the front end's hub: the title picture over two drifting "waterfall" layers and
// five buttons (new game, settings, credits, how to play, quit) under a focus ring that the mouse,
// the left and right arrows and the pad move. A click starts a short transition and only its end
// requests the next state: a fade to black before the level intro (changed to, or pushed for how
// to play) and the credits (pushed); a scroll of the waterfall before the settings menu (pushed).
// Quit closes the window at once. Reached from the logos, the levels, the pause menu and the
// credits by a change (Load, Init and Resume run each time, and Init resets the music and
// effect volumes); a popped settings menu, how-to-play run or credits run bring it back through
// Resume, idle again. The menu music "Power.ogg" loops between 13.55 s and 107 s.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teEffect;
class teGuiButton;
class teGuiFocusNavigator;
class teSSQuad;
class teTimer;
class teXboxController;

class vxGSMainMenu : public GameStateBaseMenu
{
public:
    /// Button user data: the choices.
    enum Choice
    {
        ChoiceNone = -1,
        ChoiceNewGame = 0,
        ChoiceSettings = 1,
        ChoiceCredits = 2,
        ChoiceQuit = 3,
        ChoiceHowToPlay = 4,
    };
    /// Waterfall A's offset above which the settings scroll hands over to the settings menu.
    static constexpr float kSettingsScrollEnd = 0.68f;

    static vxGSMainMenu& Get();
    ~vxGSMainMenu() override;

    /// World, container, pad, camera, the background, waterfalls, title and blank quads, the
    /// timer, the navigator and the five buttons with their tab ring.
    void Load() override;
    /// The music with its loop points, started; music volume 0.3, effects 0.7.
    void Init() override;
    /// Brightness 1, deferred off, offsets and fade back to the start, buttons and title shown,
    /// no choice, camera and world to the renderer, the music restarted.
    void Resume() override;
    void HandleInput() override { teNoOp(); }
    /// The focus ring, then the running transition (dt unscaled seconds).
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// Timer and navigator deleted; the container (buttons) and the world (quads) popped.
    void Unload() override;

    int GetChoice() const { return m_choice; }
    bool IsChoiceMade() const { return m_choiceMade != 0; }
    float GetWaterfallAOffset() const { return m_waterfallAOffset; }
    float GetWaterfallBOffset() const { return m_waterfallBOffset; }
    float GetBlanking() const { return m_blanking; }
    teGuiButton* GetButton(int choice) const;
    teGuiFocusNavigator* GetNavigator() const { return m_navigator; }
    teBasicCamera* GetFrontEndCamera() const { return m_ownCamera; }

private:
    friend void MainMenuButtonCallback(int userData);

    void ShowButtonsAndTitle(bool show);
    void StartMusic();
    /// Fade step of new game, credits and how to play; true when the fade is complete.
    bool FadeOut(float dt);
    void DriftWaterfall(float dt);

    teXboxController* m_pad = nullptr;          ///< borrowed from the input manager
    teGuiFocusNavigator* m_navigator = nullptr; ///< owned
    teTimer* m_timer = nullptr;                 ///< owned; from Load to Unload, not otherwise used
    teBasicCamera* m_ownCamera = nullptr;       ///< owned by the state's world
    teGuiButton* m_newGame = nullptr;           ///< the five buttons: owned by the GUI container
    teGuiButton* m_settings = nullptr;
    teGuiButton* m_quit = nullptr;
    teGuiButton* m_credits = nullptr;
    teGuiButton* m_howToPlay = nullptr;
    teSSQuad* m_title = nullptr;      ///< the four quads: owned by the world
    teSSQuad* m_waterfallA = nullptr;
    teSSQuad* m_waterfallB = nullptr;
    teSSQuad* m_blank = nullptr;
    teEffect* m_waterfallAEffect = nullptr; ///< the three effects: borrowed from the resource manager
    teEffect* m_blankEffect = nullptr;
    teEffect* m_waterfallBEffect = nullptr;
    float m_waterfallAOffset = 0.3f;
    float m_waterfallBOffset = 1.8f;
    float m_blanking = 0.f; ///< 0 transparent .. 1 black
    int m_choiceMade = 0;
    int m_choice = ChoiceNone;
};

/// The buttons' click callback: choice made; user data 3 closes the window at once
/// (WindowManager::Quit), any other is stored as the choice.
void MainMenuButtonCallback(int userData);
