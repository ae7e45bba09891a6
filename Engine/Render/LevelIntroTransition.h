// teLevelIntroTransition: the title card shown when a level starts. Two bars slide in along the
// top and bottom edges of the screen, the level's title picture shows between them while they
// hold still, and then the bars slide away. A plain object owned by a level state, which starts
// it and calls Update and Draw from its own frame.
//
// Coordinates are screen pixels of the screen-space quads: x to the right, y downward.
#pragma once

#include <cstdint>

class teSSQuad;

/// One bar of the transition: a screen quad textured "Resources\Textures\blacky.png".
class teTransitionPanel
{
public:
    /// Rectangle {0, 0, width, height} (truncated); the quad is at (0, 0), width x 100 pixels.
    /// The further numbers are accepted for the callers' sake and not used.
    teTransitionPanel(float width, float height, float unused1 = 0.f, float unused2 = 0.f, float unused3 = 0.f);

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    teSSQuad* quad = nullptr; ///< owned by the transition, which deletes it

    int32_t Width() const { return right - left < 0 ? left - right : right - left; }
    int32_t Height() const { return bottom - top < 0 ? top - bottom : bottom - top; }
};

class teLevelIntroTransition
{
public:
    enum State
    {
        TS_IDLE = 0,
        TS_HOLDING = 1,
        TS_CLOSING = 2,
        TS_OPENING = 3,
        TS_DONE = 4,
    };

    /// Close kind 0: bar 1 from the left, bar 2 from the right; 1: the other way round; 2: bar 1
    /// down from above, bar 2 up from below. Open kind 0: bar 1 leaves left, bar 2 right; 1: the
    /// other way round; other: bar 1 up, bar 2 down. Level 1 to 3 picks the title picture. Ends
    /// idle, or done (bars unplaced) for another close kind.
    teLevelIntroTransition(int closeKind, int openKind, int level, float holdTime, float panelHeight,
                           float horizontalSlideTime, float verticalSlideTime);
    ~teLevelIntroTransition();
    teLevelIntroTransition(const teLevelIntroTransition&) = delete;
    teLevelIntroTransition& operator=(const teLevelIntroTransition&) = delete;

    /// Closing from any state (again from wherever the bars are).
    void StartClosing() { m_state = TS_CLOSING; }
    /// Advances the slide or the hold by dt seconds (at most 1) and updates both bars' quads.
    void Update(float dt);
    /// The title while holding, then both bars.
    void Draw();

    int GetState() const { return m_state; }
    float GetHoldTimer() const { return m_holdTimer; }
    float GetHorizontalSpeed() const { return m_horizontalSpeed; }
    float GetVerticalSpeed() const { return m_verticalSpeed; }
    teTransitionPanel* GetBar1() const { return m_bar1; }
    teTransitionPanel* GetBar2() const { return m_bar2; }
    teSSQuad* GetTitle() const { return m_title; }

private:
    void UpdateClosing(float hs, float vs);
    void UpdateOpening(float hs, float vs);

    int32_t m_state = TS_DONE;
    int32_t m_closeKind = 0;
    int32_t m_openKind = 0;
    int32_t m_level = 0;
    float m_horizontalSpeed = 0.f;
    float m_verticalSpeed = 0.f;
    float m_holdTimer = 0.f;
    float m_holdTime = 0.f;
    teTransitionPanel* m_bar1 = nullptr; ///< owned; the top bar
    teTransitionPanel* m_bar2 = nullptr; ///< owned; the bottom bar
    teSSQuad* m_title = nullptr;         ///< owned
};
