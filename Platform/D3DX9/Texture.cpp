// Texture loading (decode with Image.h, then upload level by level through the device's locks)
// and saving surfaces as TGA.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/D3DX9/D3DX9.h"
#include "Platform/D3DX9/FileRead.h"
#include "Platform/D3DX9/Image.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/WideFormat.h"

namespace
{

/// Bytes a texture file may hold: the budget that preparing one image may hold (below), which no
/// texture the device takes needs more than. Larger files are refused before a byte is read.
constexpr uint64_t kMaxTextureFileBytes = 512ull << 20;

/// Reads a texture file whole: a regular file of at most kMaxTextureFileBytes (a device, FIFO or
/// folder is refused without reading).
bool ReadTextureFile(LPCWSTR path, std::string* bytes)
{
    return D3DXReadWholeFile(path, kMaxTextureFileBytes, "texture", bytes);
}

// TGA has no signature at its start, so it is what remains when nothing else matches, even for
// empty data. The answer only means something for bytes that were decoded successfully, which is
// how FillInfo uses it.
D3DXIMAGE_FILEFORMAT FileFormatOf(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
        return D3DXIFF_DDS;
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0)
        return D3DXIFF_PNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return D3DXIFF_JPG;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return D3DXIFF_BMP;
    return D3DXIFF_TGA;
}

