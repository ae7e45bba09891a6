// The SDL-to-DirectInput and SDL-to-XInput conversions of the input layer.
#include <gtest/gtest.h>

#include "Engine/Core/InputCodes.h"
#include "Platform/Input/SdlInput.h"

namespace
{
// Pairs an SDL scancode with the DirectInput code expected for it. The code comes from the
// engine's TEK_ constants in one table and from plain numbers in the other.
struct KeyCase
{
    SDL_Scancode sdl;
    int dik;
};

// Every key the engine names, against its DirectInput scan code.
const KeyCase kNamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, TEK_ESCAPE},
    {SDL_SCANCODE_1, TEK_1},
    {SDL_SCANCODE_2, TEK_2},
    {SDL_SCANCODE_3, TEK_3},
    {SDL_SCANCODE_4, TEK_4},
    {SDL_SCANCODE_5, TEK_5},
    {SDL_SCANCODE_6, TEK_6},
    {SDL_SCANCODE_7, TEK_7},
    {SDL_SCANCODE_8, TEK_8},
    {SDL_SCANCODE_9, TEK_9},
    {SDL_SCANCODE_0, TEK_0},
    {SDL_SCANCODE_MINUS, TEK_MINUS},
    {SDL_SCANCODE_EQUALS, TEK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, TEK_BACK},
    {SDL_SCANCODE_TAB, TEK_TAB},
    {SDL_SCANCODE_Q, TEK_Q},
    {SDL_SCANCODE_W, TEK_W},
    {SDL_SCANCODE_E, TEK_E},
    {SDL_SCANCODE_R, TEK_R},
    {SDL_SCANCODE_T, TEK_T},
    {SDL_SCANCODE_Y, TEK_Y},
    {SDL_SCANCODE_U, TEK_U},
    {SDL_SCANCODE_I, TEK_I},
    {SDL_SCANCODE_O, TEK_O},
    {SDL_SCANCODE_P, TEK_P},
    {SDL_SCANCODE_LEFTBRACKET, TEK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, TEK_RBRACKET},
    {SDL_SCANCODE_RETURN, TEK_RETURN},
    {SDL_SCANCODE_LCTRL, TEK_LCONTROL},
    {SDL_SCANCODE_A, TEK_A},
    {SDL_SCANCODE_S, TEK_S},
    {SDL_SCANCODE_D, TEK_D},
    {SDL_SCANCODE_F, TEK_F},
    {SDL_SCANCODE_G, TEK_G},
    {SDL_SCANCODE_H, TEK_H},
    {SDL_SCANCODE_J, TEK_J},
    {SDL_SCANCODE_K, TEK_K},
    {SDL_SCANCODE_L, TEK_L},
    {SDL_SCANCODE_SEMICOLON, TEK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, TEK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, TEK_GRAVE},
    {SDL_SCANCODE_LSHIFT, TEK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, TEK_BACKSLASH},
    {SDL_SCANCODE_Z, TEK_Z},
    {SDL_SCANCODE_X, TEK_X},
    {SDL_SCANCODE_C, TEK_C},
    {SDL_SCANCODE_V, TEK_V},
    {SDL_SCANCODE_B, TEK_B},
    {SDL_SCANCODE_N, TEK_N},
    {SDL_SCANCODE_M, TEK_M},
    {SDL_SCANCODE_COMMA, TEK_COMMA},
    {SDL_SCANCODE_PERIOD, TEK_PERIOD},
    {SDL_SCANCODE_SLASH, TEK_SLASH},
    {SDL_SCANCODE_RSHIFT, TEK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, TEK_MULTIPLY},
    {SDL_SCANCODE_LALT, TEK_LALT},
    {SDL_SCANCODE_SPACE, TEK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, TEK_CAPITAL},
    {SDL_SCANCODE_F1, TEK_F1},
    {SDL_SCANCODE_F2, TEK_F2},
    {SDL_SCANCODE_F3, TEK_F3},
    {SDL_SCANCODE_F4, TEK_F4},
    {SDL_SCANCODE_F5, TEK_F5},
    {SDL_SCANCODE_F6, TEK_F6},
    {SDL_SCANCODE_F7, TEK_F7},
    {SDL_SCANCODE_F8, TEK_F8},
    {SDL_SCANCODE_F9, TEK_F9},
    {SDL_SCANCODE_F10, TEK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, TEK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, TEK_SCROLL},
    {SDL_SCANCODE_KP_7, TEK_NUMPAD7},
    {SDL_SCANCODE_KP_8, TEK_NUMPAD8},
    {SDL_SCANCODE_KP_9, TEK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, TEK_SUBSTRACT},
    {SDL_SCANCODE_KP_4, TEK_NUMPAD4},
    {SDL_SCANCODE_KP_5, TEK_NUMPAD5},
    {SDL_SCANCODE_KP_6, TEK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, TEK_ADD},
    {SDL_SCANCODE_KP_1, TEK_NUMPAD1},
    {SDL_SCANCODE_KP_2, TEK_NUMPAD2},
    {SDL_SCANCODE_KP_3, TEK_NUMPAD3},
    {SDL_SCANCODE_KP_0, TEK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, TEK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, TEK_OEM102},
    {SDL_SCANCODE_F11, TEK_F11},
    {SDL_SCANCODE_F12, TEK_F12},
    {SDL_SCANCODE_AUDIONEXT, TEK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, TEK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, TEK_RCONTROL},
    {SDL_SCANCODE_AUDIOMUTE, TEK_MUTE},
    {SDL_SCANCODE_AUDIOPLAY, TEK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, TEK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, TEK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, TEK_VOLUMEUP},
    {SDL_SCANCODE_KP_DIVIDE, TEK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, TEK_SYSRQ},
    {SDL_SCANCODE_RALT, TEK_RALT},
    {SDL_SCANCODE_PAUSE, TEK_PAUSE},
    {SDL_SCANCODE_HOME, TEK_HOME},
    {SDL_SCANCODE_UP, TEK_UP},
    {SDL_SCANCODE_PAGEUP, TEK_PGUP},
    {SDL_SCANCODE_LEFT, TEK_LEFT},
    {SDL_SCANCODE_RIGHT, TEK_RIGHT},
    {SDL_SCANCODE_END, TEK_END},
    {SDL_SCANCODE_DOWN, TEK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, TEK_NEXT},
    {SDL_SCANCODE_INSERT, TEK_INSERT},
    {SDL_SCANCODE_DELETE, TEK_DELETE},
    {SDL_SCANCODE_LGUI, TEK_LWIN},
    {SDL_SCANCODE_RGUI, TEK_RWIN},};

