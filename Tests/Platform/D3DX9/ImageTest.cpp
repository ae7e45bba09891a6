#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/StbImage.h"

namespace
{

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct DdsSpec
{
    uint32_t width = 4, height = 4, depth = 0, mips = 1;
    uint32_t caps2 = 0;
    uint32_t fourCC = 0;
    uint32_t bits = 32;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    bool alpha = true;
};

// A DDS header for spec followed by payload.
std::vector<uint8_t> MakeDds(const DdsSpec& s, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    uint32_t flags = 0x1007 | (s.mips > 1 ? 0x20000 : 0) | (s.depth ? 0x800000 : 0);
    PutU32(file, 4, 124);
    PutU32(file, 8, flags);
    PutU32(file, 12, s.height);
    PutU32(file, 16, s.width);
    PutU32(file, 24, s.depth);
    PutU32(file, 28, s.mips);
    PutU32(file, 76, 32);
    if (s.fourCC)
    {
        PutU32(file, 80, 0x4);
        PutU32(file, 84, s.fourCC);
    }
    else
    {
        PutU32(file, 80, 0x40 | (s.alpha ? 0x1 : 0));
        PutU32(file, 88, s.bits);
        for (int i = 0; i < 4; ++i)
            PutU32(file, 92 + 4 * i, s.masks[i]);
    }
    PutU32(file, 108, 0x1000);
    PutU32(file, 112, s.caps2);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

std::vector<uint8_t> Pixels(size_t count, uint32_t argb)
{
    std::vector<uint8_t> p(count * 4);
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            p[i * 4 + b] = static_cast<uint8_t>(argb >> (8 * b));
    return p;
}

uint32_t PixelAt(const D3DXImageLevel& level, UINT x, UINT y, UINT z = 0)
{
    const uint8_t* p = &level.data[z * level.slicePitch + y * level.rowPitch + x * 4];
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

TEST(DdsDecode, PlainTwoDimensionalWithMips)
{
    DdsSpec s;
    s.mips = 3;
    std::vector<uint8_t> payload = Pixels(16, 0xFF112233);
    auto mid = Pixels(4, 0x80445566);
    auto low = Pixels(1, 0x00778899);
    payload.insert(payload.end(), mid.begin(), mid.end());
    payload.insert(payload.end(), low.begin(), low.end());
    auto file = MakeDds(s, payload);
    D3DXImage image;
    std::string error;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, &error)) << error;
    EXPECT_EQ(image.kind, D3DXImageKind::Texture2D);
    EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.MipLevels(), 3u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 3, 3), 0xFF112233u);
    EXPECT_EQ(PixelAt(image.faces[0][1], 1, 1), 0x80445566u);
    EXPECT_EQ(image.faces[0][2].width, 1u);
    EXPECT_EQ(PixelAt(image.faces[0][2], 0, 0), 0x00778899u);
}

TEST(DdsDecode, CubeHasSixFacesAndVolumeItsSlices)
{
    DdsSpec cube;
    cube.caps2 = 0x200 | 0xFC00;
    std::vector<uint8_t> payload;
    for (int f = 0; f < 6; ++f)
    {
        auto face = Pixels(16, 0xFF000000u | static_cast<uint32_t>(f));
        payload.insert(payload.end(), face.begin(), face.end());
    }
    auto file = MakeDds(cube, payload);
    D3DXImage image;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    EXPECT_EQ(image.kind, D3DXImageKind::Cube);
    ASSERT_EQ(image.faces.size(), 6u);
    EXPECT_EQ(PixelAt(image.faces[5][0], 0, 0), 0xFF000005u);

    DdsSpec volume;
    volume.depth = 8;
    volume.caps2 = 0x200000;
    volume.bits = 8;
    volume.alpha = false;
    volume.masks[0] = 0xFF;
    volume.masks[1] = volume.masks[2] = volume.masks[3] = 0;
    std::vector<uint8_t> slices(4 * 4 * 8);
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i] = static_cast<uint8_t>(i / 16 * 10); // slice z holds 10 z
    auto volumeFile = MakeDds(volume, slices);
    // 8-bit with an R mask and no luminance flag reads as red only.
    ASSERT_TRUE(D3DXDecodeImage(volumeFile.data(), volumeFile.size(), &image, nullptr));
    EXPECT_EQ(image.kind, D3DXImageKind::Volume);
    EXPECT_EQ(image.Depth(), 8u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0, 7), 0xFF460000u);
}

