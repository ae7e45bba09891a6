#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"

namespace
{

std::vector<uint8_t> ReadAll(const std::string& relative)
{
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
        EXPECT_EQ(mesh.attributes.size(), mesh.FaceCount());
    }
    D3DXMeshData box;
    ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Debug/no_mesh.x", &box, nullptr));
    EXPECT_EQ(box.FaceCount(), 12u);
    EXPECT_EQ(box.vertices.size(), 24u);
    // The sphere's seam and poles keep their own vertices (their texture coordinates differ).
    D3DXMeshData sphere;
    ASSERT_TRUE(D3DXReadXFile(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Sphere/sphere.x", &sphere, nullptr));
    EXPECT_EQ(sphere.FaceCount(), 768u);
    EXPECT_EQ(sphere.vertices.size(), 425u);
}

} // namespace
