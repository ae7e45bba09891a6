// The process-wide graphics device that resource loads use (the window manager's device once it
// exists; tests set their own). Borrowed: whoever sets it keeps it alive while it is set.
#pragma once

struct IDirect3DDevice9;

/// The device resources load on, or null (no window or device yet: loads then fail).
IDirect3DDevice9* teGetDevice();
void teSetDevice(IDirect3DDevice9* device);
