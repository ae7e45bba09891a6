/*
 * Builds small textures in memory and writes them under the given root as PNG, TGA and DDS. Each
 * builder returns a bare vector of four-byte pixels in blue, green, red, alpha order, with no
 * dimensions attached. The generator hands that vector to an encoder along with its size, then
 * writes the result and counts the writes that fail.
 */
#include <cmath>
#include <cstdio>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

std::vector<uint8_t> Solid(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = a;
    }
    return pixels;
}

// The missing-texture pattern: magenta and black squares.
std::vector<uint8_t> Checker(int size, int cell)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Cell indices that sum to an even number are magenta: with cell 8, pixel (8, 0) gives
            // 1 + 0 and is black, (8, 8) gives 2 and is magenta.
            const bool on = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    return pixels;
}

std::vector<uint8_t> NoiseVolume(int size, uint32_t seed)
{
    Noise noise(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * size * 4);
    // One generator fills all four channels, alpha included, taking the top byte of each draw.
    for (uint8_t& byte : pixels)
        byte = static_cast<uint8_t>(noise.Next() >> 24);
    return pixels;
}

// Six faces of a cube map: +X, -X, +Y, -Y, +Z, -Z, each a sky gradient tinted by its face.
std::vector<uint8_t> SkyCube(int size)
{
    std::vector<uint8_t> pixels;
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The up face stays at the gradient's top colour and the down face at its bottom
                // one; the sides run from 0 on the first row to 1 on the last, so size must be at
                // least 2.
                const float t = face == 2 ? 0.f : face == 3 ? 1.f : static_cast<float>(y) / (size - 1);
                pixels.push_back(static_cast<uint8_t>(230 - 120 * t + face * 4)); // B
                pixels.push_back(static_cast<uint8_t>(180 - 100 * t));            // G
                pixels.push_back(static_cast<uint8_t>(110 - 60 * t));             // R
                pixels.push_back(255);
            }
    return pixels;
}

} // namespace

int GenerateTextures(const std::string& root)
{
    int failures = 0;
    // A failed write adds one and the remaining files are still attempted.
    auto put = [&](const char* path, const std::vector<uint8_t>& bytes) { failures += WriteFile(root, path, bytes) ? 0 : 1; };
    put("Resources/Textures/unknown.png", EncodePng(64, 64, Checker(64, 8)));
    put("Resources/Textures/null_diffuse.tga", EncodeTga(4, 4, Solid(4, 4, 255, 255, 255, 255)));
    // Blue comes first, so this is red 128, green 128, blue 255: a normal pointing almost exactly
    // along +z.
    put("Resources/Textures/null_normal.tga", EncodeTga(4, 4, Solid(4, 4, 255, 128, 128, 255)));
    put("Resources/Textures/null_specular.tga", EncodeTga(4, 4, Solid(4, 4, 0, 0, 0, 255)));
    put("Resources/Textures/Volume/Random3D.dds", EncodeDds(32, 32, 32, false, NoiseVolume(32, 0x3D3D)));
    put("Resources/Textures/Volume/NoiseVolume.dds", EncodeDds(32, 32, 32, false, NoiseVolume(32, 0xBEEF)));
    put("Resources/Textures/Test/sky_cube.dds", EncodeDds(16, 16, 1, true, SkyCube(16)));
    // The crate's own texture, named by its .x material.
    put("Resources/Meshes/Test/crate.png", EncodePng(16, 16, Checker(16, 4)));
    return failures;
}

} // namespace content
