// The scripted intro run of a new game, and the same run as "how to play" from the main menu
// (pushed, it pops back to the menu). Its own work builds it; until then it is a placeholder of
// the game's state table that keeps the how-to-play flag the main menu sets.
#pragma once

#include "Vexil/States/PlaceholderState.h"

class vxGSLevelIntro : public vxGSPlaceholder
{
public:
    static vxGSLevelIntro& Get();
    vxGSLevelIntro() : vxGSPlaceholder(false) {}

    /// Set by the main menu before it enters the state: true for how to play.
    void SetHowToPlay(bool howToPlay) { m_howToPlay = howToPlay; }
    bool IsHowToPlay() const { return m_howToPlay; }

private:
    bool m_howToPlay = false;
};
