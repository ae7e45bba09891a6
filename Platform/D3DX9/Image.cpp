/*
 * Decodes DDS, PNG, JPEG, TGA and BMP data held in memory into faces and mip levels, and edits or
 * saves such pixels. D3DXDecodeImage picks the path by the first four bytes: DDS goes through
 * ReadDdsHeader and DecodeLevel, anything else through ReadRasterHeader and one of three raster
 * decoders. D3DXReadImageSize runs the same header checks without decoding. Both header readers
 * weigh the stated size against the file's length before pixel storage is allocated. Colour
 * keying, mip generation and resizing work on A8R8G8B8 images, stored as B, G, R, A bytes; float
 * DDS formats stay as stored, and those helpers skip them.
 */
#include "Platform/D3DX9/Image.h"

#include "Platform/D3DX9/RasterDecoders.h"
#include "Platform/D3DX9/StbImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

constexpr UINT kMaxDimension = 16384;
constexpr UINT kMaxVolumeDepth = 2048;
// Applied to DDS headers. One 16384 x 16384 level is exactly this many pixels, so it passes alone
// but not with a second level.
constexpr uint64_t kMaxPixels = 1ull << 28; // per image, all levels and faces together
/// Pixels one byte of a PNG or JPG file can stand for at most: deflate packs at most 1032 bytes
/// into one (at 1 bit a pixel). stb_image reads the bytes a truncated file lacks as zeros, so a
/// size beyond this is a lie that would cost gigabytes (TGA and BMP have tighter bounds below);
/// the same bound keeps a JPEG's stated size within reach of its data.
constexpr uint64_t kMaxPixelsPerFileByte = 4096;

// Assembles little-endian bytes one at a time, so neither the pointer's alignment nor the host's
// byte order matters.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Stores the reason when the caller wants one and returns false, so a check can end with "return
// Fail(...)".
bool Fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

// --- DXT ------------------------------------------------------------------------------------

void Unpack565(uint16_t c, uint8_t rgb[3])
{
    // Scales each field so that its maximum reaches 255: a 5-bit 31 gives 255 and 16 gives 131.
    rgb[0] = static_cast<uint8_t>(((c >> 11) & 31) * 255 / 31);
    rgb[1] = static_cast<uint8_t>(((c >> 5) & 63) * 255 / 63);
    rgb[2] = static_cast<uint8_t>((c & 31) * 255 / 31);
}

// One 4 x 4 colour block into BGRA; opaque1bit: DXT1's rule that c0 <= c1 gives a transparent index 3.
void DecodeColorBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4])
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    uint8_t colors[4][4];
    Unpack565(c0, colors[0]);
    Unpack565(c1, colors[1]);
    colors[0][3] = colors[1][3] = 255;
    // Only DXT1 gives meaning to the order of the two end colours; DXT3 and DXT5 use four opaque
    // colours whatever the order, because their alpha is stored separately.
    if (!dxt1 || c0 > c1)
    {
        for (int k = 0; k < 3; ++k)
        {
            // The two colours between lie at one and two thirds: ends of 255 and 0 give 170 and
            // 85.
            colors[2][k] = static_cast<uint8_t>((2 * colors[0][k] + colors[1][k]) / 3);
            colors[3][k] = static_cast<uint8_t>((colors[0][k] + 2 * colors[1][k]) / 3);
        }
        colors[2][3] = colors[3][3] = 255;
    }
    else
    {
        for (int k = 0; k < 3; ++k)
        {
            colors[2][k] = static_cast<uint8_t>((colors[0][k] + colors[1][k]) / 2);
            colors[3][k] = 0;
        }
        colors[2][3] = 255;
        colors[3][3] = 0;
    }
    // Two index bits per texel, row by row, with the top left texel in the lowest bits.
    const uint32_t bits = ReadU32(block + 4);
    for (int i = 0; i < 16; ++i)
    {
        // The palette is held as R, G, B, A while the output is B, G, R, A, so red and blue change
        // places here.
        const uint8_t* c = colors[(bits >> (2 * i)) & 3];
        out[i][0] = c[2]; // B
        out[i][1] = c[1]; // G
        out[i][2] = c[0]; // R
        out[i][3] = c[3];
    }
}

