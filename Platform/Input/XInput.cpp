// XInput 1.3 over the input backend.
#include "Platform/Input/XInput.h"

#include <cstring>

#include "Platform/Input/InputBackend.h"

namespace
{
struct PacketTrack
{
    XINPUT_GAMEPAD last = {};
    DWORD packet = 0;
};

PacketTrack g_packets[XUSER_MAX_COUNT];
} // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state)
{
    if (userIndex >= XUSER_MAX_COUNT || !state)
        return ERROR_BAD_ARGUMENTS;
    XINPUT_GAMEPAD gamepad = {};
    if (!InputActiveBackend().readPad(userIndex, &gamepad))
    {
        // A press noted before the pad went away must not show up after it is plugged in again.
        InputDropPadTaps(userIndex);
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    gamepad.wButtons = InputTakePadTaps(userIndex, gamepad.wButtons);

    PacketTrack& track = g_packets[userIndex];
    // Compared after the taps are merged, so a button tapped between two reads raises the packet
    // number when it shows as down and again when it shows as up. The track outlives a
    // disconnection, so the number does not restart when a pad returns.
    if (std::memcmp(&gamepad, &track.last, sizeof(gamepad)) != 0)
    {
        track.last = gamepad;
        ++track.packet;
    }
    state->dwPacketNumber = track.packet;
    state->Gamepad = gamepad;
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
{
    if (userIndex >= XUSER_MAX_COUNT || !vibration)
        return ERROR_BAD_ARGUMENTS;
    return InputActiveBackend().setPad(userIndex, *vibration) ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}
