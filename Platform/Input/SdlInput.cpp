// The SDL backend of the input layer: keyboard, mouse and game controllers read from SDL, and
// the conversions to DirectInput's scan codes and XInput's records.
#include "Platform/Input/SdlInput.h"
#include "Platform/Win32/Console.h"

#include <cmath>
#include <cstring>

#include "Platform/Input/InputBackend.h"

namespace
{
// DirectInput's scan codes are the PC keyboard's set-1 codes; keys with an E0 prefix take the
// code plus 0x80.
struct KeyMapping
{
    // Index into KeyTable::dik, so it has to stay below SDL_NUM_SCANCODES.
    SDL_Scancode sdl;
    // Must not be 0, because 0 in the lookup table means that the key has no DIK code.
    BYTE dik;
};

// Several SDL keys may share one DIK code: BACKSLASH and NONUSHASH both give 43, AUDIOMUTE and
// MUTE both give 160. The reverse does not work, since an SDL scancode listed twice would keep
// only its later entry in KeyTable.
const KeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43}, // the same key position on ISO keyboards
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112}, // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115}, // ro
    {SDL_SCANCODE_INTERNATIONAL4, 121}, // convert
    {SDL_SCANCODE_INTERNATIONAL5, 123}, // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 125}, // yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_LANG5, 148}, // hankaku/zenkaku, where the grave key sits on Japanese keyboards
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_AUDIOMUTE, 160},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// The mapping list turned into an array indexed by SDL scancode, so that polling and events find a
// DIK code without searching. Scancodes that the list leaves out stay 0.
struct KeyTable
{
    BYTE dik[SDL_NUM_SCANCODES] = {};
    KeyTable()
    {
        for (const KeyMapping& mapping : kKeyMappings)
            dik[mapping.sdl] = mapping.dik;
    }
};

// The table is built on the first call, so a caller never depends on the order in which static
// objects are initialised.
const KeyTable& Keys()
{
    static const KeyTable table;
    return table;
}

struct ButtonMapping
{
    SDL_GameControllerButton sdl;
    WORD bit;
};

// Read in both directions of the pad path: XInputGamepadFromSdl turns polled states into bits with
// it, NotePadButton turns button events into the same bits. A button left out here, such as the
// guide button, reaches neither.
const ButtonMapping kButtonMappings[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
};

/// Bitwise complement maps -32768..32767 onto 32767..-32768, so both ends keep full deflection.
SHORT InvertAxis(Sint16 value) { return static_cast<SHORT>(~value); }

// Scales 1..32767 to 0..255, rounding to the nearest step: 32767 gives 255, 16384 gives 128 and 64
// gives 0. Values at or below 0 read as released. The product is computed as int, where 32767 *
// 255 fits easily.
BYTE TriggerFromAxis(Sint16 value)
{
    if (value <= 0)
        return 0;
    return static_cast<BYTE>((value * 255 + 16383) / 32767);
}

// --- Game controllers -----------------------------------------------------------------------

/// SDL caps one rumble at about 65 s; a vibration that is still on is sent again before then.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;
// Lies below the 65535 ms a rumble lasts, which leaves about five seconds for the next read of the
// pad to send it again.
constexpr Uint64 kRumbleRefreshMilliseconds = 60000;

// One XInput pad index, which is the slot's position in g_pads.slots. The slot is free exactly
// while controller is null, and the other fields mean something only while it is set.
struct PadSlot
{
    SDL_GameController* controller = nullptr; ///< owned
    // SDL's instance id, which stays the same while the pad is connected. Device indices shift
    // when other pads come and go, so they can't be kept here.
    SDL_JoystickID id = -1;
    // The speeds last asked for, kept so that SdlReadPad can send them again.
    XINPUT_VIBRATION vibration = {};
    Uint64 rumbleSentAt = 0; ///< SDL ticks of the last rumble sent
};

