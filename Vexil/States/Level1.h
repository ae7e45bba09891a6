// The long race: a straight lava course from x -2500 to 2500 under rows of fire-coloured lights,
// with glowing particle planes, two backdrop floors on columns, a raised section on chains with
// a ramp, and a second ramp at the far end. Reaching x 2200 wins; the result title and the score
// then show, and Return, Escape, Start or Back go to the main menu. A race cannot be lost.
//
// A phase drives the level: 0 introduction (a fade from white and a camera swing), 1 countdown
// (3-2-1-go with voices and titles, then the race clock in the label), 2 racing, 3 lost, 4 won.
// Load starts it in phase 2, so a race starts racing at once; the introduction and countdown run
// when a phase is set from outside. The level takes its own input (the gameplay controller does
// not drive it): A/D or the pad's d-pad move, Space or the right trigger jump, the left button
// fires, left Shift or the left trigger ask for bullet time; the debug keys are period (camera on
// the arrows), comma (motion blur), O and L (back to the start or onto the raised section).
//
// One static object in the game's state table. Its world owns every entity it builds, the title
// and screen quads included, and its GUI container owns the score label; the level owns its phase
// timer. Nothing in the game changes to it.
#pragma once

#include <cstdint>

#include "Engine/Frame/GameState.h"

class Entity;
class Resource;
class teEffect;
class teGuiLabel;
class tePointLight;
class teSSQuad;
class teTimer;
class teTrigger;
class teXboxController;

class vxGSLevel1 : public GameState
{
public:
    static constexpr int kLights = 400;
    /// The x beyond which the race is won.
    static constexpr float kFinishX = 2200.f;
    static constexpr float kRaceSeconds = 120.f;

    static vxGSLevel1& Get();
    ~vxGSLevel1() override;

    /// Phase 2 (entering); the course, the player, the pick-up that takes 1000 life, the HUD (100
    /// health, 5 s of bullet time, 0.4 regeneration, 120 s, frozen), the title, hit and health-bar
    /// quads, the score label; the race clock at 120; gravity (0, -10), air drag 0.00015.
    void Load() override;
    /// The weapon aimed by pad or mouse; the track "bloodyTears" from its start.
    void Init() override;
    /// Motion blur, frame-clock reset, deferred shading, camera and world to the renderer, the
    /// HUD unfrozen and shown.
    void Resume() override;
    /// The level's own controls (see the banner).
    void HandleInput() override;
    /// The phase, then the player's life into the HUD.
    void Update(float dt) override;
    void Draw() override {}
    /// The HUD frozen, the picture's noise 0, the frame clock's reset request cleared, motion
    /// blur off.
    void Pause() override;
    void Free() override {}
    /// Deletes the phase timer; pops the GUI container and the world.
    void Unload() override;

    int GetPhase() const { return m_phase; }
    /// Enters the phase: its set-up runs in the next Update.
    void SetPhase(int phase);
    bool IsEntering() const { return m_entering != 0; }
    float GetRaceClock() const { return m_raceClock; }
    int GetCountdown() const { return m_countdown; }
    bool IsPadControl() const { return m_padControl; }
    bool IsDebugCamera() const { return m_debugCamera != 0; }
    float GetFade() const { return m_fade; }
    Entity* GetPlayer() const { return m_player; }
    teGuiLabel* GetScoreLabel() const { return m_scoreLabel; }
    teSSQuad* GetTitleQuad() const { return m_titleQuad; }
    teSSQuad* GetHitQuad() const { return m_hitQuad; }
    teSSQuad* GetHealthBarQuad() const { return m_healthBarQuad; }
    teEffect* GetHitEffect() const { return m_hitEffect; }
    teEffect* GetHealthEffect() const { return m_healthEffect; }
    teTrigger* GetSpawnTrigger() const { return m_spawnTrigger; }
    tePointLight* GetLight(int i) const { return i >= 0 && i < kLights ? m_lights[i] : nullptr; }

private:
    void BuildPlayer();
    void BuildCourse();
    void BuildRaisedSection();
    void BuildScreenQuads();
    void ChangePhase(int phase);
    void Introduction(float dt);
    void Countdown(float dt);
    void Racing(float dt);
    void Result();
    void ShowTitle(const wchar_t* path);

    bool m_padControl = false;
    Entity* m_player = nullptr;          ///< owned by the world
    teGuiLabel* m_scoreLabel = nullptr;  ///< owned by the GUI container
    teXboxController* m_pad = nullptr;   ///< owned by the input manager
    teSSQuad* m_healthBarQuad = nullptr; ///< owned by the world
    teEffect* m_healthEffect = nullptr;  ///< owned by the resource manager
    Resource* m_noiseTexture = nullptr;  ///< owned by the resource manager
    Resource* m_healthLookup = nullptr;  ///< owned by the resource manager
    uint8_t m_debugCamera = 0;
    tePointLight* m_lights[kLights] = {}; ///< owned by the world
    teSSQuad* m_hitQuad = nullptr;        ///< owned by the world
    teEffect* m_hitEffect = nullptr;      ///< owned by the resource manager
    teSSQuad* m_titleQuad = nullptr;      ///< owned by the world
    int m_countdown = 3;
    int m_phase = 2;
    float m_raceClock = kRaceSeconds;
    uint8_t m_entering = 1;
    teTimer* m_phaseTimer = nullptr; ///< owned
    teTrigger* m_spawnTrigger = nullptr; ///< owned by the world
    float m_fade = 0.f;
    bool m_motionBlurKey = false; ///< comma's switch
};
