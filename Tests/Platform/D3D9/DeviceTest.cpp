// The Direct3D 9 device over GL, rendering for real on the offscreen driver: clears, draws in
// Direct3D's conventions (y down, clockwise front faces, row-vector matrices, pixel centres),
// textures, render targets and read-back, the state mirror and the emulated device loss.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Thread.h"
#include "Platform/Win32/Window.h"

namespace
{
// Drives the device through its public interface and judges it by pixels copied into system
// memory, by returned codes and by counters. The fixture builds a window, a Direct3D object and a
// device for each test, and takes them down again with a count of live objects, so a test has to
// unbind and release what it made. The usual path is to clear, set states, draw a quad from caller
// memory or from buffers, read the target back and probe single pixels on both sides of an edge.
// The vertex structs and their format constants describe the same bytes and have to change
// together.
constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Members follow the order Direct3D fixes for this format: position with rhw, then diffuse, then
// texture coordinates, 16 + 4 + 8 = 28 bytes. The struct size is passed as the stride, so an added
// or moved member needs a matching change in kScreenFVF.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// XYZRHW marks positions that are already in pixels, so the world, view and projection matrices do
// not touch them.
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

/// A vertex shader that hands the position on as the clip-space position.
const char* const kPositionVS = R"(#version 330 core
in vec4 te_Position;
void main() { gl_Position = vec4(te_Position.xyz, 1.0); }
)";

// 12 bytes of position and 4 of colour, matching kWorldFVF. These positions go through the
// matrices or a vertex shader, unlike those of ScreenVertex.
struct WorldVertex
{
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kWorldFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// GoogleTest makes a new fixture object for each test, so states, bindings and counters start from
// a new device and tests do not depend on their order.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window class belongs to the process while the fixture is rebuilt per test.
        // Registering the same name twice fails, so a static flag lets it happen once, and it is
        // set only after success.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = TestProc;
            wc.lpszClassName = L"D3D9 Test";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        // Taken before the first Direct3D object is made, so that TearDown compares with a count
        // that includes neither the device nor anything a test creates.
        m_liveBefore = TeD3DLiveObjectCount();
        m_window = CreateWindowExW(0, L"D3D9 Test", L"test", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        // Zeroed first, so the fields not named below hold zero. The structure stays in the
        // fixture because the device-loss test resets with it.
        m_params = {};
        m_params.BackBufferWidth = kWidth;
        m_params.BackBufferHeight = kHeight;
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_params.BackBufferCount = 1;
        m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_params.hDeviceWindow = m_window;
        m_params.Windowed = TRUE;
        m_params.EnableAutoDepthStencil = TRUE;
        m_params.AutoDepthStencilFormat = D3DFMT_D24S8;
        m_params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        // The multithreaded flag is needed by the test that creates resources on a second thread.
        ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &m_params,
                                      &m_device),
                  D3D_OK);
        // Direct3D starts with counter-clockwise culling, and with depth testing on when there is
        // an automatic depth buffer. Both are turned off so that a test about something else need
        // not care about winding or depth; tests of these two states set them again.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }

    // Releases in the reverse order of creation, device before Direct3D object before window. The
    // count comes last: a texture, buffer or surface that a test forgot to release then shows up
    // as a failure of that test.
    void TearDown() override
    {
        SAFE_RELEASE(m_device);
        SAFE_RELEASE(m_d3d);
        DestroyWindow(m_window);
        EXPECT_EQ(TeD3DLiveObjectCount(), m_liveBefore) << "device objects left alive";
    }

    /// The pixels of a render target, top row first, as 0xAARRGGBB.
    std::vector<uint32_t> ReadBack(IDirect3DSurface9* target)
    {
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        // GetRenderTargetData copies only into a system-memory surface of the same size and
        // format, so the copy is created from the target's own description.
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                        &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(m_device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Packed without gaps: pixel (x, y) is at y * width + x. Four bytes per pixel are assumed,
        // which holds for the X8R8G8B8 and A8R8G8B8 targets used here.
        std::vector<uint32_t> pixels(desc.Width * desc.Height);
        // Rows are copied one at a time because Pitch, the distance in bytes between rows of the
        // surface, may be larger than width * 4.
        for (UINT y = 0; y < desc.Height; ++y)
            memcpy(&pixels[y * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
        copy->UnlockRect();
        copy->Release();
        return pixels;
    }

    // Reads the swap chain's back buffer whatever render target is set at the moment.
    // GetBackBuffer adds a reference, which is given back here.
    std::vector<uint32_t> ReadBackBuffer()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        std::vector<uint32_t> pixels = ReadBack(back);
        back->Release();
        return pixels;
    }

    // The width has to be that of the surface that was read, not of the screen. In a 16 x 16
    // target, pixel (15, 15) is entry 255; with the default of 64 the index would be 975, past the
    // end of its 256 entries.
    static uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y, UINT width = kWidth)
    {
        return pixels[y * width + x];
    }

    /// The corners of a quad in pixels from (x0, y0) to (x1, y1), in the order of a clockwise
    /// strip (top left, top right, bottom left, bottom right), on pixel centres.
    static std::array<ScreenVertex, 4> ScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        // Direct3D 9 puts pixel centres on whole coordinates, so edges are moved back by half a
        // pixel. A quad from 0 to 10 runs from -0.5 to 9.5 and covers the centres 0 to 9, ten
        // pixels, with no centre on an edge.
        return {{{x0 - 0.5f, y0 - 0.5f, 0.f, 1.f, color, 0.f, 0.f},
                 {x1 - 0.5f, y0 - 0.5f, 0.f, 1.f, color, 1.f, 0.f},
                 {x0 - 0.5f, y1 - 0.5f, 0.f, 1.f, color, 0.f, 1.f},
                 {x1 - 0.5f, y1 - 0.5f, 0.f, 1.f, color, 1.f, 1.f}}};
    }

    /// A quad in pixels from (x0, y0) to (x1, y1), drawn as a clockwise strip.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        // Sets the vertex format itself, so it works after any other draw, but it leaves
        // kScreenFVF set. A caller that goes on with WorldVertex has to set kWorldFVF again. Four
        // strip vertices make the two triangles.
        const std::array<ScreenVertex, 4> v = ScreenQuad(x0, y0, x1, y1, color);
        m_device->SetFVF(kScreenFVF);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v.data(), sizeof(ScreenVertex)), D3D_OK);
    }

    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_params;
    int m_liveBefore = 0;
};

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kBlack = 0xFF000000;
} // namespace

