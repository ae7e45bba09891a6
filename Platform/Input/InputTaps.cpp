// Presses shorter than a frame. The engine reads the devices once a frame; a key, mouse button
// or pad button that went down and came up again between two reads would be missed by the state
// alone. Each backend notes the presses it sees as they happen, and the next read of that device
// takes them: the control reads down in that read and, being up by then, up in the one after.
#include <cstring>

#include "Platform/Input/InputBackend.h"

namespace
{
struct Taps
{
    BYTE keys[256] = {};
    BYTE mouseButtons[4] = {};
    WORD padButtons[XUSER_MAX_COUNT] = {};
};

Taps g_taps;
} // namespace

void InputNoteKeyDown(int dik)
{
    if (dik > 0 && dik < 256)
        g_taps.keys[dik] = 0x80;
}

void InputNoteMouseButtonDown(int slot)
{
    if (slot >= 0 && slot < 4)
        g_taps.mouseButtons[slot] = 0x80;
}

void InputNotePadButtonsDown(DWORD index, WORD buttons)
{
    if (index < XUSER_MAX_COUNT)
        g_taps.padButtons[index] |= buttons;
}

void InputTakeKeyTaps(BYTE keys[256])
{
    for (int dik = 0; dik < 256; ++dik)
        keys[dik] |= g_taps.keys[dik];
    InputDropKeyTaps();
}

void InputTakeMouseTaps(BYTE buttons[4])
{
    for (int slot = 0; slot < 4; ++slot)
        buttons[slot] |= g_taps.mouseButtons[slot];
    InputDropMouseTaps();
}

WORD InputTakePadTaps(DWORD index)
{
    if (index >= XUSER_MAX_COUNT)
        return 0;
    const WORD taps = g_taps.padButtons[index];
    g_taps.padButtons[index] = 0;
    return taps;
}

void InputDropKeyTaps() { std::memset(g_taps.keys, 0, sizeof(g_taps.keys)); }

void InputDropMouseTaps() { std::memset(g_taps.mouseButtons, 0, sizeof(g_taps.mouseButtons)); }

void InputDropAllTaps() { g_taps = Taps(); }