// Decodes one slice of one level. Sizes that are not multiples of four still store whole blocks: a
// 5 x 5 level has 2 x 2 of them, and the texels past the edge are decoded but not written. The
// source must hold all those blocks; nothing is checked here.
void DecodeDxtLevel(const uint8_t* src, D3DFORMAT format, UINT width, UINT height, uint8_t* dst, UINT pitch)
{
    const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const UINT bw = std::max(1u, (width + 3) / 4);
    const UINT bh = std::max(1u, (height + 3) / 4);
    for (UINT by = 0; by < bh; ++by)
    {
        for (UINT bx = 0; bx < bw; ++bx)
        {
            const uint8_t* block = src + (static_cast<size_t>(by) * bw + bx) * blockBytes;
            uint8_t texels[16][4];
            // DXT3 and DXT5 blocks put eight bytes of alpha before the colour block.
            DecodeColorBlock(format == D3DFMT_DXT1 ? block : block + 8, format == D3DFMT_DXT1, texels);
            if (format == D3DFMT_DXT3)
            {
                for (int i = 0; i < 16; ++i)
                {
                    // Two texels share a byte, the first in the low half. Multiplying by 17
                    // spreads 0..15 over 0..255: 8 becomes 136 and 15 becomes 255.
                    const uint8_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
                    texels[i][3] = static_cast<uint8_t>(nibble * 17);
                }
            }
            else if (format == D3DFMT_DXT5)
            {
                uint8_t a[8];
                a[0] = block[0];
                a[1] = block[1];
                // The order of the two end values selects the table. With a[0] greater there are
                // six steps between them: 255 and 0 give a[2] = 6 * 255 / 7 = 218. Otherwise there
                // are four steps, plus fixed entries for 0 and 255.
                if (a[0] > a[1])
                    for (int k = 1; k < 7; ++k)
                        a[k + 1] = static_cast<uint8_t>(((7 - k) * a[0] + k * a[1]) / 7);
                else
                {
                    for (int k = 1; k < 5; ++k)
                        a[k + 1] = static_cast<uint8_t>(((5 - k) * a[0] + k * a[1]) / 5);
                    a[6] = 0;
                    a[7] = 255;
                }
                // The sixteen 3-bit indices cross byte boundaries, so their 48 bits are gathered
                // into one integer first.
                uint64_t bits = 0;
                for (int k = 0; k < 6; ++k)
                    bits |= static_cast<uint64_t>(block[2 + k]) << (8 * k);
                for (int i = 0; i < 16; ++i)
                    texels[i][3] = a[(bits >> (3 * i)) & 7];
            }
            for (int i = 0; i < 16; ++i)
            {
                const UINT x = bx * 4 + (i & 3);
                const UINT y = by * 4 + (i >> 2);
                // Without this test the last blocks of a level narrower or lower than a multiple
                // of four would write outside it.
                if (x < width && y < height)
                    std::memcpy(dst + static_cast<size_t>(y) * pitch + x * 4, texels[i], 4);
            }
        }
    }
}

// --- DDS ------------------------------------------------------------------------------------

struct PixelLayout
{
    D3DFORMAT format = D3DFMT_UNKNOWN; ///< the stored format
    bool compressed = false;
    UINT bytesPerPixel = 0;            ///< for uncompressed formats
    // A zero mask means the channel is not stored; ExpandChannel then supplies a default.
    uint32_t masks[4] = {0, 0, 0, 0};  ///< R, G, B, A for mask-described formats
    bool luminance = false;
    bool alphaOnly = false;
    bool passThrough = false;          ///< float formats: copied as they are
};

