// InputManager over the input layer's test devices: key and mouse edges, focus, movement,
// out-of-range codes, start-up failure and the debug-key chords of the frame loop.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Core/InputManager.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"

namespace
{
// An arbitrary non-null value; the tests only hand it to CreateDevice and make no window of their
// own.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

// Each test gets a fresh InputManager with a keyboard and a mouse on top of the test devices and
// the fake clock. Tests change device state through the InputTest functions, and the manager shows
// the change only after the next Update, so the usual order is set, Update, expect.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The switch to test devices comes before the manager is constructed, since constructing
        // it already starts DirectInput, as the start-up failure test at the end shows.
        InputUseTestDevices(true);
        WinUseFakeClock(true);
        m_input = std::make_unique<InputManager>(nullptr);
        m_input->CreateDevice(kWindow, TEID_KEYBOARD);
        m_input->CreateDevice(kWindow, TEID_MOUSE);
    }
    void TearDown() override
    {
        // Teardown runs in reverse: devices are released and the manager destroyed while the test
        // devices are still switched on.
        m_input->ReleaseDevices();
        m_input.reset();
        WinUseFakeClock(false);
        InputUseTestDevices(false);
    }

    std::unique_ptr<InputManager> m_input;
};

// Down follows the key's state, while pressed also needs the key to have been up in the frame
// before. Space held over three Updates therefore reads down each time but pressed as true, false,
// false.
TEST_F(InputManagerTest, KeyIsPressedOnlyInTheFrameItWentDown)
{
    InputTestSetKey(TEK_SPACE, true);
    const bool expectedPressed[] = {true, false, false};
    for (bool pressed : expectedPressed)
    {
        m_input->Update();
        EXPECT_TRUE(m_input->IsKeyDown(TEK_SPACE));
        EXPECT_EQ(m_input->IsKeyPressed(TEK_SPACE), pressed);
    }
    InputTestSetKey(TEK_SPACE, false);
    m_input->Update();
    EXPECT_FALSE(m_input->IsKeyDown(TEK_SPACE));
    EXPECT_FALSE(m_input->IsKeyPressed(TEK_SPACE));

    InputTestSetKey(TEK_SPACE, true);
    m_input->Update();
    EXPECT_TRUE(m_input->IsKeyPressed(TEK_SPACE)) << "a second press is a new edge";
    EXPECT_FALSE(m_input->IsKeyDown(TEK_RETURN));
}

// TEK_ANY is a query code, not a key: it reads down or pressed when some key does. One right
// Windows key is enough to turn both answers on, and holding it leaves only down.
TEST_F(InputManagerTest, AnyKeyAnswersForEveryKey)
{
    m_input->Update();
    EXPECT_FALSE(m_input->IsKeyDown(TEK_ANY));
    EXPECT_FALSE(m_input->IsKeyPressed(TEK_ANY));

    InputTestSetKey(TEK_RWIN, true);
    m_input->Update();
    EXPECT_TRUE(m_input->IsKeyDown(TEK_ANY));
    EXPECT_TRUE(m_input->IsKeyPressed(TEK_ANY));
    m_input->Update();
    EXPECT_TRUE(m_input->IsKeyDown(TEK_ANY));
    EXPECT_FALSE(m_input->IsKeyPressed(TEK_ANY)) << "held, not newly pressed";
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableReadAsUp)
{
    // Nearly the whole table is set down so that a wrapped index would be noticed: 257 taken
    // modulo 256 would land on code 1 and read as down. The assertion on 255 proves that the last
    // valid code is still readable.
    for (int code = 1; code < 256; ++code)
        InputTestSetKey(code, true);
    m_input->Update();
    ASSERT_TRUE(m_input->IsKeyDown(255));
    for (int code : {-1, 256, 257, 1000, INT_MAX, INT_MIN})
    {
        EXPECT_FALSE(m_input->IsKeyDown(code)) << code;
        EXPECT_FALSE(m_input->IsKeyPressed(code)) << code;
    }
}

// W is never released in this test. Losing focus alone makes it read up, and regaining focus
// brings it back without another InputTestSetKey.
TEST_F(InputManagerTest, KeysReadAsUpWhileTheWindowIsInTheBackground)
{
    InputTestSetKey(TEK_W, true);
    m_input->Update();
    ASSERT_TRUE(m_input->IsKeyDown(TEK_W));

    InputTestSetFocus(false);
    m_input->Update();
    EXPECT_FALSE(m_input->IsKeyDown(TEK_W));
    EXPECT_FALSE(m_input->IsKeyDown(TEK_ANY));
    EXPECT_FALSE(m_input->IsKeyPressed(TEK_ANY));

    InputTestSetFocus(true);
    m_input->Update();
    EXPECT_TRUE(m_input->IsKeyDown(TEK_W));
    EXPECT_TRUE(m_input->IsKeyPressed(TEK_W)) << "seen up while away, so down again is an edge";
}

