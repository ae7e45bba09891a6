// The D3DX texture loaders on a real device: kinds, sizes, levels, colour key, bad files, TGA saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/D3DX9/D3DX9.h"
#include "Platform/D3DX9/Image.h"
#include "Tests/Support/AllocationMeter.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{

// Builds the path from the source tree, so the result does not depend on the working directory.
// Like Wide, it widens each byte on its own and suits ASCII paths only.
std::wstring Content(const char* relative)
{
    const std::string path = std::string(TE_SOURCE_DIR) + "/Resources/" + relative;
    return std::wstring(path.begin(), path.end());
}

// Turns a narrow path, such as one from TempDir, into the wide form the W loaders take. Bytes are
// copied one to one without decoding, so a non-ASCII name would not survive.
std::wstring Wide(const std::string& path)
{
    return std::wstring(path.begin(), path.end());
}

class TextureLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test dereferences or passes on device.Get() unchecked, so the check has to come
        // before the body.
        if (!device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    }
    // GoogleTest builds a new fixture for each test, so this object is created before the body and
    // destroyed after it. Textures and surfaces are therefore released inside the body, while it
    // still exists.
    TestDevice device;
};

TEST_F(TextureLoader, DefaultSizesArePowersOfTwoWithFullChains)
{
    TempDir dir;
    // A 5 x 3 opaque image written as TGA by the engine's own writer.
    std::vector<uint8_t> pixels(5 * 3 * 4, 0xFF);
    // The last argument is the distance between rows in bytes: 5 texels x 4 bytes = 20.
    ASSERT_TRUE(D3DXWriteTga(dir.File("odd.tga"), 5, 3, pixels.data(), 5 * 4));
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // The three defaults after the path are width, height and level count: both sizes are rounded
    // up to a power of two and the mip chain runs down to 1x1.
    ASSERT_EQ(D3DXCreateTextureFromFileExW(device.Get(), Wide(dir.File("odd.tga")).c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                           0, &info, nullptr, &texture),
              D3D_OK);
    // info describes the file, not the texture made from it, so it keeps 5 x 3 while the level
    // description below shows the rounded size.
    EXPECT_EQ(info.Width, 5u);
    EXPECT_EQ(info.Height, 3u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // The next power of two above 5 is 8, and above 3 it is 4.
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(texture->GetLevelCount(), 4u); // 8x4, 4x2, 2x1, 1x1
    texture->Release();
}

TEST_F(TextureLoader, CubeAndVolumeFilesKeepTheirFacesAndSlices)
{
    IDirect3DCubeTexture9* cube = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateCubeTextureFromFileExW(device.Get(), Content("Textures/Test/sky_cube.dds").c_str(), D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, &info, nullptr, &cube),
              D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    for (int face = 0; face < 6; ++face)
    {
        IDirect3DSurface9* surface = nullptr;
        // Face values run from 0 to 5, so the loop index can be cast. A successful call adds a
        // reference to the surface, which has to be given back before the cube goes.
        EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), D3D_OK) << face;
        if (surface)
            surface->Release();
    }
    cube->Release();

    IDirect3DVolumeTexture9* volume = nullptr;
    // info is reused here: the volume loader overwrites what the cube loader left, so the depth
    // checked below belongs to this file.
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileExW(device.Get(), Content("Textures/Volume/Random3D.dds").c_str(),
                                                 D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                 nullptr, &volume),
              D3D_OK);
    D3DVOLUME_DESC desc;
    volume->GetLevelDesc(0, &desc);
    // 32 is a power of two already, so the texture's depth and the file's depth agree.
    EXPECT_EQ(desc.Depth, 32u);
    EXPECT_EQ(info.Depth, 32u);
    volume->Release();

    // A 2-D file is neither.
    EXPECT_NE(D3DXCreateCubeTextureFromFileExW(device.Get(), Content("Textures/unknown.png").c_str(), D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
              D3D_OK);
    // cube still held the pointer released above, so null here shows that the failing loader
    // clears its output rather than leaving it alone.
    EXPECT_EQ(cube, nullptr);
    EXPECT_NE(D3DXCreateVolumeTextureFromFileExW(device.Get(), Content("Textures/unknown.png").c_str(), D3DX_DEFAULT,
                                                 D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                 D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 &volume),
              D3D_OK);
}

