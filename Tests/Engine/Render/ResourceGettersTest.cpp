// The typed resource getters on a real device: sharing, fallbacks, material overrides, effects,
// shaders and the post-processing resources. Each test runs in a fresh folder holding a copy of
// the few content files it needs, so a missing fallback can be staged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Support/RenderFixture.h"
#include "Tests/Support/TempDir.h"

namespace
{

// Two techniques, the first of which does not compile.
const char kTwoTechniques[] = R"(
float4 fColor = {1, 1, 1, 1};
vertexshader vsMain { in vec3 te_Position; void main() { gl_Position = vec4(te_Position, 1.0); } }
pixelshader psGood { out vec4 te_FragColor; void main() { te_FragColor = fColor; } }
pixelshader psBad { out vec4 te_FragColor; void main() { te_FragColor = nonsense; } }
technique deferredRendererGPass { pass P0 { VertexShader = vsMain; PixelShader = psBad; } }
technique forwardRenderer { pass P0 { VertexShader = vsMain; PixelShader = psGood; } pass P1 { VertexShader = vsMain; PixelShader = psGood; } }
)";

// Getters reach the content through the inherited manager, and pixels and device calls through the
// inherited device and Device(). Paths in the list are relative to Resources and use forward
// slashes, while the getters are given names that begin with Resources and use backslashes.
class ResourceGetters : public RenderFixture
{
protected:
    // A test that needs a file outside this list has to put it in the folder itself, with
    // dir.Write or copy_file, before it asks the manager for it.
    ResourceGetters()
        : RenderFixture(64, 64,
                        {"Textures/unknown.png", "Textures/null_diffuse.tga", "Textures/null_normal.tga",
                         "Textures/null_specular.tga", "Textures/Volume/Random3D.dds", "Textures/Test/sky_cube.dds",
                         "Meshes/Debug/no_mesh.x", "Meshes/Test/crate.x", "Meshes/Test/crate.png",
                         "Shaders/PixelShaders/postprocessing.teps", "Shaders/VertexShaders/boundingSphere.tevs"},
                        false)
    {
    }
    // Deletes a content file from the test's copy. It has an effect only on a manager that has not
    // loaded the file yet, because a registered resource is handed out again without its file.
    void Remove(const char* file) { std::filesystem::remove(std::filesystem::path(dir.Path()) / "Resources" / file); }
};

TEST_F(ResourceGetters, ATextureRequestedTwiceIsLoadedOnceAndCountedTwice)
{
    // The last argument ends up as the resource's tag, as the check on 5 below shows.
    teTexture* a = manager->GetTexture2D(L"Resources\\Textures\\null_diffuse.tga", 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTag(), 5);
    // The getter takes no reference for its caller: two requests and two AddRef calls give a count
    // of 2, so each holder must add its own.
    a->AddRef();
    // The name is already registered, so the same object comes back and the tag 2 of this request
    // is dropped in favour of the first one, 5.
    teTexture* b = manager->GetTexture2D(L"Resources\\Textures\\null_diffuse.tga", 2);
    EXPECT_EQ(a, b);
    b->AddRef();
    EXPECT_EQ(a->GetReferenceCount(), 2u);
    EXPECT_EQ(a->GetTag(), 5);
    EXPECT_EQ(manager->GetResourceCount(), 1);
    EXPECT_NE(a->GetTexture2D(), nullptr);
}

