/*
 * Builds image files in memory, runs them through the image decoder and compares pixels, formats
 * and error texts with known values. DDS files and TGA headers are laid out byte by byte, while
 * libpng, libjpeg and stb_image_write produce the rest, so the decoder is checked against
 * independent writers. Damaged input comes from cutting or patching such files, or from a corpus
 * on disk, and has to be refused. Further tests give the single decoders a memory budget directly,
 * and run mip generation, colour keying and resizing on a decoded image.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/RasterDecoders.h"
#include "Platform/D3DX9/StbImage.h"

namespace
{

// Writes v in little-endian order whatever the host's own order is, so 124 becomes 7C 00 00 00.
// The caller makes sure that four bytes exist from at onwards.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The defaults describe a valid 4 x 4 image of 32 bits with alpha and a single level, so a test
// states just what differs. The payload is given separately and never checked against the spec,
// which is how headers that lie about their data are made.
struct DdsSpec
{
    uint32_t width = 4, height = 4, depth = 0, mips = 1;
    uint32_t caps2 = 0;
    // Zero selects an uncompressed format given by bits and masks. With any other value MakeDds
    // leaves those two out of the header.
    uint32_t fourCC = 0;
    uint32_t bits = 32;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    bool alpha = true;
};

// A DDS header for spec followed by payload.
std::vector<uint8_t> MakeDds(const DdsSpec& s, const std::vector<uint8_t>& payload)
{
    // The pixels start at byte 128: 4 bytes of signature and a header of 124.
    std::vector<uint8_t> file(128 + payload.size(), 0);
    std::copy(payload.begin(), payload.end(), file.begin() + 128);
    std::memcpy(file.data(), "DDS ", 4);
    // The bits for mip count and depth are added just when the spec uses them: a plain image gets
    // 0x1007, three mips give 0x21007 and a volume gets 0x801007.
    uint32_t flags = 0x1007 | (s.mips > 1 ? 0x20000 : 0) | (s.depth ? 0x800000 : 0);
    // The header states its own size without the signature. The broken header test overwrites the
    // low byte of this field.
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
    return file;
}

// The lowest byte of argb goes first, so 0xFF112233 is stored as 33 22 11 FF. That is the B, G, R,
// A order the default masks of DdsSpec describe.
std::vector<uint8_t> Pixels(size_t count, uint32_t argb)
{
    std::vector<uint8_t> p(count * 4);
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            p[i * 4 + b] = static_cast<uint8_t>(argb >> (8 * b));
    return p;
}

// The reverse of Pixels for a decoded level with 4 bytes a pixel. It steps by the level's own
// slice and row pitch, and the caller keeps x, y and z in range.
uint32_t PixelAt(const D3DXImageLevel& level, UINT x, UINT y, UINT z = 0)
{
    const uint8_t* p = &level.data[z * level.slicePitch + y * level.rowPitch + x * 4];
    // The alpha byte is widened before the shift, as 255 << 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

TEST(DdsDecode, PlainTwoDimensionalWithMips)
{
    DdsSpec s;
    s.mips = 3;
    // Levels follow one another from largest to smallest: 16, 4 and 1 pixels, 84 bytes in all.
    // Each has its own colour and alpha, so a level read from a wrong offset shows.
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
    // 0x200 marks a cube and 0xFC00 holds six bits, one for each face.
    cube.caps2 = 0x200 | 0xFC00;
    std::vector<uint8_t> payload;
    for (int f = 0; f < 6; ++f)
    {
        // Face f has the blue value f, so the check on face 5 also proves the order of the faces.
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
    // One 8-bit channel: red has a mask, and the other masks are cleared because the defaults
    // describe 32-bit pixels.
    volume.masks[0] = 0xFF;
    volume.masks[1] = volume.masks[2] = volume.masks[3] = 0;
    std::vector<uint8_t> slices(4 * 4 * 8);
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i] = static_cast<uint8_t>(i / 16 * 10); // slice z holds 10 z
    auto volumeFile = MakeDds(volume, slices);
    // 8-bit with an R mask and no luminance flag reads as red only.
    ASSERT_TRUE(D3DXDecodeImage(volumeFile.data(), volumeFile.size(), &image, nullptr));
    // image still held the cube, so a second decode into the same object has to replace the kind
    // and faces of the first.
    EXPECT_EQ(image.kind, D3DXImageKind::Volume);
    EXPECT_EQ(image.Depth(), 8u);
    // Slice 7 holds 7 * 10 = 70, which is 0x46, in the red byte. The file has no alpha, so it
    // reads as opaque.
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0, 7), 0xFF460000u);
}

TEST(DdsDecode, DxtBlocksDecode)
{
    // One DXT1 block: colour 0 pure red, colour 1 pure blue, every texel index 0 except texel 1 = 1.
    std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
    // The default 4 x 4 size is exactly one block. Its indices take two bits a texel from the
    // lowest bit up, so the byte 0x04 gives texel 1 the index 1 and its neighbours 0.
    DdsSpec s;
    s.fourCC = D3DFMT_DXT1;
    auto file = MakeDds(s, dxt1);
    D3DXImage image;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    // fileFormat keeps the format stored in the file, although the pixels come out as 32-bit
    // colour.
    EXPECT_EQ(image.fileFormat, D3DFMT_DXT1);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0), 0xFF0000FFu);

    // DXT5: alpha endpoints 255 and 0, texel 0 index 0 (255) and texel 1 index 1 (0).
    std::vector<uint8_t> dxt5 = {255, 0, 0x08, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // Alpha indices take three bits a texel, again from the lowest bit up: 0x08 is 001 000 in
    // binary, so texel 0 has index 0 and texel 1 index 1.
    s.fourCC = D3DFMT_DXT5;
    file = MakeDds(s, dxt5);
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0) >> 24, 255u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0) >> 24, 0u);
}

// Each case breaks one rule, and where the size is not the point the payload is large enough, so
// the refusal cannot be put down to missing data.
TEST(DdsDecode, LyingAndBrokenHeadersAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
    };
    // The header promises 4096 * 4096 * 4 = 67108864 bytes, and the payload has 64.
    DdsSpec big;
    big.width = big.height = 4096;
    // A 4 x 4 image has three levels: 4, 2 and 1 pixels wide.
    DdsSpec tooManyMips;
    tooManyMips.mips = 9;
    // Six faces of 8 x 4 are 192 pixels and the payload has 200, so the shape is the one thing
    // wrong.
    DdsSpec oddCube;
    oddCube.width = 8;
    oddCube.caps2 = 0x200 | 0xFC00;
    // 0x7C00 is 0xFC00 without its top bit, so one face is missing.
    DdsSpec fiveFaces;
    fiveFaces.caps2 = 0x200 | 0x7C00;
    DdsSpec zero;
    zero.width = 0;
    DdsSpec unknownFourCC;
    unknownFourCC.fourCC = 0x12345678;
    // 100000 * 100000 * 4 is 40000000000 bytes, more than 32 bits can hold. A size computed in 32
    // bits would wrap to a smaller number.
    DdsSpec huge;
    huge.width = huge.height = 100000;
    std::vector<uint8_t> truncatedHeader = MakeDds(DdsSpec(), Pixels(16, 0));
    truncatedHeader.resize(100);
    std::vector<uint8_t> wrongSize = MakeDds(DdsSpec(), Pixels(16, 0));
    // Turns the stated header size from 124 into 12.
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

// The writer callback for stb_image_write. It appends, so a file delivered in several pieces still
// comes out whole.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// error must not be null, as it is read when decoding fails. The check is an EXPECT because the
// ASSERT macros need a function that returns void; after a failure the caller gets whatever the
// image holds.
D3DXImage Decoded(const std::vector<uint8_t>& file, std::string* error)
{
    D3DXImage image;
    EXPECT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, error)) << *error;
    return image;
}

TEST(RasterDecode, PngRoundTripAndTruncation)
{
    // The last pixel is white with alpha 0. It has to come back as 0x00FFFFFF, which shows that
    // colour under full transparency is kept.
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    std::vector<uint8_t> png;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, 2, 2, 4, rgba, 8));
    D3DXImage image;
    std::string error;
    ASSERT_TRUE(D3DXDecodeImage(png.data(), png.size(), &image, &error)) << error;
    EXPECT_EQ(image.Width(), 2u);
    EXPECT_EQ(image.fileFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0xFFFF0000u); // red, stored B G R A
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image.faces[0][0], 1, 1), 0x00FFFFFFu);

    // Cut inside the image data, and cut after it (no end chunk): both are damaged files.
    for (const size_t keep : {png.size() / 2, png.size() - 12})
    {
        // The end chunk is 12 bytes, four each for length, type and checksum, so the second cut
        // removes exactly that chunk and leaves all image data in place.
        std::vector<uint8_t> truncated(png.begin(), png.begin() + keep);
        EXPECT_FALSE(D3DXDecodeImage(truncated.data(), truncated.size(), &image, &error)) << keep;
        // rfind with position 0 matches at the start alone, so this asks whether the error begins
        // with the prefix.
        EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
    }
    std::vector<uint8_t> junk(300, 0xAB);
    EXPECT_FALSE(D3DXDecodeImage(junk.data(), junk.size(), &image, &error));
    EXPECT_FALSE(D3DXDecodeImage(nullptr, 0, &image, &error));
}

/// A PNG written by libpng: width x height pixels of the given colour type and depth from rows of
/// packed samples, with an optional palette, transparency chunk and gamma.
struct PngSpec
{
    const char* what;
    int colorType;
    int bitDepth;
    // One entry per row, so the number of entries is the height. Samples narrower than a byte are
    // packed from the high bit down, and 16-bit samples have their high byte first.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    bool transparentGrey = false; ///< grey value 0x40 (8-bit) is the transparent colour
    bool interlaced = false;
    bool gamma = false;           ///< a gAMA chunk of 1.0, which the decoder does not apply
    std::vector<uint32_t> expected; ///< 0xAARRGGBB, row by row
};

// The width is passed separately because packed rows do not settle it: one byte of 1-bit grey may
// hold anything from 1 to 8 pixels.
std::vector<uint8_t> WritePng(const PngSpec& spec, png_uint_32 width)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over the file in pieces, and the callback finds out again through the io
    // pointer. It becomes a plain function pointer, so it cannot capture anything.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, width, static_cast<png_uint_32>(spec.rows.size()), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    // The alpha list may be shorter than the palette, and the entries beyond it are opaque. The
    // optional chunks are all set before png_write_info, which writes them out.
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    png_color_16 grey{};
    grey.gray = 0x40;
    if (spec.transparentGrey)
        png_set_tRNS(png, info, nullptr, 0, &grey);
    if (spec.gamma)
        png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // libpng takes non-const row pointers and spec is const, so the rows are copied. copies has to
    // live until png_write_image has run.
    std::vector<std::vector<uint8_t>> copies = spec.rows;
    for (auto& row : copies)
        rows.push_back(row.data());
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every colour type and depth comes out as the stored values in B, G, R, A: palettes looked up
// with their alpha, low-depth grey spread over 0..255, 16-bit samples by their high byte, the
// transparent grey as alpha 0, interlaced rows in place, gamma not applied.
TEST(RasterDecode, PngColourTypesAndDepthsComeOutAsStored)
{
    // Examples: 4-bit grey 0xA5 is the samples 10 and 5, which times 17 are 0xAA and 0x55. The
    // palette row 0x1B is 00 01 10 11 in binary, the indices 0 to 3, and 0xE4 is the same
    // backwards, so its first pixels are entries 3 and 2. The 16-bit sample 0x12FF comes out as
    // 0x12, cut and not rounded.
    const std::vector<PngSpec> cases = {
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, {{0x40}, {0x80}}, {}, {}, false, false, false,
         {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {"grey, 4 bits", PNG_COLOR_TYPE_GRAY, 4, {{0x0F}, {0xA5}}, {}, {}, false, false, false,
         {0xFF000000, 0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}},
        {"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, {{0x40, 0x41}, {0x00, 0xFF}}, {}, {}, true, false,
         false, {0x00404040, 0xFF414141, 0xFF000000, 0xFFFFFFFF}},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x10, 0x80, 0xF0, 0x00}, {0, 0, 0xFF, 0xFF}}, {}, {},
         false, false, false, {0x80101010, 0x00F0F0F0, 0x00000000, 0xFFFFFFFF}},
        {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16,
         {{0x12, 0xFF, 0x34, 0x01, 0x56, 0x80, 0xFF, 0xFF, 0, 0, 0x7F, 0xFF}, {0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0}},
         {}, {}, false, false, false, {0xFF123456, 0xFFFF007F, 0xFF000000, 0xFF010203}},
        {"palette with alpha, 2 bits", PNG_COLOR_TYPE_PALETTE, 2, {{0x1B}, {0xE4}},
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}}, {0x00, 0x80}, false, false, false,
         {0x00FF0000, 0x8000FF00, 0xFF0A141E, 0xFF0000FF}},
        {"RGBA, interlaced, with gamma", PNG_COLOR_TYPE_RGBA, 8,
         {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}, {}, {}, false, true, true,
         {0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F}},
    };
    for (const PngSpec& c : cases)
    {
        // The first two pixels of each row are compared (rows of low depths hold more).
        const int samples = c.colorType == PNG_COLOR_TYPE_RGBA   ? 4
                            : c.colorType == PNG_COLOR_TYPE_RGB  ? 3
                            : c.colorType == PNG_COLOR_TYPE_GA   ? 2
                                                                 : 1;
        // Bits in a row divided by bits per pixel: 12 bytes of 16-bit RGB give 96 / 48 = 2, and
        // one byte of 1-bit grey gives 8.
        const auto width = static_cast<png_uint_32>(c.rows[0].size() * 8 / (c.bitDepth * samples));
        const std::vector<uint8_t> file = WritePng(c, width);
        std::string error;
        const D3DXImage image = Decoded(file, &error);
        ASSERT_EQ(image.Width(), width) << c.what;
        ASSERT_EQ(image.Height(), 2u) << c.what;
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 2; ++x)
                EXPECT_EQ(PixelAt(image.faces[0][0], x, y), c.expected[y * 2 + x]) << c.what << " at " << x << ", " << y;
        // Alpha in the file may come from the colour type, from a palette with alpha or from a
        // transparent grey. Any of them makes the format A8R8G8B8.
        const bool alpha = c.colorType & PNG_COLOR_MASK_ALPHA || !c.paletteAlpha.empty() || c.transparentGrey;
        EXPECT_EQ(image.fileFormat, alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) << c.what;
        // The header reader has to agree with the full decoder on width and format, including the
        // alpha that comes from a transparency chunk.
        D3DXImageSize header;
        ASSERT_TRUE(D3DXReadImageSize(file.data(), file.size(), &header, &error)) << c.what << ": " << error;
        EXPECT_EQ(header.width, width) << c.what;
        EXPECT_EQ(header.fileFormat, image.fileFormat) << c.what;
    }
}

/// The checksum PNG chunks end with (CRC-32 over the chunk's type and data).
uint32_t ChunkCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        // Goes through the byte one bit at a time. 0u - (crc & 1) is all ones when the lowest bit
        // is set and zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/// A JPEG of width x height pixels of one colour (components 1 or 3), by libjpeg.
std::vector<uint8_t> WriteJpeg(int width, int height, int components, const uint8_t colour[3], bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory and sets buffer and size when compression
    // finishes. That is why the bytes are copied after jpeg_finish_compress and the buffer is
    // freed by hand.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    // Must be set before jpeg_set_defaults, which picks the file's colour space from it. Quality
    // and progression adjust those defaults and so come after.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    // Repeats the components across the row, and the same row serves for each scanline. An even
    // colour keeps compression error small at any pixel.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = colour[i % components];
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Grey, colour and progressive JPEGs decode to their colour (within the transform's rounding),
// opaque; a truncated file is refused, not shown half grey.
TEST(RasterDecode, JpegDecodesGreyColourAndProgressiveAndRefusesTruncation)
{
    const uint8_t orange[3] = {230, 120, 30};
    const uint8_t grey[3] = {77, 77, 77};
    const struct
    {
        const char* what;
        int components;
        const uint8_t* colour;
        bool progressive;
    } cases[] = {
        {"grey", 1, grey, false},
        {"colour", 3, orange, false},
        {"progressive colour", 3, orange, true},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> file = WriteJpeg(40, 24, c.components, c.colour, c.progressive);
        std::string error;
        const D3DXImage image = Decoded(file, &error);
        ASSERT_EQ(image.Width(), 40u) << c.what;
        ASSERT_EQ(image.Height(), 24u) << c.what;
        EXPECT_EQ(image.fileFormat, D3DFMT_X8R8G8B8) << c.what;
        // Pixel (20, 12), near the middle, at byte (12 * 40 + 20) * 4 = 2000, with rows taken as
        // 160 bytes without padding.
        const uint8_t* p = &image.faces[0][0].data[(12 * 40 + 20) * 4];
        EXPECT_NEAR(p[2], c.colour[0], 3) << c.what;
        // A grey file stores one component, so all three decoded channels are compared with that
        // one.
        EXPECT_NEAR(p[1], c.colour[c.components == 3 ? 1 : 0], 3) << c.what;
        EXPECT_NEAR(p[0], c.colour[c.components == 3 ? 2 : 0], 3) << c.what;
        EXPECT_EQ(p[3], 255) << c.what;

        std::vector<uint8_t> truncated(file.begin(), file.begin() + file.size() * 2 / 3);
        D3DXImage refused;
        EXPECT_FALSE(D3DXDecodeImage(truncated.data(), truncated.size(), &refused, &error)) << c.what;
        EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << c.what << ": " << error;
    }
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
    // pixelBytes is independent of width and height, so the same helper makes a lying file and a
    // complete one.
    file.resize(file.size() + pixelBytes, 0x7F);
    return file;
}

TEST(RasterDecode, SizesTheFileCannotHoldAreRefused)
{
    D3DXImage image;
    std::string error;
    // The header claims 16000 * 16000 * 4 = 1024000000 bytes and four follow.
    const std::vector<uint8_t> lying = TgaHeader(16000, 16000, 4);
    EXPECT_FALSE(D3DXDecodeImage(lying.data(), lying.size(), &image, &error));
    EXPECT_EQ(error, "image file is too short for its size");
    // Exactly the 8192 bytes that 64 x 32 pixels need, so the length check must accept a file that
    // just fits.
    const std::vector<uint8_t> whole = TgaHeader(64, 32, 64 * 32 * 4);
    ASSERT_TRUE(D3DXDecodeImage(whole.data(), whole.size(), &image, &error)) << error;
    EXPECT_EQ(image.Width(), 64u);
    EXPECT_EQ(image.Height(), 32u);

    // A PNG and a JPEG whose headers state 16000 x 16000 over a few hundred bytes.
    PngSpec tiny{"tiny", PNG_COLOR_TYPE_GRAY, 8, {{0}}, {}, {}, false, false, false, {}};
    std::vector<uint8_t> png = WritePng(tiny, 1);
    // 16000 is 0x3E80, with its high byte first as PNG stores it.
    const uint8_t side[4] = {0, 0, 0x3E, 0x80};
    // Width is at byte 16, after 8 bytes of signature, 4 of length and 4 of chunk type; height
    // follows at 20.
    std::memcpy(&png[16], side, 4);
    std::memcpy(&png[20], side, 4);
    // Computed again after the patch. With the old checksum the file would be refused for damage
    // and the size check would not be reached.
    const uint32_t crc = ChunkCrc(&png[12], 17); // the header chunk's type and 13 bytes
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    const uint8_t black[3] = {0, 0, 0};
    std::vector<uint8_t> jpeg = WriteJpeg(8, 8, 1, black, false);
    // The bound keeps the writes up to i + 8 inside the file. The marker looked for is that of a
    // baseline frame, so the JPEG above must not be progressive. Height lies at i + 5 and width at
    // i + 7, after the marker, a two-byte length and the precision.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) // the frame header: height and width
        {
            jpeg[i + 5] = jpeg[i + 7] = 0x3E;
            jpeg[i + 6] = jpeg[i + 8] = 0x80;
            break;
        }
    for (const std::vector<uint8_t>* file : {&png, &jpeg})
    {
        EXPECT_FALSE(D3DXDecodeImage(file->data(), file->size(), &image, &error));
        EXPECT_EQ(error, "image file is too short for its size");
        D3DXImageSize header;
        // Reading the size alone must refuse the file too, or a caller could plan for an image
        // that cannot be decoded.
        EXPECT_FALSE(D3DXReadImageSize(file->data(), file->size(), &header, &error));
    }
}

// Files the fuzzer found: each is refused with its reason, and the process goes on. Among them a
// PNG whose damaged stream once had a decoder ask for 1 GB, JPEG Huffman tables that once overran
// a decoder's tables, and a format the game does not read.
TEST(RasterDecode, FilesTheFuzzerFoundAreRefused)
{
    const struct
    {
        const char* file;
        // The start of the expected message; the decoder's text may go on after it.
        const char* error;
    } cases[] = {
        {"find-png-zlib-asks-1gb.png", "PNG: the file ends before the image does"},
        {"find-png-empty-idat.png", "PNG: IHDR: CRC error"},
        {"find-jpeg-huffman-table-overrun.jpg", "JPEG: Bogus Huffman table definition"},
        {"find-jpeg-huffman-table-past-the-end.jpg", "JPEG: Premature end of JPEG file"},
        {"find-jpeg-after-fill-bytes.jpg", "unknown image type"},
        {"find-pnm-header-overflows.pnm", "unknown image type"},
        {"image-16kb-tga-decodes-to-8193x8193.tga", "image file is too short for its size"},
    };
    for (const auto& c : cases)
    {
        std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/image/" + c.file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A corpus file that cannot be opened reads as empty, and empty input is refused as well,
        // so a missing file is told apart here.
        ASSERT_FALSE(bytes.empty()) << c.file;
        D3DXImage image;
        std::string error;
        EXPECT_FALSE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << c.file;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.file << ": " << error;
    }
}

// The decoders' working memory has a budget: the same file decodes within the budget the image
// decoder gives it and fails as out of memory when the budget is below what decoding needs.
TEST(RasterDecode, TheDecodersStayWithinTheirBudget)
{
    const int w = 256, h = 128;
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> png;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, w, h, 4, rgba.data(), w * 4));
    // 32 bytes for each of the 32768 pixels, twice the file's size and 1 MB on top. The JPEG and
    // TGA decodes below get the same budget.
    const size_t enough = 32 * rgba.size() / 4 + 2 * png.size() + (1u << 20);

    teRasterPixels pixels;
    std::string error;
    EXPECT_FALSE(tePngDecode(png.data(), png.size(), 16 << 10, &pixels, &error));
    EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
    // A failed decode leaves no partial pixels behind.
    EXPECT_TRUE(pixels.bgra.empty());
    ASSERT_TRUE(tePngDecode(png.data(), png.size(), enough, &pixels, &error)) << error;
    ASSERT_EQ(pixels.bgra.size(), rgba.size());
    EXPECT_EQ(pixels.bgra[0], rgba[2]); // B, G, R, A from R, G, B, A
    EXPECT_EQ(pixels.bgra[2], rgba[0]);
    EXPECT_EQ(pixels.bgra[rgba.size() - 1], rgba[rgba.size() - 1]);

    const uint8_t grey[3] = {90, 90, 90};
    // A progressive file spreads its coefficients over several scans, so they are held for the
    // whole image: 32768 of two bytes each, 64 KB against a budget of 16 KB.
    const std::vector<uint8_t> progressive = WriteJpeg(w, h, 1, grey, true);
    EXPECT_FALSE(teJpegDecode(progressive.data(), progressive.size(), 16 << 10, &pixels, &error));
    EXPECT_EQ(error, "JPEG: decoding needs more memory than the image's budget");
    ASSERT_TRUE(teJpegDecode(progressive.data(), progressive.size(), enough, &pixels, &error)) << error;
    // One grey component still comes out as four bytes a pixel.
    EXPECT_EQ(pixels.bgra.size(), rgba.size());

    std::vector<uint8_t> tga;
    ASSERT_TRUE(stbi_write_tga_to_func(AppendBytes, &tga, w, h, 4, rgba.data()));
    int width = 0, height = 0, channels = 0;
    // The budget is half of what the decoded pixels alone take, so loading cannot succeed.
    uint8_t* decoded = StbImageLoad(tga.data(), tga.size(), rgba.size() / 2, &width, &height, &channels);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_STREQ(StbImageFailure(), "outofmem");
    decoded = StbImageLoad(tga.data(), tga.size(), enough, &width, &height, &channels);
    ASSERT_NE(decoded, nullptr) << StbImageFailure();
    // Compared without swapping, since this loader gives R, G, B, A, unlike the two decoders
    // above.
    EXPECT_EQ(std::memcmp(decoded, rgba.data(), rgba.size()), 0);
    StbImageFree(decoded);
}

TEST(ImageOps, MipsColorKeyAndResize)
{
    DdsSpec s;
    s.width = 4;
    s.height = 2;
    auto file = MakeDds(s, Pixels(8, 0xFF00FF00));
    D3DXImage image;
    ASSERT_TRUE(D3DXDecodeImage(file.data(), file.size(), &image, nullptr));
    // A level count of 0 asks for the full chain down to 1 x 1.
    D3DXImageGenerateMips(&image, 0);
    ASSERT_EQ(image.MipLevels(), 3u); // 4x2, 2x1, 1x1
    EXPECT_EQ(image.faces[0][2].width, 1u);
    // Averaging equal pixels changes nothing, so the smallest level must match exactly.
    EXPECT_EQ(PixelAt(image.faces[0][2], 0, 0), 0xFF00FF00u);

    // The key equals the fill in all four bytes, and a matching pixel becomes 0, transparent
    // black.
    D3DXImageApplyColorKey(&image, 0xFF00FF00);
    EXPECT_EQ(PixelAt(image.faces[0][0], 0, 0), 0u);

    D3DXImageResize(&image, 8, 8);
    // Resizing leaves a single level: the old chain belonged to the 4 x 2 image, so mips have to
    // be generated after a resize.
    EXPECT_EQ(image.MipLevels(), 1u);
    EXPECT_EQ(image.Width(), 8u);
    EXPECT_EQ(image.faces[0][0].data.size(), 8u * 8 * 4);
}

} // namespace