TEST_F(InputManagerTest, MouseMovementIsThisFramesSum)
{
    // Two moves before one Update are added per axis: 4 + 6 = 10, -3 + 1 = -2 and 0 + 120 = 120.
    InputTestMoveMouse(4, -3, 0);
    InputTestMoveMouse(6, 1, 120);
    m_input->Update();
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaX(), 10.f);
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaY(), -2.f);
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaZ(), 120.f);

    // An Update with no new movement must give zero, or the last delta would be applied again in
    // each idle frame.
    m_input->Update();
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaX(), 0.f);
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaY(), 0.f);
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaZ(), 0.f);

    InputTestMoveMouse(0, 0, -240);
    m_input->Update();
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaZ(), -240.f);
}

TEST_F(InputManagerTest, MouseButtonsHaveDownAndPressedStates)
{
    const int buttons[] = {TEM_LEFT, TEM_RIGHT, TEM_MIDDLE, TEM_BACK};
    for (int button : buttons)
    {
        InputTestSetMouseButton(button, true);
        m_input->Update();
        EXPECT_TRUE(m_input->IsMouseButtonDown(button)) << button;
        EXPECT_TRUE(m_input->IsMouseButtonPressed(button)) << button;
        m_input->Update();
        EXPECT_TRUE(m_input->IsMouseButtonDown(button)) << button;
        EXPECT_FALSE(m_input->IsMouseButtonPressed(button)) << button;
        InputTestSetMouseButton(button, false);
        m_input->Update();
        EXPECT_FALSE(m_input->IsMouseButtonDown(button)) << button;
    }
}

// A tap shorter than a frame: down and up again between two Updates.
TEST_F(InputManagerTest, ControlPressedAndReleasedBetweenFramesIsOnePress)
{
    // The pad in slot 2 starts idle and one Update runs before the first tap, so each control is
    // first seen up.
    const XINPUT_GAMEPAD idle = {};
    XINPUT_GAMEPAD held = {};
    held.wButtons = XINPUT_GAMEPAD_A;
    InputTestSetPad(2, &idle);
    m_input->Update();

    // Lets one loop drive a key, a mouse button and a pad button through the same checks. The
    // lambdas capture the test's locals by reference, so they are usable only inside this test.
    struct Control
    {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> down;
        std::function<bool()> pressed;
    };
    const Control controls[] = {
        {"key", [](bool d) { InputTestSetKey(TEK_SPACE, d); },
         [&] { return m_input->IsKeyDown(TEK_SPACE); }, [&] { return m_input->IsKeyPressed(TEK_SPACE); }},
        {"mouse button", [](bool d) { InputTestSetMouseButton(TEM_RIGHT, d); },
         [&] { return m_input->IsMouseButtonDown(TEM_RIGHT); },
         [&] { return m_input->IsMouseButtonPressed(TEM_RIGHT); }},
        {"pad button", [&](bool d) { InputTestSetPad(2, d ? &held : &idle); },
         [&] { return m_input->GetController(2)->IsButtonDown(TEX_A); },
         [&] { return m_input->GetController(2)->IsButtonPressed(TEX_A); }},
    };
    for (const Control& control : controls)
    {
        // Repeating the tap shows that the remembered press is cleared after it is reported; one
        // that stayed set would show up as down in the second Update of a round.
        for (int tap = 0; tap < 3; ++tap)
        {
            control.set(true);
            control.set(false);
            m_input->Update();
            EXPECT_TRUE(control.pressed()) << control.name << " tap " << tap;
            EXPECT_TRUE(control.down()) << control.name << " tap " << tap;
            m_input->Update();
            EXPECT_FALSE(control.pressed()) << control.name << " tap " << tap;
            EXPECT_FALSE(control.down()) << control.name << " tap " << tap;
        }
        m_input->Update();
        EXPECT_FALSE(control.down()) << control.name << ": a tap is counted once";
    }
    EXPECT_FALSE(m_input->IsKeyPressed(TEK_ANY));
}