TEST_F(ResourceGetters, MissingTexturesBecomeTheUnknownTexture)
{
    // Fetched under its own name first, so the fallbacks below can be compared by pointer. The
    // second argument is the kind: 0 for 2-D, 1 for cube and 2 for volume.
    teTextureBase* unknown = manager->GetTexture(L"Resources\\Textures\\unknown.png", 0, 0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\missing.png", 0, 2), unknown);
    // This file does exist in the folder, so it is kind 3 alone that leads to the unknown texture.
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\null_diffuse.tga", 3, 2), unknown); // no such kind
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\missing_cube.dds", 1, 2), unknown);
    // A 2-D file is no volume: the 2-D unknown texture stands in.
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\null_normal.tga", 2, 2), unknown);
    // The fallback is not registered under the name that was asked for; it keeps its own name.
    EXPECT_EQ(manager->Find(RPT_TEXTURES, L"Resources\\Textures\\missing.png"), nullptr);
}

// A file that is there but refused - here a 16 KB TGA whose header says 8193 x 8193, above the
// device's largest texture - gives the unknown texture and says so on the console.
TEST_F(ResourceGetters, RefusedTexturesBecomeTheUnknownTextureWithAConsoleLine)
{
    // Loaded before the capture starts, so nothing said while loading it can count among the lines
    // checked below.
    teTextureBase* unknown = manager->GetTexture(L"Resources\\Textures\\unknown.png", 0, 0);
    ASSERT_NE(unknown, nullptr);
    // The file must really exist in the folder, or the request would count as a missing texture,
    // which is silent.
    std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Fuzz/corpus/image/image-16kb-tga-decodes-to-8193x8193.tga",
                               std::filesystem::path(dir.Path()) / "Resources/Textures/huge.tga");
    teConsoleCapture(true);
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\huge.tga", 0, 2), unknown);
    // The missing file shares the capture with the refused one. A total of one line therefore
    // proves both that the refusal is reported and that the absence is not.
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\missing.png", 0, 2), unknown);
    const std::vector<std::wstring> lines = teConsoleTakeCaptured();
    // Capturing ends before the first ASSERT, since a failing ASSERT leaves the test at once and
    // would keep the capture on for later tests.
    teConsoleCapture(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"huge.tga"), std::wstring::npos);
    EXPECT_NE(lines[0].find(L"cannot be loaded; the unknown texture stands in"), std::wstring::npos);
}

TEST_F(ResourceGetters, CubeAndVolumeTexturesLoadTheirKinds)
{
    // The cast doubles as a check for the fallback: the unknown texture is 2-D, so it would give
    // null here.
    auto* cube = dynamic_cast<teCubeTexture*>(manager->GetTexture(L"Resources\\Textures\\Test\\sky_cube.dds", 1, 2));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetImageInfo().ResourceType, D3DRTYPE_CUBETEXTURE);
    auto* volume =
        dynamic_cast<teVolumetricTexture*>(manager->GetTexture(L"Resources\\Textures\\Volume\\Random3D.dds", 2, 2));
    ASSERT_NE(volume, nullptr);
    D3DVOLUME_DESC desc;
    // Level 0 is the full-size level, so its depth of 32 is the depth of the whole volume.
    volume->GetVolumeTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 32u);
    // Found again whatever kind is asked for; GetTexture2D will not hand it out as 2-D.
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\Volume\\Random3D.dds", 0, 2), volume);
    // The name belongs to a volume by now, so the 2-D getter has to answer with some other
    // texture, and not with null. Both pointers are cast to the shared base class so that they can
    // be compared.
    EXPECT_NE(manager->GetTexture2D(L"Resources\\Textures\\Volume\\Random3D.dds", 2), nullptr);
    EXPECT_NE(static_cast<teTextureBase*>(manager->GetTexture2D(L"Resources\\Textures\\Volume\\Random3D.dds", 2)),
              static_cast<teTextureBase*>(volume));
}

TEST_F(ResourceGetters, WithoutTheUnknownTextureABuiltInMagentaTexelStandsIn)
{
    // Must come before the first texture request, while the manager has no unknown texture
    // registered.
    Remove("Textures/unknown.png");
    teTextureBase* fallback = nullptr;
    EXPECT_NO_THROW(fallback = manager->GetTexture(L"Resources\\Textures\\missing.png", 0, 2));
    ASSERT_NE(fallback, nullptr);
    // The built-in texel takes over the name of the missing file, so later failures find it as
    // they would the real one. The last check shows this: a second missing texture gives the same
    // object.
    EXPECT_STREQ(fallback->GetName(), L"Resources\\Textures\\unknown.png");
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(fallback->GetTexture());
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The texel is read as one 32-bit value in the order alpha, red, green, blue: FF, FF, 00, FF
    // is opaque magenta.
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits), 0xFFFF00FFu);
    texture->UnlockRect(0);
    EXPECT_EQ(manager->GetTexture(L"Resources\\Textures\\other.png", 0, 2), fallback);
}

