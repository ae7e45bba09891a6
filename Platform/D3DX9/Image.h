// Decoding of texture files into images in memory, the first half of the D3DX texture loaders:
// PNG through libpng, JPG through libjpeg-turbo, TGA and BMP through stb_image (RasterDecoders.h,
// StbImage.h), DDS (2-D, cube and volume; DXT1/3/5 and the plain formats) through the reader
// here. 8-bit formats and DXT come out as D3DFMT_A8R8G8B8 (bytes B, G, R, A); float formats keep
// their format. Every size in a file is checked against the file's length before it is read, so a
// lying header is an error, never a read past the data, and the decoders' working memory has a
// budget from the stated size (DecodeBudget.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/D3D9/Types.h"

enum class D3DXImageKind
{
    Texture2D,
    Cube,
    Volume,
};

struct D3DXImageLevel
{
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;           ///< slices (volume textures)
    UINT rowPitch = 0;        ///< bytes per row
    UINT slicePitch = 0;      ///< bytes per slice
    std::vector<uint8_t> data; ///< depth slices of height rows
};

struct D3DXImage
{
    D3DXImageKind kind = D3DXImageKind::Texture2D;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN; ///< the format the file stored (DXT5, R8G8B8, ...)
    /// faces[face][mip]; one face unless a cube (faces +X, -X, +Y, -Y, +Z, -Z).
    std::vector<std::vector<D3DXImageLevel>> faces;

    UINT Width() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].width; }
    UINT Height() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].height; }
    UINT Depth() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].depth; }
    UINT MipLevels() const { return faces.empty() ? 0 : static_cast<UINT>(faces[0].size()); }
};

/// What a file's header says, read without decoding a pixel.
struct D3DXImageSize
{
    D3DXImageKind kind = D3DXImageKind::Texture2D;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT mipLevels = 1;
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN;
};

/// Reads the kind, size, levels and stored format from the header alone (the DDS header, or
/// the format's decoder reading the header alone), with the same checks against the file's length as the decoder.
/// Cheap: for refusing an image before decoding it.
bool D3DXReadImageSize(const void* data, size_t size, D3DXImageSize* out, std::string* error);

/// Bytes per pixel of the formats images carry (0 for others).
UINT D3DXImageBytesPerPixel(D3DFORMAT format);

/// Decodes a whole file held in memory. False with a reason in error on anything malformed.
bool D3DXDecodeImage(const void* data, size_t size, D3DXImage* out, std::string* error);

/// Replaces every A8R8G8B8 pixel equal to colorKey (0xAARRGGBB, alpha included) with transparent black.
void D3DXImageApplyColorKey(D3DXImage* image, D3DCOLOR colorKey);

/// Adds box-filtered levels until count levels exist (0: the full chain down to 1 x 1). Only for
/// A8R8G8B8 images; other formats keep the levels they have.
void D3DXImageGenerateMips(D3DXImage* image, UINT count);

/// Scales every face of an A8R8G8B8 image to width x height (nearest sample of the top level;
/// lower levels are dropped).
void D3DXImageResize(D3DXImage* image, UINT width, UINT height);

/// Writes 32-bit BGRA pixels as an uncompressed TGA (top-down rows). False when the file cannot be written.
bool D3DXWriteTga(const std::string& nativePath, UINT width, UINT height, const uint8_t* bgra, UINT pitch);
