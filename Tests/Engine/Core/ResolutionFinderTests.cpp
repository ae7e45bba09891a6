// Display modes: aspect kinds and side helpers, the finder's buckets over an injected adapter,
// closest modes with and without letterboxing, empty buckets; and the small vector helpers.
#include "Engine/Core/ResolutionFinder.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/MathHelpers.h"
#include "Platform/Win32/MessageBox.h"

namespace
{
// Uses the one format for which FakeDirect3D counts modes. The 60 Hz default is also the rate the
// KeepRefreshRate test filters on.
D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz = 60)
{
    return D3DDISPLAYMODE{w, h, hz, D3DFMT_X8R8G8B8};
}

/// A Direct3D object that offers a list of modes; listed failures make EnumAdapterModes fail.
struct FakeDirect3D : IDirect3D9
{
    std::vector<D3DDISPLAYMODE> modes;
    // Indices into modes, not sizes. EnumAdapterModes refuses these while GetAdapterModeCount
    // still counts them.
    std::vector<UINT> failing;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The tests hold this object on the stack, so reference counts are constants and Release must
    // never delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return E_NOTIMPL; }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        // Failing entries stay in the count, so the finder has to step over them: with nine modes
        // and failing = {1}, indices 2 to 8 are still there to be asked for.
        return adapter == D3DADAPTER_DEFAULT && format == D3DFMT_X8R8G8B8 ? UINT(modes.size()) : 0;
    }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT index, D3DDISPLAYMODE* mode) override
    {
        // A listed index returns before *mode is written, so the caller's structure keeps whatever
        // it held.
        for (UINT f : failing)
            if (f == index)
                return D3DERR_INVALIDCALL;
        *mode = modes[index];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return E_NOTIMPL; }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return E_NOTIMPL; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override
    {
        return E_NOTIMPL;
    }
};

// Keeps the bucket's own order, so one comparison checks both which modes were sorted in and how
// they were ordered.
std::vector<UINT> Widths(const teResolutionFinder::Bucket& bucket)
{
    std::vector<UINT> w;
    for (const teDisplayMode& m : bucket)
        w.push_back(m.Width);
    return w;
}

// Assertions raise a message box, and the headless answer IDRETRY lets the code under test carry
// on without a user. The answer outlives a single test, so TearDown puts it back to 0.
class FinderTest : public ::testing::Test
{
protected:
    void SetUp() override { WinSetHeadlessMessageBoxAnswer(IDRETRY); }
    void TearDown() override { WinSetHeadlessMessageBoxAnswer(0); }
    // Takes the box count from before the call under test. Without that comparison, a box left
    // over from an earlier check would pass for a new one.
    bool AssertionShown(int before) const
    {
        return WinMessageBoxCount() > before && WinLastMessageBox().caption == L"Tupa is Angry";
    }
};
} // namespace

TEST(AspectTest, KindsOfCommonSizes)
{
    // The match has some tolerance: 1366 / 768 is about 1.7786 and still counts as 16:9 (1.7778),
    // while 800 / 480 is about 1.667 and too far from 1.6 to be 16:10. A height of 0 must come out
    // as custom, with no ratio to work from.
    const struct
    {
        UINT w, h;
        int kind;
    } cases[] = {{1024, 768, NRF_4_3},   {1600, 1200, NRF_4_3},  {1280, 1024, NRF_5_4}, {1920, 1080, NRF_16_9},
                 {1366, 768, NRF_16_9},  {1280, 720, NRF_16_9},  {1680, 1050, NRF_16_10}, {1920, 1200, NRF_16_10},
                 {800, 480, NRF_CUSTOM}, {1024, 0, NRF_CUSTOM}, {0, 0, NRF_CUSTOM}};
    for (const auto& c : cases)
        EXPECT_EQ(teClassifyAspect(c.w, c.h), c.kind) << c.w << " x " << c.h;
}

