// The physics world's debug stand-ins: "bricks.jpg", the texture of the bodies the physics tweak
// bars' "Spawn" button makes (a wall of red-brown bricks in staggered rows with grey mortar, so
// a spawned polygon shows its turn); "red.png", the contact points' marker (a red disc); and
// "vector_ux.x", the unit arrow along +x that every outline edge is drawn with (a green bar
// ending in a wider head). Deterministic (the same bytes on every run).
#include <cstdint>
#include <vector>

#include <stb_image_write.h>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> Bricks()
{
    const int size = 128;
    const int brickW = 32;
    const int brickH = 16;
    const int mortar = 2;
    Noise noise(0xB21C5u);
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y)
    {
        const int row = y / brickH;
        const int shift = (row % 2) * (brickW / 2);
        for (int x = 0; x < size; ++x)
        {
            const int bx = (x + shift) % brickW;
            const int by = y % brickH;
            const bool joint = bx < mortar || by < mortar;
            const float grain = noise.Unit() * 0.12f;
            float r, g, b;
            if (joint)
                r = g = b = 0.62f + grain;
            else
            {
                // Each brick its own shade.
                const int brick = row * 7 + (x + shift) / brickW;
                const float shade = 0.85f + 0.15f * static_cast<float>((brick * 37) % 5) / 4.f;
                r = (0.62f + grain) * shade;
                g = (0.26f + grain * 0.5f) * shade;
                b = (0.18f + grain * 0.5f) * shade;
            }
            uint8_t* p = &rgb[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = static_cast<uint8_t>(r * 255.f + 0.5f);
            p[1] = static_cast<uint8_t>(g * 255.f + 0.5f);
            p[2] = static_cast<uint8_t>(b * 255.f + 0.5f);
        }
    }
    std::vector<uint8_t> jpg;
    stbi_write_jpg_to_func(AppendBytes, &jpg, size, size, 3, rgb.data(), 90);
    return jpg;
}

/// A red disc on transparency, size x size pixels.
std::vector<uint8_t> RedDisc(int size)
{
    std::vector<uint8_t> bgra(static_cast<size_t>(size) * size * 4, 0);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x - centre, dy = y - centre;
            const bool inside = dx * dx + dy * dy <= (centre + 0.5f) * (centre + 0.5f);
            uint8_t* p = &bgra[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = inside ? 255 : 0;
        }
    return bgra;
}

/// The arrow: a box for the shaft from x 0 to 0.8 and a wider one for the head up to x 1, both
/// one unit across before the drawing's 0.15 scale.
XMesh Arrow()
{
    XMesh shaft = MakeBox(0.5f);
    XMesh head = MakeBox(0.5f);
    for (size_t i = 0; i < shaft.positions.size(); i += 3)
    {
        shaft.positions[i] = shaft.positions[i] * 0.8f + 0.4f;
        shaft.positions[i + 1] *= 0.6f;
        shaft.positions[i + 2] *= 0.6f;
        head.positions[i] = head.positions[i] * 0.2f + 0.9f;
    }
    const uint32_t offset = static_cast<uint32_t>(shaft.positions.size() / 3);
    shaft.positions.insert(shaft.positions.end(), head.positions.begin(), head.positions.end());
    shaft.normals.insert(shaft.normals.end(), head.normals.begin(), head.normals.end());
    shaft.uvs.insert(shaft.uvs.end(), head.uvs.begin(), head.uvs.end());
    for (uint32_t index : head.faces)
        shaft.faces.push_back(index + offset);
    shaft.faceMaterials.insert(shaft.faceMaterials.end(), head.faceMaterials.begin(), head.faceMaterials.end());
    shaft.materials[0] = {0.f, 1.f, 0.f, 1.f, "vector_ux.png"};
    return shaft;
}

/// Opaque green, size x size.
std::vector<uint8_t> Green(int size)
{
    std::vector<uint8_t> bgra(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < bgra.size(); i += 4)
    {
        bgra[i] = 0;
        bgra[i + 1] = 255;
        bgra[i + 2] = 0;
        bgra[i + 3] = 255;
    }
    return bgra;
}

} // namespace

int GenerateSpawnerContent(const std::string& root)
{
    int failures = 0;
    failures += WriteFile(root, "Resources/Textures/bricks.jpg", Bricks()) ? 0 : 1;
    failures += WriteFile(root, "Resources/Textures/red.png", EncodePng(16, 16, RedDisc(16))) ? 0 : 1;
    failures += WriteText(root, "Resources/Meshes/Debug/vector_ux.x", EncodeXFile(Arrow())) ? 0 : 1;
    failures += WriteFile(root, "Resources/Meshes/Debug/vector_ux.png", EncodePng(8, 8, Green(8))) ? 0 : 1;
    return failures;
}

} // namespace content