TEST_F(ResourceGetters, MissingMeshesBecomeNoMeshAndAMissingNoMeshGivesNull)
{
    // A mesh loaded straight from an .x file is named directory, underscore, file name, so
    // no_mesh.x in the Debug folder becomes _no_mesh.x in the check below.
    teMeshResource* mesh = manager->GetMeshFromFile(L"Resources\\Meshes\\Nowhere\\", L"gone.x", 2);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), L"Resources\\Meshes\\Debug\\_no_mesh.x");
    // GetMesh takes the path of an .xml description, yet a missing one ends at the same debug mesh
    // object as a missing .x file.
    EXPECT_EQ(manager->GetMesh(L"Resources\\Meshes\\Nowhere\\gone.xml", 2), mesh);
    EXPECT_EQ(manager->GetMeshFromFile(L"..\\..\\", L"etc.x", 2), mesh); // outside the game folder

    // A second, empty manager is needed because the fixture's one has already registered the debug
    // mesh and would return it even after its file is deleted.
    ResourceManager bare;
    Remove("Meshes/Debug/no_mesh.x");
    EXPECT_EQ(bare.GetMeshFromFile(L"Resources\\Meshes\\Nowhere\\", L"gone.x", 2), nullptr);
}

// The .x files that once killed the program (an abort in the old reader's triangulation, a read
// out of bounds, gigabytes asked for by 83 bytes): each gives the debug mesh and a console line.
TEST_F(ResourceGetters, RefusedMeshesBecomeNoMeshWithAConsoleLine)
{
    // Loading the debug mesh up front gives a pointer to compare with and keeps its own loading
    // out of the captured lines.
    teMeshResource* fallback = manager->GetMeshFromFile(L"Resources\\Meshes\\Debug\\", L"no_mesh.x", 0);
    ASSERT_NE(fallback, nullptr);
    const char* const files[] = {"xfile-aborts-in-triangulation.x", "xfile-reads-out-of-bounds.x",
                                 "xfile-version-0301-1.8GB.x", "xfile-version-0301-4G-count.x"};
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "Resources/Meshes/Bad");
    for (const char* file : files)
        std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Fuzz/corpus/xfile" / file,
                                   std::filesystem::path(dir.Path()) / "Resources/Meshes/Bad" / file);
    teConsoleCapture(true);
    // Taking the lines also empties the capture, so the first file starts from nothing.
    teConsoleTakeCaptured();
    for (const char* file : files)
    {
        // Widens the name character by character, which is right for these plain ASCII names.
        const std::wstring name(file, file + std::strlen(file));
        EXPECT_EQ(manager->GetMeshFromFile(L"Resources\\Meshes\\Bad", name, 2), fallback) << file;
        // Each round takes its own lines, so the count of one holds per file and a silent refusal
        // cannot hide behind a file that reported twice.
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(name + L"> cannot be loaded; the debug mesh stands in"), std::wstring::npos) << file;
    }
    EXPECT_EQ(manager->GetMeshFromFile(L"Resources\\Meshes\\Bad", L"gone.x", 2), fallback);
    EXPECT_TRUE(teConsoleTakeCaptured().empty()) << "a missing mesh says nothing";
    teConsoleCapture(false);
}

TEST_F(ResourceGetters, MeshesTakeTheirOwnTextureAndTheNullMapsWithoutAnOverrideFile)
{
    teMeshResource* crate = manager->GetMeshFromFile(L"Resources\\Meshes\\Test\\", L"crate.x", 2);
    ASSERT_NE(crate, nullptr);
    ASSERT_STREQ(crate->GetName(), L"Resources\\Meshes\\Test\\_crate.x");
    ASSERT_EQ(crate->GetMaterialCount(), 1u);
    // The texture's name is the mesh directory, a backslash and the file name from the mesh. The
    // directory passed in already ends in a backslash, hence two in a row. Names are compared
    // exactly, so the same picture asked for with a single backslash is another name.
    EXPECT_STREQ(crate->GetDiffuseResource(0)->GetName(), L"Resources\\Meshes\\Test\\\\crate.png");
    EXPECT_STREQ(crate->GetNormalResource(0)->GetName(), L"Resources\\Textures\\null_normal.tga");
    EXPECT_STREQ(crate->GetSpecularResource(0)->GetName(), L"Resources\\Textures\\null_specular.tga");
    // The one reference is the mesh's own, taken while it loaded; the getters called in this test
    // add none.
    EXPECT_EQ(crate->GetNormalResource(0)->GetReferenceCount(), 1u);
    EXPECT_NE(crate->GetDiffuseTexture(0), nullptr);
    // The mesh has one material, so index 1 is just past the end and must give null rather than
    // read beyond the list.
    EXPECT_EQ(crate->GetDiffuseTexture(1), nullptr);
    EXPECT_EQ(crate->GetMaterial(1), nullptr);
    const D3DMATERIAL9* material = crate->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    // Material data in an .x file has no ambient colour, so the loader has to fill it from the
    // diffuse one.
    EXPECT_EQ(material->Ambient.r, material->Diffuse.r);
    EXPECT_EQ(crate->GetFaceCount(), 12u);
    // Unloading gives the references back; the textures stay registered.
    teTexture* normal = crate->GetNormalResource(0);
    // The texture pointer is taken before this call because the test still needs it once the mesh
    // has let go. The forced unload brings its count from 1 to 0.
    crate->Unload(true);
    EXPECT_EQ(normal->GetReferenceCount(), 0u);
    EXPECT_TRUE(normal->IsLoaded());
}

