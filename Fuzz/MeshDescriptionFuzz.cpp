// libFuzzer target for mesh descriptions and their material .ini overrides: the input is a
// description (the teMesh group: directory, filename, material), then a line "%%ini%%", then the
// override file it may name as Resources\Meshes\Fuzz\fuzz.ini. A small mesh and its texture stand
// in that folder. The description is loaded through the resource manager on a headless device.
// Besides crashes and sanitizer reports, a find is a texture or mesh kept from a path outside the
// game folder.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Engine/Render/MeshResource.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/ResourceManager.h"
#include "Fuzz/FuzzFolder.h"
#include "Fuzz/HeadlessDevice.h"
#include "Platform/Win32/Path.h"

namespace
{
const char* const kFolder = "Resources/Meshes/Fuzz/";

/// Copies the stand-in mesh and its texture from the game's content, once.
void Seed()
{
    static const bool seeded = [] {
        for (const char* name : {"trigger_white.x", "trigger_white.png"})
        {
            std::ifstream in(std::string(TE_SOURCE_DIR) + "/Resources/Meshes/Triggers/" + name, std::ios::binary);
            fuzz::WriteFile(std::string(kFolder) + name,
                            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        return true;
    }();
    (void)seeded;
}

void CheckConfined(const ResourceManager& manager, int type)
{
    for (Resource* resource : manager.GetResources(type))
        if (const wchar_t* name = resource->GetName())
            if (!WinIsConfinedPath(std::wstring(name)))
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("mesh_description");
    Seed();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n%%ini%%\n");
    fuzz::WriteFile("mesh.xml", input.substr(0, split));
    fuzz::WriteFile(std::string(kFolder) + "fuzz.ini", split == std::string::npos ? "" : input.substr(split + 9));
    teSetResourceDevice(fuzz::HeadlessDevice());
    {
        ResourceManager manager;
        teSetResourceManager(&manager);
        manager.GetMesh(L"mesh.xml", 2);
        CheckConfined(manager, RPT_TEXTURES);
        CheckConfined(manager, RPT_MESHES);
        teSetResourceManager(nullptr);
    }
    teSetResourceDevice(nullptr);
    fuzz::LeaveRun();
    return 0;
}
