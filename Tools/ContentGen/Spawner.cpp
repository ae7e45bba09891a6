// The engine's own debug stand-ins: "bricks.jpg", the texture of the bodies the physics tweak
// bars' "Spawn" button makes: a wall of red-brown bricks in staggered rows with grey mortar, so
// a spawned polygon shows its turn. Deterministic (the same bytes on every run).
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

} // namespace

int GenerateSpawnerContent(const std::string& root)
{
    return WriteFile(root, "Resources/Textures/bricks.jpg", Bricks()) ? 0 : 1;
}

} // namespace content