TEST(DdsDecode, DxtBlocksDecode)
{
    // One DXT1 block: colour 0 pure red, colour 1 pure blue, every texel index 0 except texel 1 = 1.
    std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
    DdsSpec s;
    s.fourCC = D3DFMT_DXT1;
    auto file = MakeDds(s, dxt1);
    D3DXImage image;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    EXPECT_EQ(image.fileFormat, D3DFMT_DXT1);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0), 0xFF0000FFu);

    // DXT5: alpha endpoints 255 and 0, texel 0 index 0 (255) and texel 1 index 1 (0).
    std::vector<uint8_t> dxt5 = {255, 0, 0x08, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    s.fourCC = D3DFMT_DXT5;
    file = MakeDds(s, dxt5);
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0) >> 24, 255u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0) >> 24, 0u);
}

TEST(DdsDecode, LyingAndBrokenHeadersAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
    };
    DdsSpec big;
    big.width = big.height = 4096;
    DdsSpec tooManyMips;
    tooManyMips.mips = 9;
    DdsSpec oddCube;
    oddCube.width = 8;
    oddCube.caps2 = 0x200 | 0xFC00;
    DdsSpec fiveFaces;
    fiveFaces.caps2 = 0x200 | 0x7C00;
    DdsSpec zero;
    zero.width = 0;
    DdsSpec unknownFourCC;
    unknownFourCC.fourCC = 0x12345678;
    DdsSpec huge;
    huge.width = huge.height = 100000;
    std::vector<uint8_t> truncatedHeader = MakeDds(DdsSpec(), Pixels(16, 0));
    truncatedHeader.resize(100);
    std::vector<uint8_t> wrongSize = MakeDds(DdsSpec(), Pixels(16, 0));
    wrongSize[4] = 12;
    const Case cases[] = {
        {"payload shorter than the header says", MakeDds(big, Pixels(16, 0))},
        {"more mips than the size allows", MakeDds(tooManyMips, Pixels(64, 0))},
        {"non-square cube", MakeDds(oddCube, Pixels(200, 0))},
        {"cube with five faces", MakeDds(fiveFaces, Pixels(200, 0))},
        {"zero width", MakeDds(zero, Pixels(16, 0))},
        {"unknown fourCC", MakeDds(unknownFourCC, Pixels(16, 0))},
        {"huge", MakeDds(huge, Pixels(16, 0))},
        {"truncated header", truncatedHeader},
        {"wrong header size", wrongSize},
    };
    for (const Case& c : cases)
    {
        D3DXImage image;
        std::string error;
        EXPECT_FALSE(D3DXDecodeImage(c.file.data(), c.file.size(), &image, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

TEST(StbDecode, PngRoundTripAndTruncation)
{
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    std::vector<uint8_t> png;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, 2, 2, 4, rgba, 8));
    D3DXImage image;
    std::string error;
    ASSERT_TRUE(D3DXDecodeImage(png.data(), png.size(), &image, &error)) << error;
    EXPECT_EQ(image.Width(), 2u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0xFFFF0000u); // red, stored B G R A
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 1), 0x00FFFFFFu);

    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    EXPECT_FALSE(D3DXDecodeImage(truncated.data(), truncated.size(), &image, &error));
    std::vector<uint8_t> junk(300, 0xAB);
    EXPECT_FALSE(D3DXDecodeImage(junk.data(), junk.size(), &image, &error));
    EXPECT_FALSE(D3DXDecodeImage(nullptr, 0, &image, &error));
}

