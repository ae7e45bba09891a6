// teXboxController through InputManager::Update over the test pads: buttons, dead zones,
// triggers, connection and timed vibration.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>

#include "Engine/Core/InputManager.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"

namespace
{
// Fixture for driving the controllers without hardware. A test puts a raw XINPUT_GAMEPAD reading
// on a test pad, runs InputManager::Update to poll it, and then checks what the teXboxController
// of that index reports. The vibration tests go the other way: Vibrate sends motor speeds to the
// test pad, and moving the fake clock on before another Update brings the timed stop.
class XboxControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test devices and fake clock are in place before the manager is built, so it works with
        // them from its constructor on.
        InputUseTestDevices(true);
        WinUseFakeClock(true);
        m_input = std::make_unique<InputManager>(nullptr);
    }
    void TearDown() override
    {
        // The manager is destroyed first, while the test devices and the fake clock it was built
        // on are still active.
        m_input.reset();
        WinUseFakeClock(false);
        InputUseTestDevices(false);
    }

    /// Connects pad index with this reading and runs one frame.
    teXboxController* Frame(DWORD index, const XINPUT_GAMEPAD& gamepad)
    {
        InputTestSetPad(index, &gamepad);
        m_input->Update();
        return m_input->GetController(static_cast<int>(index));
    }

    std::unique_ptr<InputManager> m_input;
};

TEST_F(XboxControllerTest, ButtonNumbersFollowTheXInputBits)
{
    // Indexed by the TEX_ button number. The table has a gap after 0x0200: entry 9 is 0x0200 and
    // entry 10 is 0x1000, so a button number cannot be turned into its bit by a plain shift.
    const WORD bits[teXboxController::kButtonCount] = {
        0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
        0x0080, 0x0100, 0x0200, 0x1000, 0x2000, 0x4000, 0x8000,
    };
    for (int button = TEX_DPAD_UP; button <= TEX_Y; ++button)
    {
        XINPUT_GAMEPAD gamepad = {};
        gamepad.wButtons = bits[button];
        teXboxController* pad = Frame(0, gamepad);
        // Each bit is compared with all fourteen buttons, so a bit that also moves a second button
        // fails as surely as one that moves none.
        for (int other = 0; other < teXboxController::kButtonCount; ++other)
        {
            EXPECT_EQ(pad->IsButtonDown(other), other == button) << button << " / " << other;
            EXPECT_EQ(pad->IsButtonPressed(other), other == button) << button << " / " << other;
        }
        Frame(0, XINPUT_GAMEPAD{});
    }

    XINPUT_GAMEPAD unnamed = {};
    // The two bits the table skips, set together as 0x0C00, must not show up as any button.
    unnamed.wButtons = 0x0400 | 0x0800;
    teXboxController* pad = Frame(0, unnamed);
    for (int button = 0; button < teXboxController::kButtonCount; ++button)
        EXPECT_FALSE(pad->IsButtonDown(button)) << button;
}

TEST_F(XboxControllerTest, ButtonIsPressedOnlyInTheFrameItWentDown)
{
    XINPUT_GAMEPAD gamepad = {};
    gamepad.wButtons = XINPUT_GAMEPAD_A;
    // The same reading is given in three frames: the first is the change from up to down, the
    // other two only hold the button.
    const bool expectedPressed[] = {true, false, false};
    for (bool pressed : expectedPressed)
    {
        teXboxController* pad = Frame(0, gamepad);
        EXPECT_TRUE(pad->IsButtonDown(TEX_A));
        EXPECT_EQ(pad->IsButtonPressed(TEX_A), pressed);
    }
    // One frame with the button up is enough for the next down reading to count as a new press.
    EXPECT_FALSE(Frame(0, XINPUT_GAMEPAD{})->IsButtonDown(TEX_A));
    EXPECT_TRUE(Frame(0, gamepad)->IsButtonPressed(TEX_A));
}

TEST_F(XboxControllerTest, ButtonNumbersOutsideTheTableReadAsUpAndNeverThrow)
{
    XINPUT_GAMEPAD gamepad = {};
    gamepad.wButtons = 0xFFFF;
    teXboxController* pad = Frame(0, gamepad);
    // With all sixteen bits set and button 13 reading as down, a false below comes from the number
    // being out of range and not from an empty reading.
    ASSERT_TRUE(pad->IsButtonDown(TEX_Y));
    for (int button : {14, 15, 16, 100, -1, INT_MIN, INT_MAX})
    {
        EXPECT_NO_THROW(EXPECT_FALSE(pad->IsButtonDown(button)) << button);
        EXPECT_NO_THROW(EXPECT_FALSE(pad->IsButtonPressed(button)) << button);
    }
}