// Doubles from 1 until value is reached: 0 and 1 give 1, 300 gives 512 and 512 stays 512. The
// second condition stops at 2147483648, because one more shift would wrap to 0 and the loop would
// never end.
UINT NextPowerOfTwo(UINT value)
{
    UINT p = 1;
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Describes the file rather than the finished texture, so Prepare calls it before resizing. A null
// info means the caller does not want the answer. data and size are the encoded file, needed only
// for its container format.
void FillInfo(const D3DXImage& image, const uint8_t* data, size_t size, D3DXIMAGE_INFO* info)
{
    if (!info)
        return;
    info->Width = image.Width();
    info->Height = image.Height();
    info->Depth = image.kind == D3DXImageKind::Volume ? image.Depth() : 1;
    info->MipLevels = image.MipLevels();
    info->Format = image.fileFormat != D3DFMT_UNKNOWN ? image.fileFormat : image.format;
    info->ResourceType = image.kind == D3DXImageKind::Cube     ? D3DRTYPE_CUBETEXTURE
                         : image.kind == D3DXImageKind::Volume ? D3DRTYPE_VOLUMETEXTURE
                                                               : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = FileFormatOf(data, size);
}

/// Bytes that resizing and mip generation may hold for one image: the largest texture the device
/// takes (8192 x 8192, 32-bit) with its full chain of levels fits; anything more is refused.
constexpr uint64_t kPrepareBudgetBytes = 512ull << 20;

/// Refuses an image whose header gives a size above the device's largest texture, before any
/// pixel is decoded.
HRESULT CheckAgainstCaps(IDirect3DDevice9* device, const void* data, UINT size, D3DXImageSize* header)
{
    std::string error;
    if (!D3DXReadImageSize(data, size, header, &error))
    {
        std::fprintf(stderr, "D3DX: cannot decode the image: %s\n", error.c_str());
        return D3DXERR_INVALIDDATA;
    }
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;
    const bool volume = header->kind == D3DXImageKind::Volume;
    const DWORD maxWidth = volume ? caps.MaxVolumeExtent : caps.MaxTextureWidth;
    const DWORD maxHeight = volume ? caps.MaxVolumeExtent : caps.MaxTextureHeight;
    if (header->width > maxWidth || header->height > maxHeight || (volume && header->depth > caps.MaxVolumeExtent))
    {
        std::fprintf(stderr, "D3DX: the image is %u x %u, larger than the device's largest texture (%u x %u)\n",
                     header->width, header->height, static_cast<unsigned>(maxWidth), static_cast<unsigned>(maxHeight));
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

/// Bytes an A8R8G8B8 image of w x h with the given levels (0: the full chain) takes, all faces.
uint64_t PreparedBytes(UINT w, UINT h, UINT levels, size_t faces)
{
    // Adds 4 bytes a pixel and halves each side, never below 1, until 1 x 1 or the asked level
    // count is reached. A 4 x 2 image with the full chain takes 32 + 8 + 4 = 44 bytes per face.
    // The sum is 64-bit so that large sizes with six faces do not wrap.
    uint64_t bytes = 0;
    for (UINT level = 0; levels == 0 || level < levels; ++level)
    {
        bytes += uint64_t(w) * h * 4;
        if (w == 1 && h == 1)
            break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return bytes * faces;
}

/// Checks the file against the device, decodes and brings the image to the requested size
/// (within the device's largest texture), level count, format and colour key, within the budget.
/// Returns the format to create the texture in.
HRESULT Prepare(IDirect3DDevice9* device, const void* data, UINT size, UINT width, UINT height, UINT mipLevels,
                D3DFORMAT format, D3DCOLOR colorKey, D3DXIMAGE_INFO* info, D3DXImage* image, D3DFORMAT* createFormat)
{
    if (!device || !data || size == 0)
        return D3DERR_INVALIDCALL;
    D3DXImageSize header;
    const HRESULT fits = CheckAgainstCaps(device, data, size, &header);
    if (FAILED(fits))
        return fits;
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    std::string error;
    if (!D3DXDecodeImage(data, size, image, &error))
    {
        std::fprintf(stderr, "D3DX: cannot decode the image: %s\n", error.c_str());
        return D3DXERR_INVALIDDATA;
    }
    // Filled before the resize and the new levels change the image, so the caller sees the file's
    // own size. It is also filled when the format is refused just below.
    FillInfo(*image, static_cast<const uint8_t*>(data), size, info);
    // Only images decoded to A8R8G8B8 can be recoloured, resized or given new levels here. Other
    // formats go to the device with the file's size, whatever size was asked for, and can at most
    // lose levels at the end.
    const bool plain = image->format == D3DFMT_A8R8G8B8;
    // Nothing here converts pixels, so the requested format must match the decoded one. X8R8G8B8
    // is the one exception: it has the same 32-bit layout as A8R8G8B8, with the top byte ignored.
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE)
        *createFormat = image->format;
    else if (plain && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))
        *createFormat = format;
    else if (format == image->format)
        *createFormat = format;
    else
        return D3DERR_INVALIDCALL;
    if (plain)
    {
        // The key comes first, while the texels still hold the file's exact colours. After a
        // filtered resize, texels at the border of a keyed area could be blends that no longer
        // equal the key.
        D3DXImageApplyColorKey(image, colorKey);
        const UINT fileWidth = image->Width();
        const UINT fileHeight = image->Height();
        // Resolves one requested side. D3DX_DEFAULT and 0 round the file's side up to a power of
        // two, so 300 becomes 512; D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep 300; any other
        // number is taken as it is.
        auto pick = [](UINT requested, UINT file) {
            if (requested == D3DX_DEFAULT || requested == 0)
                return NextPowerOfTwo(file);
            if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE)
                return file;
            return requested;
        };
        // An explicit request may exceed the device even though the file fits: 16384 with a limit
        // of 8192 becomes 8192. Each side is cut on its own, so the proportions may change.
        const UINT w = std::min<UINT>(pick(width, fileWidth), static_cast<UINT>(caps.MaxTextureWidth));
        const UINT h = std::min<UINT>(pick(height, fileHeight), static_cast<UINT>(caps.MaxTextureHeight));
        const UINT fileLevels = image->MipLevels();
        // This count serves only the estimate below, where 0 stands for the full chain. The file's
        // count is raised to at least 1 so that it is not mistaken for that 0.
        const UINT levels = mipLevels == D3DX_DEFAULT || mipLevels == 0 ? 0
                            : mipLevels == D3DX_FROM_FILE            ? std::max(1u, fileLevels)
                                                                     : mipLevels;
        const uint64_t bytes = PreparedBytes(w, h, levels, image->faces.size());
        if (bytes > kPrepareBudgetBytes)
        {
            std::fprintf(stderr, "D3DX: the image at %u x %u with its levels would take %llu MB, over the %llu MB budget\n",
                         w, h, static_cast<unsigned long long>(bytes >> 20),
                         static_cast<unsigned long long>(kPrepareBudgetBytes >> 20));
            return D3DXERR_INVALIDDATA;
        }
        if (w != fileWidth || h != fileHeight)
            D3DXImageResize(image, w, h);
        // A count of 0 asks for the full chain. D3DX_FROM_FILE keeps the file's level count only
        // if the size is unchanged; after a resize a single level is asked for, since the file's
        // smaller levels belong to the old size.
        if (mipLevels == D3DX_DEFAULT || mipLevels == 0)
            D3DXImageGenerateMips(image, 0);
        else if (mipLevels == D3DX_FROM_FILE)
            D3DXImageGenerateMips(image, w != fileWidth || h != fileHeight ? 1 : fileLevels);
        else
            D3DXImageGenerateMips(image, mipLevels);
    }
    // Runs for every format, so it is the step that limits the levels of images that are not
    // A8R8G8B8. With four requested, a file of ten levels keeps its first four; a file of two
    // keeps both, as levels are only removed here.
    if (mipLevels != D3DX_DEFAULT && mipLevels != 0 && mipLevels != D3DX_FROM_FILE)
        for (auto& face : image->faces)
            if (face.size() > mipLevels)
                face.resize(mipLevels);
    return D3D_OK;
}

/// Copies a level into locked memory row by row.
void CopyLevel(const D3DXImageLevel& level, uint8_t* dest, UINT destRowPitch, UINT destSlicePitch)
{
    // Either buffer may pad its rows, so each row is placed by its own side's pitch and only the
    // bytes that fit in both are copied. destSlicePitch matters only past the first slice, which
    // is why callers with a depth of 1 pass 0.
    const UINT rowBytes = std::min(level.rowPitch, destRowPitch);
    for (UINT z = 0; z < level.depth; ++z)
        for (UINT y = 0; y < level.height; ++y)
            std::memcpy(dest + static_cast<size_t>(z) * destSlicePitch + static_cast<size_t>(y) * destRowPitch,
                        &level.data[static_cast<size_t>(z) * level.slicePitch + static_cast<size_t>(y) * level.rowPitch],
                        rowBytes);
}

// Creates the texture with as many levels as faces[0] holds and copies them one lock at a time.
// The reference from CreateTexture passes to the caller through out, which stays untouched when
// creation fails.
HRESULT Upload2D(IDirect3DDevice9* device, const D3DXImage& image, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                 IDirect3DTexture9** out)
{
    const auto& levels = image.faces[0];
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = device->CreateTexture(image.Width(), image.Height(), static_cast<UINT>(levels.size()), usage, format,
                                       pool, &texture, nullptr);
    if (FAILED(hr))
        return hr;
    for (UINT i = 0; i < levels.size(); ++i)
    {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(i, &locked, nullptr, 0)))
            continue;
        CopyLevel(levels[i], static_cast<uint8_t*>(locked.pBits), static_cast<UINT>(locked.Pitch), 0);
        texture->UnlockRect(i);
    }
    *out = texture;
    return D3D_OK;
}

} // namespace

