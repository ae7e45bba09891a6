// vxHUD: the in-game heads-up display and the owner of the bullet-time (slow motion) budget.
//
// One HUD lives for the whole run: through what main hands the frame shell (App/GameHandOver),
// the shell creates it during set-up (after the profiler), updates it every frame with the
// unscaled frame time (not while the top state loads in the background) and deletes it at
// shut-down; the active world draws it at the end of its overlay pass (teWorld::RenderOverlay,
// through the hook vxRegisterHUD installs).
//
// It draws a bottom panel ("gui_bottom.png") over a red life bar and a blue bullet-time bar
// (each revealed from the bottom by its effect's "health" / "btime" fraction), the score and the
// level clock. Each Update counts the clock down, drains or refills the bullet-time energy, sets
// the frame's time scale (0.25 while bullet time runs, 1 otherwise) and raises or lowers the
// post-processing brightness with it (1 to 2.5 in half a second, back at the same rate).
//
// Bullet time: a request activates it while the energy is above 1.4 s or the HUD is not
// exhausted; it lasts while requested and energy remains. Running dry sets exhaustion, which
// blocks new activations until the energy has regrown above 1.4 s. Drain and refill use real
// time, so a 4 s budget lasts 4 s of real time (16 s of game time).
//
// States show, hide, freeze and configure it (ResetHUDForLevel for a level); the gameplay
// controller requests bullet time every frame; the player's code and its actions ask whether it
// runs. While frozen or held, Update does nothing and the time scale keeps its last value.
// Main thread only.
#pragma once

#include <cstdint>

#include "Engine/Render/ILostReset.h"

class Resource;
class teEffect;
class teGuiLabel;
class teSSQuad;

class vxHUD : public teILostReset
{
public:
    /// Visible, not frozen, not held; score, clock, health and energy 0, maximum health 1,
    /// strength 1; no resources, no widgets.
    vxHUD();
    /// Releases the widgets and effects (as Release); the textures keep their reference.
    ~vxHUD() override;
    vxHUD(const vxHUD&) = delete;
    vxHUD& operator=(const vxHUD&) = delete;

    /// Loads each texture and effect whose slot is still empty through the resource manager
    /// (tag 0) and takes one reference on it; nothing without a resource manager.
    void LoadResources();
    /// LoadResources, then builds the quads and labels for the current client size (1280 x 720
    /// without a window manager): the panel across the width, the bars behind its windows and
    /// the clock and the score on its plates, their x and widths (and the labels' font, 40 at
    /// 1280 pixels and wider) following the width, the labels' text inside the panel's rows at
    /// every size. Calling it again rebuilds the widgets.
    void Initialize();
    /// Deletes the three quads and the two labels and releases the three effects.
    void Release();

    /// dt: the unscaled frame time in seconds. Nothing while frozen or held; otherwise the clock,
    /// the labels, the bars and the bullet-time budget with the time scale and the brightness.
    void Update(float dt);
    /// When visible: the life bar, the bullet-time bar, the bottom panel, the score label, the
    /// time label. Inside the device's scene (the world's overlay pass).
    void Draw();

    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    void Freeze() { m_frozen = true; }
    void Unfreeze() { m_frozen = false; }
    /// The slow-motion trigger's switch: while held, Update does nothing.
    void ToggleHold() { m_hold = !m_hold; }
    /// Ends a hold that a level left behind (a new level starts unheld).
    void ReleaseHold() { m_hold = false; }

    void SetScore(int score) { m_score = score; }
    /// Seconds on the level clock.
    void SetTimeLeft(float seconds) { m_clock = seconds; }
    void SetMaxHealth(float maximum) { m_maxHealth = maximum; }
    /// Clamped to 0 .. maximum health.
    void SetHealth(float health);
    /// Energy refilled per second of real time while bullet time is off.
    void SetRegenRate(float perSecond) { m_regeneration = perSecond; }
    /// The budget in seconds; fill: the energy becomes the whole budget.
    void SetBulletTimeMax(float seconds, bool fill);
    /// Energy += seconds, clamped to 0 .. the budget.
    void AddBulletTime(float seconds);
    /// active := on and (energy > 1.4 s or not exhausted); returns on. The last call of a frame
    /// decides.
    bool RequestBulletTime(bool on);
    bool IsBulletTimeActive() const { return m_active; }
    /// While set (a won level fading its picture out), bullet time leaves the post-processing
    /// brightness to the level; the strength still follows the budget. Cleared per level.
    void SetLevelFading(bool fading) { m_levelFading = fading; }

