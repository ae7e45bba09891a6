/*
 * Runs the stopwatch and the frame timer on a fake clock that the tests advance by hand, so a wait
 * costs no real time and measured values can be compared closely. The fixture switches the clock
 * on before each test and off after it. Elapsed time, frame time, frame rate and reset requests
 * are then checked between the waits.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Timer.h"
#include "Platform/Win32/Time.h"

namespace
{

class FakeClockTest : public ::testing::Test
{
protected:
    void SetUp() override { WinUseFakeClock(true, 1000000); }
    void TearDown() override { WinUseFakeClock(false); }
    static void Wait(double seconds) { WinAdvanceFakeClockSeconds(seconds); }
};

TEST_F(FakeClockTest, StopwatchAccumulatesAcrossRuns)
{
    teTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.GetElapsedSeconds(), 0.f);
    EXPECT_NE(timer.Start(), 0);
    Wait(1.0);
    EXPECT_EQ(timer.Start(), 0); // a second Start does not move the start
    timer.Stop();
    Wait(1.0);
    timer.Stop(); // stopped: nothing changes
    EXPECT_NEAR(timer.GetElapsedSeconds(), 1.0f, 1e-5f);
    // The new run adds to the 1 s already kept, and the second spent stopped is left out: 1 + 1 =
    // 2.
    timer.Start();
    Wait(1.0);
    EXPECT_NEAR(timer.GetElapsedSeconds(), 2.0f, 1e-5f);
}

TEST_F(FakeClockTest, ResetWhileRunningKeepsCounting)
{
    teTimer timer;
    timer.Start();
    Wait(3.0);
    timer.Reset();
    EXPECT_NEAR(timer.GetElapsedSeconds(), 0.f, 1e-6f);
    Wait(0.25);
    EXPECT_NEAR(timer.GetElapsedSeconds(), 0.25f, 1e-5f);
    EXPECT_TRUE(timer.IsRunning());
}

TEST_F(FakeClockTest, FrameClockMeasuresFramesAndAveragesTen)
{
    teFrameTimer clock;
    EXPECT_FLOAT_EQ(clock.GetFrameTime(), 0.f);
    // The rate stays 0 until the tenth frame ends; then ten frames in 10 x 0.02 = 0.2 s give 50.
    for (int i = 0; i < 9; ++i)
    {
        clock.BeginFrame();
        Wait(0.02);
        EXPECT_NEAR(clock.EndFrame(), 0.02f, 1e-6f);
        EXPECT_FLOAT_EQ(clock.GetFPS(), 0.f);
    }
    clock.BeginFrame();
    Wait(0.02);
    clock.EndFrame();
    EXPECT_NEAR(clock.GetFPS(), 50.f, 1e-3f);
    // The rate holds until the next ten frames have ended.
    clock.BeginFrame();
    Wait(0.1);
    clock.EndFrame();
    EXPECT_NEAR(clock.GetFPS(), 50.f, 1e-3f);
}

TEST_F(FakeClockTest, AFrameAfterAResetRequestIsNotHandedOnAsTheTimeStep)
{
    teFrameTimer clock;
    clock.BeginFrame();
    Wait(0.016);
    clock.EndFrame();
    clock.BeginFrame();
    // Asked for in mid-frame, the reset makes this EndFrame return 0 and clears itself, so the 12
    // s do not become a step.
    clock.RequestReset();
    Wait(12.0); // a long load
    EXPECT_FLOAT_EQ(clock.EndFrame(), 0.f);
    EXPECT_FALSE(clock.IsResetRequested());
    clock.BeginFrame();
    Wait(0.016);
    EXPECT_NEAR(clock.EndFrame(), 0.016f, 1e-6f);

    clock.RequestReset();
    clock.ClearResetRequest();
    clock.BeginFrame();
    Wait(0.5);
    EXPECT_NEAR(clock.EndFrame(), 0.5f, 1e-5f);
}

} // namespace