struct Pads
{
    bool initialised = false;
    bool unavailable = false; ///< the controller subsystem failed to start
    // Starts true so that the first refresh opens pads that were plugged in before the program
    // asked for any.
    bool rescan = true;
    // -1 matches no real device count.
    int joystickCount = -1;
    PadSlot slots[XUSER_MAX_COUNT];
};

Pads g_pads;

// Starts the controller subsystem on first use and tells whether pads can be read. ReadySlot calls
// it each time, so the usual case returns at the first test.
bool StartControllers()
{
    if (g_pads.initialised && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return true;
    // The old handles are dropped without closing them, as they no longer point to live
    // controllers. The fresh Pads also has rescan set, so connected pads are opened again after
    // the restart.
    if (g_pads.initialised)
        g_pads = Pads(); // SDL was shut down meanwhile and closed every controller with it
    // A failed start is remembered, otherwise each pad poll would try again and log the same
    // message.
    if (g_pads.unavailable)
        return false;
    // XInput reads pads whatever window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        SDL_Log("Game controllers are not available: %s", SDL_GetError());
        g_pads.unavailable = true;
        return false;
    }
    g_pads.initialised = true;
    return true;
}

// Resetting the whole slot frees the index and also forgets the vibration, so the next pad given
// this index doesn't inherit a rumble.
void ClosePad(PadSlot& slot)
{
    SDL_GameControllerClose(slot.controller);
    slot = PadSlot();
}

// Keeps a rescan from opening a pad a second time and giving it two indices.
bool SlotHolds(SDL_JoystickID id)
{
    for (const PadSlot& slot : g_pads.slots)
        if (slot.controller && slot.id == id)
            return true;
    return false;
}

PadSlot* FreeSlot()
{
    for (PadSlot& slot : g_pads.slots)
        if (!slot.controller)
            return &slot;
    return nullptr;
}

/// Closes pads that went away and gives new ones the lowest free index. The message pump's
/// SDL_PumpEvents keeps the controllers' state and the device list current.
void RefreshPads()
{
    // Runs on each refresh and before the scan, so an index freed here can be given out in the
    // same call. Remaining pads keep their index: if pad 0 goes away, pad 1 stays pad 1 and the
    // next new pad becomes 0.
    for (PadSlot& slot : g_pads.slots)
        if (slot.controller && !SDL_GameControllerGetAttached(slot.controller))
            ClosePad(slot);

    const int count = SDL_NumJoysticks();
    // Both tests are needed. The count shows a change even if no device event was handled, while
    // the flag catches one pad swapped for another, where the count is 2 before and 2 after.
    if (!g_pads.rescan && count == g_pads.joystickCount)
        return;
    g_pads.rescan = false;
    g_pads.joystickCount = count;
    for (int device = 0; device < count; ++device)
    {
        // SDL_NumJoysticks also counts joysticks that have no controller mapping; these are passed
        // over.
        if (!SDL_IsGameController(device) || SlotHolds(SDL_JoystickGetDeviceInstanceID(device)))
            continue;
        PadSlot* slot = FreeSlot();
        if (!slot)
            return;
        // If opening fails, controller stays null and the slot stays free for the next device in
        // the loop.
        slot->controller = SDL_GameControllerOpen(device);
        if (slot->controller)
            slot->id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot->controller));
    }
}

// Both motor speeds and SDL's rumble strengths run from 0 to 65535, so they pass unscaled: left is
// the low-frequency motor, right the high-frequency one. Two zeros stop the rumble.
void SendRumble(PadSlot& slot)
{
    SDL_GameControllerRumble(slot.controller, slot.vibration.wLeftMotorSpeed,
                             slot.vibration.wRightMotorSpeed, kRumbleMilliseconds);
    slot.rumbleSentAt = SDL_GetTicks64();
}

