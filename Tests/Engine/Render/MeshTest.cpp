// teMesh: the declaration scan and the bounds on their own, then a mesh loaded on the real
// device: its boxes follow scale and position but not rotation, it loads once, and it draws in
// a forward and a deferred frame.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Render/BoundingVolumes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderRegistries.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Scene/MeshObject.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Render/LitSphereScene.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
// The scan runs on hand-made declarations, so it needs no device.
TEST(MeshDeclarationScan, StrideAndPositionOffset)
{
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    const D3DVERTEXELEMENT9 pos0 = {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
    const D3DVERTEXELEMENT9 normal = {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0};
    const D3DVERTEXELEMENT9 uv24 = {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0};
    const D3DVERTEXELEMENT9 colour24 = {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0};
    const D3DVERTEXELEMENT9 pos12 = {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 1};
    // Lies in stream 1 at an offset that differs from the others, so the case using it can tell
    // which of the two results took it in.
    const D3DVERTEXELEMENT9 otherStream = {1, 20, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
    struct Case
    {
        const char* name;
        std::vector<D3DVERTEXELEMENT9> elements;
        unsigned count; ///< elements the scan may look at
        uint32_t stride;
        uint32_t positionOffset;
    };
    // Where elements stand before the end marker, the expected stride is the last one's offset
    // plus its size: 24 + 8 = 32 for the uv, 24 + 4 = 28 for the colour, 12 + 12 = 24 for the
    // second position. The element of stream 1 still counts for the stride, 20 + 12 = 32, but not
    // for the position offset. The last case holds exactly the three elements its count allows, so
    // a scan that ran on would read past the vector.
    const Case cases[] = {
        {"position, normal, uv", {pos0, normal, uv24, end}, 65, 32, 0},
        {"last element a colour", {pos0, normal, colour24, end}, 65, 28, 0},
        {"the last position wins", {pos0, pos12, end}, 65, 24, 12},
        {"positions of other streams do not count", {pos0, otherStream, end}, 65, 32, 0},
        {"only the end marker", {end}, 65, 0, 0},
        {"no end marker within the count", {pos0, normal, uv24}, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 99 is no expected result, so a scan that leaves an output unwritten fails even where 0
        // is wanted.
        uint32_t stride = 99;
        uint32_t offset = 99;
        teScanDeclaration(c.elements.data(), c.count, &stride, &offset);
        EXPECT_EQ(stride, c.stride);
        EXPECT_EQ(offset, c.positionOffset);
    }
}

TEST(MeshBounds, BoxAndSphereOfStridedPositions)
{
    // Positions 3 floats apart from a 5-float vertex (stride 20).
    const float vertices[] = {-1.f, 0.f, 2.f, 9.f, 9.f, 3.f, 4.f, 2.f, 9.f, 9.f, 1.f, -2.f, 2.f, 9.f, 9.f};
    teBoxRecord box;
    // The stride is in bytes: 20 is five floats, so the positions are (-1, 0, 2), (3, 4, 2) and
    // (1, -2, 2). The 9s between them would show up as a maximum if the step were wrong.
    teComputeBoundingBox(vertices, 3, 20, &box);
    // The record holds the three minima first, then the three maxima.
    const float expected[6] = {-1.f, -2.f, 2.f, 3.f, 4.f, 2.f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(box.v[i], expected[i]) << i;
    teSphereRecord sphere;
    // The centre is the average of the positions and not the middle of the box: y is (0 + 4 - 2) /
    // 3 = 2/3, where the box would give 1. The farthest position is (3, 4, 2), off by 2 in x and
    // 10/3 in y, which makes the radius about 3.89.
    teComputeBoundingSphere(vertices, 3, 20, &sphere);
    EXPECT_FLOAT_EQ(sphere.centre.x, 1.f);
    EXPECT_FLOAT_EQ(sphere.centre.y, 2.f / 3.f);
    EXPECT_FLOAT_EQ(sphere.centre.z, 2.f);
    EXPECT_NEAR(sphere.radius, std::sqrt(4.f + (10.f / 3.f) * (10.f / 3.f)), 1e-5f) << "the farthest point";

    // The box still holds the last result, with 3 in v[3], so the zero proves that the call clears
    // it and does not just return early.
    teComputeBoundingBox(nullptr, 0, 12, &box);
    EXPECT_EQ(box.v[3], 0.f) << "no vertices: an empty box";
}

// Gives the tests a device with the listed content in place. The world and camera start empty, and
// a test that needs them makes its own.
class MeshOnDevice : public RenderFixture
{
protected:
    MeshOnDevice()
        : RenderFixture(64, 64,
                        {"Shaders/Effects/general.fx", "Shaders/Effects/ClearGBuffer.fx", "Shaders/Effects/velCompute.fx",
                         "Shaders/Effects/CompositeFinal.fx", "Shaders/Effects/postProcessorQuad.fx",
                         "Shaders/Effects/directionalLight.fx", "Meshes/Sphere/sphere.x", "Meshes/Sphere/sphere_red.x",
                         "Meshes/Sphere/sphere_red.xml", "Meshes/Sphere/sphere_red.png", "Meshes/Debug/no_mesh.x",
                         "Textures/null_diffuse.tga", "Textures/null_normal.tga", "Textures/null_specular.tga",
                         "Textures/unknown.png", "Shaders/PixelShaders/postprocessing.teps",
                         "Textures/Volume/Random3D.dds"})
    {
    }
    void SetUp() override
    {
        RenderFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the code would go on to use a device that may not be there.
        if (IsSkipped())
            return;
        // The window manager's device culls clockwise faces from its creation on; the content
        // winds its front faces counter-clockwise.
        Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    }
    void TearDown() override
    {
        // The world's entities go while the device still exists, and the renderer drops its
        // pointer to the camera before the camera is deleted. The base class comes last. The
        // renderer is checked because TearDown also runs after a skipped SetUp.
        world.reset();
        if (renderer)
            renderer->SetCamera(nullptr);
        camera.reset();
        RenderFixture::TearDown();
    }

    std::unique_ptr<teWorld> world;
    std::unique_ptr<teBasicCamera> camera;
};

TEST_F(MeshOnDevice, BoundsFollowScaleAndPositionButNotRotation)
{
    teMesh mesh;
    EXPECT_EQ(mesh.GetBoxRecord(), nullptr) << "no records before a load";
    // A unit sphere (the lights' volume, sphere.x, stands a little outside it).
    mesh.LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere_red.x");
    ASSERT_TRUE(mesh.IsLoaded());
    EXPECT_EQ(mesh.GetStride(), 32u);
    EXPECT_EQ(mesh.GetPositionOffset(), 0u);
    const teBoxRecord& local = mesh.GetLocalBox();
    EXPECT_NEAR(local.v[0], -1.f, 1e-3f);
    EXPECT_NEAR(local.v[4], 1.f, 1e-3f);
    EXPECT_NEAR(mesh.GetSphereRecord()->radius, 1.f, 0.05f);

    mesh.SetPosition(10.f, 0.f, 0.f);
    mesh.SetScale(1.f, 2.f, 3.f);
    // A quarter turn about z. Had the box followed it, the x range would be 10 - 2 to 10 + 2 and y
    // would shrink to 1 either way; the checks below want 9 to 11 in x and 2 either way in y.
    mesh.SetRotationZ(1.5707964f, true);
    mesh.Update(0.f);
    const teBoxRecord* world = mesh.GetBoxRecord();
    EXPECT_NEAR(world->v[0], 9.f, 1e-3f);
    EXPECT_NEAR(world->v[3], 11.f, 1e-3f);
    EXPECT_NEAR(world->v[1], -2.f, 1e-3f) << "scaled, not turned";
    EXPECT_NEAR(world->v[5], 3.f, 1e-3f);
    // The largest of the factors 1, 2 and 3; a smaller one would leave part of the stretched mesh
    // outside the sphere.
    EXPECT_FLOAT_EQ(mesh.GetSphereScale(), 3.f);

    teMeshResource* first = mesh.GetMeshResource();
    // The path differs from the first on purpose: an unchanged resource shows that the second call
    // was ignored.
    mesh.LoadMesh(L"Resources\\Meshes\\Debug\\", L"no_mesh.x");
    EXPECT_EQ(mesh.GetMeshResource(), first) << "a mesh loads once";

    teMesh missing;
    missing.LoadMesh(L"Resources\\Meshes\\Nowhere\\", L"gone.x");
    // So IsLoaded says that there is something to draw, not that the file asked for was found.
    EXPECT_TRUE(missing.IsLoaded()) << "the manager's fallback mesh stands in";
}

TEST_F(MeshOnDevice, DrawsInForwardAndDeferredFrames)
{
    world.reset(new teWorld());
    auto* mesh = new teMesh();
    mesh->LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere.x");
    // The raw pointer is kept to move the mesh later and is good for as long as the world holds
    // it.
    world->AddEntity(mesh, ET_GENERAL);
    auto* light = new teDirectionalLight();
    // The aim stays at the origin, so the direction is (0, 0, 0) - (0, 0, -5) = (0, 0, 5).
    light->SetPosition(0.f, 0.f, -5.f); // shines along +z, onto the side the camera sees
    world->AddEntity(light, ET_LIGHT);
    camera.reset(NewCameraOnTheOrigin(5.f));
    renderer->SetCamera(camera.get());
    renderer->SetWorld(world.get());
    // One renderer draws both frames, so the switch from one path to the other is tested too.
    for (bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "deferred" : "forward");
        renderer->SetDeferredShading(deferred);
        camera->Update(0.016f);
        world->Update(0.016f);
        renderer->Update(0.016f);
        renderer->Draw();
        // The mask drops the alpha byte; without it opaque black, 0xFF000000, would count as
        // covered.
        EXPECT_GT(device->ReadPixel(32, 32) & 0x00FFFFFFu, 0u) << "the sphere covers the centre";
        EXPECT_EQ(device->ReadPixel(1, 1) & 0x00FFFFFFu, 0u) << "the background stays black";
    }

    // Moved out of the view, the mesh is culled by its box.
    mesh->SetPosition(100.f, 0.f, 0.f);
    // The world's update has to come before the draw: it rebuilds the mesh's box at x = 100, and
    // culling would otherwise still see it at the origin. The frame is a deferred one, as the loop
    // left it.
    world->Update(0.016f);
    camera->Update(0.016f);
    renderer->Update(0.016f);
    renderer->Draw();
    EXPECT_EQ(device->ReadPixel(32, 32) & 0x00FFFFFFu, 0u);
}
} // namespace

namespace
{
TEST(SpawnStaticMesh, RefusesPathsOutsideTheGameAndNeedsAWorld)
{
    // Console lines are collected while this is on, so the test can count what the three calls
    // reported. The null and the path without a world stay silent, which leaves one line.
    teConsoleCapture(true);
    teSpawnStaticMesh(nullptr);
    teSpawnStaticMesh("..\\..\\etc\\passwd");
    teSpawnStaticMesh("Resources\\Meshes\\Sphere\\sphere.desc"); // no game, no active world: nothing
    const std::vector<std::wstring> lines = teConsoleTakeCaptured();
    teConsoleCapture(false);
    // Must be fatal, since the next line indexes the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"..\\..\\etc\\passwd leaves the game folder"), std::wstring::npos);
}
} // namespace

TEST_F(MeshOnDevice, AMeshObjectLoadsItsDescribedMeshAsAModelChildThatPickingHits)
{
    teRegisterRenderClasses();
    world.reset(new teWorld());
    auto* object = new MeshObject();
    object->LoadMesh(nullptr); // nothing to load: no child
    EXPECT_EQ(object->GetComponent(CT_MODEL), nullptr);
    object->LoadMesh(L"Resources\\Meshes\\Sphere\\sphere_red.xml");
    // The component is made by the load itself; the null path before must not leave an empty one
    // behind.
    auto* model = dynamic_cast<teModelComponent*>(object->GetComponent(CT_MODEL));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetChildCount(), 1);
    auto* mesh = dynamic_cast<teMesh*>(model->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsLoaded());
    // IsLoaded is true for the fallback as well, so the resource is compared with the one the
    // manager gives for the fallback's path.
    EXPECT_NE(mesh->GetMeshResource(), manager->GetMeshFromFile(L"Resources\\Meshes\\Debug\\", L"no_mesh.x", 0))
        << "the described mesh, not the fallback";
    world->AddEntity(object, ET_GENERAL);

    // Under the screen viewport's camera the unit sphere at the origin fills the centre pixel.
    camera.reset(NewCameraOnTheOrigin(5.f));
    // No frame is drawn in this test, so the camera's Render and the mesh's Update are called by
    // hand to bring both up to date before picking.
    camera->Render();
    renderer->SetCamera(camera.get());
    mesh->Update(0.f);
    const RECT screen = teGetRendererLinks().getScreenRect(Device());
    const int width = static_cast<int>(screen.right - screen.left);
    const int height = static_cast<int>(screen.bottom - screen.top);
    // The skip leaves the test before the renderer's camera is cleared at the end; TearDown does
    // that in any case.
    if (width <= 0 || height <= 0)
        GTEST_SKIP() << "no screen size without a window";
    // PickEntity answers with a signed number because -1 stands for no hit, hence the cast of the
    // id.
    EXPECT_EQ(world->PickEntity(width / 2, height / 2), static_cast<int>(object->GetId()));
    EXPECT_EQ(world->PickEntity(0, 0), -1) << "the corner looks past the sphere";
    renderer->SetCamera(nullptr);
}

TEST_F(MeshOnDevice, TheDebugVolumesFollowTheMeshAndItsParentAndDrawInWireframe)
{
    teMesh mesh;
    EXPECT_EQ(mesh.GetBoundingBox(), nullptr) << "no volumes before a load";
    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 0.f, 1.f, 0.f);
    // At this point the mesh has no box or sphere to pass the parent on to, so both calls must
    // cope with their absence.
    mesh.SetParentTransform(&parent, nullptr); // stored only
    mesh.ClearParentTransform();
    mesh.LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere_red.x");
    teBoundingBox* box = mesh.GetBoundingBox();
    teBoundingSphereP* sphere = mesh.GetBoundingSphere();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(box->GetMin().x, -1.f, 1e-3f);
    EXPECT_NEAR(box->GetMax().y, 1.f, 1e-3f);

    mesh.SetPosition(3.f, 0.f, 0.f);
    mesh.SetScale(1.f, 2.f, 1.f);
    mesh.Update(0.f);
    EXPECT_TRUE(*box->GetPosition() == D3DXVECTOR3(3.f, 0.f, 0.f));
    EXPECT_TRUE(*box->GetScale() == D3DXVECTOR3(1.f, 2.f, 1.f));
    // The sphere record stays in the mesh's own space, so the position is added to its centre. The
    // scale in x is 1 and leaves that offset as it is.
    EXPECT_NEAR(sphere->GetCentre().x, 3.f + mesh.GetSphereRecord()->centre.x, 1e-4f);

    mesh.SetParentTransform(&parent, nullptr);
    // The address is compared, not the values: the box keeps the caller's pointer, so the matrix
    // must live until the parent is cleared.
    EXPECT_EQ(box->GetParentWorld(), &parent) << "the box is drawn in the parent's frame";
    mesh.ClearParentTransform();
    EXPECT_EQ(box->GetParentWorld(), nullptr);

    // Drawn after the mesh in wireframe, and the fill mode is back afterwards.
    world.reset(new teWorld());
    camera.reset(NewCameraOnTheOrigin(8.f));
    camera->Render();
    renderer->SetCamera(camera.get());
    mesh.SetPosition(0.f, 0.f, 0.f);
    mesh.SetScale(1.f, 1.f, 1.f);
    mesh.Update(0.f);
    // 0 asks for no volumes and 3 sets both low bits. The fill mode is checked in both runs, since
    // wireframe left on would spoil whatever is drawn next.
    for (unsigned bits : {0u, 3u})
    {
        SCOPED_TRACE(bits);
        mesh.SetDebugBounds(bits);
        // The mesh is drawn directly and not through the renderer's Draw, so the test clears the
        // target and opens the scene itself.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
        Device()->BeginScene();
        mesh.Render();
        Device()->EndScene();
        DWORD fill = 0;
        Device()->GetRenderState(D3DRS_FILLMODE, &fill);
        EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_SOLID));
    }
    renderer->SetCamera(nullptr);
}