TEST(AspectTest, SidesForAKindComeOutWhole)
{
    EXPECT_EQ(teHeightForWidth(1024, NRF_4_3), 768u);
    EXPECT_EQ(teHeightForWidth(1280, NRF_5_4), 1024u);
    EXPECT_EQ(teHeightForWidth(1920, NRF_16_9), 1080u);
    EXPECT_EQ(teHeightForWidth(1366, NRF_16_9), 768u); // 768.375 truncated
    EXPECT_EQ(teHeightForWidth(1680, NRF_16_10), 1050u);
    EXPECT_EQ(teWidthForHeight(768, NRF_4_3), 1024u);
    EXPECT_EQ(teWidthForHeight(1024, NRF_5_4), 1280u);
    EXPECT_EQ(teWidthForHeight(1080, NRF_16_9), 1920u);
    EXPECT_EQ(teWidthForHeight(1050, NRF_16_10), 1680u);
    // A kind with no ratio comes back as the side itself, whatever it is: 7 in gives 7 out, and
    // NRF_CUSTOM gives 4. Callers must therefore not use the result as a size for such kinds.
    EXPECT_EQ(teHeightForWidth(1000, NRF_CUSTOM), 4u);
    EXPECT_EQ(teWidthForHeight(1000, 7), 7u);
}

TEST_F(FinderTest, BucketsSortModesByWidthAndKeepTheAdapterOrderOfEqualWidths)
{
    FakeDirect3D d3d;
    // The three 1024 x 768 modes are listed at 85, 60 and 75 Hz on purpose: no sort by refresh
    // rate gives that order, so only a stable sort by width passes.
    d3d.modes = {Mode(1600, 1200, 75), Mode(1920, 1080), Mode(1024, 768, 85), Mode(1280, 1024),
                 Mode(1024, 768, 60),  Mode(1280, 720),  Mode(800, 480),      Mode(640, 480, 60),
                 Mode(1024, 768, 75)};
    d3d.failing = {1}; // 1920 x 1080 cannot be enumerated
    teResolutionFinder finder(&d3d);
    const auto& fourThree = finder.EnumerateModes(NRF_4_3);
    EXPECT_EQ(Widths(fourThree), (std::vector<UINT>{640, 1024, 1024, 1024, 1600}));
    EXPECT_EQ(fourThree[1].RefreshRate, 85u);
    EXPECT_EQ(fourThree[2].RefreshRate, 60u);
    EXPECT_EQ(fourThree[3].RefreshRate, 75u);
    EXPECT_EQ(fourThree[4].UsedHeight, 1200u);
    EXPECT_EQ(fourThree[4].MaxZ, 1.0f);
    EXPECT_EQ(Widths(finder.EnumerateModes(NRF_5_4)), (std::vector<UINT>{1280}));
    // 1920 x 1080 is missing because its index fails; 1280 x 720, at the later index 5, shows that
    // enumeration went on after the failure.
    EXPECT_EQ(Widths(finder.EnumerateModes(NRF_16_9)), (std::vector<UINT>{1280}));
    EXPECT_EQ(finder.EnumerateModes(NRF_16_9)[0].AspectRatio, NRF_16_9);
    EXPECT_TRUE(finder.EnumerateModes(NRF_16_10).empty());
    EXPECT_EQ(Widths(finder.EnumerateModes(NRF_CUSTOM)), (std::vector<UINT>{800}));

    // Drops the modes of other rates from the buckets: 1600 x 1200 at 75 Hz and 1024 x 768 at 85
    // and 75 Hz go, which leaves 640 and a single 1024.
    finder.KeepRefreshRate(60);
    EXPECT_EQ(Widths(finder.EnumerateModes(NRF_4_3)), (std::vector<UINT>{640, 1024}));
    EXPECT_EQ(finder.EnumerateModes(NRF_4_3)[1].RefreshRate, 60u);
}

TEST_F(FinderTest, AnInvalidKindIsAssertedAndGivesNoModes)
{
    const teResolutionFinder finder(std::vector<D3DDISPLAYMODE>{Mode(1024, 768)});
    for (int kind : {5, 9, -1})
    {
        // Counted afresh for each kind, so every invalid value has to raise a box of its own. The
        // -1 covers a value that would index before the first bucket.
        const int boxes = WinMessageBoxCount();
        EXPECT_TRUE(finder.EnumerateModes(kind).empty()) << kind;
        EXPECT_TRUE(AssertionShown(boxes));
        EXPECT_NE(WinLastMessageBox().text.find(L"Invalid Resolution Format"), std::wstring::npos);
    }
}