TEST_F(ResourceGetters, AMeshStillHeldAtShutDownGoesWithoutTouchingFreedTextures)
{
    // The crate refers to textures owned by the same manager, so at shut-down the mesh and its
    // textures are destroyed in one go and the mesh may outlast some of them.
    teMeshResource* crate = manager->GetMeshFromFile(L"Resources\\Meshes\\Test\\", L"crate.x", 2);
    ASSERT_NE(crate, nullptr);
    crate->AddRef(); // a holder that never gives it back
    manager.reset(); // under ASan, a texture touched after its destruction fails here
}

TEST_F(ResourceGetters, TheMaterialOverrideFileReplacesTheMeshTextures)
{
    // The file is found by the mesh's file name plus .ini in the same folder, and has to be there
    // before the mesh loads. Overrides applies to the whole mesh and Overrides0 to material 0. The
    // mesh folder is three levels below the game folder, so the four steps up in Specular lead out
    // of it.
    dir.Write("Resources/Meshes/Test/crate.x.ini",
              "[Overrides]\r\nDiffuse=Not Set\r\nNormal=..\\..\\Textures\\null_diffuse.tga\r\n"
              "Specular=..\\..\\..\\..\\outside.tga\r\n"
              "[Overrides0]\r\nNormal=..\\..\\Textures\\null_specular.tga\r\n");
    teMeshResource* crate = manager->GetMeshFromFile(L"Resources\\Meshes\\Test\\", L"crate.x", 2);
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->GetMaterialCount(), 1u);
    // "Not Set" keeps the mesh's own texture; the numbered section comes before the shared one.
    EXPECT_STREQ(crate->GetDiffuseResource(0)->GetName(), L"Resources\\Meshes\\Test\\\\crate.png");
    // The override is appended to the directory as written, without resolving the dots. The
    // specular map is used here because it differs from both the shared section's null_diffuse and
    // the default null_normal, so only the numbered section can explain the result.
    EXPECT_STREQ(crate->GetNormalResource(0)->GetName(),
                 L"Resources\\Meshes\\Test\\\\..\\..\\Textures\\null_specular.tga");
    // A path out of the game folder is ignored.
    EXPECT_STREQ(crate->GetSpecularResource(0)->GetName(), L"Resources\\Textures\\null_specular.tga");
}