TEST_F(DeviceTest, ClearFillsTheViewportAndPresentShowsIt)
{
    // The viewport still spans the whole back buffer, so this paints everything red as the
    // background for the smaller clear.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.f, 0), D3D_OK);
    // Covers columns 16 to 23 and rows 8 to 15. A clear without rectangles is limited to the
    // viewport, so the green one below fills just these 64 pixels.
    D3DVIEWPORT9 vp = {16, 8, 8, 8, 0.f, 1.f};
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0), D3D_OK);
    // Read before Present, because the discard swap effect leaves the back buffer's contents
    // undefined afterwards.
    std::vector<uint32_t> px = ReadBackBuffer();
    // The first and last pixels inside are green, and the neighbours one step outside on the left,
    // top, right and bottom are still red. A viewport off by one pixel or flipped vertically fails
    // here.
    EXPECT_EQ(At(px, 16, 8), kGreen);
    EXPECT_EQ(At(px, 23, 15), kGreen);
    EXPECT_EQ(At(px, 15, 8), kRed);
    EXPECT_EQ(At(px, 16, 7), kRed);
    EXPECT_EQ(At(px, 24, 15), kRed);
    EXPECT_EQ(At(px, 23, 16), kRed);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, PreTransformedQuadCoversExactlyItsPixelsFromTheTop)
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    DrawScreenQuad(0.f, 0.f, 10.f, 4.f, kGreen);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    std::vector<uint32_t> px = ReadBackBuffer();
    EXPECT_EQ(At(px, 0, 0), kGreen) << "row 0 of the read-back is the top of the screen";
    // The last pixel covered by the 10 x 4 quad; the next column and the next row, probed below,
    // keep the clear colour.
    EXPECT_EQ(At(px, 9, 3), kGreen);
    EXPECT_EQ(At(px, 10, 0), kBlack);
    EXPECT_EQ(At(px, 0, 4), kBlack);
    // With the image upside down the quad would lie in rows 44 to 47 and this pixel would be
    // green.
    EXPECT_EQ(At(px, 0, kHeight - 1), kBlack);
}

TEST_F(DeviceTest, CullModesFollowDirect3DWinding)
{
    // The winding as seen on the screen, the cull mode, and whether the triangle has to appear.
    struct Case
    {
        bool clockwise;
        DWORD cull;
        bool drawn;
    };
    // A cull mode names the winding that is thrown away: D3DCULL_CCW drops counter-clockwise
    // triangles, so the clockwise one stays. Each winding is tried against both modes, and
    // D3DCULL_NONE shows that a counter-clockwise one is drawn when nothing is culled.
    const Case cases[] = {
        {true, D3DCULL_CCW, true},  {true, D3DCULL_CW, false},  {false, D3DCULL_CCW, false},
        {false, D3DCULL_CW, true},  {false, D3DCULL_NONE, true},
    };
    for (const Case& c : cases)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, c.cull);
        // On screen (y down): (0,0) -> (32,0) -> (0,32) runs clockwise.
        ScreenVertex cw[3] = {{0, 0, 0, 1, kGreen, 0, 0}, {32, 0, 0, 1, kGreen, 0, 0}, {0, 32, 0, 1, kGreen, 0, 0}};
        // Exchanging the last two corners reverses the winding while covering the same pixels, so
        // one probe serves both windings.
        if (!c.clockwise)
            std::swap(cw[1], cw[2]);
        m_device->SetFVF(kScreenFVF);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
        std::vector<uint32_t> px = ReadBackBuffer();
        // Pixel (4, 4) lies well inside the triangle, whose long edge runs along x + y = 32, so
        // edge rules play no part in the result.
        EXPECT_EQ(At(px, 4, 4) == kGreen, c.drawn) << "clockwise " << c.clockwise << " cull " << c.cull;
    }
}

TEST_F(DeviceTest, WorldTransformIsARowVectorMatrix)
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    // The left half of clip space, moved right by one unit through the world matrix's fourth row.
    WorldVertex quad[4] = {{-1.f, 1.f, 0.5f, kBlue}, {0.f, 1.f, 0.5f, kBlue}, {-1.f, -1.f, 0.5f, kBlue},
                           {0.f, -1.f, 0.5f, kBlue}};
    // View and projection keep their identity defaults, so the world matrix alone decides where
    // the quad lands in clip space.
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.f;
    // With a row vector times the matrix, _41 is added to x: -1 becomes 0 and 0 becomes 1, which
    // is the right half of the screen. Read as a column-vector matrix, the same element would go
    // into w and not shift x.
    world._41 = 1.f;
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetFVF(kWorldFVF);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
    std::vector<uint32_t> px = ReadBackBuffer();
    // Column 16 is where the quad would be without the move and has to stay black; columns 48 and
    // 63 are in its new place.
    EXPECT_EQ(At(px, kWidth / 4, kHeight / 2), kBlack);
    EXPECT_EQ(At(px, kWidth * 3 / 4, kHeight / 2), kBlue);
    EXPECT_EQ(At(px, kWidth - 1, 0), kBlue);
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurface)
{
    // The fixture switched depth testing off, so it is turned on here, and the depth buffer is
    // cleared to 1, the farthest value, along with the colour.
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
    ScreenVertex near[4] = {{0, 0, 0.2f, 1, kRed, 0, 0}, {64, 0, 0.2f, 1, kRed, 0, 0}, {0, 48, 0.2f, 1, kRed, 0, 0},
                            {64, 48, 0.2f, 1, kRed, 0, 0}};
    ScreenVertex far[4] = {{0, 0, 0.6f, 1, kGreen, 0, 0}, {64, 0, 0.6f, 1, kGreen, 0, 0},
                           {0, 48, 0.6f, 1, kGreen, 0, 0}, {64, 48, 0.6f, 1, kGreen, 0, 0}};
    m_device->SetFVF(kScreenFVF);
    // The nearer quad is drawn first. Without a working depth test the later green one would
    // simply paint over it; with the default LESSEQUAL, 0.6 fails against the stored 0.2 and red
    // stays.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(ScreenVertex));
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof(ScreenVertex));
    EXPECT_EQ(At(ReadBackBuffer(), 10, 10), kRed);
}

