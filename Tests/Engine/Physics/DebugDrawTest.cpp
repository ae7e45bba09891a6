/*
 * Checks the physics debug picture at two levels: as the batch of coloured vertices a world builds
 * from its bodies and contacts, and as pixels on a small Direct3D 9 device. The batch tests fill a
 * world, call Draw and turn the vertices into Line pairs with LinesOf, so that AreEdgesOf can
 * compare them with an expected outline. The device test puts primitives straight into the world's
 * store and reads the back buffer into system memory. The enable flag is static and shared by all
 * worlds, so the fixture turns it on before a test and off again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"

using namespace physics_test;

namespace
{
struct Line
{
    D3DXVECTOR2 a, b;
};

/// The lines of a batch; each is checked to be one line-list pair of the line colour with the
/// smaller x first.
std::vector<Line> LinesOf(const tePhysicsDebugBatch& batch)
{
    std::vector<Line> lines;
    EXPECT_EQ(batch.lines.size() % 2, 0u);
    // Testing i + 1 keeps an odd vertex count from reading past the end; the check above has
    // already failed the test by then.
    for (size_t i = 0; i + 1 < batch.lines.size(); i += 2)
    {
        const tePhysicsDebugVertex& p = batch.lines[i];
        const tePhysicsDebugVertex& q = batch.lines[i + 1];
        EXPECT_EQ(p.colour, tePhysicsDebugDraw::LineColour);
        EXPECT_EQ(q.colour, tePhysicsDebugDraw::LineColour);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(p.x, q.x);
        lines.push_back({D3DXVECTOR2(p.x, p.y), D3DXVECTOR2(q.x, q.y)});
    }
    return lines;
}

bool Near(const D3DXVECTOR2& p, const D3DXVECTOR2& q)
{
    // The tolerance is needed because outlines pass through sine and cosine, and 1.5707964f is
    // only close to a quarter turn.
    return std::fabs(p.x - q.x) < 1e-4f && std::fabs(p.y - q.y) < 1e-4f;
}

/// True when the lines are exactly the edges of the closed loop (in any order and direction).
bool AreEdgesOf(const std::vector<Line>& lines, const std::vector<D3DXVECTOR2>& loop)
{
    // Equal counts, together with each line being used once, mean that no surplus line can go
    // unnoticed.
    if (lines.size() != loop.size())
        return false;
    // A line that has matched one edge may not match another. A loop of two points has the edges
    // p-q and q-p, which therefore need two separate lines.
    std::vector<bool> used(lines.size(), false);
    for (size_t i = 0; i < loop.size(); ++i)
    {
        const D3DXVECTOR2& p = loop[i];
        // The modulo joins the last point back to the first.
        const D3DXVECTOR2& q = loop[(i + 1) % loop.size()];
        bool found = false;
        for (size_t j = 0; j < lines.size() && !found; ++j)
            if (!used[j] && ((Near(lines[j].a, p) && Near(lines[j].b, q)) || (Near(lines[j].a, q) && Near(lines[j].b, p))))
                used[j] = found = true;
        if (!found)
            return false;
    }
    return true;
}

class DebugDrawTest : public ::testing::Test
{
protected:
    tePhysicsWorld world{1000, 1000, 1000};
    void SetUp() override { tePhysicsDebugDraw::SetEnabled(true); }
    void TearDown() override { tePhysicsDebugDraw::SetEnabled(false); }
    // The null device lets the world rebuild its primitives without rendering them. The batch
    // belongs to the world's store, so tests copy the lines out with LinesOf before they draw
    // again.
    const tePhysicsDebugBatch& Draw()
    {
        world.DebugDraw(nullptr);
        return world.debugDraw.GetBatch();
    }
};

TEST(DebugLineTest, FirstEndHasTheSmallerX)
{
    // left and below share x = -1, so the upright line has no smaller end and shows how a tie is
    // settled.
    const D3DXVECTOR2 left(-1, 5), right(2, -3), below(-1, 0);
    const teDebugLine forward(left, right), backward(right, left), upright(left, below);
    EXPECT_TRUE(Near(forward.first, left) && Near(forward.second, right));
    EXPECT_TRUE(Near(backward.first, left) && Near(backward.second, right));
    // Equal x: the second given point comes first.
    EXPECT_TRUE(Near(upright.first, below) && Near(upright.second, left));
}

TEST_F(DebugDrawTest, CircleIsOutlinedBySixteenLinesOnItsRim)
{
    Add(world, MakeCircle(3.0f, -2.0f, 1.5f));
    const std::vector<Line> lines = LinesOf(Draw());
    ASSERT_EQ(lines.size(), 16u);
    std::vector<D3DXVECTOR2> rim;
    for (int i = 0; i < 16; ++i)
    {
        // Corner i lies i sixteenths of a turn round the rim: i = 4 gives a quarter turn and the
        // point (3, -0.5).
        const float t = float(i) * (1.0f / 16.0f) * 6.2831855f;
        rim.push_back(D3DXVECTOR2(3.0f + 1.5f * std::cos(t), -2.0f + 1.5f * std::sin(t)));
    }
    EXPECT_TRUE(AreEdgesOf(lines, rim));
    EXPECT_TRUE(Draw().triangles.empty()) << "no contacts yet";
}

TEST_F(DebugDrawTest, PolygonIsOutlinedByItsWorldEdgesAndASegmentTwice)
{
    // A 2 x 1 box at (1, 1) turned by 90 degrees: corners at (1 +- 0.5, 1 +- 1).
    Add(world, MakeBox(1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.5707964f));
    std::vector<Line> lines = LinesOf(Draw());
    // The local corner (1, 0.5) turns to (-0.5, 1) and, moved by the centre (1, 1), lands on (0.5,
    // 2).
    EXPECT_TRUE(AreEdgesOf(lines, {{1.5f, 2.0f}, {0.5f, 2.0f}, {0.5f, 0.0f}, {1.5f, 0.0f}}));

    // The outline of a two-point shape runs there and back, so the segment adds two lines to the
    // box's four. It is given from x = 10 to x = 4, yet both lines must start at 4.
    world.CreateSegmentBody(D3DXVECTOR2(10, 3), D3DXVECTOR2(4, 3), 0.5f, 0.5f, 1);
    lines = LinesOf(Draw());
    ASSERT_EQ(lines.size(), 6u) << "rebuilt, not added to";
    // Lines follow the order in which bodies were added, so 0 to 3 are the box's and 4 and 5 the
    // segment's.
    for (size_t i = 4; i < 6; ++i)
        EXPECT_TRUE(Near(lines[i].a, D3DXVECTOR2(4, 3)) && Near(lines[i].b, D3DXVECTOR2(10, 3)));
}

TEST_F(DebugDrawTest, ContactsAreRedSquaresAndJointsAddNothing)
{
    world.gravity = D3DXVECTOR2(0, -10);
    world.CreateBoxBody(D3DXVECTOR2(-5, -1), D3DXVECTOR2(5, 0), 0.5f, 0.5f, 0.0f, 1)->CollisionFlags = ~0u;
    // The centre is 0.45 above the ground's top with a radius of 0.5, so the ball starts 0.05 deep
    // and the first step finds its contact. The box's lower edge is at 2.5, clear of both, which
    // keeps the count at one.
    teRigidBody* ball = Add(world, MakeCircle(0.0f, 0.45f, 0.5f));
    teRigidBody* box = Add(world, MakeBox(3.0f, 3.0f, 0.5f, 0.5f));
    world.CreateJoint(ball, box, D3DXVECTOR2(1.5f, 1.5f));
    world.Step(0.016666668f);
    ASSERT_EQ(world.contactManager.ContactCount(), 1u);
    const D3DXVECTOR2 contact = world.contactManager.lists[0].contacts[0].point;

    const tePhysicsDebugBatch& batch = Draw();
    EXPECT_EQ(LinesOf(batch).size(), 4u + 16u + 4u) << "ground, ball, box; the joint is not drawn";
    // One contact is one square, made of two triangles with three vertices each.
    ASSERT_EQ(batch.triangles.size(), 6u);
    // The bounds start inside out so that the first vertex replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const tePhysicsDebugVertex& v : batch.triangles)
    {
        EXPECT_EQ(v.colour, tePhysicsDebugDraw::PointColour);
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, contact.x - 0.1f, 1e-5f);
    EXPECT_NEAR(maxX, contact.x + 0.1f, 1e-5f);
    EXPECT_NEAR(minY, contact.y - 0.1f, 1e-5f);
    EXPECT_NEAR(maxY, contact.y + 0.1f, 1e-5f);
}

TEST_F(DebugDrawTest, FlagOffKeepsTheLastPictureAndTheConsoleCommandSetsIt)
{
    Add(world, MakeBox(0.0f, 0.0f, 0.5f, 0.5f));
    Draw();
    ASSERT_EQ(world.debugDraw.primitives.size(), 4u);
    Add(world, MakeBox(5.0f, 0.0f, 0.5f, 0.5f));
    tePhysicsDebugDraw::SetEnabled(false);
    Draw();
    EXPECT_EQ(world.debugDraw.primitives.size(), 4u) << "not rebuilt while off";

    // The hook is in place from the start.
    teCommandInterpreter console;
    // The cases run in order on one shared flag. "ON" can only show that the flag is left alone
    // because the case before it has already set it to true.
    struct Case
    {
        const char* line;
        bool on;
    } cases[] = {{"DebugPhysics on", true}, {"DebugPhysics off", false}, {"DebugPhysics true", true},
                 {"DebugPhysics ON", true} /* not a word it knows: unchanged */, {"DebugPhysics false", false}};
    for (const Case& k : cases)
    {
        console.Parse(k.line);
        // Execute also returns 0 for the unknown word, so its result does not tell whether the
        // flag changed.
        ASSERT_EQ(console.Execute(), 0);
        EXPECT_EQ(tePhysicsDebugDraw::IsEnabled(), k.on) << k.line;
    }
    console.Parse("DebugPhysics on");
    console.Execute();
    world.DebugDraw(); // no renderer: built, not drawn
    // The second box was added while drawing was off; its four edges appear only with this
    // rebuild, giving 4 + 4.
    EXPECT_EQ(world.debugDraw.primitives.size(), 8u);
}

