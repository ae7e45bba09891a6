// The renderer's frame on the real device, read back headless: the final pass puts the image
// where the letterbox mode and the window mode say, and leaves black bars around it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ScreenViewport.h"
#include "Platform/D3D9/D3D9.h"
#include "Tests/Support/TestDevice.h"

namespace
{
// Paints a red-over-green image into the renderer's final target, lets the renderer draw one
// frame, and compares single rows of the back buffer with the expected colours. A test calls
// Frame, which sets the window and letterbox modes, paints and draws, and then BackBufferColumn,
// which copies the result to system memory. One column is enough because the bars and the colour
// split are horizontal. The fixture owns the device and the renderer, and the renderer has to go
// first so that the live-object count can return to its starting value.
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 1024;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

class RendererPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the device exists, so that TearDown compares against a count holding
        // neither the device nor the renderer's objects.
        m_liveBefore = TeD3DLiveObjectCount();
        m_testDevice.reset(new TestDevice(kWidth, kHeight));
        m_device = m_testDevice->Get();
        ASSERT_NE(m_device, nullptr);
        m_renderer.reset(new teRenderer(m_device));
    }

    void TearDown() override
    {
        // The renderer goes while its device still exists, and the count is read after both are
        // gone; any other order would count objects that are still legitimately held.
        m_renderer.reset();
        teSetRendererLinks(teDefaultRendererLinks());
        m_device = nullptr;
        m_testDevice.reset();
        EXPECT_EQ(TeD3DLiveObjectCount(), m_liveBefore) << "the renderer left device objects alive";
    }

    /// "finalRT": the top half red, the bottom half green, so a squeezed image shows both.
    void PaintFinalTarget()
    {
        teRenderTarget* final = m_renderer->GetScreenViewport()->GetFinalTarget();
        ASSERT_TRUE(final && final->IsValid());
        final->SetAsTarget();
        // The right and bottom edges of a D3DRECT are exclusive, so with a height of 1024 red
        // covers rows 0 to 511 and green rows 512 to 1023.
        const D3DRECT top = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight / 2)};
        const D3DRECT bottom = {0, static_cast<LONG>(kHeight / 2), static_cast<LONG>(kWidth),
                                static_cast<LONG>(kHeight)};
        m_device->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.f, 0);
        m_device->Clear(1, &bottom, D3DCLEAR_TARGET, kGreen, 1.f, 0);
    }

    /// Column 640 of the back buffer, top row first.
    std::vector<uint32_t> BackBufferColumn()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system-memory surface of the same size and format as its
        // source, which is why the copy matches the back buffer.
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                        nullptr),
                  D3D_OK);
        EXPECT_EQ(m_device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> column(kHeight);
        for (UINT y = 0; y < kHeight; ++y)
        {
            uint32_t pixel;
            // Pitch is the row length in bytes and may exceed width times 4, so rows are stepped
            // by it; 640 * 4 is the byte offset of column 640.
            std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 640 * 4, 4);
            // The top byte of X8R8G8B8 carries no defined value, so it is forced to 0xFF to make
            // the pixel comparable with the opaque constants.
            column[y] = pixel | 0xFF000000u;
        }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return column;
    }

    void Frame(bool fullscreen, int letterboxMode)
    {
        teRendererLinks links;
        links.isFullscreen = [fullscreen] { return fullscreen; };
        teSetRendererLinks(links);
        m_renderer->SetLetterboxMode(letterboxMode);
        PaintFinalTarget();
        m_renderer->Draw();
    }

    int m_liveBefore = 0;
    std::unique_ptr<TestDevice> m_testDevice;
    IDirect3DDevice9* m_device = nullptr; ///< m_testDevice's
    std::unique_ptr<teRenderer> m_renderer;
};

TEST_F(RendererPixelTest, FullScreenLetterboxPutsTheImageBetweenBlackBars)
{
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Frame(true, mode);
        const std::vector<uint32_t> column = BackBufferColumn();
        EXPECT_EQ(column[0], kBlack);
        EXPECT_EQ(column[151], kBlack) << "the top bar ends at row 151";
        EXPECT_EQ(column[152], kRed) << "the image starts at row 152";
        // The image fills rows 152 to 871, so its middle falls at 152 + 720 / 2 = 512, and the
        // colours meet there.
        EXPECT_EQ(column[511], kRed);
        EXPECT_EQ(column[512], kGreen) << "the whole image is squeezed into 720 rows";
        EXPECT_EQ(column[871], kGreen) << "the image ends at row 871";
        EXPECT_EQ(column[872], kBlack) << "the bottom bar starts at row 872";
        EXPECT_EQ(column[1023], kBlack);
    }
}

TEST_F(RendererPixelTest, OtherModesAndWindowsFillTheWholeBackBuffer)
{
    struct Case
    {
        bool fullscreen;
        int mode;
    };
    for (const Case& c : {Case{true, 0}, Case{true, 3}, Case{false, 1}, Case{false, 2}})
    {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " mode " << c.mode);
        Frame(c.fullscreen, c.mode);
        const std::vector<uint32_t> column = BackBufferColumn();
        EXPECT_EQ(column[0], kRed);
        EXPECT_EQ(column[511], kRed);
        // The colours also meet at row 512 without a letterbox, so it is rows 0 and 1023 that tell
        // a filled back buffer from a barred one.
        EXPECT_EQ(column[512], kGreen);
        EXPECT_EQ(column[1023], kGreen);
    }
}

TEST_F(RendererPixelTest, ForcedResetKeepsTheTargetsAndTheFrameWorking)
{
    // Direct3D 9 refuses to reset a device while default-pool resources are alive, so the renderer
    // has to release its own before LoseAndReset.
    m_renderer->OnDeviceLost();
    TeD3DForceDeviceLost(m_device);
    EXPECT_NE(m_device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(m_testDevice->LoseAndReset(), D3D_OK) << "every default-pool target was released";
    m_renderer->OnDeviceReset();
    EXPECT_EQ(m_renderer->GetScreenViewport()->GetDeviceViewport().Width, kWidth);
    EXPECT_EQ(m_renderer->GetScreenViewport()->GetDeviceViewport().Height, kHeight);

    Frame(false, 2);
    const std::vector<uint32_t> column = BackBufferColumn();
    EXPECT_EQ(column[0], kRed);
    EXPECT_EQ(column[1023], kGreen);
}
} // namespace
