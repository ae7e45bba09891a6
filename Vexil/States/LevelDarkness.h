// The first playable level of a new game: a long night-time stretch of ground over water, lined
// with lights, ruins and random pyramids; the player starts at the left end, the level's objects
// come from its level save file, and the win trigger near the right end closes the level with a
// fade to black and a change to the city finale. When the player's life runs out the game
// returns to the main menu. One static object; the intro run changes to it.
//
// A won level runs its closing fade itself (vxStepWinFade), so touching the win box anywhere -
// not only inside the column of the closing post-processing trigger - leads on, and bullet time
// cannot hold the picture bright.
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class WinTrigger;
class teLevelIntroTransition;

class vxGSLevelDarkness : public GameState
{
public:
    /// The one object (in the game's state table).
    static vxGSLevelDarkness& Get();

    void Load() override;
    void Init() override {}
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    /// The title card.
    void Draw() override;
    /// The playing levels' LevelPause.
    void Pause() override;
    /// Deletes the title card.
    void Free() override;
    /// Pops the GUI container and the world.
    void Unload() override;

    int GetStatus() const { return m_status; }
    int* GetStatusWord() { return &m_status; }
    Entity* GetPlayer() const { return m_player; }
    WinTrigger* GetWinTrigger() const { return m_winTrigger; }
    teLevelIntroTransition* GetTitleCard() const { return m_titleCard; }

private:
    void Build();

    teLevelIntroTransition* m_titleCard = nullptr; ///< owned
    WinTrigger* m_winTrigger = nullptr;            ///< owned by the world
    Entity* m_player = nullptr;                    ///< owned by the world
    Entity* m_overlay = nullptr;                   ///< this level has none
    int m_status = 2;
    float m_winFade = 1.f;
    bool m_winFadeStarted = false;
};
