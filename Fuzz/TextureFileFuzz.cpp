// libFuzzer target for the texture loader's file read and its checks: the first input byte says
// what stands at the named path (the rest of the input as a regular file, a folder, a FIFO, a
// device, or a sparse file above the size limit), and the path is loaded as a 2-D texture on a
// headless device (or, without one, read for its image information). Besides crashes, sanitizer
// reports and hangs, a find is a load that succeeds from anything but a regular file within the
// limit, or a texture larger than the device's largest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Fuzz/FuzzFolder.h"
#include "Fuzz/HeadlessDevice.h"
#include "Platform/D3DX9/D3DX9.h"

namespace
{

enum class Stand
{
    Regular,
    Folder,
    Fifo,
    Device,
    OverLimit,
    Count
};

/// Makes what the first byte says at "texture.img" and returns the path to load.
std::string Make(Stand stand, const uint8_t* data, size_t size)
{
    std::error_code ignored;
    std::filesystem::remove_all("texture.img", ignored);
    switch (stand)
    {
    case Stand::Regular:
        fuzz::WriteFile("texture.img", data, size);
        return "texture.img";
    case Stand::Folder:
        std::filesystem::create_directory("texture.img", ignored);
        return "texture.img";
    case Stand::Fifo:
        ::mkfifo("texture.img", 0600);
        return "texture.img";
    case Stand::Device:
        return "/dev/zero";
    case Stand::OverLimit:
    case Stand::Count:
        break;
    }
    // A sparse file one byte over the largest texture file: nothing is written but its header.
    fuzz::WriteFile("texture.img", data, size);
    ::truncate("texture.img", (512ll << 20) + 1);
    return "texture.img";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::EnterFolder("texture_file");
    const Stand stand = static_cast<Stand>(data[0] % static_cast<uint8_t>(Stand::Count));
    const std::string path = Make(stand, data + 1, size - 1);
    const std::wstring wide(path.begin(), path.end());
    bool loaded = false;
    if (IDirect3DDevice9* device = fuzz::HeadlessDevice())
    {
        IDirect3DTexture9* texture = nullptr;
        loaded = SUCCEEDED(D3DXCreateTextureFromFileW(device, wide.c_str(), &texture)) && texture;
        if (texture)
        {
            D3DCAPS9 caps{};
            device->GetDeviceCaps(&caps);
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            if (desc.Width > caps.MaxTextureWidth || desc.Height > caps.MaxTextureHeight)
                std::abort();
            texture->Release();
        }
    }
    else
    {
        D3DXIMAGE_INFO info{};
        loaded = SUCCEEDED(D3DXGetImageInfoFromFileW(wide.c_str(), &info));
    }
    if (loaded && stand != Stand::Regular)
        std::abort();
    fuzz::LeaveRun();
    return 0;
}
