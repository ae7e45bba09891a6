// The particle sprites: soft round spots that fade to transparent at the edge, so additive and
// alpha-blended points look like glows rather than squares.
#include <cmath>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

/// A size x size sprite: colour (b, g, r) with alpha falling from 255 at the centre to 0 at the
/// rim as (1 - d)^falloff; noise > 0 roughens the alpha (the cloud puffs).
std::vector<uint8_t> Spot(int size, uint8_t b, uint8_t g, uint8_t r, float falloff, float noise, uint32_t seed)
{
    Noise random(seed);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x - centre) / centre, dy = (y - centre) / centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            float a = d >= 1.f ? 0.f : std::pow(1.f - d, falloff);
            if (noise > 0.f)
                a *= 1.f - noise * random.Unit();
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
        }
    return pixels;
}

/// A four-pointed star over a small core: the spark.
std::vector<uint8_t> Star(int size)
{
    std::vector<uint8_t> pixels = Spot(size, 255, 255, 255, 3.f, 0.f, 1);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = std::fabs(x - centre) / centre, dy = std::fabs(y - centre) / centre;
            const float ray = std::fmax(std::fmax(0.f, 1.f - dx) * std::fmax(0.f, 1.f - 8.f * dy),
                                        std::fmax(0.f, 1.f - dy) * std::fmax(0.f, 1.f - 8.f * dx));
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            const float a = std::fmin(1.f, p[3] / 255.f + ray);
            p[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
        }
    return pixels;
}

} // namespace

int GenerateParticleTextures(const std::string& root)
{
    int failures = 0;
    auto put = [&](const char* path, const std::vector<uint8_t>& bytes) { failures += WriteFile(root, path, bytes) ? 0 : 1; };
    put("Resources/Textures/flare.tga", EncodeTga(32, 32, Spot(32, 255, 255, 255, 1.5f, 0.f, 1)));
    put("Resources/Textures/spark.tga", EncodeTga(32, 32, Star(32)));
    put("Resources/Textures/cloudParticle.png", EncodePng(64, 64, Spot(64, 255, 255, 255, 1.f, 0.35f, 0xC10D)));
    return failures;
}

} // namespace content