// Turns the 32-byte pixel format block of a DDS header into a layout. A FourCC names a compressed
// or float format; otherwise the bit count and masks describe the pixel. False means a format that
// DecodeLevel cannot handle.
bool DescribeFormat(const uint8_t* pf, PixelLayout* layout)
{
    const uint32_t flags = ReadU32(pf + 4);
    const uint32_t fourCC = ReadU32(pf + 8);
    const uint32_t bits = ReadU32(pf + 12);
    if (flags & 0x4) // DDPF_FOURCC
    {
        switch (fourCC)
        {
        // The file stores the numeric D3DFORMAT value in the FourCC field, for the float formats
        // too, so the enum constants serve directly as cases and as the result.
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            layout->format = static_cast<D3DFORMAT>(fourCC);
            layout->compressed = true;
            return true;
        case D3DFMT_R16F:
            layout->bytesPerPixel = 2;
            break;
        case D3DFMT_G16R16F:
        case D3DFMT_R32F:
            layout->bytesPerPixel = 4;
            break;
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F:
            layout->bytesPerPixel = 8;
            break;
        case D3DFMT_A32B32G32R32F:
            layout->bytesPerPixel = 16;
            break;
        default:
            return false;
        }
        layout->format = static_cast<D3DFORMAT>(fourCC);
        layout->passThrough = true;
        return true;
    }
    // Only whole-byte pixels are taken, because DecodeLevel gathers a pixel from its bytes.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    layout->bytesPerPixel = bits / 8;
    for (int i = 0; i < 4; ++i)
        layout->masks[i] = ReadU32(pf + 16 + 4 * i);
    if (!(flags & 0x1)) // no DDPF_ALPHAPIXELS: the alpha mask means nothing
        layout->masks[3] = 0;
    layout->luminance = (flags & 0x20000) != 0;
    layout->alphaOnly = (flags & 0x2) != 0 && !(flags & 0x40) && !layout->luminance;
    // Read again because the alpha mask was cleared above when the file sets no DDPF_ALPHAPIXELS
    // flag.
    if (layout->alphaOnly)
        layout->masks[3] = ReadU32(pf + 28);
    if (!layout->luminance && !layout->alphaOnly && !(flags & 0x40))
        return false;
    // For uncompressed files this is just the reported file format. DecodeLevel converts by the
    // masks, so picking it by bit count does not affect the pixels.
    layout->format = bits == 32 ? (layout->masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8)
                   : bits == 24 ? D3DFMT_R8G8B8
                   : bits == 16 ? D3DFMT_R5G6B5
                                : (layout->luminance ? D3DFMT_L8 : D3DFMT_A8);
    return true;
}

// Moves a masked field down and scales it to 0..255. With mask 0x07E0 and pixel 0x0400 the shift
// is 5, the value 32 of at most 63, and the result 129.
uint8_t ExpandChannel(uint32_t pixel, uint32_t mask, uint8_t missing)
{
    // Besides supplying the default, this keeps the loop below from running without end on a zero
    // mask.
    if (!mask)
        return missing;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(value * 255 / max);
}

// Bytes one stored level takes.
uint64_t StoredLevelSize(const PixelLayout& layout, UINT w, UINT h, UINT d)
{
    if (layout.compressed)
    {
        const uint64_t blockBytes = layout.format == D3DFMT_DXT1 ? 8 : 16;
        // A 6 x 6 DXT1 level takes 2 * 2 blocks of 8 bytes, 32 in all. Each depth slice has its
        // own blocks.
        return static_cast<uint64_t>(std::max(1u, (w + 3) / 4)) * std::max(1u, (h + 3) / 4) * blockBytes * d;
    }
    return static_cast<uint64_t>(w) * h * d * layout.bytesPerPixel;
}

