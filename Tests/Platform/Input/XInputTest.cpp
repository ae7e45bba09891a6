// XInput over the test pads, and both layers over SDL with no window and no pad.
#include <gtest/gtest.h>

#include <SDL.h>

#include "Platform/Input/DInput.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Input/XInput.h"

namespace
{
// Fixture on the test pads. All four indexes start out unconnected, and a pad exists only after
// InputTestSetPad.
class XInputTest : public ::testing::Test
{
protected:
    void SetUp() override { InputUseTestDevices(true); }
    void TearDown() override { InputUseTestDevices(false); }
};

TEST_F(XInputTest, BadArgumentsAndMissingPads)
{
    XINPUT_STATE state = {};
    XINPUT_VIBRATION vibration = {100, 200};
    // Indexes run from 0 to 3, so 4 is the first bad one. The null-pointer checks use index 0,
    // where no pad is connected: ERROR_BAD_ARGUMENTS there shows that the arguments are checked
    // before the connection.
    EXPECT_EQ(XInputGetState(4, &state), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(XInputGetState(0, nullptr), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(XInputSetState(0xFFFFFFFFu, &vibration), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(XInputSetState(0, nullptr), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index)
    {
        EXPECT_EQ(XInputGetState(index, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
        EXPECT_EQ(XInputSetState(index, &vibration), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    }
}

// The packet number lets a caller skip unchanged input: it stays equal between two reads of the
// same state and differs after a change. Only the difference is checked, not its size.
TEST_F(XInputTest, StateOfAConnectedPadAndItsPacketNumber)
{
    XINPUT_GAMEPAD gamepad = {};
    gamepad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT;
    gamepad.bRightTrigger = 255;
    gamepad.sThumbLY = 32767;
    InputTestSetPad(2, &gamepad);

    XINPUT_STATE first = {};
    ASSERT_EQ(XInputGetState(2, &first), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(first.Gamepad.wButtons, gamepad.wButtons);
    EXPECT_EQ(first.Gamepad.bRightTrigger, 255);
    EXPECT_EQ(first.Gamepad.sThumbLY, 32767);

    XINPUT_STATE again = {};
    ASSERT_EQ(XInputGetState(2, &again), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(again.dwPacketNumber, first.dwPacketNumber) << "nothing changed";

    gamepad.sThumbLY = 0;
    InputTestSetPad(2, &gamepad);
    ASSERT_EQ(XInputGetState(2, &again), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(again.dwPacketNumber, first.dwPacketNumber);
}

TEST_F(XInputTest, VibrationReachesThePad)
{
    const XINPUT_GAMEPAD gamepad = {};
    // The pad has to be connected first, since XInputSetState answers ERROR_DEVICE_NOT_CONNECTED
    // for an empty index.
    InputTestSetPad(1, &gamepad);
    XINPUT_VIBRATION vibration = {65535, 1234};
    ASSERT_EQ(XInputSetState(1, &vibration), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(InputTestLastVibration(1).wLeftMotorSpeed, 65535);
    EXPECT_EQ(InputTestLastVibration(1).wRightMotorSpeed, 1234);
    // One call must reach the pad exactly once, and pad 0 must see none of it.
    EXPECT_EQ(InputTestVibrationCount(1), 1);
    EXPECT_EQ(InputTestVibrationCount(0), 0);
}

// The SDL backend itself, headless: no window has the focus and no pad is plugged in.
TEST(SdlInputBackend, WithoutFocusTheKeyboardCannotBeAcquired)
{
    // Selects the real backend explicitly, as this test has no fixture to do so.
    InputUseTestDevices(false);
    LPVOID out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr), DI_OK);
    LPDIRECTINPUT8W input = static_cast<LPDIRECTINPUT8W>(out);
    LPDIRECTINPUTDEVICE8W keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // A null window is accepted at this point; the missing focus only matters when a foreground
    // device is acquired.
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    // No fixture cleans up here, so the test gives back both references itself, the device before
    // its parent.
    keyboard->Release();
    input->Release();
}

TEST(SdlInputBackend, NoPadIsConnected)
{
    InputUseTestDevices(false);
    XINPUT_STATE state = {};
    XINPUT_VIBRATION vibration = {1, 1};
    // Called for its side effect of starting the controller subsystem, so that a pad which is
    // plugged in gets counted below.
    XInputGetState(0, &state);
    // The subsystem may have failed to start, in which case SDL's count is not consulted. The test
    // goes on regardless, because every index must then read as unconnected too.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_NumJoysticks() > 0)
        GTEST_SKIP() << "a pad is plugged in";
    for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index)
    {
        EXPECT_EQ(XInputGetState(index, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
        EXPECT_EQ(XInputSetState(index, &vibration), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    }
}
} // namespace
