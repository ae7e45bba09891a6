// The front end's generated content: every picture the boot, logo and menu states name decodes at
// its size and is not one flat colour, the fonts are there, and the menu music lasts past its
// loop end and continues at its loop start exactly as it does at its loop end, so the loop is
// seamless.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "Platform/Audio/Decoder.h"
#include "Platform/D3DX9/Image.h"

namespace
{

std::vector<uint8_t> ReadAll(const std::string& relative)
{
    std::ifstream in(std::string(TE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MenuContent, ThePicturesDecodeAtTheirSizesAndShowMoreThanOneColour)
{
    struct Case
    {
        const char* path;
        UINT width;
        UINT height;
        size_t colours; ///< at least this many colours among the pixels sampled
    };
    const Case cases[] = {
        {"Resources/Gui/new_game_up.png", 393, 46, 20},   {"Resources/Gui/new_game_over.png", 393, 46, 20},
        {"Resources/Gui/settings_up.png", 393, 46, 20},   {"Resources/Gui/quit_over.png", 393, 46, 20},
        {"Resources/Gui/credits_up.png", 393, 46, 20},    {"Resources/Gui/hplay_over.png", 393, 46, 20},
        {"Resources/Gui/back_up.png", 393, 46, 20},       {"Resources/Gui/back_over.png", 393, 46, 20},
        {"Resources/Gui/backMenu_up.png", 393, 46, 20},   {"Resources/Gui/backGame_over.png", 393, 46, 20},
        {"Resources/Gui/yes_up.png", 243, 46, 20},        {"Resources/Gui/no_over.png", 243, 46, 20},
        {"Resources/Gui/areYouSure.png", 243, 46, 20},    {"Resources/Gui/slider_base.png", 493, 23, 3},
        {"Resources/Gui/slider_fill.png", 493, 23, 3},   {"Resources/Gui/slider_bar.png", 50, 31, 3},
        {"Resources/Textures/Titles/mainbg.png", 1280, 720, 50},
        {"Resources/Textures/Titles/title.png", 1280, 720, 50},
        {"Resources/Textures/Titles/settings.png", 1280, 720, 50},
        {"Resources/Textures/Titles/pause.png", 1280, 720, 50},
        {"Resources/Textures/Logos/pmlogo.png", 1280, 720, 50},
        {"Resources/Textures/Logos/varivoze.jpg", 1280, 720, 50},
        {"Resources/Textures/Logos/vivovuruzo.jpg", 1280, 720, 50},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = ReadAll(c.path);
        ASSERT_FALSE(bytes.empty()) << c.path;
        D3DXImage image;
        std::string error;
        ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &image, &error)) << c.path << ": " << error;
        EXPECT_EQ(image.Width(), c.width) << c.path;
        EXPECT_EQ(image.Height(), c.height) << c.path;
        const std::vector<uint8_t>& pixels = image.faces[0][0].data;
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < pixels.size() && colours.size() < c.colours; i += 4 * 7)
            colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16 | static_cast<uint32_t>(pixels[i + 3]) << 24);
        EXPECT_GE(colours.size(), c.colours) << c.path << " is (nearly) one flat colour";
    }
    // The bars and fades are opaque black.
    D3DXImage black;
    const std::vector<uint8_t> bytes = ReadAll("Resources/Textures/blacky.png");
    ASSERT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &black, nullptr));
    for (size_t i = 0; i < black.faces[0][0].data.size(); i += 4)
        ASSERT_EQ(black.faces[0][0].data[i + 3] << 24 | black.faces[0][0].data[i] | black.faces[0][0].data[i + 2] << 16,
                  0xFF000000) << i;
    for (const char* font : {"Resources/Fonts/CHILLER.TTF", "Resources/Fonts/segoeuib.ttf"})
        EXPECT_GT(ReadAll(font).size(), 10000u) << font;
    EXPECT_GT(ReadAll("Resources/Sound/Gui/meow.wav").size(), 10000u);
}

/// Mono frames [first, first + count) of the decoded file.
std::vector<float> Frames(AudioDecoder& decoder, uint64_t first, unsigned count)
{
    std::vector<float> out(static_cast<size_t>(count) * decoder.Channels());
    if (!decoder.Seek(first))
        return {};
    out.resize(static_cast<size_t>(decoder.Read(out.data(), count)) * decoder.Channels());
    return out;
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

TEST(MenuContent, TheMenuMusicContinuesAtItsLoopStartAsItDoesAtItsLoopEnd)
{
    AudioDecoder decoder;
    ASSERT_EQ(decoder.Open(std::string(TE_SOURCE_DIR) + "/Resources/Sound/Music/Power.ogg"), FMOD_OK);
    const uint64_t rate = FMOD_MIX_RATE;
    const uint64_t loopStart = 13550 * rate / 1000;
    const uint64_t loopEnd = 107000 * rate / 1000;
    const unsigned window = static_cast<unsigned>(rate / 10);
    // What plays after the loop end if the file went on, and what the loop plays instead.
    const std::vector<float> afterEnd = Frames(decoder, loopEnd, window);
    const std::vector<float> afterStart = Frames(decoder, loopStart, window);
    ASSERT_EQ(afterEnd.size(), afterStart.size()) << "the file lasts past the loop end";
    ASSERT_FALSE(afterEnd.empty());
    std::vector<float> difference(afterEnd.size());
    for (size_t i = 0; i < afterEnd.size(); ++i)
        difference[i] = afterEnd[i] - afterStart[i];
    const double level = Rms(afterStart);
    EXPECT_GT(level, 0.02) << "music, not silence";
    EXPECT_LT(Rms(difference), level * 0.1) << "the join is seamless";
    // The loop is more than one phrase repeated: its four eight-bar phrases differ.
    const double quarter = (loopEnd - loopStart) / 4.0;
    const std::vector<float> second = Frames(decoder, loopStart + static_cast<uint64_t>(quarter), window);
    ASSERT_EQ(second.size(), afterStart.size());
    for (size_t i = 0; i < second.size(); ++i)
        difference[i] = second[i] - afterStart[i];
    EXPECT_GT(Rms(difference), level * 0.15);
}

} // namespace