// The common entry to a pad for reading and for vibration. The index is checked before it reaches
// the array, and the refresh comes before the slot is looked at, so a pad plugged in or pulled out
// since the last call is already accounted for. Don't keep the pointer: a later refresh may close
// the controller behind it.
PadSlot* ReadySlot(DWORD index)
{
    if (index >= XUSER_MAX_COUNT || !StartControllers())
        return nullptr;
    RefreshPads();
    PadSlot& slot = g_pads.slots[index];
    return slot.controller ? &slot : nullptr;
}

// --- Backend operations ---------------------------------------------------------------------

// The game has the keyboard while one of its windows other than the process console has focus:
// what is typed into the console is the console's.
bool SdlHasFocus()
{
    // Before the video subsystem runs there is no window that could have the focus.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    return focused && !WinIsConsoleWindow(SDL_GetWindowID(focused));
}

void SdlReadKeys(BYTE keys[256])
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Only sets bytes and never clears one, so when two SDL keys share a DIK code, either of them
    // being down is enough.
    for (int scancode = 0; scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode)
    {
        const BYTE dik = Keys().dik[scancode];
        // Without the test for dik, each unmapped key would mark keys[0].
        if (state[scancode] && dik)
            keys[dik] = 0x80;
    }
}

void SdlReadMouse(DIMOUSESTATE* state)
{
    int dx = 0;
    int dy = 0;
    // This call also resets SDL's sums, so movement is handed out once: moves of 3 and 4 between
    // two reads give 7, and the read after that gives 0 if the mouse rests.
    const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    state->lX = dx;
    state->lY = dy;
    std::memset(state->rgbButtons, 0, sizeof(state->rgbButtons));
    for (int sdlButton = SDL_BUTTON_LEFT; sdlButton <= SDL_BUTTON_X2; ++sdlButton)
    {
        const int slot = DInputMouseSlotFromSdlButton(sdlButton);
        // The second extra button has no slot and comes back as -1, which must not be used as an
        // index.
        if (slot >= 0 && (buttons & SDL_BUTTON(sdlButton)))
            state->rgbButtons[slot] = 0x80;
    }
}

// Called only for its side effect of resetting the sums; SDL accepts null for both outputs.
void SdlDropMouseMotion() { SDL_GetRelativeMouseState(nullptr, nullptr); }

bool SdlReadPad(DWORD index, XINPUT_GAMEPAD* gamepad)
{
    PadSlot* slot = ReadySlot(index);
    if (!slot)
        return false;
    // The controller's state is copied into a plain record first, so the conversion to XInput's
    // form needs no SDL device.
    SdlPadReading reading = {};
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        reading.buttons[button] =
            SDL_GameControllerGetButton(slot->controller, static_cast<SDL_GameControllerButton>(button)) != 0;
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        reading.axes[axis] = SDL_GameControllerGetAxis(slot->controller, static_cast<SDL_GameControllerAxis>(axis));
    *gamepad = XInputGamepadFromSdl(reading);

    const bool vibrating = slot->vibration.wLeftMotorSpeed || slot->vibration.wRightMotorSpeed;
    // Renewal depends on the pad being read. A rumble sent at tick 1000 is sent again by the first
    // read after tick 61000. Zero speeds need no renewal, as a stopped motor stays stopped.
    if (vibrating && SDL_GetTicks64() - slot->rumbleSentAt > kRumbleRefreshMilliseconds)
        SendRumble(*slot);
    return true;
}

bool SdlSetPad(DWORD index, const XINPUT_VIBRATION& vibration)
{
    PadSlot* slot = ReadySlot(index);
    if (!slot)
        return false;
    // Stored before sending, because SendRumble takes the speeds from the slot.
    slot->vibration = vibration;
    SendRumble(*slot);
    return true;
}

// Filled by position, so the order must follow the members of InputBackend.
const InputBackend kSdlBackend = {SdlHasFocus,        SdlReadKeys, SdlReadMouse,
                                  SdlDropMouseMotion, SdlReadPad,  SdlSetPad};
} // namespace