// A TGA header whose pixels are missing: stb_image reads missing bytes as zeros, so only the
// file's length can show that the size is a lie.
std::vector<uint8_t> TgaHeader(uint16_t width, uint16_t height, size_t pixelBytes)
{
    std::vector<uint8_t> file(18, 0);
    file[2] = 2; // uncompressed true colour
    file[12] = static_cast<uint8_t>(width & 0xFF);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xFF);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = 32;
    file.resize(file.size() + pixelBytes, 0x7F);
    return file;
}

TEST(StbDecode, SizesTheFileCannotHoldAreRefused)
{
    D3DXImage image;
    std::string error;
    const std::vector<uint8_t> lying = TgaHeader(16000, 16000, 4);
    EXPECT_FALSE(D3DXDecodeImage(lying.data(), lying.size(), &image, &error));
    EXPECT_EQ(error, "image file is too short for its size");
    const std::vector<uint8_t> whole = TgaHeader(64, 32, 64 * 32 * 4);
    ASSERT_TRUE(D3DXDecodeImage(whole.data(), whole.size(), &image, &error)) << error;
    EXPECT_EQ(image.Width(), 64u);
    EXPECT_EQ(image.Height(), 32u);
}

// Files the fuzzer found: each is refused with its reason, and the process goes on. Among them a
// PNG whose damaged stream once had the decoder ask for 1 GB, JPEG Huffman tables that once
// overran the decoder's tables, and a format the game does not read.
TEST(StbDecode, FilesTheFuzzerFoundAreRefused)
{
    const struct
    {
        const char* file;
        const char* error;
    } cases[] = {
        {"find-png-zlib-asks-1gb.png", "outofmem"},
        {"find-png-empty-idat.png", "image could not be decoded"},
        {"find-jpeg-huffman-table-overrun.jpg", "a JPEG Huffman table holds more than 256 symbols"},
        {"find-jpeg-huffman-table-past-the-end.jpg", "a JPEG Huffman table holds more than 256 symbols"},
        {"find-jpeg-after-fill-bytes.jpg", "a JPEG Huffman table holds more than 256 symbols"},
        {"find-pnm-header-overflows.pnm", "unknown image type"},
        {"image-16kb-tga-decodes-to-8193x8193.tga", "image file is too short for its size"},
    };
    for (const auto& c : cases)
    {
        std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/image/" + c.file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << c.file;
        D3DXImage image;
        std::string error;
        EXPECT_FALSE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << c.file;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.file << ": " << error;
    }
}

// The decoder's working memory has a budget: the same PNG decodes within a few times its pixels
// and fails as out of memory when the budget is smaller than its pixels.
TEST(StbDecode, TheDecoderStaysWithinItsBudget)
{
    const int w = 256, h = 128;
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> png;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, w, h, 4, rgba.data(), w * 4));
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = StbImageLoad(png.data(), png.size(), rgba.size() / 2, &width, &height, &channels);
    EXPECT_EQ(pixels, nullptr);
    pixels = StbImageLoad(png.data(), png.size(), 32 * rgba.size() / 4 + 2 * png.size() + (1u << 20), &width, &height,
                          &channels);
    ASSERT_NE(pixels, nullptr) << StbImageFailure();
    EXPECT_EQ(width, w);
    EXPECT_EQ(std::memcmp(pixels, rgba.data(), rgba.size()), 0);
    StbImageFree(pixels);
}

TEST(ImageOps, MipsColorKeyAndResize)
{
    DdsSpec s;
    s.width = 4;
    s.height = 2;
    auto file = MakeDds(s, Pixels(8, 0xFF00FF00));
    D3DXImage image;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    D3DXImageGenerateMips(&image, 0);
    ASSERT_EQ(image.MipLevels(), 3u); // 4x2, 2x1, 1x1
    EXPECT_EQ(image.faces[0][2].width, 1u);
    EXPECT_EQ(PixelAt(image.faces[0][2], 0, 0), 0xFF00FF00u);

    D3DXImageApplyColorKey(&image, 0xFF00FF00);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0u);

    D3DXImageResize(&image, 8, 8);
    EXPECT_EQ(image.MipLevels(), 1u);
    EXPECT_EQ(image.Width(), 8u);
    EXPECT_EQ(image.faces[0][0].data.size(), 8u * 8 * 4);
}

} // namespace
