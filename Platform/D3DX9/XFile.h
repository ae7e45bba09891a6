// Reading .x mesh files into memory, the first half of D3DXLoadMeshFromX. The project reads the
// text form itself, strictly: the templates Header, Frame, FrameTransformMatrix, Mesh, MeshNormals,
// MeshTextureCoords, MeshMaterialList, Material and TextureFilename are read, every other object is
// skipped by its braces, and every count is checked against what the rest of the file can hold
// before anything is allocated for it (a count larger than the file, an index past its list, a
// non-finite number or a list of the wrong length refuses the file with its line). Direct3D's
// conventions are kept as the file has them (left-handed, clockwise front faces, v down); the
// frames' transforms are applied, identical vertices are joined, polygons become fans, faces are
// grouped in subsets by material (each mesh's material list in file order, references found by
// name among the top-level materials), and missing normals are made per face. The binary and
// compressed forms are refused.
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
/// no mesh this reader accepts. Memory stays within a small multiple of the file's size.
bool D3DXReadXFile(const std::string& nativePath, D3DXMeshData* out, std::string* error);
/// The same for a file held in memory.
bool D3DXReadXFileInMemory(const void* data, size_t size, D3DXMeshData* out, std::string* error);
