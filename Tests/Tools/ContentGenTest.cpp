/*
 * Reads generated textures and meshes from the source tree with the project's D3DX9 decoders and
 * compares their kinds, sizes and counts with fixed expectations. Images pass through ReadAll as
 * bytes, while meshes are opened by path. A last test treats the sphere as geometry and measures
 * how closely its faces wrap the unit sphere. A change to the generated shapes or sizes has to be
 * matched by the numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"

namespace
{

std::vector<uint8_t> ReadAll(const std::string& relative)
{
    // A file that cannot be opened gives an empty vector, which callers must tell apart from a
    // decoding error.
    std::ifstream in(std::string(TE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GeneratedContent, FallbackAndTestTexturesDecode)
{
    struct Case
    {
        const char* path;
        D3DXImageKind kind;
        UINT width;
        // Slices of a volume texture; flat images and cube maps have 1.
        UINT depth;
    };
    const Case cases[] = {
        {"Resources/Textures/unknown.png", D3DXImageKind::Texture2D, 64, 1},
        {"Resources/Textures/null_diffuse.tga", D3DXImageKind::Texture2D, 4, 1},
        {"Resources/Textures/null_normal.tga", D3DXImageKind::Texture2D, 4, 1},
        {"Resources/Textures/null_specular.tga", D3DXImageKind::Texture2D, 4, 1},
        {"Resources/Textures/Volume/Random3D.dds", D3DXImageKind::Volume, 32, 32},
        {"Resources/Textures/Volume/NoiseVolume.dds", D3DXImageKind::Volume, 32, 32},
        {"Resources/Textures/Test/sky_cube.dds", D3DXImageKind::Cube, 16, 1},
        {"Resources/Textures/Titles/TheCity.png", D3DXImageKind::Texture2D, 256, 1},
        {"Resources/Textures/GUI/gui_bottom.png", D3DXImageKind::Texture2D, 1280, 1},
        {"Resources/Textures/GUI/life_bar.png", D3DXImageKind::Texture2D, 75, 1},
        {"Resources/Textures/GUI/btime_bar.png", D3DXImageKind::Texture2D, 105, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = ReadAll(c.path);
        // Stops the whole test at the first missing file, since decoding it would only give a less
        // helpful message.
        ASSERT_FALSE(bytes.empty()) << c.path;
        D3DXImage image;
        std::string error;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << c.path << ": " << error;
        EXPECT_EQ(image.kind, c.kind) << c.path;
        EXPECT_EQ(image.Width(), c.width) << c.path;
        EXPECT_EQ(image.Depth(), c.depth) << c.path;
    }
    // The null normal map is the flat normal (0.5, 0.5, 1) in B, G, R order.
    D3DXImage normal;
    std::vector<uint8_t> bytes = ReadAll("Resources/Textures/null_normal.tga");
    ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &normal, nullptr));
    // Byte 0 is blue, the full Z of 1.0, and byte 2 is red, where 0.5 * 255 = 127.5 is rounded up
    // to 128.
    EXPECT_EQ(normal.faces[0][0].data[0], 255);
    EXPECT_EQ(normal.faces[0][0].data[2], 128);
}

TEST(GeneratedContent, MeshesLoad)
{
    for (const char* path : {"Resources/Meshes/Debug/no_mesh.x", "Resources/Meshes/Sphere/sphere.x",
                             "Resources/Meshes/Test/crate.x", "Resources/Meshes/Water/water.x",
                             "Resources/Meshes/waterfall/waterfall_01.x"})
    {
        D3DXMeshData mesh;
        std::string error;
        ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/" + path, &mesh, &error)) << path << ": " << error;
        EXPECT_GT(mesh.FaceCount(), 0u) << path;
        // Each face carries one attribute, so the two counts have to agree.
        EXPECT_EQ(mesh.attributes.size(), mesh.FaceCount());
    }
    D3DXMeshData box;
    ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Debug/no_mesh.x", &box, nullptr));
    // Six sides of two triangles make 12 faces. Each side has its own four corners, giving 24
    // vertices instead of the 8 that sides could share.
    EXPECT_EQ(box.FaceCount(), 12u);
    EXPECT_EQ(box.vertices.size(), 24u);
    // The sphere's seam and poles keep their own vertices (their texture coordinates differ).
    D3DXMeshData sphere;
    ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Sphere/sphere.x", &sphere, nullptr));
    // The counts fit a grid of 12 bands by 16 segments: 12 * 16 * 2 = 384 triangles and 13 * 17 =
    // 221 vertices, with the seam column stored twice.
    EXPECT_EQ(sphere.FaceCount(), 384u);
    EXPECT_EQ(sphere.vertices.size(), 221u);
}

// The point lights draw this sphere, scaled by their radius, as the pixels they may light: a face
// inside the unit sphere would cut the light off before its radius; one far outside shades pixels
// that get nothing.
TEST(GeneratedContent, LightVolumeEnclosesTheUnitSphere)
{
    D3DXMeshData sphere;
    ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Sphere/sphere.x", &sphere, nullptr));
    ASSERT_GT(sphere.FaceCount(), 0u);
    // Both start at the far end of their range, so the first real face replaces them.
    float nearest = 1e9f, farthest = 0.f;
    for (DWORD face = 0; face < sphere.FaceCount(); ++face)
    {
        const D3DXMeshVertex& a = sphere.vertices[sphere.indices[face * 3]];
        const D3DXMeshVertex& b = sphere.vertices[sphere.indices[face * 3 + 1]];
        const D3DXMeshVertex& c = sphere.vertices[sphere.indices[face * 3 + 2]];
        const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product of two edges is perpendicular to the face; its length is divided out
        // below.
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has no usable normal, and dividing by its length would spoil the
        // minimum.
        if (length < 1e-6f)
            continue; // the poles' collapsed triangles
        // Distance from the centre to the face's plane. For a normal (0, 0, 4) and a corner (1, 1,
        // 1) it is 4 / 4 = 1. Corners alone would not do: with all three on the unit sphere, the
        // middle of the face still lies inside it.
        nearest = std::min(nearest, std::fabs(n[0] * a.x + n[1] * a.y + n[2] * a.z) / length);
        farthest = std::max(farthest, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
    }
    // The small allowance below 1 is for float rounding; the upper bound lets corners stand out by
    // less than 5 percent.
    EXPECT_GE(nearest, 0.9999f) << "a face of the light volume lies inside the light's reach";
    EXPECT_LT(farthest, 1.05f) << "the light volume shades far past the light's reach";
}

} // namespace
