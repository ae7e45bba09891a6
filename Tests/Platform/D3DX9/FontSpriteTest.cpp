// Text and sprites on the real device, read back headless: glyphs land inside the rectangle
// DrawTextW is given, in its colour, clipped to it; sprites blend with their alpha only when the
// batch asks for it, and a batch leaves the device states as it found them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/D3DX9/Font.h"
#include "Platform/D3DX9/Sprite.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{
// The size is shared by the device made in SetUp, the surface the pixels are copied to and the
// index arithmetic of the checks, so it is changed here alone.
constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 64;

/// The whole back buffer as 0xAARRGGBB, row by row.
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device)
{
    // Stays empty when a step below fails and otherwise holds kWidth * kHeight pixels.
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    // The target is not locked directly; its contents go to a system memory surface first, which
    // GetRenderTargetData requires to match the target in size and format. Each step uses the
    // result of the one before, so the chain stops at the first failure.
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            pixels.resize(kWidth * kHeight);
            // Copied row by row because Pitch, the distance between rows, may be larger than the
            // 512 bytes that 128 pixels take.
            for (unsigned y = 0; y < kHeight; ++y)
                std::memcpy(&pixels[y * kWidth], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            kWidth * 4);
            copy->UnlockRect();
        }
    }
    // Reached on failure as well. Both pointers start as null, so each reference that was obtained
    // is given back, including the one GetRenderTarget added.
    if (copy)
        copy->Release();
    if (target)
        target->Release();
    return pixels;
}

unsigned Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
unsigned Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
unsigned Blue(D3DCOLOR c) { return c & 0xFF; }

/// Where the ink (any non-black pixel) lies.
struct Ink
{
    unsigned count = 0;
    // The bounds start inside out, so the first inked pixel sets all four. Without ink, right and
    // bottom stay -1.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    D3DCOLOR brightest = 0;
};

Ink FindInk(const std::vector<D3DCOLOR>& pixels)
{
    Ink ink;
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
        {
            // Alpha is masked off, so the opaque black of Clear(0xFF000000) counts as empty. Over
            // another background every pixel would be ink.
            const D3DCOLOR c = pixels[y * kWidth + x] & 0xFFFFFFu;
            if (c == 0)
                continue;
            ++ink.count;
            // The type is spelled out because x is unsigned while the bounds are int.
            ink.left = std::min<int>(ink.left, x);
            ink.top = std::min<int>(ink.top, y);
            ink.right = std::max<int>(ink.right, x);
            ink.bottom = std::max<int>(ink.bottom, y);
            // Smoothed glyph edges are blends of text and background, so the pixel with the
            // largest channel sum comes closest to the pure text colour.
            if (Red(c) + Green(c) + Blue(c) > Red(ink.brightest) + Green(ink.brightest) + Blue(ink.brightest))
                ink.brightest = c;
        }
    return ink;
}

class FontSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device.reset(new TestDevice(kWidth, kHeight));
        if (!m_device->Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
        // Comes after the device check, since Clear calls through the device pointer. Each test
        // then starts on opaque black, as FindInk needs.
        Clear(0xFF000000u);
    }
    void TearDown() override { m_device.reset(); }

    IDirect3DDevice9* Device() const { return m_device->Get(); }
    void Clear(D3DCOLOR color) { Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.f, 0); }

    // The caller owns the font and releases it. A failure is recorded here, but the null still
    // goes back, so tests that go on to draw assert on the pointer first.
    ID3DXFont* MakeFont(int height, const wchar_t* face = L"Arial")
    {
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFontW(Device(), height, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, 0, 0, 0, face, &font),
                  D3D_OK);
        return font;
    }

    std::unique_ptr<TestDevice> m_device;
};

TEST_F(FontSpriteTest, GlyphsLandInsideTheRectangleInTheTextColour)
{
    ID3DXFont* font = MakeFont(24);
    ASSERT_NE(font, nullptr);
    RECT rect = {10, 8, 120, 60};
    Device()->BeginScene();
    // A count of -1 means the text ends at its terminator. The return value is the height of the
    // drawn text, which bounds the ink below.
    const INT height = font->DrawTextW(nullptr, L"HH", -1, &rect, DT_TOP | DT_LEFT, 0xFFFF0000u);
    Device()->EndScene();
    EXPECT_GE(height, 20);
    EXPECT_LE(height, 30);
    const Ink ink = FindInk(ReadBackBuffer(Device()));
    ASSERT_GT(ink.count, 40u) << "no glyph was drawn";
    // An 'H' starts a pixel or two right of the pen and its cap stands below the line's top.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 14);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.top, 16);
    EXPECT_LE(ink.bottom, 8 + height);
    EXPECT_LT(ink.right, 60) << "two glyphs of a 24-pixel font are narrower than 50 pixels";
    // Smoothing may darken even the brightest pixel a little, so red gets some room. Green and
    // blue must be exactly 0, because mixing red with black cannot produce either.
    EXPECT_GE(Red(ink.brightest), 200u);
    EXPECT_EQ(Green(ink.brightest), 0u);
    EXPECT_EQ(Blue(ink.brightest), 0u);
    font->Release();
}

