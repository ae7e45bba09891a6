#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/D3DX9/XFile.h"
#include "Tests/Support/AllocationMeter.h"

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
// list (3 is the true count). Only the text form is read, so these are refused.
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

std::string Read(const std::string& text, D3DXMeshData* mesh)
{
    std::string error;
    EXPECT_TRUE(D3DXReadXFileInMemory(text.data(), text.size(), mesh, &error)) << error << "\n" << text;
    return error;
}

std::string Refused(const std::string& text)
{
    D3DXMeshData mesh;
    std::string error;
    EXPECT_FALSE(D3DXReadXFileInMemory(text.data(), text.size(), &mesh, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    return error;
}

const char kTriangle[] = "3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;";

TEST(XFile, FramesNestAndCarryPointsAndNormals)
{
    // Outer doubles x; inner turns y into z and z into -y and moves up by one (row vectors: a point
    // goes through inner, then outer). Normals go through the inverse transposed and are unit again.
    const std::string text = R"(xof 0302txt 0064
Frame Outer {
 FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
 Frame Inner {
  Mesh { 3; 0.0;0.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;
   MeshNormals { 2; 0.0;0.0;-1.0;, 0.70710678;0.70710678;0.0;; 1; 3;0,1,0;; }
  }
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-1.0,0.0,0.0, 0.0,1.0,0.0,1.0;; }
 }
})";
    D3DXMeshData mesh;
    Read(text, &mesh);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    const D3DXMeshVertex& a = mesh.vertices[0];
    const D3DXMeshVertex& b = mesh.vertices[1];
    EXPECT_FLOAT_EQ(a.y, 1.f);
    EXPECT_FLOAT_EQ(b.x, 2.f);
    EXPECT_FLOAT_EQ(b.y, 1.f);
    EXPECT_FLOAT_EQ(b.z, 1.f);
    EXPECT_NEAR(a.ny, 1.f, 1e-6);
    EXPECT_NEAR(b.nx, 1.f / std::sqrt(5.f), 1e-6);
    EXPECT_NEAR(b.nz, 2.f / std::sqrt(5.f), 1e-6);
}

TEST(XFile, MissingNormalsFaceTheViewerOfClockwiseFaces)
{
    // Seen from -z (Direct3D's camera looking down +z) the triangle runs clockwise.
    D3DXMeshData mesh;
    Read(std::string("xof 0303txt 0032\nMesh {") + kTriangle + "}", &mesh);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (const D3DXMeshVertex& v : mesh.vertices)
    {
        EXPECT_FLOAT_EQ(v.nz, -1.f);
        EXPECT_FLOAT_EQ(v.nx, 0.f);
    }
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.materials[0].material.Diffuse.r, 0.5f);
}

TEST(XFile, MaterialsFollowEachMeshListAndReferencesByName)
{
    // The first mesh lists Green before Red and uses Green; the second uses an inline material
    // with a texture for one face. Unreferenced top-level materials add nothing.
    const std::string text = R"(xof 0303txt 0032
Material Red { 1.0;0.0;0.0;0.25;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Material Green { 0.0;1.0;0.0;1.0;; 2.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Material Unused { 0.0;0.0;1.0;1.0;; 3.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Frame A {
 Mesh { )" + std::string(kTriangle) + R"( MeshMaterialList { 2; 1; 0;; { Green } { Red } } }
 Frame B {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,0.0,0.0,1.0;; }
  Mesh { 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;; 2; 3;0,1,2;, 3;1,3,2;;
   MeshMaterialList { 1; 2; 0, 0;;
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "maps\\wood.png"; } } }
  }
 }
})";
    D3DXMeshData mesh;
    Read(text, &mesh);
    ASSERT_EQ(mesh.materials.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.materials[0].material.Diffuse.g, 1.f);
    EXPECT_FLOAT_EQ(mesh.materials[1].material.Diffuse.r, 1.f);
    EXPECT_FLOAT_EQ(mesh.materials[1].material.Diffuse.a, 0.25f);
    EXPECT_EQ(mesh.materials[2].textureFilename, "maps\\wood.png");
    ASSERT_EQ(mesh.attributes, (std::vector<DWORD>{0, 2, 2}));
    EXPECT_FLOAT_EQ(mesh.vertices[mesh.indices[3]].x, 5.f);
    // The second mesh's two faces share two corners: four vertices, not six.
    EXPECT_EQ(mesh.vertices.size(), 3u + 4u);
}