TEST_F(FinderTest, ClosestModesLetterboxToTheBucketRatio)
{
    const teResolutionFinder finder(std::vector<D3DDISPLAYMODE>{
        Mode(1600, 1200), Mode(1024, 768), Mode(1920, 1080), Mode(1280, 720), Mode(1280, 1024)});
    // Each row gives the request, then the mode expected. The choice is the widest mode no wider
    // than the request, first in the bucket of its aspect and then in lower ones. For 1680 x 1050
    // there is no 16:10 mode and 1920 is too wide, so 1280 x 720 is left. Every row expects y 0
    // and the full height, since a mode already has the ratio of the bucket it was found in.
    const struct
    {
        const char* name;
        UINT w, h;
        bool keep;
        UINT width, height, y, usedHeight;
        int aspect;
    } cases[] = {
        {"4:3 larger than any", 2048, 1536, true, 1600, 1200, 0, 1200, NRF_4_3},
        {"exact mode", 1280, 720, true, 1280, 720, 0, 720, NRF_16_9},
        {"16:10 falls back to 16:9", 1920, 1200, true, 1920, 1080, 0, 1080, NRF_16_9},
        {"16:10 narrower: next 16:9", 1680, 1050, true, 1280, 720, 0, 720, NRF_16_9},
        {"5:4 from the 5:4 bucket", 1400, 1120, true, 1280, 1024, 0, 1024, NRF_5_4},
        {"custom counts as 16:10", 2000, 1000, true, 1920, 1080, 0, 1080, NRF_16_9},
        {"4:3 never looks at 16:9", 1800, 1350, true, 1600, 1200, 0, 1200, NRF_4_3},
        {"without keeping the aspect", 1900, 1188, false, 1280, 720, 0, 720, NRF_16_9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const teDisplayMode m = finder.FindClosestResolutionTo(c.w, c.h, c.keep);
        EXPECT_EQ(m.Width, c.width);
        EXPECT_EQ(m.Height, c.height);
        EXPECT_EQ(m.Y, INT(c.y));
        EXPECT_EQ(m.UsedWidth, c.width);
        EXPECT_EQ(m.UsedHeight, c.usedHeight);
        EXPECT_EQ(m.AspectRatio, c.aspect);
    }
}

TEST_F(FinderTest, RequestsFallThroughTheLowerBuckets)
{
    // One mode each for 16:10, 5:4 and 4:3, with 16:9 left empty, so a request has to pass through
    // an empty bucket as well as one whose mode is too wide.
    const teResolutionFinder finder(std::vector<D3DDISPLAYMODE>{Mode(1280, 1024), Mode(1680, 1050), Mode(800, 600)});
    // Only widths limit the choice. A request for 1600 x 1000 gets 1280 x 1024 and one for 1024 x
    // 576 gets 800 x 600, both taller than what was asked for.
    const struct
    {
        UINT w, h, width, height;
        int aspect;
    } cases[] = {
        {1920, 1200, 1680, 1050, NRF_16_10},
        {1600, 1000, 1280, 1024, NRF_5_4}, // 1680 is too wide, no 16:9 mode
        {1024, 576, 800, 600, NRF_4_3},    // 16:9 asked, only the 4:3 mode is narrow enough
    };
    for (const auto& c : cases)
    {
        const teDisplayMode m = finder.FindClosestResolutionTo(c.w, c.h, true);
        EXPECT_EQ(m.Width, c.width) << c.w << " x " << c.h;
        EXPECT_EQ(m.Height, c.height) << c.w << " x " << c.h;
        EXPECT_EQ(m.AspectRatio, c.aspect) << c.w << " x " << c.h;
    }

    // 1280 / 1100 is about 1.16, which fits no named ratio. The mode is as wide as the request
    // below, yet it is not chosen, because the custom bucket is not searched.
    const teResolutionFinder oddOnly(std::vector<D3DDISPLAYMODE>{Mode(1280, 1100)}); // a custom mode
    const int boxes = WinMessageBoxCount();
    const teDisplayMode m = oddOnly.FindClosestResolutionTo(1280, 960, true);
    EXPECT_TRUE(AssertionShown(boxes));
    EXPECT_EQ(m.Width, 800u); // no 4:3 mode to fall back on
    EXPECT_EQ(m.Height, 600u);
}

TEST_F(FinderTest, NothingFoundFallsBackToTheNarrowestFourThreeMode)
{
    const teResolutionFinder finder(std::vector<D3DDISPLAYMODE>{Mode(1600, 1200), Mode(1024, 768)});
    const int boxes = WinMessageBoxCount();
    // Narrower than both modes, so the search finds nothing. The fallback ignores the requested
    // width and gives 1024, the first entry of the sorted 4:3 bucket.
    const teDisplayMode m = finder.FindClosestResolutionTo(640, 480, true);
    EXPECT_TRUE(AssertionShown(boxes));
    EXPECT_NE(WinLastMessageBox().text.find(L"No compatible resolution found on this system"), std::wstring::npos);
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(m.Height, 768u);
}

TEST_F(FinderTest, EmptyBucketsGiveEightHundredBySixHundred)
{
    const teResolutionFinder none(std::vector<D3DDISPLAYMODE>{});
    // The braced list holds copies of both results for the whole loop, so the reference stays
    // valid. Both calls must give the same built-in mode.
    for (const teDisplayMode& m : {none.FindClosestResolutionTo(1024, 768, true), none.GetLargestMode()})
    {
        EXPECT_EQ(m.Width, 800u);
        EXPECT_EQ(m.Height, 600u);
        EXPECT_EQ(m.UsedHeight, 600u);
        EXPECT_EQ(m.AspectRatio, NRF_4_3);
    }
    // A custom mode alone is no largest mode either.
    const teResolutionFinder custom(std::vector<D3DDISPLAYMODE>{Mode(800, 480)});
    // The height decides here: the custom mode and the built-in one are both 800 wide, but the
    // custom one would give 480.
    EXPECT_EQ(custom.GetLargestMode().Height, 600u);
}

TEST_F(FinderTest, LargestModeComesFromTheHighestFilledBucket)
{
    // 2560 x 2048 is 5:4 and 3000 x 1000 is custom. No mode is 16:10, so 16:9 is the highest
    // bucket with anything in it.
    const teResolutionFinder finder(std::vector<D3DDISPLAYMODE>{
        Mode(2560, 2048), Mode(1280, 720), Mode(1920, 1080, 50), Mode(1920, 1080, 60), Mode(3000, 1000)});
    const teDisplayMode m = finder.GetLargestMode(); // 16:9 beats a wider 5:4; custom is not looked at
    EXPECT_EQ(m.Width, 1920u);
    EXPECT_EQ(m.RefreshRate, 60u); // the widest is the last of equal widths
}

TEST(FitModeTest, ShowsTheRatioInsideTheWindow)
{
    // The height follows from the width and is centred: 1024 * 9 / 16 = 576, and (768 - 576) / 2 =
    // 96 above it. For 4:3 in 1280 x 720 the height would be 960, more than the window has, so the
    // window's 720 is used and the aspect becomes that of the window.
    const struct
    {
        UINT w, h;
        int kind;
        UINT height, y;
        int aspect;
    } cases[] = {
        {1024, 768, NRF_16_9, 576, 96, NRF_16_9},
        {1280, 720, NRF_4_3, 720, 0, NRF_16_9}, // the window is too low: its own height
        {1600, 1000, NRF_16_10, 1000, 0, NRF_16_10},
    };
    for (const auto& c : cases)
    {
        const teDisplayMode m = teResolutionFinder::FitModeToSize(c.w, c.h, c.kind);
        EXPECT_EQ(m.Width, c.w);
        EXPECT_EQ(m.Height, c.height);
        EXPECT_EQ(m.Y, INT(c.y));
        EXPECT_EQ(m.UsedWidth, c.w);
        EXPECT_EQ(m.UsedHeight, c.height);
        // No adapter is asked in this static call, so the rate and format are fixed values.
        EXPECT_EQ(m.RefreshRate, 60u);
        EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(m.AspectRatio, c.aspect);
    }
}

TEST(MathHelpersTest, CrossProductsPerpendicularAndPointTransform)
{
    EXPECT_EQ(teCross2D(D3DXVECTOR2(1, 0), D3DXVECTOR2(0, 1)), 1.0f);
    D3DXVECTOR2 out;
    tePerpendicular2D(out, D3DXVECTOR2(1, 2));
    EXPECT_TRUE(out == D3DXVECTOR2(-2, 1));
    // The argument order sets the sign: vector by scalar gives (s * y, -s * x), so (6, -3), and
    // scalar by vector gives the opposite, (-6, 3).
    teCrossVectorScalar(out, D3DXVECTOR2(1, 2), 3.0f);
    EXPECT_TRUE(out == D3DXVECTOR2(6, -3));
    teCrossScalarVector(out, 3.0f, D3DXVECTOR2(1, 2));
    EXPECT_TRUE(out == D3DXVECTOR2(-6, 3));

    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 5, 6, 0);
    // Vectors are rows, so w is 1 * _14 + 1 = 2. The result must stay (1 + 5, 2 + 6) = (6, 8);
    // dividing by w would give (3, 4).
    m._14 = 1.0f; // w would be 2: no division
    teTransformPoint2D(out, D3DXVECTOR2(1, 2), m);
    EXPECT_TRUE(out == D3DXVECTOR2(6, 8));
}

