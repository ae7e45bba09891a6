// libFuzzer target for the image decoders (DDS through the project's reader, PNG through libpng,
// JPG through libjpeg-turbo, TGA, BMP and the rest through stb_image): the header is read alone, then the whole image is decoded and,
// when small, keyed, resized and given its mip levels as the texture loader does. A find is any
// crash or sanitizer report, a header that disagrees with the decoded image, or levels whose
// pixels do not fill their stated size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/D3DX9/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3DXImageSize header;
    std::string error;
    const bool headerRead = D3DXReadImageSize(data, size, &header, &error);
    D3DXImage image;
    if (!D3DXDecodeImage(data, size, &image, &error))
        return 0;
    if (!headerRead || header.width != image.Width() || header.height != image.Height() ||
        header.mipLevels != image.MipLevels() || header.kind != image.kind)
        std::abort();
    for (const auto& face : image.faces)
        for (const D3DXImageLevel& level : face)
        {
            const UINT bpp = D3DXImageBytesPerPixel(image.format);
            if (bpp && level.data.size() < static_cast<size_t>(level.width) * level.height * level.depth * bpp)
                std::abort();
        }
    if (image.format == D3DFMT_A8R8G8B8 && uint64_t(image.Width()) * image.Height() * image.Depth() <= 1u << 16)
    {
        D3DXImageApplyColorKey(&image, 0xFF000000u);
        D3DXImageResize(&image, 64, 32);
        D3DXImageGenerateMips(&image, 0);
        if (image.MipLevels() < 7)
            std::abort();
    }
    return 0;
}
