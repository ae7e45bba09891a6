/*
 * Picks the device for resource loads; the override is atomic, so threads can set and read it
 * concurrently.
 */
#include "Engine/Render/RenderDevice.h"

#include <atomic>

#include "Engine/Core/WindowManager.h"

namespace
{
std::atomic<IDirect3DDevice9*> g_override{nullptr};
}

IDirect3DDevice9* teGetResourceDevice()
{
    IDirect3DDevice9* device = g_override.load();
    return device ? device : teGetDevice();
}

void teSetResourceDevice(IDirect3DDevice9* device)
{
    g_override = device;
}
