// The device that resource loads use: the window manager's device (teGetDevice), unless a
// device has been set here, which tests do to load onto a device of their own. Borrowed: whoever
// sets one keeps it alive while it is set.
#pragma once

struct IDirect3DDevice9;

/// The device set here, else teGetDevice(); null without either (loads then fail).
IDirect3DDevice9* teGetResourceDevice();
/// Null goes back to the window manager's device.
void teSetResourceDevice(IDirect3DDevice9* device);
