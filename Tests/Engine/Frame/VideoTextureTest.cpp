// Video playback into a real device texture (the GL device on the offscreen driver): the frame
// texture's kind, its pictures, and a forced device loss with the release / reset / re-create
// sequence the window manager runs.
#include "Engine/Render/Texture.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"
#include "Tests/Engine/Frame/VideoFixture.h"

namespace
{

// Plays movies into a texture of a Direct3D 9 device made on a small popup window, and reads the
// texture's centre pixel back to learn which picture is showing. The fixture makes the window and
// device, then hands the device to teVideo, whose static calls release and re-create the frame
// textures of the open videos. The loss tests keep a strict order: release the textures, reset the
// device with the parameters it was created with, then make the textures again. Counts of live
// device objects show whether a texture outlived its release.
LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class VideoTextureTest : public VideoFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so what it provides outlives the
        // window and the device.
        VideoFixture::SetUp();
        // SetUp runs once per test, but a window class stays registered for the whole process and
        // a second registration of the same name would fail.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = TestProc;
            wc.lpszClassName = L"Video Texture Test";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        // Taken before the first Direct3D object exists; TearDown expects the count to come back
        // to exactly this value.
        m_liveBefore = TeD3DLiveObjectCount();
        m_window = CreateWindowExW(0, L"Video Texture Test", L"test", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        m_params = {};
        m_params.BackBufferWidth = 64;
        m_params.BackBufferHeight = 48;
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_params.BackBufferCount = 1;
        m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_params.hDeviceWindow = m_window;
        m_params.Windowed = TRUE;
        m_params.EnableAutoDepthStencil = TRUE;
        m_params.AutoDepthStencilFormat = D3DFMT_D24S8;
        m_params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_params, &m_device),
                  D3D_OK);
        // Taken before teVideo gets the device, so it holds no frame texture. It is the count that
        // must be reached again before a reset.
        m_liveWithDevice = TeD3DLiveObjectCount();
        teVideo::UseDevice(m_device);
    }

    void TearDown() override
    {
        // teVideo has to drop the device before the fixture releases it, or its static calls could
        // still reach a destroyed one.
        teVideo::UseDevice(nullptr);
        SAFE_RELEASE(m_device);
        SAFE_RELEASE(m_d3d);
        if (m_window)
            DestroyWindow(m_window);
        // The videos are locals of the test bodies and already destroyed here, so a higher count
        // means that something still holds a reference.
        EXPECT_EQ(TeD3DLiveObjectCount(), m_liveBefore) << "device objects left alive";
        VideoFixture::TearDown();
    }

    static IDirect3DTexture9* DeviceTexture(const teVideo& video)
    {
        // The first GetTexture gives the engine's texture object, the second the device texture
        // inside it, which is null while released.
        return static_cast<IDirect3DTexture9*>(video.GetTexture()->GetTexture());
    }

    /// The picture number the frame texture's centre shows (-1 without a texture).
    static int Shown(const teVideo& video)
    {
        IDirect3DTexture9* texture = DeviceTexture(video);
        if (!texture)
            return -1;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return -1;
        // Rows are Pitch bytes apart, which may be more than width * 4. X8R8G8B8 lies in memory as
        // blue, green, red, unused, hence the + 2. For a 64 x 48 movie this reads row 24, byte 32
        // * 4 + 2 = 130.
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + (video.GetHeight() / 2) * locked.Pitch;
        const uint8_t red = row[(video.GetWidth() / 2) * 4 + 2];
        texture->UnlockRect(0);
        return PictureNumber(red);
    }

    /// What the window manager does when the device says it needs a reset.
    HRESULT ResetDevice()
    {
        teVideo::ReleaseAllTextures();
        const HRESULT result = m_device->Reset(&m_params);
        if (SUCCEEDED(result))
            teVideo::RecreateAllTextures();
        return result;
    }

    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    // Kept as a member because Reset is given the same parameters as CreateDevice.
    D3DPRESENT_PARAMETERS m_params = {};
    int m_liveBefore = 0;
    int m_liveWithDevice = 0; ///< the device's own objects (back buffer, depth)
};