// Expects width, height and depth to be set in *level and StoredLevelSize bytes at src; fills in
// the pitches and the data. Float formats are copied as stored, everything else becomes four bytes
// per pixel.
void DecodeLevel(const PixelLayout& layout, const uint8_t* src, D3DXImageLevel* level)
{
    const UINT w = level->width;
    const UINT h = level->height;
    if (layout.passThrough)
    {
        level->rowPitch = w * layout.bytesPerPixel;
        level->slicePitch = level->rowPitch * h;
        level->data.assign(src, src + static_cast<size_t>(level->slicePitch) * level->depth);
        return;
    }
    level->rowPitch = w * 4;
    level->slicePitch = level->rowPitch * h;
    level->data.assign(static_cast<size_t>(level->slicePitch) * level->depth, 0);
    for (UINT z = 0; z < level->depth; ++z)
    {
        uint8_t* dst = level->data.data() + static_cast<size_t>(z) * level->slicePitch;
        if (layout.compressed)
        {
            const uint64_t sliceBytes = StoredLevelSize(layout, w, h, 1);
            DecodeDxtLevel(src + z * sliceBytes, layout.format, w, h, dst, level->rowPitch);
            continue;
        }
        const uint8_t* slice = src + static_cast<size_t>(z) * w * h * layout.bytesPerPixel;
        for (UINT i = 0; i < w * h; ++i)
        {
            // At most four bytes go into the pixel, since the wider formats took the pass-through
            // branch.
            uint32_t pixel = 0;
            for (UINT b = 0; b < layout.bytesPerPixel; ++b)
                pixel |= static_cast<uint32_t>(slice[i * layout.bytesPerPixel + b]) << (8 * b);
            uint8_t* out = dst + static_cast<size_t>(i) * 4;
            if (layout.luminance)
            {
                // Luminance is described by the red mask and repeated into all three colours.
                const uint8_t l = ExpandChannel(pixel, layout.masks[0], 0);
                out[0] = out[1] = out[2] = l;
                out[3] = ExpandChannel(pixel, layout.masks[3], 255);
            }
            else if (layout.alphaOnly)
            {
                out[0] = out[1] = out[2] = 0;
                out[3] = ExpandChannel(pixel, layout.masks[3], 255);
            }
            else
            {
                // Written in the order B, G, R, A. A missing colour reads as 0, a missing alpha as
                // 255, which is opaque.
                out[0] = ExpandChannel(pixel, layout.masks[2], 0);
                out[1] = ExpandChannel(pixel, layout.masks[1], 0);
                out[2] = ExpandChannel(pixel, layout.masks[0], 0);
                out[3] = ExpandChannel(pixel, layout.masks[3], 255);
            }
        }
    }
}

/// What a DDS header says, checked against the file's length.
struct DdsHeader
{
    UINT width = 0, height = 0, depth = 1, mips = 1;
    bool cube = false, volume = false;
    PixelLayout layout;
};

// Checks everything DecodeDds relies on, so the decode itself can walk the data without testing
// lengths. *out is written only after the last check has passed.
bool ReadDdsHeader(const uint8_t* data, size_t size, DdsHeader* out, std::string* error)
{
    // Four bytes of magic and 124 of header come before the pixels.
    if (size < 128)
        return Fail(error, "DDS file is shorter than its header");
    const uint8_t* header = data + 4;
    if (ReadU32(header) != 124 || ReadU32(header + 72) != 32)
        return Fail(error, "DDS header has a wrong size");
    const uint32_t flags = ReadU32(header + 4);
    const UINT height = ReadU32(header + 8);
    const UINT width = ReadU32(header + 12);
    UINT depth = ReadU32(header + 20);
    UINT mips = ReadU32(header + 24);
    const uint32_t caps2 = ReadU32(header + 108);
    const bool cube = (caps2 & 0x200) != 0;
    // Both the volume bit and the depth flag are needed; without them the depth field is ignored
    // and taken as 1.
    const bool volume = (caps2 & 0x200000) != 0 && (flags & 0x800000) != 0;
    if (!volume)
        depth = 1;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || depth == 0 ||
        depth > kMaxVolumeDepth)
        return Fail(error, "DDS image has an impossible size");
    if (cube && (width != height || volume))
        return Fail(error, "DDS cube map is not square");
    // Counts halvings of the largest side: 256 x 64 gives 9 levels. With sides of at most 16384
    // the count is at most 15, which also keeps the shifts by m below well under 32.
    UINT fullChain = 1;
    for (UINT s = std::max(std::max(width, height), depth); s > 1; s /= 2)
        ++fullChain;
    if (!(flags & 0x20000) || mips == 0) // DDSD_MIPMAPCOUNT
        mips = 1;
    if (mips > fullChain)
        return Fail(error, "DDS image claims more mip levels than its size allows");

    PixelLayout layout;
    if (!DescribeFormat(header + 72, &layout))
        return Fail(error, "DDS pixel format is not supported");

    const int faceCount = cube ? 6 : 1;
    // A file may legally store only some faces, but the size and cursor arithmetic assume six.
    if (cube && (caps2 & 0xFC00) != 0xFC00)
        return Fail(error, "DDS cube map does not hold all six faces");

    uint64_t needed = 0;
    uint64_t pixels = 0;
    for (UINT m = 0; m < mips; ++m)
    {
        // Each side stops at 1 on its own: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
        const UINT w = std::max(1u, width >> m), h = std::max(1u, height >> m), d = std::max(1u, depth >> m);
        needed += StoredLevelSize(layout, w, h, d);
        pixels += static_cast<uint64_t>(w) * h * d;
    }
    needed *= faceCount;
    pixels *= faceCount;
    if (pixels > kMaxPixels)
        return Fail(error, "DDS image is too large");
    // The subtraction cannot wrap, as the size was checked to be at least 128 above. Extra bytes
    // after the last level are accepted.
    if (needed > size - 128)
        return Fail(error, "DDS file is shorter than its header says");
    out->width = width;
    out->height = height;
    out->depth = depth;
    out->mips = mips;
    out->cube = cube;
    out->volume = volume;
    out->layout = layout;
    return true;
}