TEST_F(DeviceTest, TextureStageZeroModulatesTheDiffuseColour)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* row0 = static_cast<uint32_t*>(locked.pBits);
    // The second row is found through Pitch in bytes, since a row may take more than the 8 bytes
    // of its two texels.
    auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    row0[0] = kRed;
    row0[1] = kGreen;
    row1[0] = kBlue;
    row1[1] = 0xFFFFFFFF;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    // Modulating multiplies each channel: red and green texels pass unchanged because those
    // diffuse channels are full, the blue texel becomes about 0x80, and the white one becomes
    // yellow with a half blue.
    DrawScreenQuad(0.f, 0.f, 64.f, 48.f, 0xFFFFFF80); // blue halved
    std::vector<uint32_t> px = ReadBackBuffer();
    // Each texel covers a quarter of the screen, 32 x 24 pixels, and the probes sit near the four
    // corners, away from where two texels meet.
    EXPECT_EQ(At(px, 2, 2), kRed) << "texel (0, 0) is the top left";
    EXPECT_EQ(At(px, 60, 2), kGreen);
    uint32_t bottomLeft = At(px, 2, 45);
    // Red and green have to be exactly zero, while blue may be one step off 0x80 because of
    // rounding in the multiplication.
    EXPECT_EQ(bottomLeft & 0x00FFFF00u, 0u);
    EXPECT_NEAR(static_cast<int>(bottomLeft & 0xFF), 0x80, 1);
    EXPECT_EQ(At(px, 60, 45) & 0x00FFFF00u, 0x00FFFF00u);
    // In Direct3D a bound texture stays referenced by the device, so it is unbound before the test
    // drops its own reference.
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DeviceTest, AlphaTestDropsFragmentsAtOrBelowTheReference)
{
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAREF, 4);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // No texture is bound in this test, so the texture argument has to count as one for the
    // product to remain the vertex alpha. Otherwise an alpha of 5 would not stay above the
    // reference.
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    // The values sit on both sides of the reference 4. GREATER is strict, so 4 itself is dropped
    // and 5 is the first to be drawn.
    const struct
    {
        DWORD alpha;
        bool drawn;
    } cases[] = {{3, false}, {4, false}, {5, true}, {255, true}};
    for (const auto& c : cases)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
        // The alpha goes into the top byte, so 5 gives 0x0500FF00. Blending is off by default, so
        // a fragment that passes writes full green however small its alpha is.
        DrawScreenQuad(0.f, 0.f, 8.f, 8.f, (c.alpha << 24) | 0x00FF00u);
        // The top byte is masked out because the back buffer format, X8R8G8B8, has no alpha.
        EXPECT_EQ((At(ReadBackBuffer(), 2, 2) & 0x00FFFFFFu) == 0x00FF00u, c.drawn) << "alpha " << c.alpha;
    }
}

TEST_F(DeviceTest, RenderTargetTextureRoundTrip)
{
    IDirect3DTexture9* target = nullptr;
    // Render targets have to be in the default pool; the managed pool used for ordinary textures
    // here does not allow them.
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                      nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    // Keeps the current target with a reference of its own, so it can be set again after the
    // drawing into the texture.
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);

    ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 vp;
    m_device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 16u) << "a new target resets the viewport to its size";
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.f, 0);
    // Covers the left 8 of 16 columns, so one probe shows the draw and the other shows what the
    // clear left.
    DrawScreenQuad(0.f, 0.f, 8.f, 16.f, kRed);
    std::vector<uint32_t> rt = ReadBack(surface);
    EXPECT_EQ(At(rt, 0, 0, 16), kRed);
    EXPECT_EQ(At(rt, 15, 15, 16), kBlue);

    // Drawn back into the back buffer through the texture.
    ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
    // Bound only after the back buffer is the target again, since sampling a texture that is being
    // rendered to gives undefined results.
    m_device->SetTexture(0, target);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    // The 16 x 16 texture is stretched over 64 x 48 pixels, so its red columns 0 to 7 land on
    // screen columns 0 to 31. White vertices leave the texture's colours unchanged under the
    // default modulate.
    DrawScreenQuad(0.f, 0.f, 64.f, 48.f, 0xFFFFFFFF);
    std::vector<uint32_t> px = ReadBackBuffer();
    EXPECT_EQ(At(px, 4, 4), kRed);
    EXPECT_EQ(At(px, 60, 40), kBlue);

    // And copied with StretchRect into a stand-alone render target.
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &copy, nullptr),
              D3D_OK);
    // Null rectangles mean the whole surface on both sides, and here sizes and formats are equal,
    // so it is a copy without scaling.
    ASSERT_EQ(m_device->StretchRect(surface, nullptr, copy, nullptr, D3DTEXF_POINT), D3D_OK);
    std::vector<uint32_t> copied = ReadBack(copy);
    EXPECT_EQ(At(copied, 0, 0, 16), kRed);
    EXPECT_EQ(At(copied, 15, 0, 16), kBlue);

    m_device->SetTexture(0, nullptr);
    copy->Release();
    back->Release();
    surface->Release();
    target->Release();
}