// Decodes the whole picture although only its description is wanted, because FillInfo takes kind,
// format and levels from a decoded D3DXImage. There is no device here, so no device limit is
// applied to the size.
HRESULT D3DXGetImageInfoFromFileW(LPCWSTR srcFile, D3DXIMAGE_INFO* srcInfo)
{
    std::string bytes;
    if (!srcInfo || !ReadTextureFile(srcFile, &bytes))
        return D3DERR_INVALIDCALL;
    // The header's checks first: a small file that claims a huge size is never decoded.
    D3DXImageSize header;
    D3DXImage image;
    std::string error;
    if (!D3DXReadImageSize(bytes.data(), bytes.size(), &header, &error) ||
        !D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error))
        return D3DXERR_INVALIDDATA;
    FillInfo(image, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), srcInfo);
    return D3D_OK;
}

// Prepare turns the bytes into a finished D3DXImage and Upload2D hands it to the device. The
// filters and the palette have no effect. *texture is cleared before any work, so a failure after
// the argument check leaves null there.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY*, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DXImage image;
    D3DFORMAT createFormat = D3DFMT_UNKNOWN;
    HRESULT hr = Prepare(device, srcData, srcDataSize, width, height, mipLevels, format, colorKey, srcInfo, &image,
                         &createFormat);
    if (FAILED(hr))
        return hr;
    // A cube or volume file read as a 2-D texture gives its first face or slice.
    if (image.kind == D3DXImageKind::Volume)
        for (auto& level : image.faces[0])
        {
            // CopyLevel walks depth slices, and Upload2D gives it a slice pitch of 0. Were the
            // depth left at 4, slices 1 to 3 would be written over slice 0, and reading them would
            // run past the shortened data.
            level.data.resize(level.slicePitch);
            level.depth = 1;
        }
    image.faces.resize(1);
    return Upload2D(device, image, usage, createFormat, pool, texture);
}

