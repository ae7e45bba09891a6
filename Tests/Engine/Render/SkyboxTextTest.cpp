// The skybox and texts on the real device with a renderer and a resource manager, read back
// headless: the shared cube, cube textures from files and from 2-D textures (surviving a device
// reset), the sky drawn around the camera, and texts' rectangles, colours, formatting and batches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Text.h"
#include "Engine/Render/Texture.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/RenderFixture.h"
#include "Tests/Support/TestDevice.h"

namespace
{
constexpr unsigned kSize = 64;

// Adds to the shared fixture the effect and textures a skybox needs. The tests use the inherited
// renderer and its current camera as well as the manager.
class SkyboxTextTest : public RenderFixture
{
protected:
    SkyboxTextTest() : RenderFixture(kSize, kSize, {"Textures/unknown.png", "Textures/Test/sky_cube.dds", "Shaders/Effects/skybox.fx"}) {}

    // Clears to opaque black and the farthest depth, so a pixel that is not 0xFF000000 afterwards
    // was drawn by the test.
    void Clear() { Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0); }

};

// A D3DCOLOR is packed as 0xAARRGGBB, so red sits in bits 16 to 23.
unsigned Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
unsigned Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
unsigned Blue(D3DCOLOR c) { return c & 0xFF; }

// --- Skybox -------------------------------------------------------------------------------------

TEST_F(SkyboxTextTest, SkyboxesShareOneCubeThatTheLastOneReleases)
{
    // Allocated on the heap so that the test decides the order in which the skyboxes go.
    auto* first = new teSkybox();
    IDirect3DVertexBuffer9* vertices = teSkybox::GetSharedVertexBuffer();
    IDirect3DIndexBuffer9* indices = teSkybox::GetSharedIndexBuffer();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    auto* second = new teSkybox();
    EXPECT_EQ(teSkybox::GetSharedVertexBuffer(), vertices);
    EXPECT_EQ(teSkybox::GetSharedIndexBuffer(), indices);

    // The positions at +-1.5 and the twelve triangles of the bounding box.
    float* position = nullptr;
    // The buffer is read as tightly packed floats, three to a vertex, so vertex i starts at float
    // 3 * i.
    ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&position), D3DLOCK_READONLY), D3D_OK);
    const float expected[8][3] = {{-1.5f, -1.5f, -1.5f}, {-1.5f, 1.5f, -1.5f}, {1.5f, 1.5f, -1.5f},
                                  {1.5f, -1.5f, -1.5f},  {-1.5f, -1.5f, 1.5f}, {-1.5f, 1.5f, 1.5f},
                                  {1.5f, 1.5f, 1.5f},    {1.5f, -1.5f, 1.5f}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(position[i * 3 + k], expected[i][k]) << "vertex " << i;
    vertices->Unlock();
    WORD* index = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index), D3DLOCK_READONLY), D3D_OK);
    // Six faces of two triangles each make 36 indices. The first six, 0 1 2 and 0 2 3, cover the
    // face at z = -1.5.
    const WORD triangles[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 4, 5, 1, 4, 1, 0,
                                3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 4, 0, 3, 4, 3, 7};
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(index[i], triangles[i]) << "index " << i;
    indices->Unlock();

    delete first;
    EXPECT_EQ(teSkybox::GetSharedVertexBuffer(), vertices);
    delete second;
    EXPECT_EQ(teSkybox::GetSharedVertexBuffer(), nullptr);
    EXPECT_EQ(teSkybox::GetSharedIndexBuffer(), nullptr);
    auto* third = new teSkybox();
    EXPECT_NE(teSkybox::GetSharedVertexBuffer(), nullptr) << "a new first skybox builds the cube again";
    EXPECT_EQ(teSkybox::GetInstanceCount(), 1);
    delete third;
}

