// The credits: the intro's corridor behind twelve credit pictures shown one every 3 s, a fade to
// black, five tall roll pictures scrolling up, an 8 s wait and the main menu. Return, Space,
// Escape or the pad's A or Start leave at once. One static object; the main menu pushes it and
// the city finale changes to it.
#pragma once

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameState.h"
#include "Vexil/States/Corridor.h"

class teSSQuad;

class vxGSCredits : public GameState
{
public:
    static constexpr int kPictures = 12;
    static constexpr int kRolls = 5;

    /// The one object (in the game's state table).
    static vxGSCredits& Get();

    void Load() override;
    void Init() override {}
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    /// Releases the pictures' references, deletes both timers, pops the GUI container and world.
    void Unload() override;

    /// 0 fading in, 1 pictures, 2 rolling, 3 final wait.
    int GetStage() const { return m_stage; }
    int GetPictureIndex() const { return m_pictureIndex; }
    float GetFade() const { return m_fade; }
    teSSQuad* GetRoll(int i) const { return m_rolls[i]; }
    teSSQuad* GetPicture() const { return m_picture; }

private:
    void Leave();

    vxCorridor m_corridor;
    teSSQuad* m_picture = nullptr;
    teSSQuad* m_rolls[kRolls] = {};
    teTimer* m_pictureTimer = nullptr; ///< owned
    teTimer* m_waitTimer = nullptr;    ///< owned
    float m_fade = 0.f;
    int m_stage = 0;
    int m_pictureIndex = 0;
    bool m_firstFrame = false;

    static float s_spin;
    static bool s_motionBlur;
};
