// XInput over real SDL game controllers: SDL's virtual controllers stand in for plugged-in pads,
// and SDL_GameControllerUpdate for the message pump.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "Platform/Input/InputTestSeam.h"
#include "Platform/Input/SdlInput.h"
#include "Platform/Input/XInput.h"

namespace
{
// Collects what a virtual pad's motors are told to do, in order of arrival, so that a test can
// look at the latest command.
struct RumbleLog
{
    std::vector<std::pair<Uint16, Uint16>> sent; ///< (low, high) frequency motor speeds
};

// SDL calls this with the userdata given in the pad's description, which is how each pad writes to
// its own log. Returning 0 tells SDL that the rumble worked.
int RecordRumble(void* userdata, Uint16 low, Uint16 high)
{
    static_cast<RumbleLog*>(userdata)->sent.emplace_back(low, high);
    return 0;
}

// Fixture for tests on the real SDL backend. It keeps track of the virtual pads it plugs in and
// removes them afterwards, so each test starts with all indexes free.
class SdlPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputUseTestDevices(false);
        XINPUT_STATE state;
        // The result does not matter here. Without this call the assertion below would fail, and
        // SDL_NumJoysticks would have nothing to count.
        XInputGetState(0, &state); // starts the controller subsystem
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
        // The tests expect their first virtual pad at index 0, which a physical pad could already
        // hold.
        if (SDL_NumJoysticks() > 0)
            GTEST_SKIP() << "a pad is plugged in";
    }
    void TearDown() override
    {
        // An id that the test itself has already detached matches no device, so Detach does
        // nothing for it.
        for (SDL_JoystickID id : m_attached)
            Detach(id);
        // The order matters: SDL has to process the removals first, and only then can a read of
        // each index notice that its pad has gone.
        Pump();
        XINPUT_STATE state;
        for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index)
            XInputGetState(index, &state); // lets the layer close what went away
    }

    /// Plugs in a virtual pad; returns its instance id.
    SDL_JoystickID Attach(RumbleLog* log)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Axes and buttons are numbered as in SDL's game controller enums, which lets tests pass
        // SDL_CONTROLLER_* values straight to the virtual joystick calls.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        desc.userdata = log;
        desc.Rumble = RecordRumble;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        // The device index is only a position in SDL's current list and shifts when another pad
        // leaves, so the lasting instance id is kept instead.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        m_attached.push_back(id);
        return id;
    }
    // SDL detaches by device index, so the id is looked up in the current list each time. The loop
    // stops at the match because the removal changes the list it is walking.
    void Detach(SDL_JoystickID id)
    {
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
            if (SDL_JoystickGetDeviceInstanceID(device) == id)
            {
                SDL_JoystickDetachVirtual(device);
                break;
            }
    }
    static void Pump() { SDL_GameControllerUpdate(); }

    std::vector<SDL_JoystickID> m_attached;
};

TEST_F(SdlPadTest, PluggedInPadReadsAsXInputWithUpPositiveSticks)
{
    RumbleLog log;
    const SDL_JoystickID id = Attach(&log);
    Pump();
    XINPUT_STATE state = {};
    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS)); // opens the pad

    // SDL finds a joystick by instance id only once it has been opened, so the read above has to
    // come first.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // Virtual values reach the controller state only on an update; without it the read below would
    // still see a pad at rest.
    Pump();

    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_RIGHT);
    EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
    EXPECT_EQ(state.Gamepad.sThumbRX, 32767);
    EXPECT_EQ(state.Gamepad.bRightTrigger, 255);
    EXPECT_EQ(state.Gamepad.bLeftTrigger, 0);
    EXPECT_EQ(XInputGetState(1, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
}

TEST_F(SdlPadTest, ButtonTappedBetweenReadsReadsAsDownOnce)
{
    RumbleLog log;
    const SDL_JoystickID id = Attach(&log);
    Pump();
    XINPUT_STATE state = {};
    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS)); // opens the pad
    SDL_Event event;
    // Empties the queue of events from plugging in, so that the loop further down passes on only
    // those of the tap.
    while (SDL_PollEvent(&event))
    {
    }

    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    // The update between press and release is essential: without it the release would overwrite
    // the press before SDL produced an event for it.
    Pump();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 0);
    Pump();
    while (SDL_PollEvent(&event)) // what the message pump hands the input layer
        DInputHandleSdlEvent(event);

    // B is already up by now, so this bit can only come from the press event. The read uses it up,
    // and the next one shows the button released.
    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_B);
    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state.Gamepad.wButtons, 0) << "released in the read after";
}

TEST_F(SdlPadTest, VibrationBecomesRumble)
{
    RumbleLog log;
    Attach(&log);
    Pump();
    XINPUT_VIBRATION vibration = {65535, 1000};
    ASSERT_EQ(XInputSetState(0, &vibration), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_FALSE(log.sent.empty());
    EXPECT_EQ(log.sent.back().first, 65535) << "left motor is the low-frequency one";
    EXPECT_EQ(log.sent.back().second, 1000);

    // Zero speeds must be sent on as well, otherwise the motors would keep running.
    vibration = {0, 0};
    ASSERT_EQ(XInputSetState(0, &vibration), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(log.sent.back().first, 0);
    EXPECT_EQ(log.sent.back().second, 0);
}

TEST_F(SdlPadTest, UnpluggedPadFreesItsIndex)
{
    RumbleLog first;
    RumbleLog second;
    const SDL_JoystickID firstId = Attach(&first);
    Attach(&second);
    Pump();
    XINPUT_STATE state = {};
    ASSERT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(XInputGetState(1, &state), static_cast<DWORD>(ERROR_SUCCESS));

    // Only the first pad leaves. The second must not slide down to index 0, or a player's pad
    // would change number in the middle of a game.
    Detach(firstId);
    Pump();
    EXPECT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(XInputGetState(1, &state), static_cast<DWORD>(ERROR_SUCCESS)) << "the other pad keeps its index";

    RumbleLog third;
    Attach(&third);
    Pump();
    EXPECT_EQ(XInputGetState(0, &state), static_cast<DWORD>(ERROR_SUCCESS)) << "a new pad takes the free index";
}
} // namespace
