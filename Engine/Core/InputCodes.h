// The input codes the engine, the game and the scripts name: keys (DirectInput scan codes, the
// indices of InputManager's keyboard arrays), mouse buttons, pad buttons and pad indices, and the
// device kinds of InputManager::CreateDevice. Lua sees the same names and values.
#pragma once

/// Keys: TEK_ANY stands for any key; every other value is the key's DirectInput scan code.
enum teKeyCode
{
    TEK_ANY = 0,
    TEK_ESCAPE = 1,
    TEK_1 = 2,
    TEK_2 = 3,
    TEK_3 = 4,
    TEK_4 = 5,
    TEK_5 = 6,
    TEK_6 = 7,
    TEK_7 = 8,
    TEK_8 = 9,
    TEK_9 = 10,
    TEK_0 = 11,
    TEK_MINUS = 12,
    TEK_EQUALS = 13,
    TEK_BACK = 14,
    TEK_TAB = 15,
    TEK_Q = 16,
    TEK_W = 17,
    TEK_E = 18,
    TEK_R = 19,
    TEK_T = 20,
    TEK_Y = 21,
    TEK_U = 22,
    TEK_I = 23,
    TEK_O = 24,
    TEK_P = 25,
    TEK_LBRACKET = 26,
    TEK_RBRACKET = 27,
    TEK_RETURN = 28,
    TEK_LCONTROL = 29,
    TEK_A = 30,
    TEK_S = 31,
    TEK_D = 32,
    TEK_F = 33,
    TEK_G = 34,
    TEK_H = 35,
    TEK_J = 36,
    TEK_K = 37,
    TEK_L = 38,
    TEK_SEMICOLON = 39,
    TEK_APOSTROPHE = 40,
    TEK_GRAVE = 41,
    TEK_LSHIFT = 42,
    TEK_BACKSLASH = 43,
    TEK_Z = 44,
    TEK_X = 45,
    TEK_C = 46,
    TEK_V = 47,
    TEK_B = 48,
    TEK_N = 49,
    TEK_M = 50,
    TEK_COMMA = 51,
    TEK_PERIOD = 52,
    TEK_SLASH = 53,
    TEK_RSHIFT = 54,
    TEK_MULTIPLY = 55,
    TEK_LALT = 56,
    TEK_SPACE = 57,
    TEK_CAPITAL = 58,
    TEK_F1 = 59,
    TEK_F2 = 60,
    TEK_F3 = 61,
    TEK_F4 = 62,
    TEK_F5 = 63,
    TEK_F6 = 64,
    TEK_F7 = 65,
    TEK_F8 = 66,
    TEK_F9 = 67,
    TEK_F10 = 68,
    TEK_NUMLOCK = 69,
    TEK_SCROLL = 70,
    TEK_NUMPAD7 = 71,
    TEK_NUMPAD8 = 72,
    TEK_NUMPAD9 = 73,
    TEK_SUBSTRACT = 74,
    TEK_NUMPAD4 = 75,
    TEK_NUMPAD5 = 76,
    TEK_NUMPAD6 = 77,
    TEK_ADD = 78,
    TEK_NUMPAD1 = 79,
    TEK_NUMPAD2 = 80,
    TEK_NUMPAD3 = 81,
    TEK_NUMPAD0 = 82,
    TEK_DECIMAL = 83,
    TEK_OEM102 = 86,
    TEK_F11 = 87,
    TEK_F12 = 88,
    TEK_NEXTTRACK = 153,
    TEK_NUMPADENTER = 156,
    TEK_RCONTROL = 157,
    TEK_MUTE = 160,
    TEK_PLAYPAUSE = 162,
    TEK_MEDIASTOP = 164,
    TEK_VOLUMEDOWN = 174,
    TEK_VOLUMEUP = 176,
    TEK_DIVIDE = 181,
    TEK_SYSRQ = 183,
    TEK_RALT = 184,
    TEK_PAUSE = 197,
    TEK_HOME = 199,
    TEK_UP = 200,
    TEK_PGUP = 201,
    TEK_LEFT = 203,
    TEK_RIGHT = 205,
    TEK_END = 207,
    TEK_DOWN = 208,
    TEK_NEXT = 209,
    TEK_INSERT = 210,
    TEK_DELETE = 211,
    TEK_LWIN = 219,
    TEK_RWIN = 220,
};

/// The scan code the debug keys take as a second console key beside TEK_GRAVE (the key in the
/// grave key's place on Japanese keyboards); it has no TEK_ name.
const int teKanjiScanCode = 148;

/// Mouse buttons. InputManager reads 0 to 3; TEM_ANY and TEM_FORWARD are names only and read as
/// never down.
enum teMouseButton
{
    TEM_ANY = -1,
    TEM_LEFT = 0,
    TEM_RIGHT = 1,
    TEM_MIDDLE = 2,
    TEM_BACK = 3,
    TEM_FORWARD = 4,
};

/// Pad buttons, the numbers teXboxController takes.
enum teXboxButton
{
    TEX_DPAD_UP = 0,
    TEX_DPAD_DOWN = 1,
    TEX_DPAD_LEFT = 2,
    TEX_DPAD_RIGHT = 3,
    TEX_START = 4,
    TEX_BACK = 5,
    TEX_LEFT_THUMB = 6,
    TEX_RIGHT_THUMB = 7,
    TEX_LEFT_SHOULDER = 8,
    TEX_RIGHT_SHOULDER = 9,
    TEX_A = 10,
    TEX_B = 11,
    TEX_X = 12,
    TEX_Y = 13,
};

/// Pad indices of InputManager::GetController.
enum teXboxControllerIndex
{
    TXCI_CONTROLLER_1 = 0,
    TXCI_CONTROLLER_2 = 1,
    TXCI_CONTROLLER_3 = 2,
    TXCI_CONTROLLER_4 = 3,
};

/// Device kinds: InputManager::CreateDevice takes TEID_KEYBOARD and TEID_MOUSE.
enum teInputDevice
{
    TEID_UNKNOWN = -1,
    TEID_KEYBOARD = 0,
    TEID_MOUSE = 1,
    TEID_CONTROLLER = 2,
};
