// The test backend and the choice between it and SDL.
#include <cstring>

#include "Platform/Input/InputBackend.h"
#include "Platform/Input/InputTestSeam.h"

namespace
{
struct TestPad
{
    bool connected = false;
    XINPUT_GAMEPAD gamepad = {};
    XINPUT_VIBRATION vibration = {};
    int vibrationCount = 0;
};

struct TestDevices
{
    bool focused = true;
    BYTE keys[256] = {};
    LONG dx = 0;
    LONG dy = 0;
    BYTE buttons[4] = {};
    TestPad pads[XUSER_MAX_COUNT];
    bool failCreate = false;
};

bool g_testEnabled = false;
TestDevices g_test;
// Lies outside g_test, as InputAddWheel fills it whichever backend is active, so replacing g_test
// does not clear it.
LONG g_pendingWheel = 0;

bool TestHasFocus() { return g_test.focused; }

void TestReadKeys(BYTE keys[256]) { std::memcpy(keys, g_test.keys, sizeof(g_test.keys)); }

// Motion is relative, so a read hands it over and zeroes it: moves of 3 and 4 read as 7, then as
// 0. Buttons are levels and stay until changed. The wheel is left to InputTakeWheel.
void TestReadMouse(DIMOUSESTATE* state)
{
    state->lX = g_test.dx;
    state->lY = g_test.dy;
    std::memcpy(state->rgbButtons, g_test.buttons, sizeof(g_test.buttons));
    g_test.dx = 0;
    g_test.dy = 0;
}

void TestDropMouseMotion()
{
    g_test.dx = 0;
    g_test.dy = 0;
}

bool TestReadPad(DWORD index, XINPUT_GAMEPAD* gamepad)
{
    if (index >= XUSER_MAX_COUNT || !g_test.pads[index].connected)
        return false;
    *gamepad = g_test.pads[index].gamepad;
    return true;
}

bool TestSetPad(DWORD index, const XINPUT_VIBRATION& vibration)
{
    if (index >= XUSER_MAX_COUNT || !g_test.pads[index].connected)
        return false;
    g_test.pads[index].vibration = vibration;
    // Counts each accepted call, even one that repeats the same speeds.
    ++g_test.pads[index].vibrationCount;
    return true;
}

const InputBackend kTestBackend = {TestHasFocus,  TestReadKeys, TestReadMouse,
                                   TestDropMouseMotion, TestReadPad, TestSetPad};
} // namespace

const InputBackend& InputTestBackend() { return kTestBackend; }

const InputBackend& InputActiveBackend() { return g_testEnabled ? kTestBackend : InputSdlBackend(); }

bool InputTestDevicesEnabled() { return g_testEnabled; }

bool InputTestCreateFails() { return g_testEnabled && g_test.failCreate; }

void InputAddWheel(LONG amount) { g_pendingWheel += amount; }

LONG InputTakeWheel()
{
    LONG wheel = g_pendingWheel;
    g_pendingWheel = 0;
    return wheel;
}

// Switching either way starts from fresh devices: focused, nothing held, no pads connected, no
// forced failure. Set up devices after this call, since it discards earlier settings. Taps and the
// wheel sum lie outside g_test and need their own clearing.
void InputUseTestDevices(bool enabled)
{
    g_testEnabled = enabled;
    g_test = TestDevices();
    g_pendingWheel = 0;
    InputDropAllTaps();
}

void InputTestSetFocus(bool focused) { g_test.focused = focused; }

void InputTestSetKey(int dik, bool down)
{
    if (dik <= 0 || dik >= 256)
        return;
    // Only a change from up to down counts as a press, so this must run before the new level is
    // stored.
    if (down && !g_test.keys[dik])
        InputNoteKeyDown(dik);
    g_test.keys[dik] = down ? 0x80 : 0;
}

void InputTestMoveMouse(LONG dx, LONG dy, LONG dz)
{
    g_test.dx += dx;
    g_test.dy += dy;
    g_pendingWheel += dz;
}

void InputTestSetMouseButton(int slot, bool down)
{
    if (slot < 0 || slot >= 4)
        return;
    if (down && !g_test.buttons[slot])
        InputNoteMouseButtonDown(slot);
    g_test.buttons[slot] = down ? 0x80 : 0;
}

void InputTestSetPad(DWORD index, const XINPUT_GAMEPAD* gamepad)
{
    if (index >= XUSER_MAX_COUNT)
        return;
    TestPad& pad = g_test.pads[index];
    // Notes only newly set bits: going from 0x1000 to 0x3000 notes 0x2000. Buttons already down in
    // the connecting call are not noted, though they read as down from the record. The vibration
    // and its count survive an unplug.
    if (gamepad && pad.connected)
        InputNotePadButtonsDown(index, gamepad->wButtons & ~pad.gamepad.wButtons);
    pad.connected = gamepad != nullptr;
    pad.gamepad = gamepad ? *gamepad : XINPUT_GAMEPAD{};
}

XINPUT_VIBRATION InputTestLastVibration(DWORD index)
{
    return index < XUSER_MAX_COUNT ? g_test.pads[index].vibration : XINPUT_VIBRATION{};
}

int InputTestVibrationCount(DWORD index)
{
    return index < XUSER_MAX_COUNT ? g_test.pads[index].vibrationCount : 0;
}

// Takes effect only while the test devices are enabled.
void InputTestFailDirectInputCreate(bool fail) { g_test.failCreate = fail; }