TEST_F(SkyboxTextTest, CubeTexturesComeFromCubeFilesOnly)
{
    teSkybox sky;
    ASSERT_NE(sky.GetEffect(), nullptr);
    // The narrow-string overload is used here and the wide one below; both must reach the same
    // loading.
    EXPECT_TRUE(sky.LoadCubeTexture("Resources\\Textures\\Test\\sky_cube.dds"));
    auto* cube = dynamic_cast<teCubeTexture*>(sky.GetCubeTexture());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetReferenceCount(), 1u);

    // A 2-D file, or none at all (the unknown texture is 2-D), leaves no cube and no throw.
    teConsoleCapture(true);
    // A failed load also drops the cube that was set before, so the skybox does not go on showing
    // the old sky.
    EXPECT_FALSE(sky.LoadCubeTexture(L"Resources\\Textures\\unknown.png"));
    EXPECT_FALSE(sky.LoadCubeTexture(L"Resources\\Textures\\missing_sky.dds"));
    const std::vector<std::wstring> lines = teConsoleTakeCaptured();
    teConsoleCapture(false);
    EXPECT_EQ(sky.GetCubeTexture(), nullptr);
    // The texture object can still be read here because the manager keeps it registered at zero
    // references.
    EXPECT_EQ(cube->GetReferenceCount(), 0u) << "the old cube's reference is given back";
    ASSERT_FALSE(lines.empty());
    // The missing file was asked for last, so the last line must name it.
    EXPECT_NE(lines.back().find(L"missing_sky.dds"), std::wstring::npos);

    Clear();
    sky.Render(); // nothing to draw, nothing to fault
    EXPECT_EQ(device->ReadPixel(kSize / 2, kSize / 2), 0xFF000000u);
}

TEST_F(SkyboxTextTest, TheSkyIsDrawnAroundTheCameraInBothModes)
{
    teSkybox sky;
    ASSERT_TRUE(sky.LoadCubeTexture("Resources\\Textures\\Test\\sky_cube.dds"));
    teBasicCamera* camera = renderer->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    // The camera is updated before the sky is drawn around it; a time step of zero leaves no
    // movement to allow for.
    camera->Update(0.f);
    for (bool deferred : {false, true})
    {
        renderer->SetDeferredShading(deferred);
        Clear();
        Device()->BeginScene();
        sky.Update(0.f);
        sky.Render();
        Device()->EndScene();
        if (deferred)
            continue; // the deferred technique writes the G-buffer's four targets, not a colour
        // The +z face of the test cube: a blue sky, bluer than green, greener than red.
        const D3DCOLOR centre = device->ReadPixel(kSize / 2, kSize / 2);
        EXPECT_GT(Blue(centre), Green(centre));
        EXPECT_GT(Green(centre), Red(centre));
        // The lower limit on red tells the sky from the black of the clear, which the two
        // comparisons above would not do by amount.
        EXPECT_GT(Red(centre), 40u);
        EXPECT_NE(device->ReadPixel(1, 1), 0xFF000000u) << "the sky fills the corners too";
    }
    // Render must restore as many render states as it saved, or the depth would grow with each
    // frame.
    EXPECT_EQ(renderer->GetRenderStateDepth(), 0u);
    // Starts as FALSE so that a failed query fails the check instead of passing it.
    DWORD z = 0;
    Device()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_NE(z, static_cast<DWORD>(FALSE)) << "the depth test comes back after the sky";
}

