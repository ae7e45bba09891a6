#include "Engine/Render/RenderDevice.h"

#include <atomic>

namespace
{
std::atomic<IDirect3DDevice9*> g_device{nullptr};
}

IDirect3DDevice9* teGetDevice()
{
    return g_device.load();
}

void teSetDevice(IDirect3DDevice9* device)
{
    g_device = device;
}