// --- Drawing through a device ---------------------------------------------------------------

LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

/// A 64 x 64 device with identity view and projection: world (x, y) in [-1, 1] fills the screen.
class DebugDrawDeviceTest : public DebugDrawTest
{
protected:
    static constexpr UINT kSize = 64;
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    void SetUp() override
    {
        DebugDrawTest::SetUp();
        // A window class name can be registered only once per process, so the flag has to outlive
        // the fixture. It is set after the check, which means a failed registration is tried again
        // by the next test.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = TestProc;
            wc.lpszClassName = L"Physics Debug Draw Test";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        window = CreateWindowExW(0, L"Physics Debug Draw Test", L"test", WS_POPUP, 0, 0, kSize, kSize, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = params.BackBufferHeight = kSize;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &device),
                  D3D_OK);
        // No depth buffer is requested in the parameters above, so nothing may depend on a depth
        // test.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    // Releases in the reverse order of creation: device, Direct3D object, window. It also runs
    // when an ASSERT has ended SetUp early, which is why the members start as null.
    void TearDown() override
    {
        SAFE_RELEASE(device);
        SAFE_RELEASE(d3d);
        if (window)
            DestroyWindow(window);
        DebugDrawTest::TearDown();
    }
    // Copies the back buffer into kSize * kSize pixels, top row first. GetRenderTargetData needs a
    // system-memory target of the same size and format, hence the matching surface. It must be
    // called before any Present, because the discard swap effect does not keep the contents.
    std::vector<uint32_t> ReadBack()
    {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> pixels(kSize * kSize);
        // Rows are copied singly because Pitch may be larger than the 64 * 4 = 256 bytes of a row.
        for (UINT y = 0; y < kSize; ++y)
            memcpy(&pixels[y * kSize], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSize * 4);
        copy->UnlockRect();
        copy->Release();
        // GetBackBuffer added a reference, which would keep the surface alive if it were not given
        // back.
        back->Release();
        return pixels;
    }
};