/// A 2-D texture resource filled with one colour (not registered).
teTexture* SolidTexture(IDirect3DDevice9* device, D3DCOLOR color)
{
    IDirect3DTexture9* texture = nullptr;
    // The managed pool lets the texture live through a device reset, which a cube made from it
    // relies on.
    if (FAILED(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // Rows are stepped by the pitch and not by 8 * 4 = 32 bytes, since the driver may pad them.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = color;
    texture->UnlockRect(0);
    auto* resource = new teTexture();
    // Hands the texture to the resource, with 8 * 8 * 4 = 256 bytes as its size. No manager knows
    // the resource, so the caller must unload and delete it.
    resource->Adopt(L"solid", texture, 256, true, true);
    return resource;
}

TEST_F(SkyboxTextTest, ACubeMadeFromATextureShowsItAndSurvivesAReset)
{
    teTexture* source = SolidTexture(Device(), 0xFFFF0000u);
    ASSERT_NE(source, nullptr);
    {
        // The block ends the skybox before its source texture is deleted, as the cube is made
        // again from that source after a reset.
        teSkybox sky;
        sky.MakeCubeFromTexture(source);
        auto* cube = dynamic_cast<teCubeTexture*>(sky.GetCubeTexture());
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->GetName(), L"greatSkyboxShitter");
        // The cube is not in the manager's list, so nobody else can find it by name.
        EXPECT_EQ(manager->Find(RPT_TEXTURES, L"greatSkyboxShitter"), nullptr);
        EXPECT_TRUE(renderer->IsRegisteredLostReset(&sky));
        renderer->GetCurrentCamera()->Update(0.f);

        // The order matters: default-pool resources are released first, then the device is reset,
        // and the cube is rebuilt last. Direct3D 9 refuses a reset while such a resource is still
        // alive.
        renderer->OnDeviceLost();
        ASSERT_EQ(device->LoseAndReset(), D3D_OK) << "the default-pool cube must not block the reset";
        renderer->OnDeviceReset();
        ASSERT_TRUE(cube->IsLoaded()) << "the cube is made again after the reset";

        Clear();
        sky.Update(0.f);
        sky.Render();
        const D3DCOLOR centre = device->ReadPixel(kSize / 2, kSize / 2);
        // The source is pure red; the limits leave room for small rounding and filtering
        // differences.
        EXPECT_GT(Red(centre), 240u);
        EXPECT_LT(Blue(centre), 16u);
    }
    source->Unload(true);
    delete source;
}

TEST_F(SkyboxTextTest, SavingWritesTheNumberOfSkyboxes)
{
    teSkybox a, b, c;
    {
        // The block closes the file by destroying the writer before the test reads it.
        teFileIO file;
        file.Create("sky.txt");
        file.BeginGroup("Skybox");
        // One skybox does the saving, yet the number written is that of the three alive.
        c.Save(file);
        file.EndWrite();
    }
    // Opened as binary so that the \r\n pairs in the file reach the comparison unchanged.
    std::ifstream in("sky.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\t\t<SkyBoxes>3</SkyBoxes>\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<WhatthisIstandsfor?>"), std::string::npos);
}

// --- Text ---------------------------------------------------------------------------------------