bool DecodeDds(const uint8_t* data, size_t size, D3DXImage* out, std::string* error)
{
    DdsHeader dds;
    if (!ReadDdsHeader(data, size, &dds, error))
        return false;
    const UINT width = dds.width, height = dds.height, depth = dds.depth, mips = dds.mips;
    const bool cube = dds.cube, volume = dds.volume;
    const PixelLayout& layout = dds.layout;
    const int faceCount = cube ? 6 : 1;

    out->kind = cube ? D3DXImageKind::Cube : volume ? D3DXImageKind::Volume : D3DXImageKind::Texture2D;
    out->fileFormat = layout.format;
    // Converted pixels are A8R8G8B8 whatever the file held; fileFormat keeps what was stored.
    out->format = layout.passThrough ? layout.format : D3DFMT_A8R8G8B8;
    out->faces.assign(faceCount, {});
    const uint8_t* cursor = data + 128;
    // The file holds all levels of one face before the next face begins, so a single cursor runs
    // through both loops.
    for (int f = 0; f < faceCount; ++f)
    {
        for (UINT m = 0; m < mips; ++m)
        {
            D3DXImageLevel level;
            level.width = std::max(1u, width >> m);
            level.height = std::max(1u, height >> m);
            level.depth = std::max(1u, depth >> m);
            DecodeLevel(layout, cursor, &level);
            cursor += StoredLevelSize(layout, level.width, level.height, level.depth);
            out->faces[f].push_back(std::move(level));
        }
    }
    return true;
}

/// The raster formats, told apart by their first bytes (TGA has no magic).
enum class RasterKind
{
    Png,
    Jpeg,
    Other, // TGA and BMP, through stb_image
};

// Anything that is neither PNG nor JPEG counts as Other, including unknown data, which is left for
// stb_image to reject.
RasterKind KindOf(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "\x89PNG", 4) == 0)
        return RasterKind::Png;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return RasterKind::Jpeg;
    return RasterKind::Other;
}

/// Pixels one byte of the file can stand for at most, by format: run-length TGA packs at most
/// 128 pixels into two bytes, run-length BMP 255 into two; deflate (PNG) and JPEG go further.
uint64_t MaxPixelsPerFileByte(RasterKind kind, const uint8_t* data, size_t size)
{
    if (kind != RasterKind::Other)
        return kMaxPixelsPerFileByte;
    // Both this bound and the one for TGA are about twice the densest run-length packing, which
    // leaves some slack.
    if (size >= 2 && std::memcmp(data, "BM", 2) == 0)
        return 256;
    return 128; // TGA
}

