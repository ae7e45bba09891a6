// The level intro transition on a 1280 x 720 screen and a fake clock: starting places per close
// kind, the slide speeds, the snap at the end of closing, the hold (clamped frame times), the
// opening and its end, and what Draw shows in each state.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/Timer.h"
#include "Engine/Render/LevelIntroTransition.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Platform/Win32/Time.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
constexpr float kW = 1280.f, kH = 720.f;

class LevelIntroTransitionTest : public RenderFixture
{
protected:
    LevelIntroTransitionTest() : RenderFixture(64, 64, {}) {}
    void SetUp() override
    {
        // The renderer takes its screen size when made.
        teRendererLinks links;
        links.getScreenRect = [](IDirect3DDevice9*) { return RECT{0, 0, 1280, 720}; };
        teSetRendererLinks(links);
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        WinUseFakeClock(true);
        // The timer reads the clock's frequency when made: after the fake clock is on.
        frames.reset(new teFrameTimer());
    }
    void TearDown() override
    {
        frames.reset();
        WinUseFakeClock(false);
        RenderFixture::TearDown();
    }

    /// One frame of the given length measured on the fake clock, then the transition's update.
    void Frame(teLevelIntroTransition& transition, double seconds)
    {
        frames->BeginFrame();
        WinAdvanceFakeClockSeconds(seconds);
        transition.Update(frames->EndFrame());
    }
    /// Frames of 1/60 s until the state leaves `state` (at most `limit`); the number run.
    int RunWhile(teLevelIntroTransition& transition, int state, int limit = 1000)
    {
        int n = 0;
        while (transition.GetState() == state && n < limit)
        {
            Frame(transition, 1.0 / 60.0);
            ++n;
        }
        return n;
    }
    static D3DXVECTOR3 Pos(teTransitionPanel* bar) { return *bar->quad->GetPosition(); }

    std::unique_ptr<teFrameTimer> frames;
};

TEST_F(LevelIntroTransitionTest, StartingPlacesAndSpeedsFollowTheKinds)
{
    struct Case
    {
        int closeKind;
        float x1, y1, x2, y2;
        int state;
    };
    const Case cases[] = {
        {0, -kW, 0.f, kW, kH - 100.f, teLevelIntroTransition::TS_IDLE},
        {1, kW, 0.f, -kW, kH - 100.f, teLevelIntroTransition::TS_IDLE},
        {2, 0.f, -100.f, 0.f, kH, teLevelIntroTransition::TS_IDLE},
        {5, 0.f, 0.f, 0.f, 0.f, teLevelIntroTransition::TS_DONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.closeKind);
        teLevelIntroTransition transition(c.closeKind, 1, 1, 5.f, 100.f, 0.5f, 0.1f);
        EXPECT_EQ(transition.GetState(), c.state);
        EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).x, c.x1);
        EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).y, c.y1);
        EXPECT_FLOAT_EQ(Pos(transition.GetBar2()).x, c.x2);
        EXPECT_FLOAT_EQ(Pos(transition.GetBar2()).y, c.y2);
        EXPECT_FLOAT_EQ(transition.GetHorizontalSpeed(), 2560.f);
        EXPECT_FLOAT_EQ(transition.GetVerticalSpeed(), 1000.f);
        EXPECT_EQ(transition.GetBar1()->Width(), 1280);
        EXPECT_EQ(transition.GetBar1()->Height(), 100);
        // The title sits in the middle: a quarter of the width, a sixth of the height.
        const teScreenVertex* title = transition.GetTitle()->GetVertices();
        EXPECT_FLOAT_EQ(title[0].x + 0.5f, 640.f - 160.f);
        EXPECT_FLOAT_EQ(title[0].y + 0.5f, 360.f - 60.f);
    }
}