TEST_F(ResourceGetters, DescriptionsNameTheMeshAndItsOverrideFile)
{
    // The description gives the folder, the .x file and, in its material element, the override
    // file to use in place of crate.x.ini.
    dir.Write("Resources/Meshes/Test/crate.xml",
              "<VivoVuruzoSave>\r\n\t<teMesh>\r\n\t\t<directory>Resources\\Meshes\\Test\\</directory>\r\n"
              "\t\t<filename>crate.x</filename>\r\n\t\t<material>painted.ini</material>\r\n\t</teMesh>\r\n"
              "</VivoVuruzoSave>\r\n");
    dir.Write("Resources/Meshes/Test/painted.ini", "[Overrides]\r\nDiffuse=..\\..\\Textures\\null_normal.tga\r\n");
    // Neither closed nor containing a teMesh element, so it exists but describes no mesh.
    dir.Write("Resources/Meshes/Test/broken.xml", "<VivoVuruzoSave>\r\n\t<other>\r\n");
    teMeshResource* crate = manager->GetMesh(L"Resources\\Meshes\\Test\\crate.xml", 2);
    ASSERT_NE(crate, nullptr);
    // A described mesh is named after its description, not after the .x file as GetMeshFromFile
    // does.
    EXPECT_STREQ(crate->GetName(), L"Resources\\Meshes\\Test\\crate.xml");
    EXPECT_STREQ(crate->GetDiffuseResource(0)->GetName(),
                 L"Resources\\Meshes\\Test\\\\..\\..\\Textures\\null_normal.tga");
    teMeshResource* broken = manager->GetMesh(L"Resources\\Meshes\\Test\\broken.xml", 2);
    ASSERT_NE(broken, nullptr);
    EXPECT_STREQ(broken->GetName(), L"Resources\\Meshes\\Debug\\_no_mesh.x");
}

TEST_F(ResourceGetters, EffectsKeepOnlyValidTechniquesAndReloadFromTheirFiles)
{
    dir.Write("Resources/Shaders/Effects/two.fx", kTwoTechniques);
    teEffect* effect = manager->GetEffect(L"Resources\\Shaders\\Effects\\two.fx", 2);
    ASSERT_NE(effect, nullptr);
    // The technique with the pixel shader that fails to compile is left out, and the effect still
    // loads with the other one.
    EXPECT_EQ(effect->GetTechniqueNames(), std::vector<std::string>{"forwardRenderer"});
    // The compile error is kept on the effect although loading succeeded, so a dropped technique
    // can be traced.
    EXPECT_NE(effect->GetErrors().find("deferredRendererGPass"), std::string::npos);
    // Two passes belong to forwardRenderer; the dropped technique has one, so the count also shows
    // which technique is current.
    EXPECT_EQ(effect->GetPassCount(), 2u);
    effect->SetTechnique("deferredRendererGPass"); // invalid: nothing changes
    EXPECT_STREQ(effect->GetCurrentTechnique(), "forwardRenderer");
    EXPECT_EQ(effect->GetPassCount(), 2u);

    std::string fixed = kTwoTechniques;
    fixed.replace(fixed.find("nonsense"), 8, "fColor");
    dir.Write("Resources/Shaders/Effects/two.fx", fixed);
    // The reload works on the same teEffect object, so pointers held by callers stay good.
    manager->ReloadEffects();
    EXPECT_EQ(effect->GetTechniqueNames(), (std::vector<std::string>{"deferredRendererGPass", "forwardRenderer"}));
    // Reloading selects the first valid technique again rather than the one in use before. Code
    // that depends on a technique must set it again after a reload.
    EXPECT_STREQ(effect->GetCurrentTechnique(), "deferredRendererGPass");
    EXPECT_EQ(effect->GetPassCount(), 1u);
}

TEST_F(ResourceGetters, EffectParametersSetBeforeBeginReachTheDraw)
{
    dir.Write("Resources/Shaders/Effects/two.fx", kTwoTechniques);
    teEffect* effect = manager->GetEffect(L"Resources\\Shaders\\Effects\\two.fx", 2);
    ASSERT_NE(effect, nullptr);
    // The vertex shader passes positions through with w = 1, so these are the corners of the
    // screen in clip space, ordered for a strip of two triangles.
    const float screen[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    IDirect3DDevice9* d = Device();
    // Without this, the winding of the triangles could decide whether anything is drawn.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    d->SetFVF(D3DFVF_XYZ);
    const D3DXVECTOR4 yellow(1.f, 1.f, 0.f, 1.f);
    // The effect's default colour is white, so a yellow pixel can only come from this value.
    effect->SetVector("fColor", &yellow);
    effect->Begin();
    // BeginPass takes no index: the effect moves on by itself, so each pass needs one BeginPass
    // and EndPass pair, here two for forwardRenderer.
    for (unsigned pass = 0; pass < effect->GetPassCount(); ++pass)
    {
        effect->BeginPass();
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, screen, sizeof screen[0]);
        effect->EndPass();
    }
    effect->BeginPass(); // past the last pass: nothing
    effect->End();
    // The mask drops alpha, leaving full red and green with no blue.
    EXPECT_EQ(device->ReadPixel(32, 32) & 0x00FFFFFFu, 0x00FFFF00u);
}