TEST_F(XboxControllerTest, SticksApplyTheirDeadZones)
{
    // Inside the dead zone (7849 left, 8689 right) an axis reads 0; beyond it the rest is
    // stretched to a full 1. The divisor is the end minus the dead zone, so it differs by sign:
    // 32767 - 7849 = 24918 and 32768 - 7849 = 24919. A raw 20000 gives 12151 / 24918, about 0.488,
    // on the left and 11311 / 24078, about 0.470, on the right.
    const struct
    {
        SHORT raw;
        float left;
        float right;
    } cases[] = {
        {0, 0.f, 0.f},
        {7849, 0.f, 0.f},
        {-7849, 0.f, 0.f},
        {8689, (8689.f - 7849.f) / 24918.f, 0.f},
        {-8689, (-8689.f + 7849.f) / 24919.f, 0.f},
        {20000, (20000.f - 7849.f) / 24918.f, (20000.f - 8689.f) / 24078.f},
        {-20000, (-20000.f + 7849.f) / 24919.f, (-20000.f + 8689.f) / 24079.f},
        {32767, 1.f, 1.f},
        {-32768, -1.f, -1.f},
    };
    for (const auto& c : cases)
    {
        XINPUT_GAMEPAD gamepad = {};
        gamepad.sThumbLX = c.raw;
        gamepad.sThumbLY = c.raw;
        gamepad.sThumbRX = c.raw;
        gamepad.sThumbRY = c.raw;
        teXboxController* pad = Frame(0, gamepad);
        EXPECT_NEAR(pad->GetLeftStick()->x, c.left, 1e-6f) << c.raw;
        EXPECT_NEAR(pad->GetLeftStick()->y, c.left, 1e-6f) << c.raw;
        EXPECT_NEAR(pad->GetRightStick()->x, c.right, 1e-6f) << c.raw;
        EXPECT_NEAR(pad->GetRightStick()->y, c.right, 1e-6f) << c.raw;
        // z stays 1 whatever the deflection, so it is no part of the stick's reading.
        EXPECT_EQ(pad->GetLeftStick()->z, 1.f);
        EXPECT_EQ(pad->GetRightStick()->z, 1.f);
    }
}

// EXPECT_FLOAT_EQ allows less error than the 1e-6 of the dead zone table. Dividing the negative
// end by the positive divisor would give -24919 / 24918, about -1.00004, and fail here.
TEST_F(XboxControllerTest, StickEndsAreExactlyOne)
{
    XINPUT_GAMEPAD gamepad = {};
    gamepad.sThumbLX = 32767;
    gamepad.sThumbRX = 32767;
    gamepad.sThumbLY = -32768;
    gamepad.sThumbRY = -32768;
    teXboxController* pad = Frame(0, gamepad);
    EXPECT_FLOAT_EQ(pad->GetLeftStick()->x, 1.f);
    EXPECT_FLOAT_EQ(pad->GetRightStick()->x, 1.f);
    EXPECT_FLOAT_EQ(pad->GetLeftStick()->y, -1.f);
    EXPECT_FLOAT_EQ(pad->GetRightStick()->y, -1.f);
}

TEST_F(XboxControllerTest, TriggersStartAboveThirty)
{
    // Raw values up to 30 read as 0 and the remaining 225 steps fill the range to 1: 142 gives
    // (142 - 30) / 225, about 0.498.
    const struct
    {
        BYTE raw;
        float value;
    } cases[] = {{0, 0.f}, {30, 0.f}, {31, 1.f / 225.f}, {142, 112.f / 225.f}, {255, 1.f}};
    for (const auto& c : cases)
    {
        XINPUT_GAMEPAD gamepad = {};
        gamepad.bLeftTrigger = c.raw;
        gamepad.bRightTrigger = c.raw;
        teXboxController* pad = Frame(0, gamepad);
        EXPECT_FLOAT_EQ(pad->GetLeftTrigger(), c.value) << int(c.raw);
        EXPECT_FLOAT_EQ(pad->GetRightTrigger(), c.value) << int(c.raw);
    }
}

TEST_F(XboxControllerTest, DisconnectedPadReadsReleasedAndCentred)
{
    // The pad first gets readings away from rest, so the zeros after the disconnect show that the
    // old values were cleared.
    XINPUT_GAMEPAD gamepad = {};
    gamepad.wButtons = XINPUT_GAMEPAD_START;
    gamepad.sThumbLX = 32767;
    gamepad.sThumbRY = -32768;
    gamepad.bLeftTrigger = 255;
    teXboxController* pad = Frame(0, gamepad);
    ASSERT_TRUE(pad->IsConnected());

    InputTestSetPad(0, nullptr);
    // The pointer from the first frame is kept: a disconnect changes the controller's state, not
    // the object GetController handed out.
    m_input->Update();
    EXPECT_FALSE(pad->IsConnected());
    EXPECT_FALSE(pad->IsButtonDown(TEX_START));
    EXPECT_EQ(pad->GetLeftStick()->x, 0.f);
    EXPECT_EQ(pad->GetRightStick()->y, 0.f);
    EXPECT_EQ(pad->GetRightStick()->z, 1.f);
    EXPECT_EQ(pad->GetLeftTrigger(), 0.f);
}