const InputBackend& InputSdlBackend() { return kSdlBackend; }

namespace
{
// Finds the pad index through the instance id, so the press is noted under the same index that
// SdlReadPad uses. Events from a controller without a slot are ignored, and no pad is opened here.
void NotePadButton(const SDL_ControllerButtonEvent& button)
{
    for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index)
    {
        const PadSlot& slot = g_pads.slots[index];
        if (!slot.controller || slot.id != button.which)
            continue;
        for (const ButtonMapping& mapping : kButtonMappings)
            if (mapping.sdl == button.button)
                InputNotePadButtonsDown(index, mapping.bit);
        return;
    }
}
} // namespace

// Notes presses and wheel movement for the next device read; the held state itself is polled.
// Codes without a mapping arrive as key 0 or slot -1, which the note functions ignore.
void DInputHandleSdlEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        // Repeats must be left out. A held key was reported down by the last read, so noting a
        // repeat would make Track::Read show it as released for one read.
        if (!event.key.repeat && !WinIsConsoleWindow(event.key.windowID))
            InputNoteKeyDown(DInputKeyFromSdlScancode(event.key.keysym.scancode));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!WinIsConsoleWindow(event.button.windowID))
            InputNoteMouseButtonDown(DInputMouseSlotFromSdlButton(event.button.button));
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        NotePadButton(event.cbutton);
        break;
    case SDL_MOUSEWHEEL:
        InputAddWheel(DInputWheelFromSdlEvent(event.wheel));
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // Only marks the list as stale. Pads are opened and closed in RefreshPads, on the next pad
        // read or vibration.
        g_pads.rescan = true;
        break;
    default:
        break;
    }
}

BYTE DInputKeyFromSdlScancode(int scancode)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return Keys().dik[scancode];
}

// SDL numbers the buttons left, middle, right, while DIMOUSESTATE has left, right, middle: SDL
// button 3 goes to slot 1 and button 2 to slot 2.
int DInputMouseSlotFromSdlButton(int sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

float DInputWheelNotches(const SDL_MouseWheelEvent& wheel)
{
    // preciseY carries the fractions of high-resolution wheels; synthetic events may set only y.
    return wheel.preciseY != 0.f ? wheel.preciseY : static_cast<float>(wheel.y);
}

LONG DInputWheelFromSdlEvent(const SDL_MouseWheelEvent& wheel)
{
    // One notch gives 120 and a quarter notch from a high-resolution wheel gives 30.
    const LONG amount = static_cast<LONG>(std::lround(DInputWheelNotches(wheel) * 120.f));
    // With a flipped direction SDL delivers the opposite sign, so negating brings back the wheel's
    // own direction: -1 notch flipped becomes 120.
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -amount : amount;
}

XINPUT_GAMEPAD XInputGamepadFromSdl(const SdlPadReading& reading)
{
    XINPUT_GAMEPAD gamepad = {};
    for (const ButtonMapping& mapping : kButtonMappings)
        if (reading.buttons[mapping.sdl])
            gamepad.wButtons |= mapping.bit;
    gamepad.bLeftTrigger = TriggerFromAxis(reading.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]);
    gamepad.bRightTrigger = TriggerFromAxis(reading.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
    gamepad.sThumbLX = reading.axes[SDL_CONTROLLER_AXIS_LEFTX];
    // SDL's y axes grow downward and XInput's upward. A stick pushed fully up reads -32768 in SDL
    // and becomes 32767; a centred one becomes -1 rather than 0.
    gamepad.sThumbLY = InvertAxis(reading.axes[SDL_CONTROLLER_AXIS_LEFTY]);
    gamepad.sThumbRX = reading.axes[SDL_CONTROLLER_AXIS_RIGHTX];
    gamepad.sThumbRY = InvertAxis(reading.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
    return gamepad;
}