    /// Writes the clock into the label: "Time:   MM'SS\".hh" (minutes modulo 60, whole seconds,
    /// hundredths cut, never rounded up to 100). Negative or non-finite seconds show 0.
    static void SetTimeText(teGuiLabel* label, float seconds);

    /// Forward the notice to the panel, life-bar and bullet-time effects that are loaded.
    void OnLostDevice() override;
    void OnResetDevice() override;

    bool IsVisible() const { return m_visible; }
    bool IsFrozen() const { return m_frozen; }
    bool IsHeld() const { return m_hold; }
    bool IsExhausted() const { return m_exhausted; }
    bool IsLevelFading() const { return m_levelFading; }
    int GetScore() const { return m_score; }
    float GetTimeLeft() const { return m_clock; }
    float GetHealth() const { return m_health; }
    float GetMaxHealth() const { return m_maxHealth; }
    float GetBulletTime() const { return m_energy; }
    float GetBulletTimeMax() const { return m_bulletTimeMax; }
    float GetRegenRate() const { return m_regeneration; }
    /// The brightness bullet time drives (1 .. 2.5).
    float GetStrength() const { return m_strength; }
    /// Owned by the HUD; null before Initialize and after Release.
    teGuiLabel* GetScoreLabel() const { return m_scoreLabel; }
    teGuiLabel* GetTimeLabel() const { return m_timeLabel; }
    teSSQuad* GetPanelQuad() const { return m_panelQuad; }
    teSSQuad* GetLifeQuad() const { return m_lifeQuad; }
    teSSQuad* GetBulletTimeQuad() const { return m_bulletTimeQuad; }
    /// Referenced by the HUD; null when not loaded.
    teEffect* GetLifeEffect() const { return m_lifeEffect; }
    teEffect* GetBulletTimeEffect() const { return m_bulletTimeEffect; }
    teEffect* GetPanelEffect() const { return m_panelEffect; }

private:
    void BuildWidgets();
    /// The quads and labels only (Initialize rebuilds them with the effects kept).
    void ReleaseQuadsAndLabels();
    void ReleaseWidgets();
    void UpdateBulletTime(float dt);
    /// The post-processing brightness := strength, unless the level owns it (fading).
    void ApplyBrightness() const;

    bool m_visible = true;
    bool m_frozen = false;
    int m_score = 0;
    float m_clock = 0.f;
    teGuiLabel* m_scoreLabel = nullptr; ///< owned; in no GUI container
    teGuiLabel* m_timeLabel = nullptr;  ///< owned; in no GUI container
    Resource* m_lifeTexture = nullptr;  ///< one reference, kept for the run
    teEffect* m_lifeEffect = nullptr;   ///< one reference
    teSSQuad* m_lifeQuad = nullptr;     ///< owned
    float m_maxHealth = 1.f;
    float m_health = 0.f;
    Resource* m_bulletTimeTexture = nullptr; ///< one reference, kept for the run
    teEffect* m_bulletTimeEffect = nullptr;  ///< one reference
    teSSQuad* m_bulletTimeQuad = nullptr;    ///< owned
    float m_bulletTimeMax = 0.f; ///< seconds
    float m_energy = 0.f;        ///< seconds
    bool m_active = false;
    bool m_exhausted = false;
    float m_regeneration = 0.f; ///< energy per second
    float m_strength = 1.f;
    Resource* m_panelTexture = nullptr; ///< one reference, kept for the run
    teSSQuad* m_panelQuad = nullptr;    ///< owned
    teEffect* m_panelEffect = nullptr;  ///< one reference
    bool m_hold = false;
    bool m_levelFading = false;
};

/// The process's HUD (null before the frame shell creates it and after shut-down).
vxHUD* vxGetHUD();
void vxSetHUD(vxHUD* hud);
/// Lets the active world draw the process's HUD after its overlay list (vxRegisterGame calls it).
void vxRegisterHUD();