TEST_F(ResourceGetters, EffectsTakePartInTheRenderersLostResetBroadcast)
{
    dir.Write("Resources/Shaders/Effects/two.fx", kTwoTechniques);
    // The renderer has to exist before the effect loads, because the effect registers with it
    // without being passed it.
    teRenderer renderer(Device());
    teEffect* effect = manager->GetEffect(L"Resources\\Shaders\\Effects\\two.fx", 2);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(renderer.IsRegisteredLostReset(effect));
    effect->OnLostDevice();
    effect->OnResetDevice();
    EXPECT_TRUE(effect->IsLoaded());
    // Destroys the effect while the renderer still lives, so the effect must take itself off the
    // list. From here on the pointer is just an address to look up and must not be followed.
    manager.reset();
    EXPECT_FALSE(renderer.IsRegisteredLostReset(effect));
}

TEST_F(ResourceGetters, BrokenOrMissingEffectsShowTheEffectErrorAndGiveNull)
{
    dir.Write("Resources/Shaders/Effects/bad.fx", "technique { pass { ");
    // Each failing call is followed at once by its checks, since WinLastMessageBox holds just the
    // latest message.
    EXPECT_EQ(manager->GetEffect(L"Resources\\Shaders\\Effects\\none.fx", 2), nullptr);
    EXPECT_EQ(WinLastMessageBox().caption, L"Effect Error");
    EXPECT_EQ(WinLastMessageBox().text, L"Effect Resources\\Shaders\\Effects\\none.fx does not exist");
    EXPECT_EQ(manager->GetEffect(L"Resources\\Shaders\\Effects\\bad.fx", 2), nullptr);
    EXPECT_EQ(WinLastMessageBox().text, L"Error when creating effect Resources\\Shaders\\Effects\\bad.fx");
    // Neither failure leaves an entry behind, so a corrected file can be asked for again under the
    // same name.
    EXPECT_EQ(manager->GetResources(RPT_EFFECTS).size(), 0u);

    // An effect that never loaded ignores every call.
    teEffect idle;
    // These calls have no effect object beneath them; even the null matrix must pass without being
    // read.
    idle.SetTechnique("forwardRenderer");
    idle.Begin();
    idle.BeginPass();
    idle.SetFloat("fTime", 1.f);
    idle.SetMatrix("mWorld", nullptr);
    idle.SetVector2("v", 1.f, 2.f);
    idle.CommitChanges();
    idle.EndPass();
    idle.End();
    idle.Reload();
    EXPECT_EQ(idle.GetPassCount(), 0u);
    EXPECT_FALSE(idle.IsLoaded());
}

TEST_F(ResourceGetters, PixelShadersCompileOrShowTheShaderError)
{
    // The arguments after the path are the profile, the entry point and the tag.
    tePixelShader* shader =
        manager->GetPixelShader(L"Resources\\Shaders\\PixelShaders\\postprocessing.teps", 1, "main", 2);
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->GetShader(), nullptr);
    EXPECT_EQ(shader->GetSamplerIndex("noiseSampler"), 2);
    shader->SetFloat("time", 0.25f);
    // Reloads from the file; the shader must come out loaded and not stay released.
    shader->Reload();
    EXPECT_TRUE(shader->IsLoaded());

    EXPECT_EQ(manager->GetPixelShader(L"Resources\\Shaders\\PixelShaders\\postprocessing.teps2", 1, "main", 2), nullptr);
    EXPECT_EQ(WinLastMessageBox().caption, L"Error");
    EXPECT_EQ(WinLastMessageBox().text, L"Invalid Pixel Shader Code");
    // The file exists, but its code is a pixel shader, so compiling it for a vertex profile must
    // fail with the vertex message.
    EXPECT_EQ(manager->GetVertexShader(L"Resources\\Shaders\\PixelShaders\\postprocessing.teps", 1, "main", 2),
              nullptr);
    EXPECT_EQ(WinLastMessageBox().text, L"Invalid Vertex Shader Code");

    teVertexShader* sphere =
        manager->GetVertexShader(L"Resources\\Shaders\\VertexShaders\\boundingSphere.tevs", 1, "vs_main", 2);
    ASSERT_NE(sphere, nullptr);
    EXPECT_NE(sphere->GetShader(), nullptr);
    EXPECT_EQ(sphere->GetProfile(), 1u);

    tePixelShader longName;
    // An entry-point name of 256 characters is refused and leaves the shader unloaded, though the
    // file itself is good.
    longName.Load(L"Resources\\Shaders\\PixelShaders\\postprocessing.teps", 1, std::string(256, 'm'));
    EXPECT_FALSE(longName.IsLoaded());
    longName.SetFloat("time", 1.f); // no constant table: nothing happens
}