TEST_F(TextureLoader, ColourKeyMakesMatchingTexelsTransparentBlack)
{
    TempDir dir;
    // Two texels: opaque red (the key) and opaque blue, bytes B G R A.
    const uint8_t pixels[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    ASSERT_TRUE(D3DXWriteTga(dir.File("key.tga"), 2, 1, pixels, 8));
    IDirect3DTexture9* texture = nullptr;
    // One level only, in the file's own format, so the texels read back are the stored ones
    // without conversion. The key is written as ARGB: 0xFFFF0000 is opaque red, and 2 x 1 needs no
    // rounding.
    ASSERT_EQ(D3DXCreateTextureFromFileExW(device.Get(), Wide(dir.File("key.tga")).c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                           1, 0, D3DFMT_FROM_FILE, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                           0xFFFF0000u, nullptr, nullptr, &texture),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texels[2];
    // The image is a single row of two 4-byte texels, so eight bytes can be copied without regard
    // to the pitch.
    std::memcpy(texels, locked.pBits, 8);
    texture->UnlockRect(0);
    // The whole texel becomes zero, colour as well as alpha.
    EXPECT_EQ(texels[0], 0u);
    // Blue does not match the key and stays as it was: bytes 255, 0, 0, 255 read as a
    // little-endian number give 0xFF0000FF.
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    texture->Release();
}

TEST_F(TextureLoader, CorruptFilesFailCleanly)
{
    TempDir dir;
    std::string png;
    {
        FILE* f = std::fopen((std::string(TE_SOURCE_DIR) + "/Resources/Textures/unknown.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char chunk[4096];
        size_t got;
        // fread returns 0 at the end of the file; until then each pass adds only the bytes it
        // really got.
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            png.append(chunk, got);
        std::fclose(f);
    }
    // A DDS claiming 4096 x 4096 with four bytes of pixels.
    std::string lying(128, '\0');
    // A DDS file starts with a 4-byte magic and a 124-byte header, which together make the 128
    // bytes reserved above. Fields not written below stay zero.
    std::memcpy(&lying[0], "DDS ", 4);
    // Header size, flags for the fields that are present, then height and width; pitch, depth and
    // mip count are left at zero.
    const uint32_t header[] = {124, 0x1007, 4096, 4096, 0, 0, 0};
    std::memcpy(&lying[4], header, sizeof header);
    // The pixel format block sits at byte 76: its own size, flags for RGB with alpha, no
    // four-character code, 32 bits a texel, then the red, green, blue and alpha masks.
    const uint32_t format[] = {32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::memcpy(&lying[76], format, sizeof format);
    // The claimed image would need 4096 x 4096 x 4 = 67108864 bytes, and only these four follow
    // the header.
    lying += "abcd";
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"lying.dds", lying},
        {"empty.png", ""},
        {"garbage.jpg", std::string(300, '\x5A')},
    };
    for (const auto& c : cases)
    {
        dir.Write(c.name, c.bytes);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_NE(D3DXCreateTextureFromFileW(device.Get(), Wide(dir.File(c.name)).c_str(), &texture), D3D_OK) << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
        D3DXIMAGE_INFO info;
        // The info call has to reject the same files as the loader, so a plausible header alone,
        // as in lying.dds, is not enough for it to succeed.
        EXPECT_NE(D3DXGetImageInfoFromFileW(Wide(dir.File(c.name)).c_str(), &info), D3D_OK) << c.name;
    }
    IDirect3DTexture9* texture = nullptr;
    EXPECT_NE(D3DXCreateTextureFromFileW(device.Get(), L"no/such/file.png", &texture), D3D_OK);
}

// A texture named by content may be a device, a FIFO or a folder: each is refused at once, before
// a byte is read (a button texture of /dev/zero once read gigabytes and never returned).
TEST_F(TextureLoader, DevicesFifosAndFoldersAreRefusedUnread)
{
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a loader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    // The folder carries an image extension, so its name alone gives no reason to refuse it.
    std::filesystem::create_directories(dir.File("folder.png"));
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/urandom"), dir.File("pipe.png"),
                                    dir.File("folder.png")})
    {
        // Declared inside the loop, so each path has its own meter, and one limit covers the three
        // calls made for that path.
        const AllocationMeter meter;
        IDirect3DTexture9* texture = nullptr;
        EXPECT_NE(D3DXCreateTextureFromFileW(device.Get(), Wide(path).c_str(), &texture), D3D_OK) << path;
        EXPECT_EQ(texture, nullptr) << path;
        IDirect3DCubeTexture9* cube = nullptr;
        EXPECT_NE(D3DXCreateCubeTextureFromFileExW(device.Get(), Wide(path).c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   nullptr, nullptr, &cube),
                  D3D_OK)
            << path;
        D3DXIMAGE_INFO info;
        EXPECT_NE(D3DXGetImageInfoFromFileW(Wide(path).c_str(), &info), D3D_OK) << path;
        // 1u << 20 is 1 MiB. The /dev devices never run out of data, so a loader that read to the
        // end would pass any limit.
        EXPECT_LT(meter.PeakBytes(), 1u << 20) << path;
    }
}

TEST_F(TextureLoader, SavesTextureLevelsAndRenderTargetsAsTga)
{
    TempDir dir;
    // The three colour channels differ, so a swapped byte order would show up in the checks at the
    // end.
    device.Get()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.f, 0);
    IDirect3DSurface9* backBuffer = nullptr;
    // GetRenderTarget adds a reference, which is released once both saves are done.
    ASSERT_EQ(device.Get()->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileW(Wide(dir.File("frame.tga")).c_str(), D3DXIFF_TGA, backBuffer, nullptr, nullptr),
              D3D_OK);
    // Only the format differs from the call above: PNG output is refused, not quietly written as
    // something else.
    EXPECT_NE(D3DXSaveSurfaceToFileW(Wide(dir.File("frame.png")).c_str(), D3DXIFF_PNG, backBuffer, nullptr, nullptr),
              D3D_OK);
    backBuffer->Release();
    const std::string saved = dir.Read("frame.tga");
    D3DXImage image;
    std::string error;
    // The saved file is read back through the decoder, so writer and reader have to agree on the
    // layout.
    ASSERT_TRUE(D3DXDecodeImage(saved.data(), saved.size(), &image, &error)) << error;
    EXPECT_EQ(image.Width(), 64u);
    const uint8_t* texel = image.faces[0][0].data.data();
    // Texels are stored as B, G, R, so 0xFF336699 reads back as 0x99, 0x66, 0x33.
    EXPECT_EQ(texel[0], 0x99);
    EXPECT_EQ(texel[1], 0x66);
    EXPECT_EQ(texel[2], 0x33);
}

