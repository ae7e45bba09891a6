// The in-game HUD: the health and bullet-time bars, the level clock and the score label, drawn
// over the world after the overlay list. One instance, made by GameCore::CreateManagers.
// Its update also drives the game's slow motion: time scale 0.25 while bullet time runs, 1
// otherwise.
#pragma once

#include <cstdint>

class vxHUD
{
public:
    /// Visible, not frozen, counters zero, maximum health and post-processing strength 1.
    vxHUD() = default;
    virtual ~vxHUD() = default;
    vxHUD(const vxHUD&) = delete;
    vxHUD& operator=(const vxHUD&) = delete;

    /// Loads the HUD's textures and effects once each (a no-op on later calls).
    void LoadResources();
    /// LoadResources, then builds the quads and labels.
    void Initialize();
    /// Nothing while frozen or held; otherwise the clock and the bars, and the time scale (0.25
    /// during bullet time, 1 otherwise). dt in seconds, unscaled.
    void Update(float dt);
    /// The quads and labels, when visible.
    void Draw();
    /// Deletes the quads and labels and releases the effects.
    void Release();
    /// Clears the visible flag.
    void Hide() { m_visible = 0; }
    /// After this Update does nothing.
    void Freeze() { m_frozen = 1; }
    void Show() { m_visible = 1; }
    void Unfreeze() { m_frozen = 0; }

    bool IsVisible() const { return m_visible != 0; }
    bool IsFrozen() const { return m_frozen != 0; }
    void SetBulletTime(bool on) { m_bulletTime = on; }
    bool IsBulletTime() const { return m_bulletTime; }
    /// Seconds the level clock has run.
    float GetLevelTime() const { return m_levelTime; }

private:
    uint8_t m_visible = 1;
    uint8_t m_frozen = 0;
    bool m_held = false;
    bool m_bulletTime = false;
    bool m_resourcesLoaded = false;
    float m_levelTime = 0.f;
    float m_maxHealth = 1.f;
    float m_postprocessStrength = 1.f;
};

/// The process's HUD (null before GameCore creates it and after shut-down).
vxHUD* vxGetHUD();
void vxSetHUD(vxHUD* hud);
