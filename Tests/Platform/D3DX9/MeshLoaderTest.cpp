// D3DXLoadMeshFromXW, D3DXCreateSphere and the bounds on a real device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Platform/D3DX9/D3DX9.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{

// Widens byte by byte, one wchar_t for each char, with no UTF-8 decoding, so only plain ASCII
// paths come through unchanged.
std::wstring Wide(const std::string& path)
{
    return std::wstring(path.begin(), path.end());
}

class MeshLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test bodies use device.Get() without a null check, so a missing device has to be
        // caught here, before a body runs.
        if (!device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    }
    TestDevice device;
};

TEST_F(MeshLoader, LoadsTheCrateWithItsMaterialAndBuffers)
{
    const std::string path = std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Test/crate.x";
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* effects = nullptr;
    DWORD count = 0;
    ASSERT_EQ(D3DXLoadMeshFromXW(Wide(path).c_str(), D3DXMESH_MANAGED, device.Get(), &adjacency, &materials, &effects,
                                 &count, &mesh),
              D3D_OK);
    ASSERT_EQ(count, 1u);
    // The buffer is untyped memory holding count records in a row; the check above makes reading
    // records[0] valid.
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    ASSERT_NE(records[0].pTextureFilename, nullptr);
    EXPECT_STREQ(records[0].pTextureFilename, "crate.png");
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    // Position 12 bytes, normal 12 and one pair of texture coordinates 8 make 32.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    // One DWORD for each edge of each triangle: 12 faces x 3 edges x 4 bytes = 144.
    EXPECT_EQ(adjacency->GetBufferSize(), 12u * 3 * 4);

    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(mesh->GetDeclaration(decl), D3D_OK);
    EXPECT_EQ(decl[1].Usage, D3DDECLUSAGE_NORMAL);
    // Texture coordinates follow position and normal: 12 + 12 = 24.
    EXPECT_EQ(decl[2].Offset, 24);
    // Stream 0xFF is the end marker of a declaration, so exactly three elements come before it.
    EXPECT_EQ(decl[3].Stream, 0xFF);

    void* vertices = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices), D3D_OK);
    D3DXVECTOR3 lo, hi;
    // The position comes first in each vertex, so the vertex pointer doubles as a position pointer
    // and the stride of 32 steps over normal and texture coordinates.
    EXPECT_EQ(D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(), 32, &lo, &hi),
              D3D_OK);
    mesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(lo.x, -0.5f);
    EXPECT_FLOAT_EQ(hi.z, 0.5f);
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    EXPECT_EQ(mesh->DrawSubset(7), D3D_OK); // no such subset: nothing drawn
    // The device holds what DrawSubset bound, and every buffer holds the device.
    device.Get()->SetStreamSource(0, nullptr, 0, 0);
    // Without both unbindings the device and the mesh's buffers would keep each other alive after
    // the releases below.
    device.Get()->SetIndices(nullptr);
    for (IUnknown* object : {static_cast<IUnknown*>(mesh), static_cast<IUnknown*>(materials),
                             static_cast<IUnknown*>(adjacency), static_cast<IUnknown*>(effects)})
        object->Release();
}

TEST_F(MeshLoader, GarbageAndMissingFilesFail)
{
    TempDir dir;
    dir.Write("garbage.x", "xof 0303txt 0032\nMesh { 99999999; 1.0; 2.0;; }\n\x01\x02\x03");
    dir.Write("noise.x", std::string(512, '\x7F'));
    // missing.x is never written, so it covers the failure to open; the other two cover the
    // failure to parse.
    for (const char* name : {"garbage.x", "noise.x", "missing.x"})
    {
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* materials = nullptr;
        DWORD count = 7;
        EXPECT_NE(D3DXLoadMeshFromXW(Wide(dir.File(name)).c_str(), D3DXMESH_MANAGED, device.Get(), nullptr, &materials,
                                     nullptr, &count, &mesh),
                  D3D_OK)
            << name;
        // The pointer started as null, so a failed load must not leave a half-built mesh in it.
        EXPECT_EQ(mesh, nullptr) << name;
        EXPECT_EQ(materials, nullptr) << name;
    }
}

TEST_F(MeshLoader, SphereHasTheD3DXCountsAndBounds)
{
    ID3DXMesh* sphere = nullptr;
    ASSERT_EQ(D3DXCreateSphere(device.Get(), 2.f, 20, 20, &sphere, nullptr), D3D_OK);
    // 19 inner rings of 20 vertices plus two poles: 19 x 20 + 2 = 382.
    EXPECT_EQ(sphere->GetNumVertices(), 382u);
    // Two caps of 20 triangles and 18 bands of 20 quads: 40 + 18 x 20 x 2 = 760.
    EXPECT_EQ(sphere->GetNumFaces(), 760u);
    void* vertices = nullptr;
    ASSERT_EQ(sphere->LockVertexBuffer(0, &vertices), D3D_OK);
    D3DXVECTOR3 centre;
    float radius = 0.f;
    EXPECT_EQ(D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices), sphere->GetNumVertices(),
                                        sphere->GetNumBytesPerVertex(), &centre, &radius),
              D3D_OK);
    sphere->UnlockVertexBuffer();
    EXPECT_NEAR(centre.x, 0.f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.f, 1e-5f);
    EXPECT_NEAR(radius, 2.f, 1e-5f);
    sphere->Release();
    // One slice cannot enclose a solid, so the call must fail. sphere was released above and is
    // not used again.
    EXPECT_NE(D3DXCreateSphere(device.Get(), 1.f, 1, 20, &sphere, nullptr), D3D_OK);
}

} // namespace
