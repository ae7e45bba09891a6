// The second and last playable level of a new game, entered when the Darkness level is won: a
// night city of light posts, three rows of random buildings, an orbiting light show and the boss
// platform, whose long slope leads up to the win trigger high above the street. Winning changes
// to the credits, losing returns to the main menu; every return to the level pushes a resting
// player to the right. One static object.
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class WinTrigger;
class teLevelIntroTransition;
class tePointLight;

class vxGSCityF : public GameState
{
public:
    static constexpr int kShowLights = 70;

    /// The one object (in the game's state table).
    static vxGSCityF& Get();

    void Load() override;
    /// The player's aim (pad or mouse) and the level's music.
    void Init() override;
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override;
    void Pause() override;
    void Free() override;
    void Unload() override;

    int GetStatus() const { return m_status; }
    int* GetStatusWord() { return &m_status; }
    Entity* GetPlayer() const { return m_player; }
    tePointLight* GetShowLight(int i) const { return m_show[i]; }
    static float GetShowClock() { return s_showClock; }

private:
    void Build();
    void BuildBuildings();
    void StepLightShow(float dt);

    teLevelIntroTransition* m_titleCard = nullptr; ///< owned
    WinTrigger* m_winTrigger = nullptr;            ///< owned by the world
    Entity* m_player = nullptr;                    ///< owned by the world
    tePointLight* m_show[kShowLights] = {};        ///< owned by the world
    int m_status = 2;
    float m_winFade = 1.f;
    bool m_winFadeStarted = false;

    static float s_showClock;
};