// The file's bytes are needed only until this call returns. The cast to UINT loses nothing,
// because ReadTextureFile refuses files over 512 MB. When the file cannot be read, *texture keeps
// the value the caller gave it.
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture)
{
    std::string bytes;
    if (!device || !texture || !ReadTextureFile(srcFile, &bytes))
        return D3DERR_INVALIDCALL;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                               mipLevels, usage, format, pool, filter, mipFilter, colorKey, srcInfo,
                                               palette, texture);
}

// Takes the defaults: sides rounded up to powers of two, a full chain of levels, the file's
// format, the managed pool and no colour key. A 300 x 200 image decoded to A8R8G8B8 thus becomes
// 512 x 256 with ten levels.
HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileExW(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

// The kind of image is checked only after Prepare has succeeded, so srcInfo is filled even when
// the file turns out not to be a cube map.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                                UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                IDirect3DCubeTexture9** cubeTexture)
{
    if (!device || !cubeTexture)
        return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    D3DXImage image;
    D3DFORMAT createFormat = D3DFMT_UNKNOWN;
    HRESULT hr = Prepare(device, srcData, srcDataSize, size, size, mipLevels, format, colorKey, srcInfo, &image, &createFormat);
    if (FAILED(hr))
        return hr;
    // The loop below indexes six faces and CreateCubeTexture takes a single edge length, so both
    // conditions must hold before anything is created.
    if (image.kind != D3DXImageKind::Cube || image.faces.size() != 6 || image.Width() != image.Height())
    {
        std::fprintf(stderr, "D3DX: the image is not a cube map\n");
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DCubeTexture9* cube = nullptr;
    const UINT levels = image.MipLevels();
    hr = device->CreateCubeTexture(image.Width(), levels, usage, createFormat, pool, &cube, nullptr);
    if (FAILED(hr))
        return hr;
    // Face i of the image goes to the cube face of the same number, so the faces must be stored in
    // Direct3D's order: +X, -X, +Y, -Y, +Z, -Z. The second test on i covers a face that holds
    // fewer levels than the image reports.
    for (UINT face = 0; face < 6; ++face)
        for (UINT i = 0; i < levels && i < image.faces[face].size(); ++i)
        {
            D3DLOCKED_RECT locked;
            const auto f = static_cast<D3DCUBEMAP_FACES>(face);
            if (FAILED(cube->LockRect(f, i, &locked, nullptr, 0)))
                continue;
            CopyLevel(image.faces[face][i], static_cast<uint8_t*>(locked.pBits), static_cast<UINT>(locked.Pitch), 0);
            cube->UnlockRect(f, i);
        }
    *cubeTexture = cube;
    return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture9** cubeTexture)
{
    std::string bytes;
    if (!device || !cubeTexture || !ReadTextureFile(srcFile, &bytes))
        return D3DERR_INVALIDCALL;
    return D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), size,
                                                   mipLevels, usage, format, pool, filter, mipFilter, colorKey,
                                                   srcInfo, palette, cubeTexture);
}

HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                                  UINT width, UINT height, UINT, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey,
                                                  D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                  IDirect3DVolumeTexture9** volumeTexture)
{
    if (!device || !volumeTexture)
        return D3DERR_INVALIDCALL;
    *volumeTexture = nullptr;
    D3DXImage image;
    D3DFORMAT createFormat = D3DFMT_UNKNOWN;
    // Volumes keep the file's size: the resize of Image.h works on whole slices only.
    (void)width;
    (void)height;
    // With D3DX_FROM_FILE for both sides Prepare picks the file's own size and skips its resize;
    // the colour key and the level count still apply.
    HRESULT hr = Prepare(device, srcData, srcDataSize, D3DX_FROM_FILE, D3DX_FROM_FILE, mipLevels, format, colorKey, srcInfo,
                         &image, &createFormat);
    if (FAILED(hr))
        return hr;
    if (image.kind != D3DXImageKind::Volume)
    {
        std::fprintf(stderr, "D3DX: the image is not a volume texture\n");
        return D3DXERR_INVALIDDATA;
    }
    const auto& levels = image.faces[0];
    IDirect3DVolumeTexture9* volume = nullptr;
    hr = device->CreateVolumeTexture(image.Width(), image.Height(), image.Depth(), static_cast<UINT>(levels.size()),
                                     usage, createFormat, pool, &volume, nullptr);
    if (FAILED(hr))
        return hr;
    for (UINT i = 0; i < levels.size(); ++i)
    {
        D3DLOCKED_BOX locked;
        if (FAILED(volume->LockBox(i, &locked, nullptr, 0)))
            continue;
        CopyLevel(levels[i], static_cast<uint8_t*>(locked.pBits), static_cast<UINT>(locked.RowPitch),
                  static_cast<UINT>(locked.SlicePitch));
        volume->UnlockBox(i);
    }
    *volumeTexture = volume;
    return D3D_OK;
}

HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                           PALETTEENTRY* palette, IDirect3DVolumeTexture9** volumeTexture)
{
    std::string bytes;
    if (!device || !volumeTexture || !ReadTextureFile(srcFile, &bytes))
        return D3DERR_INVALIDCALL;
    return D3DXCreateVolumeTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                                     height, depth, mipLevels, usage, format, pool, filter, mipFilter,
                                                     colorKey, srcInfo, palette, volumeTexture);
}