// Slow frames: whatever a player does between two Updates, every press is seen, at most a frame
// late. Each step is what the key does before the next Update ('d' down, 'u' up), then what that
// frame shows.
TEST_F(InputManagerTest, EveryPressBetweenFramesIsSeen)
{
    // One frame of a case: the events sent before its Update, in order, and the two answers
    // expected after it.
    struct Step
    {
        const char* between;
        bool down;
        bool pressed;
    };
    // A press that follows a frame shown as down needs an up frame first, or it would not be an
    // edge. In the first case frame 0 shows the first tap, frame 1 shows up although the second
    // tap has already happened, and frame 2 shows that second tap as pressed. Two taps before a
    // single frame merge into one, because the key was up in the frame before them.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a tap before each of two frames", {{"du", true, true}, {"du", false, false}, {"", true, true}, {"", false, false}}},
        {"held, let go and pressed again",
         {{"d", true, true}, {"ud", false, false}, {"", true, true}, {"", true, false}, {"u", false, false}}},
        {"held, then let go and tapped", {{"d", true, true}, {"udu", false, false}, {"", true, true}, {"", false, false}}},
        {"two taps before one frame count once", {{"dudu", true, true}, {"", false, false}}},
    };
    m_input->Update(); // the keyboard acquired
    for (const auto& c : cases)
    {
        int frame = 0;
        for (const Step& step : c.steps)
        {
            for (const char* event = step.between; *event; ++event)
                InputTestSetKey(TEK_SPACE, *event == 'd');
            m_input->Update();
            EXPECT_EQ(m_input->IsKeyDown(TEK_SPACE), step.down) << c.name << ", frame " << frame;
            EXPECT_EQ(m_input->IsKeyPressed(TEK_SPACE), step.pressed) << c.name << ", frame " << frame;
            ++frame;
        }
        // The first Update may still show a press that was held back by a frame; the second brings
        // the key to up, so the next case starts clean.
        InputTestSetKey(TEK_SPACE, false);
        m_input->Update();
        m_input->Update();
    }
}

TEST_F(InputManagerTest, TapsWhileTheWindowIsInTheBackgroundAreNotCounted)
{
    InputTestSetFocus(false);
    // This Update lets the manager notice the lost focus before the taps are made; the Update
    // after them runs in the background too, so neither tap may surface once focus returns.
    m_input->Update();
    InputTestSetKey(TEK_RETURN, true);
    InputTestSetKey(TEK_RETURN, false);
    InputTestSetMouseButton(TEM_LEFT, true);
    InputTestSetMouseButton(TEM_LEFT, false);
    m_input->Update();
    InputTestSetFocus(true);
    m_input->Update();
    EXPECT_FALSE(m_input->IsKeyDown(TEK_RETURN));
    EXPECT_FALSE(m_input->IsMouseButtonDown(TEM_LEFT));
}

TEST_F(InputManagerTest, MouseButtonNumbersOutsideZeroToThreeReadAsUp)
{
    // With all four valid slots down, an out-of-range number that was clamped or wrapped onto a
    // slot would read as down and fail.
    for (int slot = 0; slot < 4; ++slot)
        InputTestSetMouseButton(slot, true);
    m_input->Update();
    // The casts give the braced list a single element type, int, which the range-for needs to
    // deduce it.
    for (int button : {static_cast<int>(TEM_ANY), static_cast<int>(TEM_FORWARD), 5, 100, INT_MIN})
    {
        EXPECT_FALSE(m_input->IsMouseButtonDown(button)) << button;
        EXPECT_FALSE(m_input->IsMouseButtonPressed(button)) << button;
    }
}

TEST_F(InputManagerTest, MouseInTheBackgroundReadsStillWithButtonsUp)
{
    InputTestSetMouseButton(TEM_LEFT, true);
    InputTestMoveMouse(7, 7, 120);
    m_input->Update();
    ASSERT_TRUE(m_input->IsMouseButtonDown(TEM_LEFT));

    InputTestSetFocus(false);
    // The first frame covers the loss of focus and the second the steady background state, where
    // the 7, 7, 120 from before must not come back.
    for (int frame = 0; frame < 2; ++frame)
    {
        m_input->Update();
        EXPECT_FALSE(m_input->IsMouseButtonDown(TEM_LEFT));
        EXPECT_FALSE(m_input->IsMouseButtonPressed(TEM_LEFT));
        EXPECT_FLOAT_EQ(m_input->GetMouseDeltaX(), 0.f) << "last movement must not repeat";
        EXPECT_FLOAT_EQ(m_input->GetMouseDeltaY(), 0.f);
        EXPECT_FLOAT_EQ(m_input->GetMouseDeltaZ(), 0.f);
    }

    InputTestMoveMouse(30, 30, 0); // made in the background: never reported
    InputTestSetFocus(true);
    m_input->Update();
    EXPECT_TRUE(m_input->IsMouseButtonPressed(TEM_LEFT));
    EXPECT_FLOAT_EQ(m_input->GetMouseDeltaX(), 0.f);
}