/// The header as the format's decoder reads it: the size, and the channels the file stores. kind
/// receives the file's format.
bool ReadRasterHeader(const uint8_t* data, size_t size, teRasterInfo* info, RasterKind* kind, std::string* error)
{
    // stb_image takes the length as an int.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return Fail(error, "image file is too large");
    *kind = KindOf(data, size);
    switch (*kind)
    {
    case RasterKind::Png:
        if (!tePngInfo(data, size, info, error))
            return false;
        break;
    case RasterKind::Jpeg:
        if (!teJpegInfo(data, size, info, error))
            return false;
        break;
    case RasterKind::Other:
        if (!StbImageInfo(data, size, &info->width, &info->height, &info->channels))
            return Fail(error, StbImageFailure());
        break;
    }
    // The signed test comes first, because a negative size would turn into a huge number in the
    // casts.
    const int w = info->width, h = info->height;
    if (w <= 0 || h <= 0 || static_cast<UINT>(w) > kMaxDimension || static_cast<UINT>(h) > kMaxDimension)
        return Fail(error, "image has an impossible size");
    // A 100-byte TGA may state at most 12800 pixels: 128 x 100 passes and 128 x 101 is refused.
    // The product is taken in 64 bits.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > MaxPixelsPerFileByte(*kind, data, size) * size)
        return Fail(error, "image file is too short for its size");
    return true;
}

/// stb_image's decode of a TGA or BMP into B, G, R, A.
bool DecodeWithStb(const uint8_t* data, size_t size, size_t budget, teRasterPixels* out, std::string* error)
{
    // The loaded buffer is read as four bytes per pixel with red first, whatever the file stores;
    // channels reports the stored count.
    int w = 0, h = 0, channels = 0;
    uint8_t* pixels = StbImageLoad(data, size, budget, &w, &h, &channels);
    if (!pixels)
        return Fail(error, StbImageFailure());
    out->info.width = w;
    out->info.height = h;
    out->info.channels = channels;
    out->bgra.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
    {
        out->bgra[i * 4 + 0] = pixels[i * 4 + 2];
        out->bgra[i * 4 + 1] = pixels[i * 4 + 1];
        out->bgra[i * 4 + 2] = pixels[i * 4 + 0];
        out->bgra[i * 4 + 3] = pixels[i * 4 + 3];
    }
    // The pixels have been copied with red and blue exchanged, so stb_image's buffer can go.
    StbImageFree(pixels);
    return true;
}

bool DecodeRaster(const uint8_t* data, size_t size, D3DXImage* out, std::string* error)
{
    teRasterInfo header;
    RasterKind kind = RasterKind::Other;
    if (!ReadRasterHeader(data, size, &header, &kind, error))
        return false;
    // The decoder's working memory: a few copies of the stated size at 16 bits a channel, and the
    // file's compressed data. More means a damaged stream.
    const size_t budget = 32 * static_cast<size_t>(header.width) * static_cast<size_t>(header.height) + 2 * size +
                          (1u << 20);
    teRasterPixels pixels;
    const bool decoded = kind == RasterKind::Png    ? tePngDecode(data, size, budget, &pixels, error)
                         : kind == RasterKind::Jpeg ? teJpegDecode(data, size, budget, &pixels, error)
                                                    : DecodeWithStb(data, size, budget, &pixels, error);
    if (!decoded)
        return false;
    // The size limits were applied to the header's numbers, so a decoder that arrives at others
    // has produced something unchecked.
    if (pixels.info.width != header.width || pixels.info.height != header.height)
        return Fail(error, "image decodes to another size than its header states");
    D3DXImageLevel level;
    level.width = static_cast<UINT>(pixels.info.width);
    level.height = static_cast<UINT>(pixels.info.height);
    level.rowPitch = level.width * 4;
    level.slicePitch = level.rowPitch * level.height;
    // Moves the buffer instead of copying it; pixels.bgra must not be used after this.
    level.data = std::move(pixels.bgra);
    out->kind = D3DXImageKind::Texture2D;
    out->format = D3DFMT_A8R8G8B8;
    out->fileFormat = pixels.info.channels == 4 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    out->faces.assign(1, {});
    out->faces[0].push_back(std::move(level));
    return true;
}

} // namespace

// Returns 0 for formats without a whole pixel size in this table, the block-compressed ones among
// them, so test the result before dividing by it or sizing a buffer.
UINT D3DXImageBytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
        return 4;
    case D3DFMT_R16F:
        return 2;
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

