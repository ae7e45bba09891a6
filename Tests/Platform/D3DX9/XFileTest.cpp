#include <gtest/gtest.h>

#include <string>

#include "Platform/D3DX9/XFile.h"

namespace
{

// A unit quad in the xy plane with two materials, one face each; the second material has a texture.
// Numbers in comments and quotes are no counts, however large.
const char kQuad[] = R"(xof 0303txt 0032
// exported 20260101 by hand
# build 99999999
Material Red {
 1.000000;0.000000;0.000000;1.000000;;
 8.000000;
 1.000000;1.000000;1.000000;;
 0.000000;0.000000;0.000000;;
}
Material Textured {
 1.000000;1.000000;1.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
 TextureFilename { "crate.png"; }
 TextureFilename { "20260101"; }
}
Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,5.0,1.0;;
 }
 Mesh Quad {
  4;
  0.0;0.0;0.0;,
  1.0;0.0;0.0;,
  1.0;1.0;0.0;,
  0.0;1.0;0.0;;
  2;
  3;0,2,1;,
  3;0,3,2;;
  MeshMaterialList {
   2;
   2;
   0,
   1;;
   { Red }
   { Textured }
  }
  MeshTextureCoords {
   4;
   0.0;1.0;,
   1.0;1.0;,
   1.0;0.0;,
   0.0;0.0;;
  }
 }
}
)";

TEST(XFile, ReadsVerticesSubsetsMaterialsAndFrames)
{
    D3DXMeshData mesh;
    std::string error;
    ASSERT_TRUE(D3DXReadXFileInMemory(kQuad, sizeof kQuad - 1, &mesh, &error)) << error;
    EXPECT_EQ(mesh.FaceCount(), 2u);
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_FLOAT_EQ(mesh.materials[0].material.Diffuse.r, 1.f);
    EXPECT_FLOAT_EQ(mesh.materials[0].material.Power, 8.f);
    EXPECT_TRUE(mesh.materials[0].textureFilename.empty());
    EXPECT_EQ(mesh.materials[1].textureFilename, "crate.png");
    ASSERT_EQ(mesh.attributes.size(), 2u);
    EXPECT_EQ(mesh.attributes[0], 0u);
    EXPECT_EQ(mesh.attributes[1], 1u);
    // The frame's translation is applied, and the file's own left-handed coordinates are kept.
    for (const D3DXMeshVertex& v : mesh.vertices)
    {
        EXPECT_FLOAT_EQ(v.z, 5.f);
        EXPECT_GE(v.x, 0.f);
        EXPECT_LE(v.x, 1.f);
    }
    // Texture coordinates keep Direct3D's v-down meaning: the vertex at y = 0 has v = 1.
    bool found = false;
    for (const D3DXMeshVertex& v : mesh.vertices)
        if (v.x == 0.f && v.y == 0.f)
        {
            EXPECT_FLOAT_EQ(v.v, 1.f);
            found = true;
        }
    EXPECT_TRUE(found);
}

// A binary .x file: a "Mesh" object with one triangle whose vertex count is given in an integer
// list (3 is the true count). assimp reads binary counts as its reading falls, so these are refused.
std::string BinaryMeshWithCount(uint32_t vertices)
{
    std::string bytes = "xof 0302bin 0032";
    auto word = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    auto dword = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    word(1); // name
    dword(4);
    bytes += "Mesh";
    word(10); // {
    word(6);  // integer list
    dword(1);
    dword(vertices);
    word(7); // float list: three vertices
    dword(9);
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        bytes.append(reinterpret_cast<const char*>(&f), 4);
    word(6); // one face of three indices
    dword(5);
    for (uint32_t i : {1u, 3u, 0u, 1u, 2u})
        dword(i);
    word(11); // }
    return bytes;
}

TEST(XFile, GarbageAndMissingFilesFailCleanly)
{
    const std::string cases[] = {
        "",
        "xof 0303txt 0032\nMesh {",
        "xof 0303txt 0032\nMesh { 99999999; 1.0;2.0; }",
        // A count with a comma, a blank or a line break before its separator is a count as well.
        "xof 0303txt 0032\nMesh { 400000000, 1.0;2.0;3.0;; }",
        "xof 0303txt 0032\nMesh { 400000000 ; 1.0;2.0;3.0;; }",
        "xof 0303txt 0032\nMesh { 400000000 // many\n; 1.0;2.0;3.0;; }",
        std::string(5000, '\xff'),
        "not an x file at all",
        BinaryMeshWithCount(0x7FFFFFFF),
    };
    for (const std::string& text : cases)
    {
        D3DXMeshData mesh;
        std::string error;
        EXPECT_FALSE(D3DXReadXFileInMemory(text.data(), text.size(), &mesh, &error));
    }
    D3DXMeshData mesh;
    std::string error;
    const std::string binary = BinaryMeshWithCount(3);
    EXPECT_FALSE(D3DXReadXFileInMemory(binary.data(), binary.size(), &mesh, &error));
    EXPECT_EQ(error, "only text .x files are read");
    EXPECT_FALSE(D3DXReadXFile("no/such/mesh.x", &mesh, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