namespace
{

// A half has 1 sign bit, 5 exponent bits and 10 mantissa bits. Exponent 0 holds zero and the tiny
// values without a hidden leading bit, in steps of 2^-24. Otherwise that bit is put back: 0x3C00
// has exponent 15 and mantissa 0, so 1024 x 2^-10 = 1, and 0xC000 gives -2.
float HalfToFloat(uint16_t h)
{
    const int sign = (h >> 15) & 1;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return sign ? -value : value;
}

// Clamps to 0..1 and rounds to the nearest byte, so 0.5 gives 128. The first test is a negation
// because NaN fails every comparison: it becomes 0 instead of reaching the cast, whose result
// would be undefined.
uint8_t UnitToByte(float v)
{
    if (!(v > 0.f))
        return 0;
    if (v >= 1.f)
        return 255;
    return static_cast<uint8_t>(v * 255.f + 0.5f);
}

/// Converts one row of the surface's format to BGRA; false for a format it cannot convert.
bool ConvertRow(D3DFORMAT format, const uint8_t* src, UINT width, uint8_t* dest)
{
    for (UINT x = 0; x < width; ++x)
    {
        uint8_t* d = dest + x * 4;
        switch (format)
        {
        // On a little-endian machine this format already lies in memory as B, G, R, A.
        case D3DFMT_A8R8G8B8:
            std::memcpy(d, src + x * 4, 4);
            break;
        case D3DFMT_X8R8G8B8:
            // The fourth byte has no defined value in this format, so full opacity replaces it.
            std::memcpy(d, src + x * 4, 3);
            d[3] = 255;
            break;
        case D3DFMT_R32F:
        {
            float r;
            std::memcpy(&r, src + x * 4, 4);
            d[0] = d[1] = d[2] = UnitToByte(r);
            d[3] = 255;
            break;
        }
        case D3DFMT_G32R32F:
        {
            float rg[2];
            std::memcpy(rg, src + x * 8, 8);
            // Red comes first in memory but third in the output, and the format has no blue.
            d[0] = 0;
            d[1] = UnitToByte(rg[1]);
            d[2] = UnitToByte(rg[0]);
            d[3] = 255;
            break;
        }
        case D3DFMT_A16B16G16R16F:
        {
            uint16_t c[4];
            std::memcpy(c, src + x * 8, 8);
            // Memory order is red, green, blue, alpha, so red and blue trade places for BGRA.
            d[0] = UnitToByte(HalfToFloat(c[2]));
            d[1] = UnitToByte(HalfToFloat(c[1]));
            d[2] = UnitToByte(HalfToFloat(c[0]));
            d[3] = UnitToByte(HalfToFloat(c[3]));
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// The pixels come from a lock of the surface itself or, if that fails, of a copy in system memory.
// They are converted to BGRA row by row and written to the file once the surface is unlocked. The
// palette has no effect.
HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY*, const RECT* srcRect)
{
    if (!destFile || !srcSurface || destFormat != D3DXIFF_TGA)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(srcSurface->GetDesc(&desc)))
        return D3DERR_INVALIDCALL;
    // readable is whichever surface ends up locked. The extra reference lets the end of the
    // function release it once without asking whether it is srcSurface or the copy.
    IDirect3DSurface9* readable = srcSurface;
    readable->AddRef();
    D3DLOCKED_RECT locked;
    if (FAILED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        // A render target: read it back into system memory first.
        readable->Release();
        readable = nullptr;
        IDirect3DDevice9* device = nullptr;
        if (FAILED(srcSurface->GetDevice(&device)))
            return D3DERR_INVALIDCALL;
        // GetRenderTargetData needs a system-memory surface of the same size and format as the
        // source.
        HRESULT hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                         &readable, nullptr);
        if (SUCCEEDED(hr))
            hr = device->GetRenderTargetData(srcSurface, readable);
        device->Release();
        // hr is tested first, so a copy that was never created is not locked.
        if (FAILED(hr) || FAILED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            if (readable)
                readable->Release();
            return D3DERR_INVALIDCALL;
        }
    }
    // Starts as the whole surface and shrinks to the overlap with srcRect. On a 640 x 480 surface
    // a rectangle from (600, -10) to (700, 50) becomes 40 x 50 pixels. One that lies outside gives
    // a side of 0 and ends as D3DERR_INVALIDCALL.
    RECT area = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (srcRect)
    {
        area.left = std::max<LONG>(0, srcRect->left);
        area.top = std::max<LONG>(0, srcRect->top);
        area.right = std::min<LONG>(area.right, srcRect->right);
        area.bottom = std::min<LONG>(area.bottom, srcRect->bottom);
    }
    const UINT width = area.right > area.left ? static_cast<UINT>(area.right - area.left) : 0;
    const UINT height = area.bottom > area.top ? static_cast<UINT>(area.bottom - area.top) : 0;
    const UINT bpp = D3DXImageBytesPerPixel(desc.Format) ? D3DXImageBytesPerPixel(desc.Format)
                     : desc.Format == D3DFMT_X8R8G8B8    ? 4
                                                         : 0;
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
    // Also guards the indexing below: with an empty area bgra has no element to take the address
    // of.
    bool ok = width > 0 && height > 0 && bpp > 0;
    for (UINT y = 0; ok && y < height; ++y)
    {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) +
                             static_cast<size_t>(y + area.top) * locked.Pitch + static_cast<size_t>(area.left) * bpp;
        ok = ConvertRow(desc.Format, row, width, &bgra[static_cast<size_t>(y) * width * 4]);
    }
    // Unlocked and released before ok is looked at, so a format that ConvertRow refuses leaves no
    // lock behind.
    readable->UnlockRect();
    readable->Release();
    if (!ok)
        return D3DERR_INVALIDCALL;
    return D3DXWriteTga(WinResolvePath(std::wstring(destFile)), width, height, bgra.data(), width * 4)
               ? D3D_OK
               : D3DERR_INVALIDCALL;
}
