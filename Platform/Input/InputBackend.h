// Inside the input layer: the table of operations that DirectInput and XInput read the devices
// through. The SDL backend and the test backend each fill one; the layer picks the test one while
// InputUseTestDevices(true) holds.
#pragma once

#include "Platform/Input/DInput.h"
#include "Platform/Input/XInput.h"

struct InputBackend
{
    /// Whether a window of the program has the keyboard focus.
    bool (*hasFocus)();
    /// Sets bit 7 of keys[dik] for every key down; keys arrives cleared.
    void (*readKeys)(BYTE keys[256]);
    /// Buttons now and x/y movement since the last read (the movement is taken); lZ untouched.
    void (*readMouse)(DIMOUSESTATE* state);
    /// Drops the x/y movement gathered so far.
    void (*dropMouseMotion)();
    /// The pad's reading, or false when no pad has that index (0..3).
    bool (*readPad)(DWORD index, XINPUT_GAMEPAD* gamepad);
    /// Sends motor speeds; false when no pad has that index.
    bool (*setPad)(DWORD index, const XINPUT_VIBRATION& vibration);
};

const InputBackend& InputSdlBackend();
const InputBackend& InputTestBackend();
/// The backend in use now.
const InputBackend& InputActiveBackend();
bool InputTestDevicesEnabled();
bool InputTestCreateFails();

/// Wheel movement from SDL events, summed until the mouse takes it.
void InputAddWheel(LONG amount);
LONG InputTakeWheel();
