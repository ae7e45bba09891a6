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

// Presses noted between reads (InputTaps.cpp): a control that went down since the last read of
// its device reads as down in that read, even when it is up again by then; one pressed again
// after a read that showed it down reads as up once, then down.

/// Notes that key dik (1..255) went down; other codes are ignored.
void InputNoteKeyDown(int dik);
/// Notes that mouse button slot 0..3 went down; other slots are ignored.
void InputNoteMouseButtonDown(int slot);
/// Notes that these XINPUT_GAMEPAD button bits of pad index (0..3) went down.
void InputNotePadButtonsDown(DWORD index, WORD buttons);
/// Turns the keys' state now (bit 7 of keys[dik]) into what this read shows, the noted presses
/// taken into account, and forgets them.
void InputTakeKeyTaps(BYTE keys[256]);
/// The same for the mouse buttons' state now (bit 7 of each byte).
void InputTakeMouseTaps(BYTE buttons[4]);
/// The same for a pad's button bits now; returns what the read shows (the bits unchanged for an
/// index past 3).
WORD InputTakePadTaps(DWORD index, WORD buttons);
/// Forgets the presses noted so far: a device that was not acquired reports none of them.
void InputDropKeyTaps();
void InputDropMouseTaps();
void InputDropPadTaps(DWORD index);
void InputDropAllTaps();
