// The intro run of a new game, and in how-to-play mode the controls screen: the corridor fades
// in from black over 2 s, the controls card waits for a start key, then the runner is launched,
// the camera swings through two turns, the picture darkens and the game changes to the Darkness
// level (how-to-play mode pops back to the main menu instead). The music track it starts keeps
// playing into the first level. One static object; the main menu changes or pushes to it.
#pragma once

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameState.h"
#include "Vexil/States/Corridor.h"

class teEffect;
class teSSQuad;

class vxGSLevelIntro : public GameState
{
public:
    /// The one object (in the game's state table).
    static vxGSLevelIntro& Get();

    void Load() override;
    void Init() override {}
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    /// Deletes the timer, pops the GUI container and the world.
    void Unload() override;

    /// Written by the main menu before it enters the state.
    void SetHowToPlay(bool howToPlay) { m_howToPlay = howToPlay; }
    bool IsHowToPlay() const { return m_howToPlay; }

    /// 0 waiting, 1 launch, 2 first turn, 3 second turn, 4 darkening.
    int GetPhase() const { return m_phase; }
    bool MayStart() const { return m_mayStart; }
    bool IsLaunched() const { return m_launched; }
    float GetFade() const { return m_fade; }
    const vxCorridor& GetCorridor() const { return m_corridor; }
    teSSQuad* GetCard() const { return m_card; }

private:
    void StepRunner(float dt);

    vxCorridor m_corridor;
    teSSQuad* m_card = nullptr;        ///< the controls card (owned by the world until removed)
    teEffect* m_cardEffect = nullptr;
    teTimer* m_timer = nullptr;        ///< owned; started at the launch
    float m_fade = 0.f;
    float m_cardFade = 1.f;
    int m_phase = 0;
    bool m_firstFrame = false;
    bool m_mayStart = false;
    bool m_launched = false;
    bool m_howToPlay = false;

    static float s_cameraSpeed;
    static float s_runnerSpeed;
    static float s_spin;
    static bool s_motionBlur;
};