TEST_F(SkyboxTextTest, TextRectanglesMoveAndColoursPack)
{
    teText text;
    EXPECT_EQ(text.GetFace(), L"Arial");
    EXPECT_EQ(text.GetHeight(), 12);
    EXPECT_EQ(text.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(text.GetRect().right, static_cast<LONG>(kSize)) << "the default is the whole screen";
    ASSERT_NE(text.GetFont(), nullptr);

    // A move along x or y, either to a position (set) or by an amount. The steps build on each
    // other: x goes from 10 to 100 and then by 5 to 105, y to 50 and then by -10 to 40. The
    // opposite edge follows, so width and height hold.
    struct Move
    {
        bool x;
        int v;
        bool set;
        RECT expected;
    } moves[] = {
        {true, 100, true, {100, 0, 300, 20}},  {true, 5, false, {105, 0, 305, 20}},
        {false, 50, true, {105, 50, 305, 70}}, {false, -10, false, {105, 40, 305, 60}},
    };
    // Takes position and size, not edges: width 200 from x = 10 puts the right edge at 210, and at
    // 300 after the first move.
    text.SetRect(10, 0, 200, 20);
    for (const Move& m : moves)
    {
        if (m.x)
            text.MoveX(m.v, m.set);
        else
            text.MoveY(m.v, m.set);
        EXPECT_EQ(text.GetRect().left, m.expected.left);
        EXPECT_EQ(text.GetRect().top, m.expected.top);
        EXPECT_EQ(text.GetRect().right, m.expected.right);
        EXPECT_EQ(text.GetRect().bottom, m.expected.bottom);
    }
    // Alpha comes first and lands in the top byte: 128 is 0x80.
    text.SetColor(128, 255, 0, 0);
    EXPECT_EQ(text.GetColor(), 0x80FF0000u);
}

TEST_F(SkyboxTextTest, PrintfFormatsTheWindowsWayAndCutsAt999)
{
    teText text;
    // In Microsoft's wide printf, %s takes a wide string and %S a narrow one; standard C reads %s
    // as narrow.
    text.Printf(L"%s has %i lives and %S", L"Vivo", 3, "hope");
    EXPECT_EQ(text.GetText(), L"Vivo has 3 lives and hope");
    const std::wstring long1500(1500, L'x');
    // Text beyond 999 characters is cut off without an error, so longer texts lose their end.
    text.Printf(L"%s", long1500.c_str());
    EXPECT_EQ(text.GetText(), std::wstring(999, L'x'));
    // A percent sign inside an argument is plain text: the result is not formatted a second time.
    text.Printf(L"%s", L"100% sure");
    EXPECT_EQ(text.GetText(), L"100% sure");
}

TEST_F(SkyboxTextTest, TextsDrawInTheirRectangleAndCloseTheirOwnBatch)
{
    // On the heap so the two can be deleted one by one, which shows when the shared sprite goes.
    auto* first = new teText();
    auto* second = new teText();
    ID3DXSprite* shared = teText::GetSharedSprite();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(renderer->IsRegisteredLostReset(first));
    first->SetRect(4, 30, 40, 30);
    first->SetColor(255, 0, 255, 0);
    first->SetFontSize(20);
    first->Printf(L"%s", L"HI");
    Clear();
    first->Render();
    second->Render();
    EXPECT_FALSE(teText::IsSpriteBatchOpen()) << "each text closes its batch";
    teText::EndSpriteBatch(); // nothing open: nothing happens
    // Begin fails on a sprite that is already inside a batch, so D3D_OK shows that both texts
    // ended theirs.
    EXPECT_EQ(shared->Begin(0), D3D_OK) << "the shared sprite is not left inside a batch";
    shared->End();

    unsigned ink = 0, outside = 0;
    // Reading every second pixel each way is enough to find the letters and cuts the reads from
    // 4096 to 1024.
    for (unsigned y = 0; y < kSize; y += 2)
        for (unsigned x = 0; x < kSize; x += 2)
        {
            const D3DCOLOR c = device->ReadPixel(x, y) & 0xFFFFFFu;
            if (c == 0)
                continue;
            // The rectangle is 40 wide and 30 high from (4, 30), so it covers x 4 to 43 and y 30
            // to 59.
            const bool inRect = x >= 4 && x < 44 && y >= 30 && y < 60;
            (inRect ? ink : outside) += 1;
            if (inRect)
            {
                // Smoothed letter edges mix green with the black behind them, so the green may
                // vary but red and blue stay zero.
                EXPECT_EQ(Red(c), 0u);
                EXPECT_EQ(Blue(c), 0u);
            }
        }
    EXPECT_GT(ink, 5u);
    EXPECT_EQ(outside, 0u);

    // Both texts are sent through a lost and reset round, and the shared sprite must be the same
    // object afterwards.
    renderer->OnDeviceLost();
    renderer->OnDeviceReset();
    delete first;
    EXPECT_EQ(teText::GetSharedSprite(), shared);
    delete second;
    EXPECT_EQ(teText::GetSharedSprite(), nullptr) << "the last text releases the sprite";
}

} // namespace
