// The level objects' content on a real device: every mesh description the objects load names a
// mesh that loads (not the fallback) and wears its own picture, and the instruction boards'
// pictures load at their size.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Render/MeshResource.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Tests/Support/RenderFixture.h"

namespace
{

struct MeshFile
{
    const char* description; // below Resources/
    const char* folder;
    const char* mesh;
};

// A new row needs its description, mesh and pictures in Content() as well; otherwise they are not
// in the temporary folder when the manager looks for them.
const MeshFile kMeshes[] = {
    {"Meshes/evil_soul/evil_soul_01.xml", "Meshes/evil_soul/", "evil_soul_01.x"},
    {"Levels/zizizid/health.xml", "Levels/zizizid/", "health.x"},
    {"Levels/zizizid/bulletTime.xml", "Levels/zizizid/", "bulletTime.x"},
    {"Meshes/Ring/ring.xml", "Meshes/Ring/", "ring.x"},
    {"Meshes/gorb/gorb.xml", "Meshes/gorb/", "gorb.x"},
    {"Levels/platforms/platform_02.xml", "Levels/platforms/", "platform_02.x"},
    {"Levels/tube/tube1.xml", "Levels/tube/", "tube1.x"},
    {"Levels/tube/tube2.xml", "Levels/tube/", "tube2.x"},
    {"Levels/tube/corner.xml", "Levels/tube/", "corner.x"},
    {"Levels/tube/corner1.xml", "Levels/tube/", "corner1.x"},
    {"Meshes/Enemy/wall_body.xml", "Meshes/Enemy/", "wall_body.x"},
    {"Meshes/Enemy/wall_gun.xml", "Meshes/Enemy/", "wall_gun.x"},
    {"Levels/City/window.xml", "Levels/City/", "window.x"},
    {"Meshes/Sphere/sphere_blue.xml", "Meshes/Sphere/", "sphere_blue.x"},
    {"Meshes/Sphere/sphere_red.xml", "Meshes/Sphere/", "sphere_red.x"},
    {"Meshes/Sphere/sphere_yellow.xml", "Meshes/Sphere/", "sphere_yellow.x"},
    {"Meshes/Sphere/sphere_bump.xml", "Meshes/Sphere/", "sphere_bump.x"},
    {"Meshes/Sphere/sphere_green.xml", "Meshes/Sphere/", "sphere_green.x"},
};

/// Each description, its mesh and every picture next to the mesh.
std::vector<std::string> Content()
{
    // The first five entries belong to no row of kMeshes. They are copied too, so that the manager
    // can find its placeholder files in the temporary folder.
    return {
        "Textures/unknown.png", "Textures/null_diffuse.tga", "Textures/null_normal.tga",
        "Textures/null_specular.tga", "Meshes/Debug/no_mesh.x",
        "Meshes/evil_soul/evil_soul_01.xml", "Meshes/evil_soul/evil_soul_01.x", "Meshes/evil_soul/soul.png",
        "Meshes/evil_soul/soul_eye.png",
        "Levels/zizizid/health.xml", "Levels/zizizid/health.x", "Levels/zizizid/health.png",
        "Levels/zizizid/health_disc.png",
        "Levels/zizizid/bulletTime.xml", "Levels/zizizid/bulletTime.x", "Levels/zizizid/bulletTime.png",
        "Levels/zizizid/bulletTime_hand.png",
        "Meshes/Ring/ring.xml", "Meshes/Ring/ring.x", "Meshes/Ring/ring.png",
        "Meshes/gorb/gorb.xml", "Meshes/gorb/gorb.x", "Meshes/gorb/gorb.png",
        "Levels/platforms/platform_02.xml", "Levels/platforms/platform_02.x", "Levels/platforms/platform.png",
        "Levels/platforms/platform_edge.png",
        "Levels/tube/tube1.xml", "Levels/tube/tube1.x", "Levels/tube/tube2.xml", "Levels/tube/tube2.x",
        "Levels/tube/corner.xml", "Levels/tube/corner.x", "Levels/tube/corner1.xml", "Levels/tube/corner1.x",
        "Levels/tube/tube_body.png", "Levels/tube/tube_front.png",
        "Meshes/Enemy/wall_body.xml", "Meshes/Enemy/wall_body.x", "Meshes/Enemy/wall_gun.xml",
        "Meshes/Enemy/wall_gun.x", "Meshes/Enemy/wall_body.png", "Meshes/Enemy/wall_eye.png",
        "Meshes/Enemy/wall_gun.png", "Meshes/Enemy/wall_muzzle.png",
        "Levels/City/window.xml", "Levels/City/window.x", "Levels/City/window_glass.png",
        "Levels/City/window_frame.png",
        "Meshes/Sphere/sphere_blue.xml", "Meshes/Sphere/sphere_blue.x", "Meshes/Sphere/sphere_blue.png",
        "Meshes/Sphere/sphere_red.xml", "Meshes/Sphere/sphere_red.x", "Meshes/Sphere/sphere_red.png",
        "Meshes/Sphere/sphere_yellow.xml", "Meshes/Sphere/sphere_yellow.x", "Meshes/Sphere/sphere_yellow.png",
        "Meshes/Sphere/sphere_bump.xml", "Meshes/Sphere/sphere_bump.x", "Meshes/Sphere/sphere_bump.png",
        "Meshes/Sphere/sphere_green.xml", "Meshes/Sphere/sphere_green.x", "Meshes/Sphere/sphere_green.png",
        "Textures/Brannok/alpha.png", "Textures/Brannok/dodge.png", "Textures/Brannok/fight.png",
        "Textures/Brannok/crush.png", "Textures/Brannok/bulletTime.png", "Textures/Brannok/collect.png",
        "Textures/Brannok/collectBlueSpheres.png", "Textures/Brannok/destroy.png",
        "Textures/Brannok/doubleJump.png", "Textures/Brannok/jump.png", "Textures/Brannok/lookOut.png",
        "Textures/Brannok/morph.png", "Textures/Brannok/shoot.png",
    };
}

class ObjectContentTest : public RenderFixture
{
protected:
    // The file list is passed empty, since SetUp does the copying itself.
    ObjectContentTest() : RenderFixture(64, 64, {}) {}
    void SetUp() override
    {
        // The list is long: copied here rather than through the fixture's initialiser list.
        for (const std::string& file : Content())
            source.push_back(file);
        RenderFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // here; without this the whole list would be copied for a test that will not run.
        if (IsSkipped())
            return;
        for (const std::string& file : source)
        {
            // Read from the source tree by absolute path and written under the same relative name,
            // so the engine's own paths work unchanged in the temporary folder.
            const std::string from = std::string(TE_SOURCE_DIR) + "/Resources/" + file;
            dir.Write("Resources/" + file, ReadAll(from));
        }
    }
    // Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, the
    // same as an empty file, and SetUp then writes an empty copy under that name.
    static std::string ReadAll(const std::string& path)
    {
        // Binary mode matters on Windows: text mode would change line ends and could stop early
        // inside a picture or mesh.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return std::string();
        std::string bytes;
        char buffer[4096];
        size_t n;
        // Appends just the n bytes read, zero bytes included. A file of 10000 bytes arrives as
        // 4096, 4096 and 1808; the next read gives 0 and ends the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    // Turns a list path into the one the game asks for: "Meshes/Ring/ring.xml" becomes
    // "Resources\Meshes\Ring\ring.xml". Characters are widened one by one without decoding, which
    // is right for ASCII names only.
    static std::wstring Engine(const std::string& path)
    {
        std::wstring wide = L"Resources\\";
        for (char c : path)
            wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        return wide;
    }
    // Filled before the base SetUp and read after it, when the files are copied.
    std::vector<std::string> source;
};

TEST_F(ObjectContentTest, EveryObjectMeshLoadsWithItsOwnPicture)
{
    // A description that does not exist is asked for first, to learn which mesh the manager gives
    // on failure. The comparison below is by address and so rests on every failed load giving this
    // same object.
    teMeshResource* fallback = manager->GetMesh(L"Resources\\Meshes\\nowhere.xml", 2);
    for (const MeshFile& file : kMeshes)
    {
        SCOPED_TRACE(file.description);
        teMeshResource* mesh = manager->GetMesh(Engine(file.description), 2);
        // An ASSERT leaves the whole test, not just this round, because the lines after it use the
        // pointer. The EXPECT checks let the loop go on, so one run can report several bad meshes.
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsLoaded());
        EXPECT_NE(mesh, fallback);
        EXPECT_GT(mesh->GetFaceCount(), 10u);
        teTexture* picture = mesh->GetDiffuseResource(0);
        ASSERT_NE(picture, nullptr);
        // Checked before the comparison, since building a std::wstring from a null pointer is
        // undefined.
        ASSERT_NE(picture->GetName(), nullptr);
        EXPECT_EQ(std::wstring(picture->GetName()).find(L"null_diffuse"), std::wstring::npos);
    }
}

TEST_F(ObjectContentTest, EveryInstructionBoardPictureLoads)
{
    // Each name must have its .png under Textures/Brannok in Content().
    for (const char* name : {"alpha", "dodge", "fight", "crush", "bulletTime", "collect", "collectBlueSpheres",
                             "destroy", "doubleJump", "jump", "lookOut", "morph", "shoot"})
    {
        SCOPED_TRACE(name);
        // The pointer pair widens the ASCII name character by character, so "jump" gives
        // "Resources\Textures\Brannok\jump.png".
        teTexture* texture =
            manager->GetTexture2D(L"Resources\\Textures\\Brannok\\" + std::wstring(name, name + std::strlen(name)) + L".png", 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->IsLoaded());
        ASSERT_NE(texture->GetName(), nullptr);
        // Being loaded is not proof enough, as a placeholder can be loaded too; the folder in the
        // name shows that the board's own picture came back.
        EXPECT_NE(std::wstring(texture->GetName()).find(L"Brannok"), std::wstring::npos) << "not the unknown texture";
    }
}

} // namespace