TEST_F(DeviceTest, ShadersWriteFourTargetsAtOnce)
{
    // Each output takes its own constant register, so a target that receives another output's
    // colour is recognised by the colour.
    static const char* ps = R"(#version 330 core
uniform vec4 te_PSConst[224];
out vec4 te_FragColor;
out vec4 te_FragColor1;
out vec4 te_FragColor2;
out vec4 te_FragColor3;
void main() { te_FragColor = te_PSConst[0]; te_FragColor1 = te_PSConst[1]; te_FragColor2 = te_PSConst[2];
              te_FragColor3 = te_PSConst[3]; }
)";
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    // The device is given GLSL text; the cast only fits the interface, which takes a pointer to
    // DWORD tokens.
    ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(kPositionVS), &vertexShader), D3D_OK);
    ASSERT_EQ(m_device->CreatePixelShader(reinterpret_cast<const DWORD*>(ps), &pixelShader), D3D_OK);
    // The text uses an undeclared name and cannot compile. Creation has to report this and leave
    // the pointer null, so that there is nothing to release.
    IDirect3DPixelShader9* broken = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(reinterpret_cast<const DWORD*>("#version 330 core\nvoid main() { x; }"),
                                          &broken),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(broken, nullptr);

    IDirect3DTexture9* targets[4] = {};
    IDirect3DSurface9* surfaces[4] = {};
    // The texture and its level 0 surface are held by separate references, and both are released
    // at the end of the test. The four targets share one size and format.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          &targets[i], nullptr),
                  D3D_OK);
        targets[i]->GetSurfaceLevel(0, &surfaces[i]);
        ASSERT_EQ(m_device->SetRenderTarget(i, surfaces[i]), D3D_OK);
    }
    // Slots run from 0 to 3, in line with the four simultaneous targets reported in the device
    // caps. The refused call has to leave slot 0 as it is, which the colour checks below would
    // show.
    EXPECT_EQ(m_device->SetRenderTarget(4, surfaces[0]), D3DERR_INVALIDCALL);
    // Four floats per register: red, green, blue and white, in the order of the targets.
    const float colours[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    m_device->SetPixelShaderConstantF(0, colours, 4);
    m_device->SetVertexShader(vertexShader);
    m_device->SetPixelShader(pixelShader);
    // The corners of clip space, handed on unchanged by kPositionVS, so the quad fills each 8 x 8
    // target. The vertex colours are zero and play no part, as the pixel shader reads only
    // constants.
    WorldVertex quad[4] = {{-1, 1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, -1, 0, 0}};
    m_device->SetFVF(kWorldFVF);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
    const D3DCOLOR expected[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(ReadBack(surfaces[i]), 3, 3, 8), expected[i]) << "target " << i;

    // A draw whose pixel stage writes only the first colour (here the fixed-function one, as a
    // screen quad drawn into the four targets) leaves the other targets as they were, every
    // time, and the next four-target shader writes all four again.
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    for (int draw = 0; draw < 2; ++draw)
    {
        DrawScreenQuad(0.f, 0.f, 8.f, 8.f, kBlack);
        EXPECT_EQ(At(ReadBack(surfaces[0]), 3, 3, 8), kBlack);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(At(ReadBack(surfaces[i]), 3, 3, 8), expected[i]) << "target " << i << ", draw " << draw;
    }
    // Blue, red, green and black. Each differs from what its target holds by now, so a target that
    // was not written again cannot pass by chance.
    const float others[16] = {0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
    m_device->SetPixelShaderConstantF(0, others, 4);
    m_device->SetVertexShader(vertexShader);
    m_device->SetPixelShader(pixelShader);
    // DrawScreenQuad left its own vertex format set, which does not fit the stride and layout of
    // WorldVertex.
    m_device->SetFVF(kWorldFVF);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
    const D3DCOLOR rewritten[4] = {kBlue, kRed, kGreen, kBlack};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(ReadBack(surfaces[i]), 3, 3, 8), rewritten[i]) << "target " << i;

    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Slot 0 goes back to the back buffer because it cannot be set to null; the other three can.
    // After this the surfaces are no longer in use by the device and can be released.
    m_device->SetRenderTarget(0, back);
    back->Release();
    for (int i = 1; i < 4; ++i)
        m_device->SetRenderTarget(i, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        surfaces[i]->Release();
        targets[i]->Release();
    }
    vertexShader->Release();
    pixelShader->Release();
}