TEST_F(VideoTextureTest, PicturesLandInADynamicTextureOfTheMoviesSize)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    IDirect3DTexture9* texture = DeviceTexture(video);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 48u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    // Direct3D 9 allows dynamic textures in the default pool but not in the managed one, and
    // default pool resources do not survive a reset. That is why the release and re-create calls
    // exist.
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    video.Play();
    int steps = 0;
    for (int picture : {0, 3, 7})
    {
        // A picture lasts ten steps, and the extra 5 stops in its middle, where a small timing
        // error cannot change the answer. The count runs on between pictures: 5 steps, then 35,
        // then 75 in total.
        while (steps < picture * 10 + 5)
        {
            Step(video);
            ++steps;
        }
        EXPECT_EQ(Shown(video), picture) << "at " << steps * kStep << " s";
    }
    video.Close();
    EXPECT_EQ(video.GetTexture()->GetTexture(), nullptr) << "closing releases the device texture";
}

TEST_F(VideoTextureTest, ForcedDeviceLossReleasesAndRecreatesEveryFrameTexture)
{
    // Two videos are open at once, so releasing or re-creating just one of them would be noticed.
    teVideo first;
    teVideo second;
    ASSERT_TRUE(first.Open(MoviePath("Videos/test.avi").c_str(), true));
    ASSERT_TRUE(second.Open(MoviePath("Videos/Test/silent.avi").c_str(), false));
    const std::wstring firstName = first.GetTexture()->GetName();
    first.Play();
    second.Play();
    // Pictures are counted from the moment the sound is ready, so the wait, at most 300 steps,
    // comes before the 25 counted ones. Those end in the middle of picture 2.
    ASSERT_TRUE(StepUntil(first, 300, [&] { return !first.IsWaitingForAudio(); }));
    for (int i = 0; i < 25; ++i)
    {
        Step(first);
        second.Update();
    }
    EXPECT_EQ(Shown(first), 2);

    TeD3DForceDeviceLost(m_device);
    // A forced loss is reported as lost once and as ready for a reset on the next call, so these
    // two checks cannot be swapped.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    ASSERT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    teVideo::ReleaseAllTextures();
    EXPECT_EQ(DeviceTexture(first), nullptr);
    EXPECT_EQ(DeviceTexture(second), nullptr);
    // Reset fails while a default pool texture is alive, so the count must be down to the device's
    // own objects.
    EXPECT_EQ(TeD3DLiveObjectCount(), m_liveWithDevice) << "no frame texture is left for the reset";
    // A frame while the device is being reset draws nothing, but the videos may still update.
    Step(first);
    second.Update();
    ASSERT_EQ(m_device->Reset(&m_params), D3D_OK);
    teVideo::RecreateAllTextures();
    ASSERT_NE(DeviceTexture(first), nullptr);
    ASSERT_NE(DeviceTexture(second), nullptr);
    EXPECT_EQ(first.GetTexture()->GetName(), firstName) << "the same name as before the reset";
    EXPECT_TRUE(first.IsPlaying());

    // The next pictures land in the new texture, still on time.
    for (int i = 0; i < 20; ++i)
    {
        Step(first);
        second.Update();
    }
    // 25 steps before the loss, one during it and 20 after it make 46, which is inside picture 4
    // (steps 40 to 49).
    EXPECT_EQ(Shown(first), 4);
    EXPECT_NEAR(left, SoundLevel(4), 0.002f) << "the sound played on through the reset";
}

TEST_F(VideoTextureTest, AVideoWhoseTextureCannotBeMadeAgainIsClosed)
{
    teVideo video;
    ASSERT_TRUE(video.Open(MoviePath("Videos/test.avi").c_str(), true));
    video.Play();
    for (int i = 0; i < 10; ++i)
        Step(video);
    teVideo::ReleaseAllTextures();
    ASSERT_EQ(m_device->Reset(&m_params), D3D_OK);
    // Taken away only after the reset has succeeded, so making the texture is the one step that
    // can fail.
    teVideo::UseDevice(nullptr); // no device to make the texture on
    // Throws away earlier output, so the message found below must come from RecreateAllTextures.
    WinTakeCapturedDebugOutput();
    teVideo::RecreateAllTextures();
    EXPECT_FALSE(video.IsOpened());
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_NE(WinTakeCapturedDebugOutput().find("Movie: Could not create render texture\n"), std::string::npos);
    // Updating a video that was closed this way must not bring its texture back.
    video.Update();
    EXPECT_FALSE(video.GetTexture()->IsLoaded());
}

} // namespace