// Compares the conversion with the engine's own constants, so it shows that the two agree, not
// that either has the right number. The next test pins some of the numbers themselves.
TEST(SdlKeyMap, EveryNamedKeyGetsItsScanCode)
{
    for (const KeyCase& key : kNamedKeys)
        EXPECT_EQ(DInputKeyFromSdlScancode(key.sdl), key.dik) << SDL_GetScancodeName(key.sdl);
}

// Plain numbers are used here so that a wrong TEK_ constant matched by an equally wrong conversion
// would still be caught. Keys from the extended part of the keyboard carry 128 on top of their
// base code: right Ctrl is 29 + 128 = 157 and keypad Enter is 28 + 128 = 156.
TEST(SdlKeyMap, DebugKeysHaveDirectInputsNumbers)
{
    const KeyCase cases[] = {
        {SDL_SCANCODE_TAB, 15},   {SDL_SCANCODE_GRAVE, 41},  {SDL_SCANCODE_LANG5, 148},
        {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F7, 65},    {SDL_SCANCODE_N, 49},      {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_RGUI, 220},
    };
    for (const KeyCase& key : cases)
        EXPECT_EQ(DInputKeyFromSdlScancode(key.sdl), key.dik) << SDL_GetScancodeName(key.sdl);
}

TEST(SdlKeyMap, UnknownAndOutOfRangeScancodesHaveNoCode)
{
    // The values are plain ints because some lie outside the SDL enum. They cover a negative
    // value, SDL's own "unknown", a real key without a DirectInput code, the first value past
    // SDL's range, and one far beyond it. Code 0 means "no key", so the conversion has to check
    // the range before any table lookup.
    for (int scancode : {-1, static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_SCANCODE_AC_BACK),
                         static_cast<int>(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(DInputKeyFromSdlScancode(scancode), 0) << scancode;
}

// SDL counts left, middle, right from 1 while DirectInput counts left, right, middle from 0, so
// right and middle change places instead of just shifting by one. A button without a slot gives
// -1, since 0 would mean the left button. X2 falls in that group because DIMOUSESTATE holds only
// four buttons.
TEST(SdlMouseMap, ButtonsTakeDirectInputSlots)
{
    const int cases[][2] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
                            {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, -1},   {0, -1}, {9, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(DInputMouseSlotFromSdlButton(c[0]), c[1]) << c[0];
}

// Takes the whole notches and the precise amount separately, so a test can make them disagree, as
// a smooth-scrolling device or a source without precise values would.
SDL_MouseWheelEvent Wheel(int y, float preciseY, Uint32 direction)
{
    SDL_MouseWheelEvent wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.y = y;
    wheel.preciseY = preciseY;
    wheel.direction = direction;
    return wheel;
}

// One notch is 120 units, positive when the wheel turns away from the user. SDL marks a reversed
// device as flipped, and the sign is then turned back, so 1 becomes -120.
TEST(SdlMouseMap, WheelCountsWindowsUnitsAwayFromTheUser)
{
    EXPECT_EQ(DInputWheelFromSdlEvent(Wheel(1, 1.f, SDL_MOUSEWHEEL_NORMAL)), 120);
    EXPECT_EQ(DInputWheelFromSdlEvent(Wheel(-2, -2.f, SDL_MOUSEWHEEL_NORMAL)), -240);
    EXPECT_EQ(DInputWheelFromSdlEvent(Wheel(1, 1.f, SDL_MOUSEWHEEL_FLIPPED)), -120);
    // The precise value is used when there is one: a quarter notch is 0.25 * 120 = 30, although
    // the whole-notch count is still 0.
    EXPECT_EQ(DInputWheelFromSdlEvent(Wheel(0, 0.25f, SDL_MOUSEWHEEL_NORMAL)), 30);
    // With a precise value of 0 the whole notches are the fallback, so 3 gives 360 and the
    // movement is not lost.
    EXPECT_EQ(DInputWheelFromSdlEvent(Wheel(3, 0.f, SDL_MOUSEWHEEL_NORMAL)), 360);
}

// The zeroed reading is a pad at rest with no button down; each test then sets only the inputs it
// is about.
SdlPadReading Reading()
{
    SdlPadReading reading = {};
    return reading;
}

// Each row presses a single button and compares the whole mask, so a stray extra bit fails as well
// as a missing one. The guide and touchpad buttons have no XInput bit here and must leave the mask
// at 0.
TEST(SdlPadMap, ButtonsTakeTheirXInputBits)
{
    const struct
    {
        SDL_GameControllerButton sdl;
        WORD bit;
    } cases[] = {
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
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, 0},
    };
    for (const auto& c : cases)
    {
        SdlPadReading reading = Reading();
        reading.buttons[c.sdl] = true;
        EXPECT_EQ(XInputGamepadFromSdl(reading).wButtons, c.bit) << SDL_GameControllerGetStringForButton(c.sdl);
    }
}

// SDL's Y axis grows downwards and XInput's upwards. The expected result is -1 - y, not -y:
// negating -32768 would give 32768, which does not fit in a SHORT, while -1 - (-32768) is 32767.
// The price is that rest reads as -1, and 8000 becomes -8001. X passes through unchanged.
TEST(SdlPadMap, StickYIsUpPositiveOverTheFullRange)
{
    const struct
    {
        Sint16 sdl;
        SHORT x;
        SHORT y;
    } cases[] = {
        {-32768, -32768, 32767}, // SDL: full left / full up
        {32767, 32767, -32768},  // full right / full down
        {0, 0, -1},              // rest stays inside every dead zone
        {8000, 8000, -8001},
    };
    for (const auto& c : cases)
    {
        // The same value goes to all four axes, so each row checks X and Y of both sticks at once,
        // and a Y flip applied to an X axis would show.
        SdlPadReading reading = Reading();
        reading.axes[SDL_CONTROLLER_AXIS_LEFTX] = c.sdl;
        reading.axes[SDL_CONTROLLER_AXIS_LEFTY] = c.sdl;
        reading.axes[SDL_CONTROLLER_AXIS_RIGHTX] = c.sdl;
        reading.axes[SDL_CONTROLLER_AXIS_RIGHTY] = c.sdl;
        const XINPUT_GAMEPAD pad = XInputGamepadFromSdl(reading);
        EXPECT_EQ(pad.sThumbLX, c.x) << c.sdl;
        EXPECT_EQ(pad.sThumbLY, c.y) << c.sdl;
        EXPECT_EQ(pad.sThumbRX, c.x) << c.sdl;
        EXPECT_EQ(pad.sThumbRY, c.y) << c.sdl;
    }
}

// SDL's 0 to 32767 becomes 0 to 255, and a negative value is held at 0 instead of wrapping round
// in the BYTE. For the midpoint, 16384 * 255 / 32767 is about 127.504, so 128 is the rounded-up
// result and plain truncation would fail. 3855 comes to just over 30 and gives 30.
TEST(SdlPadMap, TriggersScaleTo255)
{
    const struct
    {
        Sint16 sdl;
        BYTE xinput;
    } cases[] = {{0, 0}, {-100, 0}, {32767, 255}, {16384, 128}, {3855, 30}};
    for (const auto& c : cases)
    {
        SdlPadReading reading = Reading();
        // Both triggers get the same value, so each must be converted the same way.
        reading.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = c.sdl;
        reading.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = c.sdl;
        const XINPUT_GAMEPAD pad = XInputGamepadFromSdl(reading);
        EXPECT_EQ(pad.bLeftTrigger, c.xinput) << c.sdl;
        EXPECT_EQ(pad.bRightTrigger, c.xinput) << c.sdl;
    }
}
} // namespace