TEST(MathHelpersTest, ScreenRaysStartAtTheCameraAndPointThroughThePixel)
{
    const D3DXVECTOR3 eye(3, 4, -10), at(3, 4, 0), up(0, 1, 0);
    D3DXMATRIX view, proj;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // With a vertical field of view of 90 degrees the slope at the top edge is tan(45°) = 1, and
    // at the side edge 4/3 by the aspect. The corner ray below has these values.
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2.0f, 4.0f / 3.0f, 1.0f, 100.0f);

    teRay ray;
    teScreenToWorldRay(400, 300, 800, 600, proj, view, ray);
    EXPECT_NEAR(ray.origin.x, 3, 1e-5f);
    EXPECT_NEAR(ray.origin.y, 4, 1e-5f);
    EXPECT_NEAR(ray.origin.z, -10, 1e-5f);
    EXPECT_NEAR(ray.direction.x, 0, 1e-5f);
    EXPECT_NEAR(ray.direction.y, 0, 1e-5f);
    EXPECT_NEAR(ray.direction.z, 1, 1e-5f);

    // The top-left corner: up and to the left, at the frustum's slope (not normalised).
    teScreenToWorldRay(0, 0, 800, 600, proj, view, ray);
    EXPECT_NEAR(ray.direction.x, -4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(ray.direction.y, 1.0f, 1e-5f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
    // Projecting a point along the ray lands back on that pixel.
    const D3DXVECTOR3 along = ray.origin + ray.direction * 5.0f;
    D3DXVECTOR3 clip;
    // View comes first because row vectors are multiplied from the left. The expected (-1, 1) is
    // the top-left corner: y points up in clip space but down in pixels.
    const D3DXMATRIX viewProj = view * proj;
    D3DXVec3TransformCoord(&clip, &along, &viewProj);
    EXPECT_NEAR(clip.x, -1.0f, 1e-5f);
    EXPECT_NEAR(clip.y, 1.0f, 1e-5f);

    // A view with no inverse still gives a defined ray.
    const D3DXMATRIX flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    // The third row and column of flat are zero, so its determinant is 0. The ray falls back to
    // the origin and +z, fixed values that can be compared exactly.
    teScreenToWorldRay(400, 300, 800, 600, proj, flat, ray);
    EXPECT_TRUE(ray.origin == D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(ray.direction == D3DXVECTOR3(0, 0, 1));
}