// Sizes come from the header first: a file larger than the device's largest texture (8192 x 8192
// here) is refused before a pixel is decoded, and what resizing and mip levels would take has a
// budget. A 16 KB run-length TGA that says 8193 x 8193 once cost 1.43 GB.
TEST_F(TextureLoader, ImagesAboveTheDeviceOrTheBudgetAreRefusedBeforeDecoding)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(device.Get()->GetDeviceCaps(&caps), D3D_OK);
    // The numbers below depend on this limit: 8193 is one above it, and 4100 rounds up to exactly
    // 8192.
    ASSERT_EQ(caps.MaxTextureWidth, 8192u);

    std::ifstream in(std::string(TE_SOURCE_DIR) + "/Fuzz/corpus/image/image-16kb-tga-decodes-to-8193x8193.tga",
                     std::ios::binary);
    const std::string tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing corpus file would give an empty string, and the refusals below would then say
    // nothing about its size.
    ASSERT_FALSE(tga.empty());
    // The header's size is read without decoding; the decoder refuses it too, as more pixels than
    // 16 KB of run-length data can hold.
    std::string error;
    D3DXImage decoded;
    EXPECT_FALSE(D3DXDecodeImage(tga.data(), tga.size(), &decoded, &error));
    EXPECT_EQ(error, "image file is too short for its size");

    TempDir dir;
    std::vector<uint8_t> row(8193 * 4, 0x80);
    ASSERT_TRUE(D3DXWriteTga(dir.File("wide.tga"), 8193, 1, row.data(), 8193 * 4));
    // The same buffer serves both files: only the first 4100 texels are used, and with a single
    // row the larger pitch makes no difference.
    ASSERT_TRUE(D3DXWriteTga(dir.File("fits.tga"), 4100, 1, row.data(), 8193 * 4));
    D3DXImageSize header;
    std::ifstream wideFile(dir.File("wide.tga"), std::ios::binary);
    const std::string wide((std::istreambuf_iterator<char>(wideFile)), std::istreambuf_iterator<char>());
    // Reading the size succeeds even for an image the device cannot take; the device's limit is
    // applied by the texture loader, not here.
    ASSERT_TRUE(D3DXReadImageSize(wide.data(), wide.size(), &header, &error)) << error;
    EXPECT_EQ(header.width, 8193u);
    EXPECT_EQ(header.height, 1u);

    // The two files differ in kind: tga has too little data for its claimed size, while wide holds
    // all its pixels, so for wide only the size itself can be the reason for refusal.
    for (const std::string& bytes : {tga, wide})
    {
        IDirect3DTexture9* texture = nullptr;
        // Created after the file contents are in memory, so they do not count towards the peak.
        const AllocationMeter meter;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), bytes.data(), static_cast<UINT>(bytes.size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                      &texture),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
        // Decoding 8193 x 8193 at four bytes a texel would take about 268 MB, so staying under 1
        // MiB shows that no full-size pixel buffer was allocated.
        EXPECT_LT(meter.PeakBytes(), 1u << 20);
    }
    // 4100 wide rounds up to 8192, the largest the device takes: loaded.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileW(device.Get(), Wide(dir.File("fits.tga")).c_str(), &texture), D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8192u);
    texture->Release();
    // A request above the device's largest size is brought down to it.
    ASSERT_EQ(D3DXCreateTextureFromFileExW(device.Get(), Wide(dir.File("fits.tga")).c_str(), 20000, 1, 1, 0,
                                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                           nullptr, &texture),
              D3D_OK);
    texture->GetLevelDesc(0, &desc);
    // The requested 20000 is cut to 8192 and the load succeeds, unlike a file that is itself too
    // large, which is refused.
    EXPECT_EQ(desc.Width, 8192u);
    texture->Release();
    // Six faces of 8192 x 8192 and their levels are over the budget: refused before resizing.
    IDirect3DCubeTexture9* cube = nullptr;
    // A new meter for the cube alone, so the textures loaded above do not affect the figure.
    const AllocationMeter meter;
    // At four bytes a texel the six top levels alone come to 6 x 8192 x 8192 x 4 = 1610612736
    // bytes, and a full mip chain adds about a third. The small source file is fine; it is the
    // requested edge of 8192 that is refused.
    EXPECT_EQ(D3DXCreateCubeTextureFromFileExW(device.Get(), Content("Textures/Test/sky_cube.dds").c_str(), 8192,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(cube, nullptr);
    // One resized face would take 256 MiB at four bytes a texel, so the 64 MiB limit would catch
    // even a single one.
    EXPECT_LT(meter.PeakBytes(), 64u << 20);
}

} // namespace
