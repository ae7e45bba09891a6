/*
 * Finds the device and creates vertex and index buffers that many entities share by name. Callers
 * look a name up first and add the data only when nothing is found. A new buffer is filled,
 * wrapped in a resource and registered with the manager, and the last two functions get the device
 * buffer back out of that resource.
 */
#include "Engine/Render/PrimitiveSupport.h"

#include <cstring>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Resource.h"
#include "Engine/Render/ResourceManager.h"

IDirect3DDevice9* teDrawDevice()
{
    teRenderer* renderer = teGetRenderer();
    // A renderer that has no device also falls through to the resource device.
    if (renderer && renderer->GetDevice())
        return renderer->GetDevice();
    return teGetResourceDevice();
}

float teRunSeconds()
{
    teTimer* timer = teGetRunTimer();
    return timer ? timer->GetElapsedSeconds() : 0.f;
}

Resource* teFindSharedBuffer(int type, const std::wstring& name)
{
    ResourceManager* manager = teGetResourceManager();
    return manager ? manager->Find(type, name) : nullptr;
}

namespace
{
// Takes over the caller's reference to the buffer: it ends up in the registered resource or is
// given up on failure. After a null result the caller must not touch the buffer again.
Resource* Register(int type, const std::wstring& name, IUnknown* buffer, unsigned size)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
    {
        buffer->Release();
        return nullptr;
    }
    Resource* resource = new Resource();
    resource->LoadFromComBuffer(name, buffer, size, true, true);
    if (!manager->Add(type, resource))
    {
        // The manager refused the resource, so nobody else holds it and it has to be unloaded and
        // deleted here.
        resource->Unload(true);
        delete resource;
        return nullptr;
    }
    return resource;
}
} // namespace

Resource* teAddSharedVertexBuffer(const std::wstring& name, const void* data, unsigned size, DWORD fvf)
{
    IDirect3DDevice9* device = teDrawDevice();
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!device || FAILED(device->CreateVertexBuffer(size, 0, fvf, D3DPOOL_MANAGED, &buffer, nullptr)))
        return nullptr;
    void* target = nullptr;
    if (SUCCEEDED(buffer->Lock(0, size, &target, 0)))
    {
        std::memcpy(target, data, size);
        buffer->Unlock();
    }
    return Register(RPT_VERTEXLISTS, name, buffer, size);
}

Resource* teAddSharedIndexBuffer(const std::wstring& name, const void* data, unsigned size)
{
    IDirect3DDevice9* device = teDrawDevice();
    IDirect3DIndexBuffer9* buffer = nullptr;
    // The null check comes first, so CreateIndexBuffer is not called without a device.
    if (!device ||
        FAILED(device->CreateIndexBuffer(size, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr)))
        return nullptr;
    void* target = nullptr;
    if (SUCCEEDED(buffer->Lock(0, size, &target, 0)))
    {
        std::memcpy(target, data, size);
        buffer->Unlock();
    }
    return Register(RPT_INDEXBUFFERS, name, buffer, size);
}

IDirect3DVertexBuffer9* teSharedVertexBuffer(Resource* resource)
{
    // The casts are unchecked, so the resource must be one that wraps a vertex buffer. No
    // reference is added here; the pointer is borrowed from the resource.
    return resource ? static_cast<IDirect3DVertexBuffer9*>(static_cast<IUnknown*>(resource->GetDataPointer(0)))
                    : nullptr;
}

IDirect3DIndexBuffer9* teSharedIndexBuffer(Resource* resource)
{
    return resource ? static_cast<IDirect3DIndexBuffer9*>(static_cast<IUnknown*>(resource->GetDataPointer(0)))
                    : nullptr;
}