TEST(XFile, PolygonsBecomeFansAndUnknownObjectsAreSkipped)
{
    const std::string text = R"(xof 0303txt 0032
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
Header { 1; 0; 1; }
AnimTicksPerSecond { 4800; }
Frame Root {
 { SomeReference }
 Mesh Strip {
  5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;, 9.0;9.0;9.0;;
  2; 4;0,1,2,3;, 2;0,1;;
  VertexDuplicationIndices { 5; 5; 0, 1, 2, 3, 4; }
  MeshVertexColors { 1; 0; 1.0;0.0;0.0;1.0;;; }
  DeclData { 1; 2;0;3;0;; 0; "{ not a brace }"; }
 }
}
AnimationSet Walk { Animation { { Root } AnimationKey { 0; 1; 0; 4; 1.0,0.0,0.0,0.0;;; } } }
)";
    D3DXMeshData mesh;
    Read(text, &mesh);
    // The quad is two triangles around its first corner; the two-corner face is no triangle.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.vertices.size(), 4u);
}

TEST(XFile, CountsAndStructureAreCheckedAgainstWhatFollows)
{
    const std::string head = "xof 0303txt 0032\n";
    std::string deep = head;
    for (int i = 0; i < 40; ++i)
        deep += "Frame {";
    deep += std::string("Mesh {") + kTriangle + "}";
    for (int i = 0; i < 40; ++i)
        deep += "}";
    const struct
    {
        std::string text;
        const char* error; ///< a part of the message
    } cases[] = {
        {head + "Mesh { 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "a count or index"},
        {head + "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,3;; }", "past the end"},
        {head + "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 4000000000;0,1,2;; }", "longer than"},
        {head + "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;nan;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "finite"},
        {head + "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;1e999;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "finite"},
        {head + "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; -1; }", "whole number"},
        {head + "Mesh {" + kTriangle + "MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; } }", "face count"},
        {head + "Mesh {" + kTriangle + "MeshNormals { 1; 0.0;0.0;1.0;; 1; 2;0,0;; } }", "normal indices"},
        {head + "Mesh {" + kTriangle + "MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,1;; } }", "past the end"},
        {head + "Mesh {" + kTriangle + "MeshTextureCoords { 2; 0.0;0.0;, 1.0;1.0;; } }", "vertex count"},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 1; 1; 1;; { M } } }", "past the end"},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 2; 1; 0;; { M } } }", "fewer materials"},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 1; 1; 0;; { M } { N } } }", "more materials"},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 1; 1; 0;; { Missing } } }", "\"Missing\""},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 1; 1; 0;; Material { 1.0; } } }", "number"},
        {head + "Mesh {" + kTriangle + "MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; "
                "0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"open; } } } }", "unterminated"},
        {head + "Mesh {" + kTriangle, "not closed"},
        {head + "Mesh {" + kTriangle + "Unknown { { }", "ends inside"},
        {head + "Mesh {" + kTriangle + "} }", "expected"},
        {head + "Frame { FrameTransformMatrix { 1.0; } }", "number"},
        {head + "Frame { FrameTransformMatrix { 3e38,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } Mesh { 3; 0.0;0.0;0.0;, "
                "0.0;1.0;0.0;, 10.0;0.0;0.0;; 1; 3;0,1,2;; } }", "range of numbers"},
        {head + "template { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; }", "no name"},
        {deep, "nested too deeply"},
        {head + "Frame { }", "no mesh"},
        {head + "Mesh { 0; 0; }", "no triangles"},
        {"xof 0303bin 0032" + std::string(kTriangle), "only text"},
        {"xof 0303tzip0032" + std::string(kTriangle), "only text"},
        {"xof 0401txt 0032" + std::string(kTriangle), "not a DirectX"},
        // The header's version once chose whether counts were checked.
        {"xof 0301txt 0032\nMesh { 4000000000; 0.0;0.0;0.0;; }", "longer than"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Refused(c.text).find(c.error), std::string::npos) << c.text << "\n" << Refused(c.text);
}

// Files that once aborted the program, read out of bounds or asked for gigabytes, and those the
// fuzzer found in this reader (a template without a name once failed without a reason, a face
// without corners read before its list): each is refused with its reason, and the reader never
// holds more than a few times the file's size.
TEST(XFile, HostileFilesAreRefusedInLittleMemory)
{
    for (const char* name : {"xfile-aborts-in-triangulation.x", "xfile-reads-out-of-bounds.x",
                             "xfile-version-0301-1.8GB.x", "xfile-version-0301-4G-count.x",
                             "find-template-without-name.x"})
    {
        std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/xfile/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        D3DXMeshData mesh;
        std::string error;
        const AllocationMeter meter;
        EXPECT_FALSE(D3DXReadXFileInMemory(bytes.data(), bytes.size(), &mesh, &error)) << name;
        EXPECT_LT(meter.PeakBytes(), 8 * bytes.size() + 65536) << name;
        EXPECT_NE(error.find("line "), std::string::npos) << name << ": " << error;
    }
    std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/xfile/find-face-without-corners.x", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    D3DXMeshData mesh;
    std::string error;
    EXPECT_FALSE(D3DXReadXFileInMemory(bytes.data(), bytes.size(), &mesh, &error));
    EXPECT_EQ(error, "the file holds no triangles");
}

} // namespace
