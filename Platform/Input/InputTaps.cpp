// Presses shorter than a frame. The engine reads the devices once a frame; a key, mouse button
// or pad button that went down and came up again between two reads would be missed by the state
// alone. Each backend notes the presses it sees as they happen, and the next read of that device
// takes them: the control reads down in that read and, being up by then, up in the one after.
//
// A press that comes while the last read reported the control down (released and pressed again
// between two reads) would not show as a new press either: that read reports the control up and
// the next one down again, so every press is seen, one frame later at most.
#include <cstring>

#include "Platform/Input/InputBackend.h"

namespace
{
/// What one key or button has shown and has to show.
struct Track
{
    bool noted = false;    ///< went down since the last read
    bool reported = false; ///< what the last read showed
    bool deferred = false; ///< a press still to show, after the release shown last

    /// What a read shows for a control whose state is now down or up.
    bool Read(bool down)
    {
        bool shown;
        if (noted && reported)
        {
            shown = false; // the release between the two presses
            deferred = true;
        }
        else if (deferred)
        {
            shown = true;
            deferred = false;
        }
        else
            shown = down || noted;
        noted = false;
        reported = shown;
        return shown;
    }
};

struct Taps
{
    Track keys[256];
    Track mouseButtons[4];
    Track padButtons[XUSER_MAX_COUNT][16];
};

Taps g_taps;

void Drop(Track* tracks, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        tracks[i] = Track();
}
} // namespace

void InputNoteKeyDown(int dik)
{
    if (dik > 0 && dik < 256)
        g_taps.keys[dik].noted = true;
}

void InputNoteMouseButtonDown(int slot)
{
    if (slot >= 0 && slot < 4)
        g_taps.mouseButtons[slot].noted = true;
}

void InputNotePadButtonsDown(DWORD index, WORD buttons)
{
    if (index >= XUSER_MAX_COUNT)
        return;
    for (int bit = 0; bit < 16; ++bit)
        if (buttons & (1u << bit))
            g_taps.padButtons[index][bit].noted = true;
}

void InputTakeKeyTaps(BYTE keys[256])
{
    for (int dik = 0; dik < 256; ++dik)
        keys[dik] = g_taps.keys[dik].Read((keys[dik] & 0x80) != 0) ? 0x80 : 0;
}

void InputTakeMouseTaps(BYTE buttons[4])
{
    for (int slot = 0; slot < 4; ++slot)
        buttons[slot] = g_taps.mouseButtons[slot].Read((buttons[slot] & 0x80) != 0) ? 0x80 : 0;
}

WORD InputTakePadTaps(DWORD index, WORD buttons)
{
    if (index >= XUSER_MAX_COUNT)
        return buttons;
    WORD shown = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (g_taps.padButtons[index][bit].Read((buttons & (1u << bit)) != 0))
            shown |= static_cast<WORD>(1u << bit);
    return shown;
}

void InputDropKeyTaps() { Drop(g_taps.keys, 256); }

void InputDropMouseTaps() { Drop(g_taps.mouseButtons, 4); }

void InputDropPadTaps(DWORD index)
{
    if (index < XUSER_MAX_COUNT)
        Drop(g_taps.padButtons[index], 16);
}

void InputDropAllTaps() { g_taps = Taps(); }