TEST_F(DeviceTest, IndexedDrawFromBuffersUsesTheBaseVertex)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Room for two quads of four vertices. Only the second is meant to be drawn, so the first
    // serves to expose a draw that ignores the base vertex.
    ASSERT_EQ(m_device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFVF, D3DPOOL_MANAGED,
                                           &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                          nullptr),
              D3D_OK);
    ScreenVertex* v = nullptr;
    // An offset and size of zero lock the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
    // Vertices 0-3: a quad on the left (never drawn); 4-7: a quad on the right.
    for (int q = 0; q < 2; ++q)
    {
        float x0 = q == 0 ? 0.f : 32.f;
        D3DCOLOR c = q == 0 ? kRed : kGreen;
        v[q * 4 + 0] = {x0, 0, 0, 1, c, 0, 0};
        v[q * 4 + 1] = {x0 + 32, 0, 0, 1, c, 0, 0};
        v[q * 4 + 2] = {x0, 48, 0, 1, c, 0, 0};
        v[q * 4 + 3] = {x0 + 32, 48, 0, 1, c, 0, 0};
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    WORD* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
    // The indices name only vertices 0 to 3, and both triangles have the same winding. The base
    // vertex of the draw moves them on to 4 to 7.
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    memcpy(idx, indices, sizeof indices);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    m_device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    m_device->SetIndices(ib);
    m_device->SetFVF(kScreenFVF);
    // The arguments after the type are base vertex 4, lowest index 0, 4 vertices, first index 0
    // and 2 triangles. Index 3 therefore fetches vertex 4 + 3 = 7.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    std::vector<uint32_t> px = ReadBackBuffer();
    // Black here means the red left quad was not used; without the base vertex this pixel would be
    // red and the right half black.
    EXPECT_EQ(At(px, 8, 8), kBlack);
    EXPECT_EQ(At(px, 40, 8), kGreen);
    // Buffers are unbound before release, as the device may otherwise still hold them when the
    // live objects are counted.
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(DeviceTest, StatesReadBackWhatWasSetAndStartAtDirect3DDefaults)
{
    DWORD value = 0;
    // The cull mode and the depth enable are left out of this table because SetUp has already
    // changed both.
    const struct
    {
        D3DRENDERSTATETYPE state;
        DWORD initial;
    } defaults[] = {{D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                    {D3DRS_COLORWRITEENABLE, 0xF},        {D3DRS_LIGHTING, TRUE},
                    {D3DRS_STENCILMASK, 0xFFFFFFFF},      {D3DRS_ZWRITEENABLE, TRUE}};
    for (const auto& d : defaults)
    {
        ASSERT_EQ(m_device->GetRenderState(d.state, &value), D3D_OK);
        EXPECT_EQ(value, d.initial) << "state " << d.state;
        // 7 differs from each default in the table, so reading it back proves that the value was
        // stored. It is not a sensible value for some of these states, but this test draws nothing
        // with them.
        ASSERT_EQ(m_device->SetRenderState(d.state, 7), D3D_OK);
        m_device->GetRenderState(d.state, &value);
        EXPECT_EQ(value, 7u);
    }
    // The count is one past the accepted state numbers and has to be refused; the sampler count is
    // tried in the same way below.
    EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(TE_D3DRS_COUNT), 0), D3DERR_INVALIDCALL);

    m_device->GetSamplerState(3, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
    m_device->SetSamplerState(3, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    m_device->GetSamplerState(3, D3DSAMP_MIPFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(m_device->SetSamplerState(TE_D3D_MAX_SAMPLERS, D3DSAMP_MIPFILTER, 0), D3DERR_INVALIDCALL);

    // Only stage 0 is active at the start. Stage 1 is disabled, which ends the chain of texture
    // stages there.
    m_device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    m_device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));

    D3DMATRIX m;
    // A transform starts as the identity: one on the diagonal and no translation in the fourth
    // row.
    m_device->GetTransform(D3DTS_VIEW, &m);
    EXPECT_EQ(m._11, 1.f);
    EXPECT_EQ(m._41, 0.f);
    m._41 = 3.f;
    m_device->SetTransform(D3DTS_VIEW, &m);
    D3DMATRIX back;
    m_device->GetTransform(D3DTS_VIEW, &back);
    EXPECT_EQ(back._41, 3.f);
}

TEST_F(DeviceTest, ForcedLossGoesThroughLostNotResetAndReset)
{
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    // Set to something other than its default, so that reading 0 after the reset shows that the
    // states were really brought back.
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0x123456);
    TeD3DForceDeviceLost(m_device);
    // The order of these two calls matters: the first query after the loss reports a lost device,
    // and the next one reports that it is ready to be reset.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Presenting still answers with the lost code although the device can already be reset.
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // Makes one reset fail. The second one below goes through without anything being undone.
    TeD3DFailNextReset(m_device);
    EXPECT_EQ(m_device->Reset(&m_params), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a failed reset stays not-reset";

    // A copy, so the fixture's parameters keep their size. One side grows and the other shrinks,
    // which shows that both are taken from the new parameters.
    D3DPRESENT_PARAMETERS bigger = m_params;
    bigger.BackBufferWidth = 80;
    bigger.BackBufferHeight = 40;
    ASSERT_EQ(m_device->Reset(&bigger), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    DWORD fog = 1;
    m_device->GetRenderState(D3DRS_FOGCOLOR, &fog);
    EXPECT_EQ(fog, 0u) << "reset brings states back to their defaults";
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 80u);
    EXPECT_EQ(desc.Height, 40u);
    back->Release();
    // The reset also undid what SetUp had set, so depth testing is switched off again.
    m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0);
    std::vector<uint32_t> px = ReadBackBuffer();
    // ReadBack takes the size from the surface, hence 80 * 40 = 3200 entries. The last one is the
    // bottom right pixel; At with its default width of 64 would address the wrong place here.
    EXPECT_EQ(px.size(), 80u * 40u);
    EXPECT_EQ(px.back(), kGreen);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, DirectObjectReportsModesAndRefusesBadCalls)
{
    UINT count = m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    D3DDISPLAYMODE mode;
    // Valid mode indices run from 0 to count - 1; the call after the loop passes count itself and
    // has to be refused.
    for (UINT i = 0; i < count; ++i)
    {
        ASSERT_EQ(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        EXPECT_GT(mode.Width, 0u);
        EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    }
    EXPECT_EQ(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_R5G6B5), 0u);
    EXPECT_EQ(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE), D3D_OK);
    D3DCAPS9 caps;
    ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.NumSimultaneousRTs, 4u);

    IDirect3DTexture9* texture = nullptr;
    // A zero width and then an unknown format: both are refused at creation, so texture owns
    // nothing and needs no release.
    EXPECT_EQ(m_device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    // A device needs a first colour target at all times, so slot 0 cannot be cleared.
    EXPECT_EQ(m_device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // No scene was begun in this test, so there is none to end.
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    // Takes away the vertex format, without which the device cannot interpret the bytes passed to
    // the draw.
    m_device->SetFVF(0);
    ScreenVertex v[3] = {};
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3DERR_INVALIDCALL)
        << "a draw without a vertex format";

    // Takes no object as a parameter, so the failure is meant for the next creation anywhere. The
    // call right after it uses it up; otherwise it would hit the SetUp of a later test.
    TeD3DFailNextCreate();
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

TEST_F(DeviceTest, TextureKindsLockAndKeepTheirContents)
{
    IDirect3DTexture9* texture = nullptr;
    // Each level halves both sides down to 1: 8 x 4, 4 x 2, 2 x 1 and 1 x 1, four levels in all.
    // Level 2 is therefore the 2 x 1 one.
    ASSERT_EQ(m_device->CreateTexture(8, 4, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u) << "0 levels means the whole chain";
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(2, &desc);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT locked;
    // The discard flag is meant for dynamic textures and gives up the old contents, so the whole
    // level is written at once below.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    memset(locked.pBits, 0x11, locked.Pitch * 4);
    texture->UnlockRect(0);
    // Left 2, top 1, right 4, bottom 2, with right and bottom exclusive: texels 2 and 3 of row 1.
    // The returned pointer is already at texel (2, 1), so the write below goes there.
    RECT part = {2, 1, 4, 2};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xDEADBEEF;
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch);
    // Now the whole level is locked, so the same texel is entry 2 of row 1. Entry 3 was inside the
    // partial lock but not written, and has to keep its fill.
    EXPECT_EQ(row1[2], 0xDEADBEEFu);
    EXPECT_EQ(row1[3], 0x11111111u) << "a partial lock keeps the rest of the level";
    texture->UnlockRect(0);
    // The level is no longer locked, and a second unlock is refused.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    texture->Release();

    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0), D3D_OK);
    // Four texels of 4 bytes each in a row of the cube face.
    EXPECT_EQ(locked.Pitch, 16);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    cube->Release();

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    // One byte per texel: a row of 4 takes 4 bytes, and a slice of 4 rows takes 16.
    EXPECT_EQ(box.RowPitch, 4);
    EXPECT_EQ(box.SlicePitch, 16);
    volume->UnlockBox(0);
    volume->Release();

    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 32) << "four blocks of 8 bytes per row of blocks";
    dxt->UnlockRect(0);
    dxt->Release();
}