// With valid arguments *out is reset first, and both decoders fill it only once decoding has
// succeeded, so a failure leaves an empty image rather than the previous one.
bool D3DXDecodeImage(const void* data, size_t size, D3DXImage* out, std::string* error)
{
    if (!data || !out || size == 0)
        return Fail(error, "no image data");
    *out = D3DXImage();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0)
        return DecodeDds(bytes, size, out, error);
    return DecodeRaster(bytes, size, out, error);
}

// Success means the header is acceptable, not that the pixels will decode: a damaged raster stream
// shows up only in D3DXDecodeImage.
bool D3DXReadImageSize(const void* data, size_t size, D3DXImageSize* out, std::string* error)
{
    if (!data || !out || size == 0)
        return Fail(error, "no image data");
    *out = D3DXImageSize();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0)
    {
        DdsHeader dds;
        if (!ReadDdsHeader(bytes, size, &dds, error))
            return false;
        out->kind = dds.cube ? D3DXImageKind::Cube : dds.volume ? D3DXImageKind::Volume : D3DXImageKind::Texture2D;
        out->width = dds.width;
        out->height = dds.height;
        out->depth = dds.depth;
        out->mipLevels = dds.mips;
        out->fileFormat = dds.layout.format;
        return true;
    }
    teRasterInfo header;
    RasterKind kind = RasterKind::Other;
    if (!ReadRasterHeader(bytes, size, &header, &kind, error))
        return false;
    // Kind, depth and mip count keep the defaults of D3DXImageSize for raster files.
    out->width = static_cast<UINT>(header.width);
    out->height = static_cast<UINT>(header.height);
    out->fileFormat = header.channels == 4 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    return true;
}

// Turns pixels equal to the key into transparent black; a key of 0 means none. Alpha takes part in
// the comparison, so 0xFFFF00FF matches opaque magenta only. Apply it before generating mips,
// because averaged texels no longer equal the key.
void D3DXImageApplyColorKey(D3DXImage* image, D3DCOLOR colorKey)
{
    if (!image || image->format != D3DFMT_A8R8G8B8 || colorKey == 0)
        return;
    for (auto& face : image->faces)
        for (auto& level : face)
            for (size_t i = 0; i + 3 < level.data.size(); i += 4)
            {
                // B, G, R, A bytes put together this way have the layout of a D3DCOLOR.
                const uint32_t pixel = static_cast<uint32_t>(level.data[i]) | (level.data[i + 1] << 8) |
                                       (level.data[i + 2] << 16) | (static_cast<uint32_t>(level.data[i + 3]) << 24);
                if (pixel == colorKey)
                    std::memset(&level.data[i], 0, 4);
            }
}