TEST_F(FontSpriteTest, TextIsClippedToTheRectangleUnlessToldNotTo)
{
    ID3DXFont* font = MakeFont(24);
    ASSERT_NE(font, nullptr);
    struct Case
    {
        DWORD format;
        bool clipped;
    } cases[] = {{0, true}, {DT_NOCLIP, false}};
    for (const Case& c : cases)
    {
        // Wipes the ink of the previous case, which would otherwise be counted in the bounds.
        Clear(0xFF000000u);
        RECT rect = {10, 8, 24, 20}; // narrower and lower than the text
        font->DrawTextW(nullptr, L"HHHH", -1, &rect, c.format, 0xFF00FF00u);
        const Ink ink = FindInk(ReadBackBuffer(Device()));
        ASSERT_GT(ink.count, 0u);
        if (c.clipped)
        {
            EXPECT_GE(ink.left, 10);
            // Right and bottom of a RECT are exclusive, so the last column allowed is 23 and the
            // last row 19.
            EXPECT_LT(ink.right, 24);
            EXPECT_LT(ink.bottom, 20);
        }
        else
        {
            // Four letters need far more than the 14 pixels the rectangle offers, so unclipped ink
            // runs well past its right edge and below its bottom.
            EXPECT_GT(ink.right, 40);
            EXPECT_GE(ink.bottom, 20);
        }
    }
    font->Release();
}

