// The stand-ins of the city level's own folder (Resources/Levels/city_2/): the street it is
// played on, a long dark asphalt slab with a yellow lane marking and a pale kerb, as one mesh
// from x -2550 to 2550 whose top is the ground line of part_02.csd (y 0). The map, its Lua
// files, the street's description and its outline are hand-written text beside them.
#include <algorithm>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{
/// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1) in material m, its texture repeated
/// once every `tile` units along x.
void StreetBox(XMesh& mesh, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t m, float tile)
{
    XMesh box = MakeBox(1.f);
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, hz = (z1 - z0) / 2;
    const float repeat = std::max(1.f, (x1 - x0) / tile);
    for (size_t i = 0; i < box.positions.size(); i += 3)
    {
        mesh.positions.push_back(cx + box.positions[i] * hx);
        mesh.positions.push_back(cy + box.positions[i + 1] * hy);
        mesh.positions.push_back(cz + box.positions[i + 2] * hz);
    }
    mesh.normals.insert(mesh.normals.end(), box.normals.begin(), box.normals.end());
    for (size_t i = 0; i < box.uvs.size(); i += 2)
    {
        mesh.uvs.push_back(box.uvs[i] * repeat);
        mesh.uvs.push_back(box.uvs[i + 1]);
    }
    for (uint32_t f : box.faces)
        mesh.faces.push_back(base + f);
    for (size_t i = 0; i < box.faceMaterials.size(); ++i)
        mesh.faceMaterials.push_back(m);
}

/// Grainy asphalt with a dashed yellow centre line (rows top-down: the far edge first).
std::vector<uint8_t> Asphalt(int size)
{
    Noise noise(91);
    std::vector<uint8_t> bgra(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float grain = 0.8f + 0.2f * noise.Unit();
            uint8_t r = static_cast<uint8_t>(52 * grain), g = static_cast<uint8_t>(52 * grain),
                    b = static_cast<uint8_t>(60 * grain);
            if (y >= size / 2 - 2 && y < size / 2 + 2 && x < size / 2)
                r = 230, g = 200, b = 60; // the lane marking, one dash a tile
            uint8_t* p = &bgra[(size_t(y) * size + x) * 4];
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = 255;
        }
    return bgra;
}

std::vector<uint8_t> Kerb(int size)
{
    std::vector<uint8_t> bgra(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const uint8_t v = (x % (size / 2)) == 0 ? 90 : 150;
            uint8_t* p = &bgra[(size_t(y) * size + x) * 4];
            p[0] = v;
            p[1] = v;
            p[2] = v;
            p[3] = 255;
        }
    return bgra;
}
} // namespace

int GenerateCity(const std::string& root)
{
    int failures = 0;
    const std::string dir = "Resources/Levels/city_2/";
    failures += WriteFile(root, dir + "asphalt.png", EncodePng(64, 64, Asphalt(64))) ? 0 : 1;
    failures += WriteFile(root, dir + "kerb.png", EncodePng(16, 16, Kerb(16))) ? 0 : 1;
    XMesh street;
    street.materials.push_back({1.f, 1.f, 1.f, 1.f, "asphalt.png"});
    street.materials.push_back({1.f, 1.f, 1.f, 1.f, "kerb.png"});
    StreetBox(street, -2550.f, -20.f, -30.f, 2550.f, 0.f, 30.f, 0, 40.f);
    StreetBox(street, -2550.f, 0.f, -34.f, 2550.f, 0.6f, -30.f, 1, 8.f); // the kerb behind the road
    failures += WriteText(root, dir + "street.x", EncodeXFile(street)) ? 0 : 1;
    return failures;
}

} // namespace content