TEST_F(XboxControllerTest, EveryPadIsPolledEachFrame)
{
    // Pad 0 serves most other tests, so this loop takes 1 to 3, connecting one at a time and
    // removing it before the next.
    for (DWORD index = 1; index < 4; ++index)
    {
        XINPUT_GAMEPAD gamepad = {};
        gamepad.wButtons = XINPUT_GAMEPAD_B;
        teXboxController* pad = Frame(index, gamepad);
        EXPECT_TRUE(pad->IsConnected()) << index;
        EXPECT_TRUE(pad->IsButtonPressed(TEX_B)) << index;
        InputTestSetPad(index, nullptr);
        m_input->Update();
        EXPECT_FALSE(pad->IsConnected()) << index;
    }
}

TEST_F(XboxControllerTest, VibrationIsClampedAndStopsAfterItsDuration)
{
    teXboxController* pad = Frame(0, XINPUT_GAMEPAD{});
    // Lasts 0.5 seconds; the second argument drives the right motor and the third the left, both
    // in percent. 150 is cut to 100 and gives 65535, -20 is raised to 0.
    pad->Vibrate(0.5f, 150.f, -20.f);
    EXPECT_EQ(InputTestVibrationCount(0), 1);
    EXPECT_EQ(InputTestLastVibration(0).wRightMotorSpeed, 65535);
    EXPECT_EQ(InputTestLastVibration(0).wLeftMotorSpeed, 0);

    // At 0.4 of 0.5 seconds the count stays 1: Update does not send the speeds again while the
    // vibration runs.
    WinAdvanceFakeClockSeconds(0.4);
    m_input->Update();
    EXPECT_EQ(InputTestVibrationCount(0), 1) << "still running";
    EXPECT_EQ(InputTestLastVibration(0).wRightMotorSpeed, 65535);

    // Now 0.6 seconds have passed, so this Update sends the second command, with both motors at 0.
    WinAdvanceFakeClockSeconds(0.2);
    m_input->Update();
    EXPECT_EQ(InputTestVibrationCount(0), 2);
    EXPECT_EQ(InputTestLastVibration(0).wRightMotorSpeed, 0);
    EXPECT_EQ(InputTestLastVibration(0).wLeftMotorSpeed, 0);
}

TEST_F(XboxControllerTest, MotorSpeedsScaleFromPercent)
{
    // Speed is percent of 65535 with the fraction dropped: 50 gives 32767.5 and becomes 32767, 55
    // gives 36044.25 and becomes 36044.
    const struct
    {
        float percent;
        WORD speed;
    } cases[] = {{100.f, 65535}, {50.f, 32767}, {55.f, 36044}, {0.f, 0}, {1000.f, 65535}, {-5.f, 0}};
    teXboxController* pad = Frame(0, XINPUT_GAMEPAD{});
    for (const auto& c : cases)
    {
        pad->Vibrate(1.f, c.percent, c.percent);
        EXPECT_EQ(InputTestLastVibration(0).wLeftMotorSpeed, c.speed) << c.percent;
        EXPECT_EQ(InputTestLastVibration(0).wRightMotorSpeed, c.speed) << c.percent;
    }
    // NaN compares false with both limits, so it is a case of its own beside the clamped values.
    // It counts as 0 and leaves the other motor alone.
    pad->Vibrate(1.f, std::numeric_limits<float>::quiet_NaN(), 100.f);
    EXPECT_EQ(InputTestLastVibration(0).wRightMotorSpeed, 0);
    EXPECT_EQ(InputTestLastVibration(0).wLeftMotorSpeed, 65535);
}

TEST_F(XboxControllerTest, PadsBeyondTheFirstStopVibratingToo)
{
    teXboxController* pad = Frame(2, XINPUT_GAMEPAD{});
    pad->Vibrate(0.2f, 50.f, 50.f);
    EXPECT_EQ(InputTestLastVibration(2).wLeftMotorSpeed, 32767);
    // 0.3 seconds is past the 0.2 asked for, so one Update must also stop a pad other than the
    // first.
    WinAdvanceFakeClockSeconds(0.3);
    m_input->Update();
    EXPECT_EQ(InputTestLastVibration(2).wLeftMotorSpeed, 0);
    EXPECT_EQ(InputTestLastVibration(2).wRightMotorSpeed, 0);
}
} // namespace
