// Where SDL's events and state reach the input layer, and the conversions from SDL's codes to
// DirectInput's and XInput's. Only Platform/ includes this header.
#pragma once

#include <SDL.h>

#include "Platform/Input/XInput.h"
#include "Platform/Win32/Types.h"

/// Feeds one SDL event to the input layer: the mouse wheel (120 per notch, summed until the next
/// mouse read), game-controller hot-plugging, and the key, mouse-button and pad-button presses
/// (each reads as down in the next read of its device, even when released by then; key repeats
/// and the process console's window are left out). Every other event is ignored, so the message
/// pump may hand over all of them. Main thread only.
void DInputHandleSdlEvent(const SDL_Event& event);

/// The DIK scan code of an SDL scancode (1..255), or 0 for a key DirectInput has no code for.
BYTE DInputKeyFromSdlScancode(int scancode);

/// The DIMOUSESTATE button slot (0 left, 1 right, 2 middle, 3 back) of an SDL button number, or
/// -1 for a button DIMOUSESTATE does not carry.
int DInputMouseSlotFromSdlButton(int sdlButton);

/// Wheel notches of an SDL_MOUSEWHEEL event as SDL reports them (fractions from high-resolution
/// wheels; the system's scroll direction setting is not undone).
float DInputWheelNotches(const SDL_MouseWheelEvent& wheel);

/// Wheel movement in DirectInput units (120 per notch) of an SDL_MOUSEWHEEL event: positive away
/// from the user, whatever the system's scroll direction setting.
LONG DInputWheelFromSdlEvent(const SDL_MouseWheelEvent& wheel);

/// One reading of an SDL game controller, as SDL reports it (y axes grow downward, triggers
/// 0..32767).
struct SdlPadReading
{
    bool buttons[SDL_CONTROLLER_BUTTON_MAX];
    Sint16 axes[SDL_CONTROLLER_AXIS_MAX];
};

/// The XInput record of an SDL reading: buttons to their bits, y axes inverted so that up is
/// positive (the full range maps onto the full range), triggers scaled to 0..255.
XINPUT_GAMEPAD XInputGamepadFromSdl(const SdlPadReading& reading);