namespace
{
// Carries the device to the loader and the created objects back. The loader fills it before it
// ends and the test reads it only after waiting for the thread, so no lock is needed; the test
// releases both objects.
struct LoaderJob
{
    IDirect3DDevice9* device;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* quad = nullptr;
};

// What a background loader does with the device: a texture and a vertex buffer, filled.
DWORD LoadOnAnotherThread(LPVOID parameter)
{
    auto* job = static_cast<LoaderJob*>(parameter);
    // Failures come back as different exit codes, 1 for the texture and 2 for the buffer, because
    // the thread reports to the test only through its exit code.
    if (FAILED(job->device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &job->texture, nullptr)))
        return 1;
    D3DLOCKED_RECT locked;
    job->texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00;
    job->texture->UnlockRect(0);
    if (FAILED(job->device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFVF, D3DPOOL_MANAGED, &job->quad,
                                               nullptr)))
        return 2;
    ScreenVertex* v = nullptr;
    job->quad->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    // White corners with texture coordinates from 0 to 1, in strip order. They are not moved by
    // half a pixel like ScreenQuad's, which is harmless to the test as it probes only the middle
    // of the screen.
    v[0] = {0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
    v[1] = {64, 0, 0, 1, 0xFFFFFFFF, 1, 0};
    v[2] = {0, 48, 0, 1, 0xFFFFFFFF, 0, 1};
    v[3] = {64, 48, 0, 1, 0xFFFFFFFF, 1, 1};
    job->quad->Unlock();
    return 0;
}
} // namespace

TEST_F(DeviceTest, ResourcesMadeOnALoaderThreadDrawOnTheDeviceThread)
{
    LoaderJob job{m_device};
    HANDLE thread = CreateThread(nullptr, 0, LoadOnAnotherThread, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The job lives on this function's stack, so the thread has to be finished before the test
    // goes on. The wait also orders the loader's writes before the reads below.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // Starts at a value the loader does not return, so a failed query cannot look like success.
    DWORD code = 99;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    ASSERT_EQ(code, 0u);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    m_device->SetTexture(0, job.texture);
    m_device->SetStreamSource(0, job.quad, 0, sizeof(ScreenVertex));
    m_device->SetFVF(kScreenFVF);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The vertices are white and the background black, so green needs both the buffer and the
    // texture from the other thread.
    EXPECT_EQ(At(ReadBackBuffer(), 32, 24), kGreen);
    m_device->SetTexture(0, nullptr);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    job.texture->Release();
    job.quad->Release();
}

namespace
{
/// A 2 x 2 managed texture of one colour; the caller releases it.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR colour)
{
    // Stays null when creation fails, and the callers check for that before they draw.
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK)
    {
        // The row is found in bytes through Pitch first, and only then is the address treated as
        // 32-bit texels.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
        texture->UnlockRect(0);
    }
    return texture;
}

// Returns a snapshot by value. Tests compare two snapshots rather than absolute numbers, since
// earlier draws have already been counted.
TeD3DCounters CountersOf(IDirect3DDevice9* device)
{
    TeD3DCounters counters;
    TeD3DGetCounters(device, &counters);
    return counters;
}

// Reads te_PSConst[0] and [200] into the colour: a bank of which one register is set per draw.
const char* const kConstantPS = R"(#version 330 core
uniform vec4 te_PSConst[224];
out vec4 te_FragColor;
void main() { te_FragColor = te_PSConst[0] + te_PSConst[200]; }
)";
} // namespace