TEST_F(DebugDrawDeviceTest, LinesAndPointsReachTheScreenAndStatesComeBack)
{
    // A vertical line at x = -0.5 and a point at (0.5, 0).
    tePhysicsDebugDraw& store = world.debugDraw;
    // The primitives go in directly and DrawAll is called on the store, since world.DebugDraw
    // would rebuild the picture from the world's bodies, of which there are none.
    store.AddLine(D3DXVECTOR2(-0.5f, -0.75f), D3DXVECTOR2(-0.5f, 0.75f));
    store.AddPoint(D3DXVECTOR2(0.5f, 0.0f));

    // Vertex format, cull mode and world matrix get values that differ from the device defaults,
    // so a reset to defaults would not pass for a restore.
    const DWORD fvfBefore = D3DFVF_XYZ | D3DFVF_TEX1;
    device->SetFVF(fvfBefore);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    D3DMATRIX shifted = {};
    shifted.m[0][0] = shifted.m[1][1] = shifted.m[2][2] = shifted.m[3][3] = 1.0f;
    // With this shift in effect the line would land at x = 6.5, off the screen. The pixel checks
    // therefore also show that drawing does not use the caller's world matrix.
    shifted.m[3][0] = 7.0f;
    device->SetTransform(D3DTS_WORLD, &shifted);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    store.DrawAll(device);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();

    // The top byte of an X8R8G8B8 pixel carries no colour, so it is masked off before comparing.
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + size_t(x)] & 0x00FFFFFFu; };
    // x = -0.5 is pixel column 16; y 0 is row 32 (y grows down on the screen).
    bool lineFound = false;
    // (-0.5 + 1) * 32 = 16; the column next to it is accepted too, so the test does not hang on
    // how the line is rounded to pixels.
    for (int x = 15; x <= 16; ++x)
        lineFound = lineFound || at(x, 32) == (tePhysicsDebugDraw::LineColour & 0x00FFFFFFu);
    EXPECT_TRUE(lineFound);
    EXPECT_EQ(at(16, 4), 0u) << "the segment ends at y 0.75 (row 8)";
    // The point's square spans x 0.4 .. 0.6 (columns 44 .. 51) and y -0.1 .. 0.1.
    EXPECT_EQ(at(48, 32), tePhysicsDebugDraw::PointColour & 0x00FFFFFFu);
    // Column 56 is x = 0.75, right of the square, and column 32 is x = 0, between line and point;
    // both must still be black.
    EXPECT_EQ(at(56, 32), 0u);
    EXPECT_EQ(at(32, 32), 0u);

    DWORD fvf = 0, cull = 0;
    D3DMATRIX worldMatrix;
    device->GetFVF(&fvf);
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    device->GetTransform(D3DTS_WORLD, &worldMatrix);
    EXPECT_EQ(fvf, fvfBefore);
    EXPECT_EQ(cull, DWORD(D3DCULL_CW));
    EXPECT_EQ(worldMatrix.m[3][0], 7.0f);
}
} // namespace