TEST_F(FontSpriteTest, LinesBreakAtNewlinesAndCountMayStopTheText)
{
    ID3DXFont* font = MakeFont(16);
    ASSERT_NE(font, nullptr);
    RECT rect = {0, 0, kWidth, kHeight};
    const INT one = font->DrawTextW(nullptr, L"H", -1, &rect, 0, 0xFFFFFFFFu);
    const INT two = font->DrawTextW(nullptr, L"H\nH", -1, &rect, 0, 0xFFFFFFFFu);
    // Exactly twice the height of one line: a break adds a full line and no extra spacing.
    EXPECT_EQ(two, 2 * one);
    // The two-line text above left ink that would spoil the width check below.
    Clear(0xFF000000u);
    // The count wins over the terminator: one of the eight letters is drawn, and the height is
    // that of a single line.
    EXPECT_EQ(font->DrawTextW(nullptr, L"HHHHHHHH", 1, &rect, 0, 0xFFFFFFFFu), one);
    EXPECT_LT(FindInk(ReadBackBuffer(Device())).right, 16) << "only the first character is drawn";
    // Missing text or a missing rectangle draws nothing and gives the height 0, with no crash.
    EXPECT_EQ(font->DrawTextW(nullptr, nullptr, -1, &rect, 0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(font->DrawTextW(nullptr, L"H", -1, nullptr, 0, 0xFFFFFFFFu), 0);
    font->Release();
}

TEST_F(FontSpriteTest, UnknownFacesFallBackAndPrivateFontFilesAreFoundByName)
{
    ID3DXFont* font = MakeFont(12, L"No Such Face At All");
    EXPECT_NE(font, nullptr) << "an unknown face takes the default face";
    if (font)
        font->Release();
    EXPECT_EQ(D3DXCreateFontW(nullptr, 12, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, 0, 0, 0, L"Arial", &font),
              D3DERR_INVALIDCALL);

    TempDir dir;
    dir.Enter();
    // The result is the number of fonts added: 0 while the file is absent, 1 once it is there. The
    // path uses backslashes while the copy below uses slashes, so the second call also shows that
    // both name the same file.
    EXPECT_EQ(AddFontResourceExW(L"Resources\\Fonts\\CHILLER.TTF", FR_PRIVATE, nullptr), 0) << "no file yet";
    std::filesystem::create_directories("Resources/Fonts");
    // Needs the DejaVu fonts installed at this path; copy_file throws if the source is missing.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "Resources/Fonts/CHILLER.TTF");
    EXPECT_EQ(AddFontResourceExW(L"Resources\\Fonts\\CHILLER.TTF", FR_PRIVATE, nullptr), 1);
    // A monospace stand-in: "iiii" is as wide as "WWWW" only in the private font.
    ID3DXFont* chiller = MakeFont(20, L"Chiller Regular");
    // A non-null font proves little, as unknown faces fall back to a default. The copied file
    // calls itself DejaVu Sans Mono, so a match with "Chiller Regular" has to come from the file's
    // name, and the widths below show whether it did.
    ASSERT_NE(chiller, nullptr);
    RECT rect = {0, 0, kWidth, kHeight};
    chiller->DrawTextW(nullptr, L"iiii", -1, &rect, 0, 0xFFFFFFFFu);
    // Both texts start at x 0, so the right edge of the ink stands for the width.
    const int narrow = FindInk(ReadBackBuffer(Device())).right;
    Clear(0xFF000000u);
    chiller->DrawTextW(nullptr, L"WWWW", -1, &rect, 0, 0xFFFFFFFFu);
    const int wide = FindInk(ReadBackBuffer(Device())).right;
    // The slack covers the space around the last letter, which is larger beside an 'i' than beside
    // a 'W'. In a proportional face the two texts would differ by much more.
    EXPECT_NEAR(narrow, wide, 4);
    chiller->Release();
}

/// A 4 x 4 white texture with the given alpha.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, uint8_t alpha)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    // Rows are addressed through Pitch, which need not be 16 bytes although a row holds four
    // 4-byte texels.
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
    texture->UnlockRect(0);
    return texture;
}

TEST_F(FontSpriteTest, SpritesBlendWithTheirAlphaOnlyInAnAlphaBlendBatch)
{
    IDirect3DTexture9* texture = MakeTexture(Device(), 128);
    ASSERT_NE(texture, nullptr);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(Device(), &sprite), D3D_OK);
    // The white texel times the draw colour is pure red with alpha 128. Blended over blue that
    // gives red 255 * 128 / 255 = 128 and blue 255 * 127 / 255 = 127. Without blending the alpha
    // is ignored, and red replaces the background.
    struct Case
    {
        DWORD flags;
        unsigned red, blue; ///< expected at the sprite, over a blue background
    } cases[] = {{D3DXSPRITE_ALPHABLEND, 128, 127}, {0, 255, 0}};
    for (const Case& c : cases)
    {
        Clear(0xFF0000FFu);
        ASSERT_EQ(sprite->Begin(c.flags), D3D_OK);
        // The refused second Begin must leave the first batch open, because the Draw and End that
        // follow are expected to succeed.
        EXPECT_EQ(sprite->Begin(c.flags), D3DERR_INVALIDCALL) << "a batch is open already";
        const D3DXVECTOR3 position(20.f, 10.f, 0.f);
        ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, &position, 0xFFFF0000u), D3D_OK);
        // The pixels are read after End, since a batch may hold its sprites back until then.
        ASSERT_EQ(sprite->End(), D3D_OK);
        const std::vector<D3DCOLOR> pixels = ReadBackBuffer(Device());
        const D3DCOLOR inside = pixels[11 * kWidth + 21];
        EXPECT_NEAR(Red(inside), c.red, 2) << "flags " << c.flags;
        EXPECT_NEAR(Blue(inside), c.blue, 2) << "flags " << c.flags;
        // Exactly the 4 x 4 texels from (20, 10): the pixel centres are Direct3D's.
        EXPECT_EQ(pixels[10 * kWidth + 19], 0xFF0000FFu);
        EXPECT_EQ(pixels[9 * kWidth + 20], 0xFF0000FFu);
        // The sprite covers x 20 to 23 and y 10 to 13. This is its last texel, and the next check
        // is the first pixel diagonally outside, so a shift by one pixel either way is noticed.
        EXPECT_NE(pixels[13 * kWidth + 23], 0xFF0000FFu);
        EXPECT_EQ(pixels[14 * kWidth + 24], 0xFF0000FFu);
    }
    EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFFu), D3DERR_INVALIDCALL) << "no batch";
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->OnLostDevice(), D3D_OK);
    EXPECT_EQ(sprite->OnResetDevice(), D3D_OK);
    sprite->Release();
    texture->Release();
}

TEST_F(FontSpriteTest, ABatchRestoresTheStatesItSets)
{
    Device()->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Off beforehand, so the TRUE read inside the batch can only come from Begin.
    Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    IDirect3DTexture9* texture = MakeTexture(Device(), 255);
    ASSERT_NE(texture, nullptr);
    // Bound by the test itself, so that the check after End can tell whether the batch gave stage
    // 0 its texture back.
    Device()->SetTexture(0, texture);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(Device(), &sprite), D3D_OK);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    DWORD value = 0;
    Device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    sprite->End();
    Device()->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    Device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    Device()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    Device()->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
    // GetTexture adds a reference to what it returns, which is why bound is released apart from
    // texture.
    IDirect3DBaseTexture9* bound = nullptr;
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    if (bound)
        bound->Release();
    // Unbinds the texture so that the device's own reference is gone before the test drops the
    // last one.
    Device()->SetTexture(0, nullptr);
    sprite->Release();
    texture->Release();
}

} // namespace