TEST_F(LevelIntroTransitionTest, VerticalCloseSnapsThenHoldsThenOpensSideways)
{
    teLevelIntroTransition transition(2, 1, 1, 1.5f, 100.f, 0.5f, 0.1f);
    // Idle: nothing moves.
    Frame(transition, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).y, -100.f);

    transition.StartClosing();
    Frame(transition, 1.0 / 60.0);
    EXPECT_NEAR(Pos(transition.GetBar1()).y, -100.f + 1000.f / 60.f, 0.05f);
    EXPECT_NEAR(Pos(transition.GetBar2()).y, kH - 1000.f / 60.f, 0.05f);
    const int closing = 1 + RunWhile(transition, teLevelIntroTransition::TS_CLOSING);
    EXPECT_EQ(closing, 6);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_HOLDING);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).y, 0.f);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar2()).y, kH - 100.f);
    EXPECT_FLOAT_EQ(transition.GetHoldTimer(), 1.5f);

    // A 3-second frame counts as 1 second off the hold.
    Frame(transition, 3.0);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_HOLDING);
    EXPECT_NEAR(transition.GetHoldTimer(), 0.5f, 1e-4f);
    RunWhile(transition, teLevelIntroTransition::TS_HOLDING);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_OPENING);

    // Open kind 1: bar 1 leaves right, bar 2 left, at 2560 px/s, done past 1280 px.
    const int opening = RunWhile(transition, teLevelIntroTransition::TS_OPENING);
    EXPECT_GE(opening, 29);
    EXPECT_LE(opening, 32);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_DONE);
    EXPECT_GT(Pos(transition.GetBar1()).x, kW);
    EXPECT_LT(Pos(transition.GetBar2()).x, -kW);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).y, 0.f);

    // Done is a resting state.
    const float x = Pos(transition.GetBar1()).x;
    Frame(transition, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).x, x);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_DONE);
}

TEST_F(LevelIntroTransitionTest, LongFramesMoveAsFarAsOneSecond)
{
    teLevelIntroTransition transition(0, 0, 2, 5.f, 100.f, 2.f, 0.5f);
    transition.StartClosing();
    Frame(transition, 3.0 / 8.0);
    EXPECT_NEAR(Pos(transition.GetBar1()).x, -kW + 640.f * 0.375f, 0.05f);
    Frame(transition, 3.0); // clamped to 1 s: 640 px, bar 1 at -400, still closing
    EXPECT_NEAR(Pos(transition.GetBar1()).x, -kW + 640.f * 1.375f, 0.1f);
    EXPECT_NEAR(Pos(transition.GetBar2()).x, kW - 640.f * 1.375f, 0.1f);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_CLOSING);
    Frame(transition, 3.0);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_HOLDING);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar1()).x, 0.f);
    EXPECT_FLOAT_EQ(Pos(transition.GetBar2()).x, 0.f);
    // Open kind 0: bar 1 leaves to the left, bar 2 to the right.
    for (int i = 0; i < 5; ++i)
        Frame(transition, 3.0);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_OPENING);
    Frame(transition, 1.0);
    EXPECT_LT(Pos(transition.GetBar1()).x, 0.f);
    EXPECT_GT(Pos(transition.GetBar2()).x, 0.f);
    RunWhile(transition, teLevelIntroTransition::TS_OPENING);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_DONE);

    // Starting again runs the cycle from where the bars are.
    transition.StartClosing();
    Frame(transition, 1.0 / 60.0);
    EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_CLOSING);
}

TEST_F(LevelIntroTransitionTest, DrawsTheTitleOnlyWhileHolding)
{
    for (int level : {1, 4})
    {
        SCOPED_TRACE(level);
        teLevelIntroTransition transition(2, 2, level, 1.f, 100.f, 0.5f, 0.1f);
        EXPECT_EQ(transition.GetTitle()->GetTexture() != nullptr, level == 1);
        transition.Draw();
        transition.StartClosing();
        RunWhile(transition, teLevelIntroTransition::TS_CLOSING);
        ASSERT_EQ(transition.GetState(), teLevelIntroTransition::TS_HOLDING);
        transition.Draw();
        RunWhile(transition, teLevelIntroTransition::TS_HOLDING);
        RunWhile(transition, teLevelIntroTransition::TS_OPENING);
        EXPECT_EQ(transition.GetState(), teLevelIntroTransition::TS_DONE);
        EXPECT_LT(Pos(transition.GetBar1()).y, -100.f);
        EXPECT_GT(Pos(transition.GetBar2()).y, kH);
        transition.Draw();
    }
}
} // namespace
