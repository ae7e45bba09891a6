// Reading .x mesh files into memory, the first half of D3DXLoadMeshFromX: assimp parses the file,
// the result is turned back into Direct3D's conventions (left-handed, clockwise front faces, v
// down), the frames' transforms are applied, identical vertices are joined, faces are grouped in
// subsets by material (the attribute of each face is its material's index), and missing normals
// are generated. Only text .x files are read (see PlausibleCounts in the source for why).
#pragma once

#include <string>
#include <vector>

#include "Platform/D3D9/Types.h"

/// The vertex layout of loaded meshes: D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 (32 bytes).
struct D3DXMeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct D3DXMeshMaterialData
{
    D3DMATERIAL9 material{};
    std::string textureFilename; ///< as the file names it; empty when the material has none
};

struct D3DXMeshData
{
    std::vector<D3DXMeshVertex> vertices;
    std::vector<uint32_t> indices;     ///< three per face
    std::vector<DWORD> attributes;     ///< one material index per face
    std::vector<D3DXMeshMaterialData> materials;

    DWORD FaceCount() const { return static_cast<DWORD>(indices.size() / 3); }
};

/// Reads the file at a native path. False with the reason in error when the file is missing or is
/// no mesh assimp can read.
bool D3DXReadXFile(const std::string& nativePath, D3DXMeshData* out, std::string* error);
/// The same for a file held in memory.
bool D3DXReadXFileInMemory(const void* data, size_t size, D3DXMeshData* out, std::string* error);