// A draw sends GL only what changed since the last one: the same texture, program, constants and
// targets again cost nothing, and each change is still drawn.
TEST_F(DeviceTest, RepeatedStateIsNotSentAgainAndEveryChangeIsDrawn)
{
    IDirect3DTexture9* red = SolidTexture(m_device, kRed);
    IDirect3DTexture9* green = SolidTexture(m_device, kGreen);
    ASSERT_TRUE(red && green);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
    // Shows the first argument alone, by default the texture, so the vertex colour has no
    // influence on the result.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTexture(0, red);
    // This first draw sends whatever is still pending. The snapshot is taken after it, so only
    // what the repeated calls cause is counted.
    DrawScreenQuad(0.f, 0.f, 64.f, 48.f, 0xFFFFFFFF);

    const TeD3DCounters before = CountersOf(m_device);
    // Target and texture are set to what they already are, and the same quad is drawn. Only the
    // draw count may rise, by exactly one.
    m_device->SetRenderTarget(0, back);
    m_device->SetTexture(0, red);
    DrawScreenQuad(0.f, 0.f, 64.f, 48.f, 0xFFFFFFFF);
    const TeD3DCounters again = CountersOf(m_device);
    EXPECT_EQ(again.draws, before.draws + 1);
    EXPECT_EQ(again.textureBinds, before.textureBinds);
    EXPECT_EQ(again.programChanges, before.programChanges);
    EXPECT_EQ(again.constantBytes, before.constantBytes);
    EXPECT_EQ(again.targetChanges, before.targetChanges) << "the same target set again";
    EXPECT_EQ(again.depthChanges, before.depthChanges);
    // Read after the snapshot, so the copying is not part of the comparison, and the skipped work
    // is shown not to change the picture.
    EXPECT_EQ(At(ReadBackBuffer(), 5, 5), kRed);

    m_device->SetTexture(0, green);
    // Only the left half is drawn in green, so the red of the earlier draw on the right stays as a
    // check. The read-back since the last snapshot must not count as a texture bind either, as
    // exactly one is expected.
    DrawScreenQuad(0.f, 0.f, 32.f, 48.f, 0xFFFFFFFF);
    EXPECT_EQ(CountersOf(m_device).textureBinds, again.textureBinds + 1);
    std::vector<uint32_t> px = ReadBackBuffer();
    EXPECT_EQ(At(px, 5, 5), kGreen);
    EXPECT_EQ(At(px, 40, 5), kRed);

    // One register of a bank of 224 changed: only it is uploaded, and the draw sees it.
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(reinterpret_cast<const DWORD*>(kPositionVS), &vs), D3D_OK);
    ASSERT_EQ(m_device->CreatePixelShader(reinterpret_cast<const DWORD*>(kConstantPS), &ps), D3D_OK);
    m_device->SetVertexShader(vs);
    m_device->SetPixelShader(ps);
    const float zero[4] = {0, 0, 0, 0};
    const float blue[4] = {0, 0, 1, 1};
    const float redPart[4] = {1, 0, 0, 0};
    // The shader adds registers 0 and 200. With 200 at zero the sum is plain blue.
    m_device->SetPixelShaderConstantF(0, blue, 1);
    m_device->SetPixelShaderConstantF(200, zero, 1);
    WorldVertex quad[4] = {{-1, 1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, -1, 0, 0}};
    m_device->SetFVF(kWorldFVF);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
    EXPECT_EQ(At(ReadBackBuffer(), 5, 5), kBlue);
    const TeD3DCounters shaded = CountersOf(m_device);
    // Register 200 lies far from register 0. Its alpha is zero because blue already brings an
    // alpha of one: (0, 0, 1, 1) + (1, 0, 0, 0) gives magenta, 0xFFFF00FF.
    m_device->SetPixelShaderConstantF(200, redPart, 1);
    m_device->SetFVF(kWorldFVF);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)), D3D_OK);
    // One register is 4 floats, 16 bytes. Sending the whole bank again would add 224 * 16 = 3584.
    EXPECT_EQ(CountersOf(m_device).constantBytes, shaded.constantBytes + 4 * sizeof(float));
    EXPECT_EQ(At(ReadBackBuffer(), 5, 5), 0xFFFF00FFu) << "blue and the new red";

    // Shaders and texture are unbound before their references are dropped, so that nothing stays
    // alive in the device.
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    vs->Release();
    ps->Release();
    back->Release();
    red->Release();
    green->Release();
}

// GL hands a freed name to the next object: a texture, vertex buffer or render target made in
// place of a released one draws as itself, not as what the device last bound under that name.
TEST_F(DeviceTest, ObjectsMadeInPlaceOfReleasedOnesDrawAsThemselves)
{
    // The texture alone decides the colour in the first loop, so a stale binding would show the
    // colour of the previous round.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const D3DCOLOR colours[3] = {kRed, kGreen, kBlue};
    for (D3DCOLOR colour : colours)
    {
        IDirect3DTexture9* texture = SolidTexture(m_device, colour);
        ASSERT_NE(texture, nullptr);
        m_device->SetTexture(0, texture);
        DrawScreenQuad(0.f, 0.f, 64.f, 48.f, 0xFFFFFFFF);
        EXPECT_EQ(At(ReadBackBuffer(), 5, 5), colour) << "texture " << std::hex << colour;
        // Unbound and then released within the round, so the object is gone and its name is free
        // before the next round creates another.
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }

    // Now the second argument is shown, which at stage 0 is the vertex colour by default. The
    // picture then depends on the contents of the vertex buffer.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    for (D3DCOLOR colour : colours)
    {
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFVF, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        const std::array<ScreenVertex, 4> v = ScreenQuad(0.f, 0.f, 64.f, 48.f, colour);
        memcpy(data, v.data(), sizeof(ScreenVertex) * v.size());
        vb->Unlock();
        m_device->SetFVF(kScreenFVF);
        m_device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        EXPECT_EQ(At(ReadBackBuffer(), 5, 5), colour) << "vertex buffer " << std::hex << colour;
        m_device->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
    for (D3DCOLOR colour : colours)
    {
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(m_device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
                  D3D_OK);
        ASSERT_EQ(m_device->SetRenderTarget(0, target), D3D_OK);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
        // Only the left half is drawn. The right half has to be black, which shows that the clear
        // reached the new target as well as the draw.
        DrawScreenQuad(0.f, 0.f, 4.f, 8.f, colour);
        std::vector<uint32_t> px = ReadBack(target);
        EXPECT_EQ(At(px, 1, 1, 8), colour) << "render target " << std::hex << colour;
        EXPECT_EQ(At(px, 6, 1, 8), kBlack);
        // The back buffer is set again first, so the release below drops the last reference and
        // the next round can receive the same name.
        m_device->SetRenderTarget(0, back);
        target->Release();
    }
    back->Release();
}

// Copies between targets of one format and size are texel copies; scaled and converting ones
// still go through the framebuffer. Either way each pixel lands where Direct3D puts it.
TEST_F(DeviceTest, StretchRectCopiesAndScalesRectangles)
{
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* same = nullptr;
    IDirect3DSurface9* large = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &source, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &same, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &large, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &back), D3D_OK);
    // Both destinations start black, a colour the source does not contain, so red or blue in them
    // can only come from a copy.
    for (IDirect3DSurface9* target : {same, large})
    {
        m_device->SetRenderTarget(0, target);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.f, 0);
    }
    m_device->SetRenderTarget(0, source);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.f, 0);
    DrawScreenQuad(0.f, 0.f, 4.f, 2.f, kRed); // the top-left 4 x 2 red

    // Probes are in destination pixels. In the second case source (2, 0) goes to (4, 4), so red
    // columns 2 and 3 of rows 0 and 1 land on (4, 4) to (5, 5), and (6, 6) takes the blue of (4,
    // 2). In the third everything doubles: red covers 8 x 4, so (7, 3) is red and (8, 4) blue.
    const struct
    {
        IDirect3DSurface9* dest;
        RECT from, to;
        UINT width;
        struct
        {
            UINT x, y;
            D3DCOLOR colour;
        } probes[3];
    } cases[] = {
        {same, {0, 0, 8, 8}, {0, 0, 8, 8}, 8, {{0, 0, kRed}, {3, 1, kRed}, {4, 2, kBlue}}},
        {same, {2, 0, 6, 4}, {4, 4, 8, 8}, 8, {{4, 4, kRed}, {5, 5, kRed}, {6, 6, kBlue}}},
        {large, {0, 0, 8, 8}, {0, 0, 16, 16}, 16, {{7, 3, kRed}, {8, 4, kBlue}, {15, 15, kBlue}}},
    };
    // The order counts: the second copy writes only a quarter of the surface that the first one
    // filled, and the check after the loop relies on what the first left at (0, 0).
    for (const auto& c : cases)
    {
        ASSERT_EQ(m_device->StretchRect(source, &c.from, c.dest, &c.to, D3DTEXF_POINT), D3D_OK);
        const std::vector<uint32_t> px = ReadBack(c.dest);
        for (const auto& probe : c.probes)
            EXPECT_EQ(At(px, probe.x, probe.y, c.width), probe.colour)
                << "(" << probe.x << ", " << probe.y << ") of a copy to " << c.to.left << ", " << c.to.top;
    }
    EXPECT_EQ(At(ReadBack(same), 0, 0, 8), kRed) << "the later copy leaves the rest";
    // Reaches to 12 on a surface of 8 x 8. The copy is refused.
    const RECT outside = {4, 4, 12, 12};
    EXPECT_EQ(m_device->StretchRect(source, &outside, same, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);

    // Drawing goes on into the target that was set.
    DrawScreenQuad(4.f, 4.f, 8.f, 8.f, kGreen);
    // The source is still target 0 here. The copies must not leave another framebuffer bound, or
    // this green would end up elsewhere.
    EXPECT_EQ(At(ReadBack(source), 5, 5, 8), kGreen);
    m_device->SetRenderTarget(0, back);
    back->Release();
    source->Release();
    same->Release();
    large->Release();
}