TEST_F(MeshOnDevice, SaveWritesTheMeshLinesAndLoadTakesTheEntityAndTheFlagBack)
{
    teMesh mesh;
    mesh.LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere.x");
    mesh.SetPosition(1.f, 2.f, 3.f);
    // A whole pair and one with a sign and a fraction fix the number format: 1 is written as "1",
    // without decimals, and -3.5 keeps its fraction.
    mesh.GetCollisionPoints() = {D3DXVECTOR2(1.f, 2.f), D3DXVECTOR2(-3.5f, 4.f)};
    mesh.SetOverWorldTransform(true);
    {
        teFileIO file;
        file.Create("mesh.xml");
        mesh.Save(file);
        file.EndWrite();
        // Asked after EndWrite, so that a failure at the end of the writing is seen too.
        EXPECT_FALSE(file.WriteFailed());
    }
    std::ifstream in("mesh.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string saved = text.str();
    size_t at = saved.find("<Entity>");
    ASSERT_NE(at, std::string::npos) << saved;
    // The list is in file order, and each search starts one past the last match, so the repeated
    // "<CollisionPoints>" must really occur twice. A closing tag cannot match because of its
    // slash. The "<" after a value keeps 2 from matching 20. The tag names are part of the saved
    // format and must stay as they are.
    for (const char* line : {"<SHITIHSITHSITHSITHSITHSIHTISHTISHTSHIT>0<", "<SizeOfcPoints>2<", "<CollisionPoints>",
                             "<Points>(1, 2)<", "<CollisionPoints>", "<Points>(-3.5, 4)<", "<ValidMesh>1<", "<Stride>32<",
                             "<PosOffset>0<", "<OverWorldTransf>1<"})
    {
        SCOPED_TRACE(line);
        const size_t next = saved.find(line, at + 1);
        ASSERT_NE(next, std::string::npos) << "in this order:\n" << saved;
        at = next;
    }

    teMesh loaded;
    teFileIO file;
    file.Open("mesh.xml");
    // A C string thrown by Load is caught so that the failure shows the file's text beside the
    // message.
    try
    {
        loaded.Load(file);
    }
    catch (const char* error)
    {
        FAIL() << error << "\n" << saved;
    }
    EXPECT_TRUE(*loaded.GetPosition() == D3DXVECTOR3(1.f, 2.f, 3.f));
    EXPECT_TRUE(loaded.IsOverWorldTransform());
    // ValidMesh was saved as 1, yet the mesh is still empty after Load; a LoadMesh call has to
    // follow before it can be drawn.
    EXPECT_FALSE(loaded.IsLoaded()) << "the flag in the file loads no mesh";
}
