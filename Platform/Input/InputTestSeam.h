// Test seam of the input layer: while test devices are on, the keyboard, the mouse, the focus
// and the pads are what the test injects, and SDL is never asked. DirectInput and XInput behave
// exactly as over SDL otherwise (acquisition, focus, movement taken by each mouse read,
// packet numbers). SDL events handed to DInputHandleSdlEvent still count.
#pragma once

#include "Platform/Input/XInput.h"
#include "Platform/Win32/Types.h"

/// Switches test devices on or off; either way the injected state is cleared: focus on, no key
/// or button down, no movement, no pad connected, no vibration recorded, creation succeeds.
void InputUseTestDevices(bool enabled);

/// Whether the program has the keyboard focus (foreground devices need it).
void InputTestSetFocus(bool focused);
/// Key with DIK scan code dik (1..255) down or up. Going down counts as a press for the next
/// read, as over SDL, even when the key is up again before it.
void InputTestSetKey(int dik, bool down);
/// Adds relative movement for the next mouse read (x, y in pixels, z in wheel units).
void InputTestMoveMouse(LONG dx, LONG dy, LONG dz);
/// Mouse button slot 0..3 (left, right, middle, back) down or up; a press counts as for keys.
void InputTestSetMouseButton(int slot, bool down);

/// Connects pad index (0..3) with this reading; null disconnects it. Buttons that go down on a
/// connected pad count as presses, as for keys.
void InputTestSetPad(DWORD index, const XINPUT_GAMEPAD* gamepad);
/// The last vibration XInputSetState sent to pad index, and how many times it was sent.
XINPUT_VIBRATION InputTestLastVibration(DWORD index);
int InputTestVibrationCount(DWORD index);

/// Makes DirectInput8Create fail (DIERR_GENERIC) while set.
void InputTestFailDirectInputCreate(bool fail);