// Draws from caller memory append to one stream buffer that starts afresh when full: draws past
// its end, and indexed ones, show their own vertices.
TEST_F(DeviceTest, DrawsFromCallerMemoryPastTheStreamBufferShowTheirOwnVertices)
{
    // About 1.4 MB of degenerate triangles first, then the visible quad.
    std::vector<ScreenVertex> filler(48000, ScreenVertex{0.f, 0.f, 0.f, 1.f, kBlack, 0.f, 0.f});
    const D3DCOLOR colours[3] = {kRed, kGreen, kBlue};
    // Shows the vertex colour, so each draw reveals whose vertices it was given.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    for (D3DCOLOR colour : colours)
    {
        m_device->SetFVF(kScreenFVF);
        // 48000 vertices make 16000 triangles, all with their corners in one point, so they take
        // up 48000 * 28 = 1,344,000 bytes of stream space and draw nothing. Three rounds push
        // about 4 MB through.
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(filler.size() / 3), filler.data(),
                                            sizeof(ScreenVertex)),
                  D3D_OK);
        DrawScreenQuad(0.f, 0.f, 32.f, 48.f, colour);
        // The right half goes through the indexed path and the left half through the plain one,
        // each right after a large upload.
        const std::array<ScreenVertex, 4> v = ScreenQuad(32.f, 0.f, 64.f, 48.f, colour);
        const WORD indices[6] = {0, 1, 2, 2, 1, 3};
        m_device->SetFVF(kScreenFVF);
        ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v.data(),
                                                   sizeof(ScreenVertex)),
                  D3D_OK);
        const std::vector<uint32_t> px = ReadBackBuffer();
        // The colour changes every round and nothing is cleared in between, so a draw that picked
        // up old vertices, or drew nothing, would leave a wrong colour.
        EXPECT_EQ(At(px, 5, 5), colour) << std::hex << colour;
        EXPECT_EQ(At(px, 50, 40), colour) << std::hex << colour;
    }
}

// Sampler states reach GL at the next draw: each draw samples with the states set before it,
// also when a state is changed and changed back in between.
TEST_F(DeviceTest, EachDrawSamplesWithTheSamplerStatesSetBeforeIt)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[0] = kRed;
    static_cast<uint32_t*>(locked.pBits)[1] = kGreen;
    texture->UnlockRect(0);
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // u runs from 0 to 2 across the screen: wrapping repeats the texture, clamping holds green.
    const ScreenVertex v[4] = {{-0.5f, -0.5f, 0.f, 1.f, kBlack, 0.f, 0.f},
                               {63.5f, -0.5f, 0.f, 1.f, kBlack, 2.f, 0.f},
                               {-0.5f, 47.5f, 0.f, 1.f, kBlack, 0.f, 1.f},
                               {63.5f, 47.5f, 0.f, 1.f, kBlack, 2.f, 1.f}};
    // The third probe is at column 36, where u is about 36.5 / 32 = 1.14. Wrapping turns this into
    // 0.14, the red texel; clamping holds it at the right edge, the green one. Columns 4 and 20
    // have u below 1 and look the same in both modes.
    const struct
    {
        DWORD address;
        bool flipBack; ///< set to the other mode and back before the draw
        D3DCOLOR third;
    } cases[] = {{D3DTADDRESS_WRAP, false, kRed},
                 {D3DTADDRESS_CLAMP, false, kGreen},
                 {D3DTADDRESS_WRAP, false, kRed},
                 {D3DTADDRESS_WRAP, true, kRed},
                 {D3DTADDRESS_CLAMP, true, kGreen}};
    for (const auto& c : cases)
    {
        // Passes through the other mode first without drawing. Only the state in force at the draw
        // may count.
        if (c.flipBack)
            m_device->SetSamplerState(0, D3DSAMP_ADDRESSU,
                                      c.address == D3DTADDRESS_WRAP ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        m_device->SetFVF(kScreenFVF);
        // The quad covers the whole screen, so each case replaces the picture of the one before
        // and no clear is needed.
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
        const std::vector<uint32_t> px = ReadBackBuffer();
        EXPECT_EQ(At(px, 4, 4), kRed);
        EXPECT_EQ(At(px, 20, 4), kGreen);
        EXPECT_EQ(At(px, 36, 4), c.third) << "address mode " << c.address << (c.flipBack ? " after a change back" : "");
    }
    m_device->SetTexture(0, nullptr);
    texture->Release();
}