// Uses a manager of its own, because the fixture's already has both devices. Neither the
// controller id nor the unknown id creates a keyboard or mouse, so the input set below must not
// reach it.
TEST_F(InputManagerTest, WithoutDevicesNothingReadsDown)
{
    InputManager input(nullptr);
    input.CreateDevice(kWindow, TEID_CONTROLLER);
    input.CreateDevice(kWindow, TEID_UNKNOWN);
    InputTestSetKey(TEK_A, true);
    InputTestSetMouseButton(TEM_LEFT, true);
    InputTestMoveMouse(1, 1, 0);
    input.Update();
    EXPECT_FALSE(input.IsKeyDown(TEK_A));
    EXPECT_FALSE(input.IsMouseButtonDown(TEM_LEFT));
    EXPECT_FLOAT_EQ(input.GetMouseDeltaX(), 0.f);
}

TEST_F(InputManagerTest, GetControllerClampsTheIndex)
{
    teXboxController* pads[4];
    for (int index = 0; index < 4; ++index)
    {
        pads[index] = m_input->GetController(index);
        ASSERT_NE(pads[index], nullptr);
        // Comparing with the earlier pads proves that all four differ; otherwise the clamping
        // checks below would pass even if each index gave the same pad.
        for (int other = 0; other < index; ++other)
            EXPECT_NE(pads[index], pads[other]);
    }
    EXPECT_EQ(m_input->GetController(7), pads[3]);
    EXPECT_EQ(m_input->GetController(INT_MAX), pads[3]);
    EXPECT_EQ(m_input->GetController(-1), pads[0]);
    EXPECT_EQ(m_input->GetController(INT_MIN), pads[0]);
}

// After the release GetController answers null instead of a clamped pad, and Update and the key
// queries must still be callable.
TEST_F(InputManagerTest, ReleaseDevicesLeavesNothingBehind)
{
    InputTestSetKey(TEK_A, true);
    m_input->Update();
    m_input->ReleaseDevices();
    EXPECT_EQ(m_input->GetController(0), nullptr);
    EXPECT_FALSE(m_input->IsKeyDown(TEK_A));
    m_input->Update();
    EXPECT_FALSE(m_input->IsKeyDown(TEK_A));
    // A second release must be harmless, and TearDown adds a third.
    m_input->ReleaseDevices();
}

// The frame loop's debug keys: tab held, and each of these going down fires once.
TEST_F(InputManagerTest, DebugChordsFireOnceWhileTabIsHeld)
{
    const int debugKeys[] = {TEK_F1, TEK_F2, TEK_N, TEK_F5, TEK_F6, TEK_GRAVE, teKanjiScanCode, TEK_L, TEK_F3,
                             TEK_F4, TEK_F7, TEK_Y, TEK_U, TEK_V, TEK_B, TEK_R, TEK_MINUS, TEK_RCONTROL};
    for (int key : debugKeys)
    {
        InputTestSetKey(TEK_TAB, true);
        InputTestSetKey(key, true);
        int fired = 0;
        // Both keys go down before the same Update, and tab is tested as held while the other key
        // is tested for its edge. Over three frames the condition is therefore true only in the
        // first.
        for (int frame = 0; frame < 3; ++frame)
        {
            m_input->Update();
            if (m_input->IsKeyDown(TEK_TAB) && m_input->IsKeyPressed(key))
                ++fired;
        }
        EXPECT_EQ(fired, 1) << key;
        InputTestSetKey(TEK_TAB, false);
        InputTestSetKey(key, false);
        // Shows both keys up for a frame, so tab and the next key start from a released state.
        m_input->Update();
        EXPECT_FALSE(m_input->IsKeyDown(TEK_TAB));
    }
}

TEST(InputManagerStartUp, FailedDirectInputEndsTheProcessWithItsMessage)
{
    // In the threadsafe style the child process runs the test binary afresh up to this statement,
    // and the forced failure is set only in that child. EXPECT_EXIT then checks the exit code and
    // matches the message against the child's stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputUseTestDevices(true);
            InputTestFailDirectInputCreate(true);
            InputManager input(nullptr);
        },
        ::testing::ExitedWithCode(255), "\\[Fatal Error\\] DirectInput8Create failed!");
}
} // namespace