// Extends each face from its last level downwards. count is the total number of levels wanted,
// including those present, and 0 asks for the full chain down to 1 x 1 x 1. A face that already
// has enough is left as it is.
void D3DXImageGenerateMips(D3DXImage* image, UINT count)
{
    if (!image || image->format != D3DFMT_A8R8G8B8)
        return;
    for (auto& face : image->faces)
    {
        if (face.empty())
            continue;
        while (count == 0 || face.size() < count)
        {
            // This refers into the face's vector, so the new level is finished before push_back,
            // which may move the elements.
            const D3DXImageLevel& top = face.back();
            if (top.width == 1 && top.height == 1 && top.depth == 1)
                break;
            D3DXImageLevel next;
            next.width = std::max(1u, top.width / 2);
            next.height = std::max(1u, top.height / 2);
            next.depth = std::max(1u, top.depth / 2);
            next.rowPitch = next.width * 4;
            next.slicePitch = next.rowPitch * next.height;
            next.data.resize(static_cast<size_t>(next.slicePitch) * next.depth);
            for (UINT z = 0; z < next.depth; ++z)
                for (UINT y = 0; y < next.height; ++y)
                    for (UINT x = 0; x < next.width; ++x)
                        for (int c = 0; c < 4; ++c)
                        {
                            // Averages a box of two samples along each axis, or one where the side
                            // is already 1, so n is 1, 2, 4 or 8. With an odd side the last line
                            // is not sampled: 5 texels shrink to 2, which read texels 0 to 3.
                            UINT sum = 0, n = 0;
                            for (UINT dz = 0; dz < (top.depth > 1 ? 2u : 1u); ++dz)
                                for (UINT dy = 0; dy < (top.height > 1 ? 2u : 1u); ++dy)
                                    for (UINT dx = 0; dx < (top.width > 1 ? 2u : 1u); ++dx)
                                    {
                                        const size_t at = static_cast<size_t>(z * 2 + dz) * top.slicePitch +
                                                          static_cast<size_t>(y * 2 + dy) * top.rowPitch +
                                                          static_cast<size_t>(x * 2 + dx) * 4 + c;
                                        sum += top.data[at];
                                        ++n;
                                    }
                            // Adding half of n rounds to nearest: a sum of 10 over 4 samples gives
                            // 3 instead of 2.
                            next.data[static_cast<size_t>(z) * next.slicePitch + static_cast<size_t>(y) * next.rowPitch +
                                      x * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
                        }
            face.push_back(std::move(next));
        }
    }
}

// Nearest-neighbour scaling of each face's top level, with the depth kept. Lower levels are
// dropped because they would no longer match, so generate mips after resizing.
void D3DXImageResize(D3DXImage* image, UINT width, UINT height)
{
    if (!image || image->format != D3DFMT_A8R8G8B8 || width == 0 || height == 0)
        return;
    for (auto& face : image->faces)
    {
        if (face.empty())
            continue;
        const D3DXImageLevel& top = face[0];
        if (top.width == width && top.height == height)
        {
            // Even at the right size the lower levels go, so both branches leave one level.
            face.resize(1);
            continue;
        }
        D3DXImageLevel scaled;
        scaled.width = width;
        scaled.height = height;
        scaled.depth = top.depth;
        scaled.rowPitch = width * 4;
        scaled.slicePitch = scaled.rowPitch * height;
        scaled.data.resize(static_cast<size_t>(scaled.slicePitch) * scaled.depth);
        for (UINT z = 0; z < scaled.depth; ++z)
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x)
                {
                    // Scaling 4 texels to 8 maps x = 5 to 5 * 4 / 8 = 2. As x is below width, the
                    // result stays below the source width; the 64-bit product keeps large sizes
                    // from overflowing.
                    const UINT sx = static_cast<UINT>(static_cast<uint64_t>(x) * top.width / width);
                    const UINT sy = static_cast<UINT>(static_cast<uint64_t>(y) * top.height / height);
                    std::memcpy(&scaled.data[static_cast<size_t>(z) * scaled.slicePitch +
                                             static_cast<size_t>(y) * scaled.rowPitch + x * 4],
                                &top.data[static_cast<size_t>(z) * top.slicePitch + static_cast<size_t>(sy) * top.rowPitch +
                                          sx * 4],
                                4);
                }
        // top refers to the element removed here, so it must not be read from this point on.
        face.clear();
        face.push_back(std::move(scaled));
    }
}

// Writes 32-bit pixels without compression. TGA keeps B, G, R, A order, so rows go out unchanged.
// The header has 16 bits for each side, hence the limit of 0xFFFF.
bool D3DXWriteTga(const std::string& nativePath, UINT width, UINT height, const uint8_t* bgra, UINT pitch)
{
    if (!bgra || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    FILE* file = std::fopen(nativePath.c_str(), "wb");
    if (!file)
        return false;
    uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    // Without the top-left bit a reader would take the first row as the bottom one and show the
    // image upside down.
    header[17] = 0x28; // top-left origin, 8 alpha bits
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // Written row by row, because pitch may be larger than the width * 4 bytes that belong in the
    // file.
    for (UINT y = 0; ok && y < height; ++y)
        ok = std::fwrite(bgra + static_cast<size_t>(y) * pitch, 1, static_cast<size_t>(width) * 4, file) == width * 4u;
    // fclose stands first so the file is closed even after a failed write. Its result counts too,
    // since buffered bytes may fail to reach the disk only then.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
