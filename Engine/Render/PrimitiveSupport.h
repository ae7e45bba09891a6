// Shared helpers of the procedural-geometry entities (primitives, billboards, bounding volumes,
// the skybox and texts): the device they build on, the run time their effects see, and the shared
// vertex and index data kept in the resource manager under generated names.
#pragma once

#include <string>

#include "Platform/D3D9/D3D9.h"

class Resource;

/// The renderer's device, else the resource device (tests); null without either.
IDirect3DDevice9* teDrawDevice();
/// Seconds on the run stopwatch, 0 before it exists.
float teRunSeconds();

/// The resource of the type and name, or null (also without a manager).
Resource* teFindSharedBuffer(int type, const std::wstring& name);
/// A managed vertex buffer (usage 0) of size bytes filled with data, wrapped in a plain resource
/// that owns it and registered as RPT_VERTEXLISTS under name. Null when the buffer cannot be
/// created; without a manager the resource is not registered and is leaked to no one: null too.
Resource* teAddSharedVertexBuffer(const std::wstring& name, const void* data, unsigned size, DWORD fvf);
/// The same for 16-bit index data, registered as RPT_INDEXBUFFERS.
Resource* teAddSharedIndexBuffer(const std::wstring& name, const void* data, unsigned size);
/// The device vertex / index buffer a shared resource wraps (null when it is not loaded).
IDirect3DVertexBuffer9* teSharedVertexBuffer(Resource* resource);
IDirect3DIndexBuffer9* teSharedIndexBuffer(Resource* resource);
