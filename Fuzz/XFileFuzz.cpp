// libFuzzer target for the .x mesh reader: the input is a mesh file. A find is any crash,
// sanitizer report or abort, a refusal without its reason, or a mesh that breaks what the mesh
// loader relies on: every index names a vertex, one attribute per face naming a material, every
// value finite, and memory within a small multiple of the file's size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/D3DX9/XFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3DXMeshData mesh;
    std::string error;
    if (!D3DXReadXFileInMemory(data, size, &mesh, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (mesh.indices.size() % 3 != 0 || mesh.attributes.size() != mesh.FaceCount() || mesh.materials.empty() ||
        mesh.vertices.size() > 3 * size)
        std::abort();
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            std::abort();
    for (DWORD attribute : mesh.attributes)
        if (attribute >= mesh.materials.size())
            std::abort();
    for (const D3DXMeshVertex& v : mesh.vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            if (!std::isfinite(f))
                std::abort();
    return 0;
}
