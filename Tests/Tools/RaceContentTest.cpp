// The race levels' generated content shows what it is: the six titles are pictures of their own
// words over a clear background, the screen pictures leave the screen's middle free where the
// effects expect it, the lookup ramps run the way the effects read them, the ramp mesh stands
// where the course's ramp outline is, and the countdown voices are four different words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/Decoder.h"
#include "Platform/D3DX9/Image.h"
#include "Platform/D3DX9/XFile.h"

namespace
{
std::string Source(const std::string& relative)
{
    return std::string(TE_SOURCE_DIR) + "/" + relative;
}

/// The picture's pixels as B, G, R, A bytes (empty when it does not decode).
std::vector<uint8_t> Pixels(const std::string& relative, UINT* width, UINT* height)
{
    std::ifstream in(Source(relative), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    D3DXImage image;
    if (bytes.empty() || !D3DXDecodeImage(bytes.data(), bytes.size(), &image, nullptr))
        return {};
    *width = image.Width();
    *height = image.Height();
    return image.faces[0][0].data;
}

/// Alpha at the fraction (u, v) of the picture.
uint8_t AlphaAt(const std::vector<uint8_t>& bgra, UINT width, UINT height, float u, float v)
{
    const UINT x = std::min(width - 1, static_cast<UINT>(u * width));
    const UINT y = std::min(height - 1, static_cast<UINT>(v * height));
    return bgra[(static_cast<size_t>(y) * width + x) * 4 + 3];
}

TEST(RaceContent, TitlesAreTheirOwnWordsOverAClearBackground)
{
    const char* const titles[] = {"n3", "n2", "n1", "go", "winrar", "loser"};
    std::vector<std::vector<uint8_t>> masks;
    for (const char* title : titles)
    {
        SCOPED_TRACE(title);
        UINT w = 0, h = 0;
        const std::vector<uint8_t> bgra = Pixels(std::string("Resources/Textures/Titles/") + title + ".png", &w, &h);
        ASSERT_FALSE(bgra.empty());
        // Screen-shaped, as the full-screen quad stretches it.
        EXPECT_EQ(w * 9, h * 16);
        // Clear round the edges; the word covers a good part of the middle.
        for (float u : {0.02f, 0.98f})
            for (float v : {0.02f, 0.98f})
                EXPECT_EQ(AlphaAt(bgra, w, h, u, v), 0) << u << ", " << v;
        size_t opaque = 0;
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < mask.size(); ++i)
        {
            mask[i] = bgra[i * 4 + 3] > 200 ? 1 : 0;
            opaque += mask[i];
        }
        EXPECT_GT(opaque, mask.size() / 50);
        EXPECT_LT(opaque, mask.size() / 2);
        masks.push_back(mask);
    }
    // No two titles show the same shape.
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
        {
            size_t differing = 0;
            for (size_t i = 0; i < masks[a].size(); ++i)
                differing += masks[a][i] != masks[b][i] ? 1 : 0;
            EXPECT_GT(differing, masks[a].size() / 100) << titles[a] << " and " << titles[b];
        }
}

TEST(RaceContent, ScreenPicturesAndRampsAreWhereAndHowTheEffectsReadThem)
{
    UINT w = 0, h = 0;
    // The hit glow: a clear middle, a strong red rim.
    std::vector<uint8_t> hit = Pixels("Resources/Textures/hit.png", &w, &h);
    ASSERT_FALSE(hit.empty());
    EXPECT_LT(AlphaAt(hit, w, h, 0.5f, 0.5f), 10);
    EXPECT_GT(AlphaAt(hit, w, h, 0.01f, 0.01f), 150);
    EXPECT_GT(hit[2], 2 * hit[1]); // red over green at the corner

    // The health bar: inside u 0.3 to 0.7 (the part the effect fills by u) and clear elsewhere.
    std::vector<uint8_t> bar = Pixels("Resources/Textures/health.png", &w, &h);
    ASSERT_FALSE(bar.empty());
    EXPECT_GT(AlphaAt(bar, w, h, 0.31f, 0.815f), 200);
    EXPECT_GT(AlphaAt(bar, w, h, 0.69f, 0.815f), 200);
    EXPECT_EQ(AlphaAt(bar, w, h, 0.25f, 0.815f), 0);
    EXPECT_EQ(AlphaAt(bar, w, h, 0.75f, 0.815f), 0);
    EXPECT_EQ(AlphaAt(bar, w, h, 0.5f, 0.5f), 0);

    // The glow's strength by the share of life lost: none at 0, full at 1, rising.
    std::vector<uint8_t> alpha = Pixels("Resources/Textures/alphaLookup.png", &w, &h);
    ASSERT_FALSE(alpha.empty());
    EXPECT_EQ(AlphaAt(alpha, w, h, 0.f, 0.5f), 0);
    EXPECT_EQ(AlphaAt(alpha, w, h, 0.999f, 0.5f), 255);
    for (float u = 0.1f; u < 1.f; u += 0.1f)
        EXPECT_GT(AlphaAt(alpha, w, h, u, 0.5f), AlphaAt(alpha, w, h, u - 0.1f, 0.5f)) << u;

    // The bar's colour by the life left: red when nearly gone, green when full.
    std::vector<uint8_t> lookup = Pixels("Resources/Textures/healthLookup.png", &w, &h);
    ASSERT_FALSE(lookup.empty());
    const uint8_t* low = &lookup[0];
    const uint8_t* full = &lookup[(w - 1) * 4];
    EXPECT_GT(low[2], 2 * low[1]);
    EXPECT_GT(full[1], 2 * full[2]);
}

TEST(RaceContent, TheRampMeshStandsOnTheCoursesRampOutline)
{
    // The outline: points "x y z" per line.
    std::ifstream outline(Source("Resources/Levels/zizizid/ramp.csd"));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, x = 0.f, y = 0.f, z = 0.f;
    while (outline >> x >> y >> z)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    ASSERT_LT(minX, maxX);
    D3DXMeshData mesh;
    std::string error;
    ASSERT_TRUE(D3DXReadXFile(Source("Resources/Levels/zizizid/damn_ramp.x"), &mesh, &error)) << error;
    ASSERT_GT(mesh.FaceCount(), 0u);
    float mx0 = 1e9f, mx1 = -1e9f, my0 = 1e9f, my1 = -1e9f;
    for (const D3DXMeshVertex& v : mesh.vertices)
    {
        mx0 = std::min(mx0, v.x);
        mx1 = std::max(mx1, v.x);
        my0 = std::min(my0, v.y);
        my1 = std::max(my1, v.y);
    }
    EXPECT_NEAR(mx0, minX, 0.5f);
    EXPECT_NEAR(mx1, maxX, 0.5f);
    EXPECT_NEAR(my0, minY, 0.5f);
    EXPECT_NEAR(my1, maxY, 0.5f);
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_TRUE(std::ifstream(Source("Resources/Levels/zizizid/" + mesh.materials[0].textureFilename)).good());
}

/// The decoded sound, mono (the channels averaged); empty when it does not open.
std::vector<float> Decode(const std::string& relative)
{
    AudioDecoder decoder;
    if (decoder.Open(Source(relative)) != FMOD_OK)
        return {};
    std::vector<float> mono;
    std::vector<float> block(4096 * 2);
    while (unsigned frames = decoder.Read(block.data(), 4096))
        for (unsigned i = 0; i < frames; ++i)
        {
            float sum = 0.f;
            for (int c = 0; c < decoder.Channels(); ++c)
                sum += block[i * decoder.Channels() + c];
            mono.push_back(sum / decoder.Channels());
        }
    return mono;
}

/// Over windows of 40 ms: the loudness and the share of sign changes (high for hiss and bright
/// vowels, low for dark ones), one pair per window.
std::vector<float> Shape(const std::vector<float>& samples)
{
    const size_t window = FMOD_MIX_RATE / 25;
    std::vector<float> shape;
    for (size_t start = 0; start + window <= samples.size(); start += window)
    {
        double energy = 0.0;
        size_t crossings = 0;
        for (size_t i = start; i < start + window; ++i)
        {
            energy += static_cast<double>(samples[i]) * samples[i];
            if (i > start && (samples[i] >= 0.f) != (samples[i - 1] >= 0.f))
                ++crossings;
        }
        shape.push_back(static_cast<float>(std::sqrt(energy / window)));
        shape.push_back(static_cast<float>(crossings) / window);
    }
    return shape;
}

TEST(RaceContent, TheCountdownVoicesAreFourDifferentWordsAndTheWhooshesSound)
{
    if (!std::ifstream(Source("Resources/Sound/Test/tone.ogg")).good())
        GTEST_SKIP() << "no Vorbis encoder: no Ogg clips";
    const char* const voices[] = {"3", "2", "1", "go"};
    std::vector<std::vector<float>> shapes;
    for (const char* voice : voices)
    {
        SCOPED_TRACE(voice);
        const std::vector<float> samples = Decode(std::string("Resources/Sound/Voice/") + voice + ".ogg");
        ASSERT_FALSE(samples.empty());
        // A spoken word: about half a second to a second, clearly audible.
        EXPECT_GT(samples.size(), FMOD_MIX_RATE / 2u);
        EXPECT_LT(samples.size(), FMOD_MIX_RATE * 1u);
        shapes.push_back(Shape(samples));
        float loudest = 0.f;
        for (size_t i = 0; i < shapes.back().size(); i += 2)
            loudest = std::max(loudest, shapes.back()[i]);
        EXPECT_GT(loudest, 0.1f);
    }
    // "three" opens with its hiss: many more sign changes than the vowel of "two".
    ASSERT_GE(shapes[0].size(), 12u);
    ASSERT_GE(shapes[1].size(), 12u);
    EXPECT_GT(shapes[0][3], 2.f * shapes[1][11]);
    // No two words have the same course of loudness and brightness.
    for (size_t a = 0; a < shapes.size(); ++a)
        for (size_t b = a + 1; b < shapes.size(); ++b)
        {
            const size_t n = std::min(shapes[a].size(), shapes[b].size());
            double distance = 0.0;
            for (size_t i = 0; i < n; ++i)
                distance += std::fabs(shapes[a][i] - shapes[b][i]);
            EXPECT_GT(distance, 0.5) << voices[a] << " and " << voices[b];
        }
    for (const char* whoosh : {"btin", "btout"})
    {
        const std::vector<float> samples = Decode(std::string("Resources/Sound/SoundEffects/") + whoosh + ".ogg");
        ASSERT_FALSE(samples.empty()) << whoosh;
        const std::vector<float> shape = Shape(samples);
        float loudest = 0.f;
        for (size_t i = 0; i < shape.size(); i += 2)
            loudest = std::max(loudest, shape[i]);
        EXPECT_GT(loudest, 0.05f) << whoosh;
    }
}
} // namespace
