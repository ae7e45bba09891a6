// The XInput 1.3 subset the engine reads game pads through, over SDL2 game controllers.
//
// SDL game controllers take the user indices 0 to 3 in the order they are found (a pad that is
// unplugged frees its index; a new pad takes the lowest free one). Sticks keep XInput's sense:
// y grows upward, so SDL's downward y axes are inverted. Triggers are 0 to 255. Vibration is SDL
// rumble: the left motor is the low-frequency one, the right motor the high-frequency one, and
// a speed holds until the next XInputSetState, as on XInput.
#pragma once

#include "Platform/Win32/Types.h"

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_BAD_ARGUMENTS
#define ERROR_BAD_ARGUMENTS 160L
#endif
#ifndef ERROR_DEVICE_NOT_CONNECTED
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#endif

#define XUSER_MAX_COUNT 4

// Button bits of XINPUT_GAMEPAD::wButtons.
#define XINPUT_GAMEPAD_DPAD_UP 0x0001
#define XINPUT_GAMEPAD_DPAD_DOWN 0x0002
#define XINPUT_GAMEPAD_DPAD_LEFT 0x0004
#define XINPUT_GAMEPAD_DPAD_RIGHT 0x0008
#define XINPUT_GAMEPAD_START 0x0010
#define XINPUT_GAMEPAD_BACK 0x0020
#define XINPUT_GAMEPAD_LEFT_THUMB 0x0040
#define XINPUT_GAMEPAD_RIGHT_THUMB 0x0080
#define XINPUT_GAMEPAD_LEFT_SHOULDER 0x0100
#define XINPUT_GAMEPAD_RIGHT_SHOULDER 0x0200
#define XINPUT_GAMEPAD_A 0x1000
#define XINPUT_GAMEPAD_B 0x2000
#define XINPUT_GAMEPAD_X 0x4000
#define XINPUT_GAMEPAD_Y 0x8000

// The dead zones and trigger threshold XInput recommends (raw units).
#define XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE 7849
#define XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE 8689
#define XINPUT_GAMEPAD_TRIGGER_THRESHOLD 30

struct XINPUT_GAMEPAD
{
    WORD wButtons;
    BYTE bLeftTrigger;  ///< 0..255
    BYTE bRightTrigger; ///< 0..255
    SHORT sThumbLX;     ///< -32768..32767, right positive
    SHORT sThumbLY;     ///< -32768..32767, up positive
    SHORT sThumbRX;
    SHORT sThumbRY;
};

struct XINPUT_STATE
{
    DWORD dwPacketNumber; ///< changes whenever the gamepad record changes
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION
{
    WORD wLeftMotorSpeed;  ///< 0..65535, low-frequency motor
    WORD wRightMotorSpeed; ///< 0..65535, high-frequency motor
};

/// Reads pad userIndex (0..3); a button pressed since the last read reads as down even when it
/// is up again (and one pressed again after a read that showed it down reads up once, then down). ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED (state untouched), or
/// ERROR_BAD_ARGUMENTS for an index past 3 or a null state.
DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
/// Sets the motor speeds of pad userIndex; they hold until changed. Same results as XInputGetState.
DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);
