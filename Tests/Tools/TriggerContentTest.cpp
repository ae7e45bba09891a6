/*
 * Reads enemy descriptions, meshes, word cards and sound clips straight from the source tree and
 * checks them without a graphics device. A fixture then copies the resources needed for drawing
 * into a temporary folder, enters it, and builds a resource manager and a renderer on a small test
 * device. Its Shot method draws a single mesh in a new world and returns the centre pixel, which
 * the last test compares channel by channel. SetUp registers the device before it makes the
 * manager and the renderer, and TearDown detaches the camera from the renderer before destroying
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/World.h"
#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{

std::string Source(const std::string& relative)
{
    return std::string(TE_SOURCE_DIR) + "/" + relative;
}

// Tests by opening the file for reading, so a file that is there but cannot be read counts as
// missing.
bool Exists(const std::string& relative)
{
    return std::ifstream(Source(relative), std::ios::binary).good();
}

TEST(TriggerContent, EnemyDescriptionsGiveEachKindItsBodyAndMesh)
{
    // A set drops repeated names, so a size of 3 after the loop proves that no two kinds share a
    // mesh file.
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
        EXPECT_EQ(directory, "Resources\\Meshes\\Enemy");
        EXPECT_TRUE(Exists("Resources/Meshes/Enemy/" + mesh)) << mesh;
        meshes.insert(mesh);
        file.Close(); // back to the start of the file
        file.Rewind();
        ASSERT_TRUE(file.FindGroup("Physics"));
        // The numbers start at values that fail the checks below (-1 is not 2, 0 is not above 0),
        // so a value that was never filled in cannot pass.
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
        // They meet the player, its shots, tubes and platforms and the level - but no trigger
        // sensor (the spawners stack them inside their own trigger).
        const unsigned needed = (1u << 0) | (1u << 1) | (1u << 20) | (1u << 31);
        // Comparing with the whole of needed demands all four bits; a plain non-zero test would
        // pass with just one of them set.
        EXPECT_EQ(mask & needed, needed);
        EXPECT_EQ(mask & (1u << 30), 0u);
        EXPECT_GT(radius, 0.f);
        EXPECT_GT(density, 0.f);
    }
    EXPECT_EQ(meshes.size(), 3u); // each kind looks like itself
}

TEST(TriggerContent, TheRockAndTheTriggerMarkersLoad)
{
    for (const char* path : {"Resources/Meshes/Asteroid01/asteroid01.x", "Resources/Meshes/Triggers/trigger_white.x",
                             "Resources/Meshes/Triggers/trigger_msg.x"})
    {
        D3DXMeshData mesh;
        std::string error;
        ASSERT_TRUE(D3DXReadXFile(Source(path), &mesh, &error)) << path << ": " << error;
        EXPECT_GT(mesh.FaceCount(), 0u) << path;
    }
    // A marker's description must name the mesh with its own base name: trigger_white.xml has to
    // point to trigger_white.x.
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
    struct Case
    {
        const char* card;
        UINT width, height;
    };
    const Case cases[] = {
        {"greatJob", 256, 128},          {"tankBall_checked", 256, 32},    {"tankBall_unchecked", 256, 32},
        {"blastOrb_checked", 256, 32},   {"blastOrb_unchecked", 256, 32},  {"lightSphere_checked", 256, 32},
        {"lightSphere_unchecked", 256, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.card);
        std::ifstream in(Source(std::string("Resources/Textures/Brannok/") + c.card + ".png"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        D3DXImage image;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, nullptr));
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        const auto& level = image.faces[0][0];
        std::set<uint32_t> colours;
        unsigned maxAlpha = 0;
        // Four bytes make a pixel, and the i + 3 bound stops before an incomplete one. For a 256
        // by 32 card the last pixel starts at byte 32764 of 32768.
        for (size_t i = 0; i + 3 < level.data.size(); i += 4)
        {
            // Packs blue, green and red into one number and leaves alpha out, so pixels that
            // differ only in transparency count as one colour. Bytes 1, 2, 3 become 0x030201.
            colours.insert(uint32_t(level.data[i]) | uint32_t(level.data[i + 1]) << 8 | uint32_t(level.data[i + 2]) << 16);
            maxAlpha = std::max<unsigned>(maxAlpha, level.data[i + 3]);
        }
        EXPECT_GE(colours.size(), 3u) << "border, panel and letters: never one flat colour";
        EXPECT_GT(maxAlpha, 0u);
    }
    // The tone clip stands for the whole set of Ogg files. The skip comes after the card loop, so
    // the cards are checked even where no clips were made.
    if (!Exists("Resources/Sound/Test/tone.ogg"))
        GTEST_SKIP() << "no Vorbis encoder: no Ogg clips";
    for (const char* clip : {"dodge", "outstanding", "morph", "singleJump", "woohoo", "singleShot", "amazing",
                             "singleCrush", "radical", "lookout", "holywow"})
        EXPECT_TRUE(Exists(std::string("Resources/Sound/SoundEffects/") + clip + ".ogg")) << clip;
}

} // namespace

// --- On the device ----------------------------------------------------------------------------

namespace
{

class TriggerContentOnDevice : public ::testing::Test
{
protected:
    // The target is square, which is why Shot sets an aspect ratio of 1 and reads the pixel at 32,
    // 32.
    static constexpr unsigned kSize = 64;
    // A resource that a drawn mesh or the renderer needs has to be in this list, because once the
    // folder is entered relative paths lead to the copy and not to the source tree.
    void SetUp() override
    {
        if (!device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
        const std::filesystem::path source = std::filesystem::path(TE_SOURCE_DIR) / "Resources";
        const std::filesystem::path to = std::filesystem::path(dir.Path()) / "Resources";
        for (const char* file :
             {"Shaders/Effects/general.fx", "Shaders/Effects/ClearGBuffer.fx", "Shaders/Effects/velCompute.fx",
              "Shaders/Effects/CompositeFinal.fx", "Shaders/Effects/postProcessorQuad.fx",
              "Shaders/Effects/directionalLight.fx", "Meshes/Debug/no_mesh.x", "Textures/null_diffuse.tga",
              "Textures/null_normal.tga", "Textures/null_specular.tga", "Textures/unknown.png",
              "Shaders/PixelShaders/postprocessing.teps", "Textures/Volume/Random3D.dds",
              "Meshes/Enemy/ice_enemy.x", "Meshes/Enemy/ice_enemy.png", "Meshes/Enemy/fire_enemy.x",
              "Meshes/Enemy/fire_enemy.png", "Meshes/Enemy/darkness_enemy.x",
              "Meshes/Enemy/darkness_enemy.png", "Meshes/Asteroid01/asteroid01.x",
              "Meshes/Asteroid01/asteroid01.png"})
        {
            // copy_file does not create folders, so the parent has to exist first.
            // create_directories accepts one that is already there, as happens for the second file
            // of a folder.
            std::filesystem::create_directories((to / file).parent_path());
            std::filesystem::copy_file(source / file, to / file);
        }
        dir.Enter();
        teSetResourceDevice(device.Get());
        manager = new ResourceManager();
        teSetResourceManager(manager);
        renderer.reset(new teRenderer(device.Get()));
        // Replaces Direct3D's default of D3DCULL_CCW, so triangles that run clockwise on the
        // screen are the ones dropped.
        device.Get()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    }
    // GoogleTest also calls this after a skip in SetUp, when nothing was built yet. That is why
    // the renderer is tested for null; deleting a null manager does nothing.
    void TearDown() override
    {
        world.reset();
        if (renderer)
            renderer->SetCamera(nullptr);
        camera.reset();
        renderer.reset();
        delete manager;
        teSetResourceManager(nullptr);
        teSetResourceDevice(nullptr);
    }

    /// The mesh alone in front of the camera, lit from the camera's side; the centre pixel.
    D3DCOLOR Shot(const wchar_t* directory, const wchar_t* file, float distance)
    {
        // A new world for every shot keeps the mesh and light of the previous shot out of the
        // picture.
        world.reset(new teWorld());
        auto* mesh = new teMesh();
        mesh->LoadMesh(directory, file);
        world->AddEntity(mesh, ET_GENERAL);
        auto* light = new teDirectionalLight();
        light->SetPosition(0.f, 0.f, -5.f);
        world->AddEntity(light, ET_LIGHT);
        camera.reset(new teBasicCamera(CT_AIM));
        camera->SetPosition(0.f, 0.f, -distance);
        camera->SetAim(0.f, 0.f, 0.f);
        camera->SetAspectRatio(CAR_SPECIAL, 1.f);
        renderer->SetCamera(camera.get());
        renderer->SetWorld(world.get());
        renderer->SetDeferredShading(true);
        // The camera, world and renderer are brought up to date in this order before the single
        // Draw. The camera aims at the origin, where the mesh was left, so the mesh covers the
        // centre pixel.
        camera->Update(0.016f);
        world->Update(0.016f);
        renderer->Update(0.016f);
        renderer->Draw();
        return device.ReadPixel(kSize / 2, kSize / 2);
    }

    // Members are destroyed in reverse order, so the device outlives the renderer and the folder
    // goes last.
    TempDir dir;
    TestDevice device{kSize, kSize};
    ResourceManager* manager = nullptr;
    std::unique_ptr<teRenderer> renderer;
    std::unique_ptr<teWorld> world;
    std::unique_ptr<teBasicCamera> camera;
};

// D3DCOLOR is laid out as 0xAARRGGBB, so 0xFF804020 gives red 128, green 64 and blue 32. The int
// results let the checks add margins and sums without wrapping at a byte.
int Red(D3DCOLOR c) { return int((c >> 16) & 0xFF); }
int Green(D3DCOLOR c) { return int((c >> 8) & 0xFF); }
int Blue(D3DCOLOR c) { return int(c & 0xFF); }

TEST_F(TriggerContentOnDevice, TheEnemyKindsAndTheRockShowTheirOwnColours)
{
    const D3DCOLOR ice = Shot(L"Resources\\Meshes\\Enemy\\", L"ice_enemy.x", 6.f);
    const D3DCOLOR fire = Shot(L"Resources\\Meshes\\Enemy\\", L"fire_enemy.x", 6.f);
    const D3DCOLOR dark = Shot(L"Resources\\Meshes\\Enemy\\", L"darkness_enemy.x", 6.f);
    const D3DCOLOR rock = Shot(L"Resources\\Meshes\\Asteroid01\\", L"asteroid01.x", 8.f);
    EXPECT_GT(Blue(ice), Red(ice)) << std::hex << ice;
    EXPECT_GT(Red(fire), Blue(fire) + 40) << std::hex << fire;
    EXPECT_GT(Blue(dark), Green(dark) + 20) << std::hex << dark;
    EXPECT_GT(Red(dark), Green(dark)) << std::hex << dark;
    EXPECT_GT(Red(rock), Blue(rock)) << std::hex << rock;
    // Red above blue would also hold for a nearly black pixel such as 1, 0, 0; the sum rules that
    // out.
    EXPECT_GT(Red(rock) + Green(rock) + Blue(rock), 30) << "the rock is lit";
}

} // namespace