TEST_F(ResourceGetters, PostprocessingLoadsItsShaderAndNoiseVolume)
{
    // The constructor is given nothing and fetches its shader and noise texture through the
    // current manager, so a manager has to exist first.
    tePostprocessing post;
    ASSERT_NE(post.GetPixelShader(), nullptr);
    // Find looks among the registered resources without loading, so a hit proves that the
    // constructor loaded the volume.
    EXPECT_NE(manager->Find(RPT_TEXTURES, L"Resources\\Textures\\Volume\\Random3D.dds"), nullptr);
    post.SetBrightness(0.5f);
    post.Update();
}

TEST_F(ResourceGetters, SoundsWithoutAnAudioSystemGiveNull)
{
    EXPECT_EQ(manager->GetSound(L"Resources\\Sound\\Test\\tone.wav", false, 2), nullptr);
    // A sound that could not be made leaves no empty entry in the list.
    EXPECT_EQ(manager->GetResources(RPT_SOUNDS).size(), 0u);
}

TEST(ResourceManagerSounds, SoundsAreSharedByPathAndUnloadedByType)
{
    // No device is involved: this test builds its own manager, folder and audio system instead of
    // using the fixture.
    const std::string ogg = std::string(TE_SOURCE_DIR) + "/Resources/Sound/Test/tone.ogg";
    if (!std::filesystem::exists(ogg))
        GTEST_SKIP() << "no Ogg Vorbis encoder made the test music";
    // Sounds load from inside the game folder: the music is copied into one.
    TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "Resources/Sound");
    std::filesystem::copy_file(ogg, std::filesystem::path(dir.Path()) / "Resources/Sound/tone.ogg");
    // Relative resource paths resolve from here on in the temporary folder.
    dir.Enter();
    // Process-wide state, set before the audio system starts and put back at the end for the tests
    // that follow.
    AudioSetManualMixing(true);
    teAudioManager audio;
    teSetAudioManager(&audio);
    audio.Initialize();
    {
        // The inner block destroys the manager, and with it the sounds, before the audio system
        // they belong to shuts down.
        ResourceManager manager;
        const std::wstring path = L"Resources\\Sound\\tone.ogg";
        // The file is known to exist from the check above, so the null comes from its location and
        // not from its absence.
        EXPECT_EQ(manager.GetSound(std::wstring(ogg.begin(), ogg.end()), true, 3), nullptr)
            << "a path outside the game folder is refused";
        teSound* music = manager.GetSound(path, true, 3);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->GetTag(), 3);
        EXPECT_NE(music->GetSound(), nullptr);
        // The path alone decides: a different flag and tag still give the sound that was loaded
        // first.
        EXPECT_EQ(manager.GetSound(path, false, 2), music);
        music->SetLoop(0, 500, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
        EXPECT_EQ(manager.GetSound(L"Resources\\Sound\\nothing.ogg", true, 2), nullptr);
        music->AddRef();
        manager.UnloadType(RPT_SOUNDS); // a held sound stays
        EXPECT_TRUE(music->IsLoaded());
        music->Release();
        // With the reference given back, the same call now unloads the sound. The object itself
        // stays, so its state can still be read below.
        manager.UnloadType(RPT_SOUNDS);
        EXPECT_FALSE(music->IsLoaded());
        EXPECT_EQ(music->GetSound(), nullptr);
    }
    audio.Shutdown();
    // The audio manager is a local variable, so the global pointer to it is cleared before it goes
    // out of scope.
    teSetAudioManager(nullptr);
    AudioSetManualMixing(false);
}

} // namespace
