#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Scene/EntityFile.h"
#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"

namespace
{

std::string Source(const std::string& relative)
{
    return std::string(TE_SOURCE_DIR) + "/" + relative;
}

bool Exists(const std::string& relative)
{
    return std::ifstream(Source(relative), std::ios::binary).good();
}

TEST(TriggerContent, EnemyDescriptionsGiveEachKindItsBodyAndMesh)
{
    std::set<std::string> meshes;
    for (const char* name : {"IceEnemy", "FireEnemy", "DarknessEnemy"})
    {
        SCOPED_TRACE(name);
        teFileIO file;
        file.Open(Source(std::string("Resources/Entities/") + name + ".xml").c_str());
        ASSERT_TRUE(file.FindGroup("Entity"));
        std::string type;
        file.GetData("Type", type);
        EXPECT_EQ(type, "Enemy");
        file.Close(); // back to the start of the file
        file.Rewind();
        ASSERT_TRUE(file.FindGroup("Mesh"));
        std::string directory, mesh;
        file.GetData("Directory", directory);
        file.GetData("Filename", mesh);
        EXPECT_TRUE(Exists("Resources/Meshes/Enemies/" + mesh)) << mesh;
        meshes.insert(mesh);
        file.Close(); // back to the start of the file
        file.Rewind();
        ASSERT_TRUE(file.FindGroup("Physics"));
        int group = -1;
        std::string flags, shape;
        float radius = 0.f, density = 0.f;
        file.GetData("CollisionID", group);
        file.GetData("CollisionFlags", flags);
        file.GetData("Shape", shape);
        file.GetData("Radius", radius);
        file.GetData("Density", density);
        EXPECT_EQ(group, 2);
        const unsigned mask = teParseCollisionFlags(flags);
        // They meet the player, its shots, tubes and platforms, and the level - not triggers.
        EXPECT_EQ(mask, (1u << 0) | (1u << 1) | (1u << 20) | (1u << 31));
        EXPECT_GT(radius, 0.f);
        EXPECT_GT(density, 0.f);
    }
    EXPECT_EQ(meshes.size(), 3u); // each kind looks like itself
}

TEST(TriggerContent, MeshesLoadAndDifferByShape)
{
    std::set<size_t> faceCounts;
    for (const char* path : {"Resources/Meshes/Asteroid01/asteroid01.x", "Resources/Meshes/Enemies/ice_enemy.x",
                             "Resources/Meshes/Enemies/fire_enemy.x", "Resources/Meshes/Enemies/darkness_enemy.x",
                             "Resources/Meshes/Triggers/trigger_white.x", "Resources/Meshes/Triggers/trigger_msg.x"})
    {
        D3DXMeshData mesh;
        std::string error;
        ASSERT_TRUE(D3DXReadXFile(Source(path), &mesh, &error)) << path << ": " << error;
        EXPECT_GT(mesh.FaceCount(), 0u) << path;
        faceCounts.insert(mesh.FaceCount());
    }
    EXPECT_GE(faceCounts.size(), 4u);
    for (const char* name : {"trigger_white", "trigger_msg"})
    {
        teFileIO file;
        file.Open(Source(std::string("Resources/Meshes/Triggers/") + name + ".xml").c_str());
        ASSERT_TRUE(file.FindGroup("teMesh"));
        std::string fileName;
        file.GetData("filename", fileName);
        EXPECT_EQ(fileName, std::string(name) + ".x");
    }
}

TEST(TriggerContent, CardsShowTheirWordAndClipsExist)
{
    for (const char* card : {"dodge", "greatJob", "morph", "jump", "shoot", "crush", "lookOut", "alpha",
                             "tankBall_checked", "tankBall_unchecked", "blastOrb_checked", "lightSphere_unchecked"})
    {
        std::ifstream in(Source(std::string("Resources/Textures/Brannok/") + card + ".png"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        D3DXImage image;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, nullptr)) << card;
        EXPECT_EQ(image.Width(), 256u);
        // Border, panel and letters: never one flat colour.
        const auto& level = image.faces[0][0];
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < level.data.size(); i += 4)
            colours.insert(uint32_t(level.data[i]) | uint32_t(level.data[i + 1]) << 8 | uint32_t(level.data[i + 2]) << 16);
        EXPECT_GE(colours.size(), 3u) << card;
    }
    if (!Exists("Resources/Sound/Test/tone.ogg"))
        GTEST_SKIP() << "no Vorbis encoder: no Ogg clips";
    for (const char* clip : {"dodge", "outstanding", "morph", "singleJump", "woohoo", "singleShot", "amazing",
                             "singleCrush", "radical", "lookout", "holywow"})
        EXPECT_TRUE(Exists(std::string("Resources/Sound/SoundEffects/") + clip + ".ogg")) << clip;
}

} // namespace
