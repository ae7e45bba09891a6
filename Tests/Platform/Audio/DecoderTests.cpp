// The decoder behind FMOD sounds on files that change shape part-way: MP3 frames each carry their
// own channel count and rate, so joined files do so in the middle of a stream.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/Decoder.h"
#include "Tests/Support/SoundFiles.h"

namespace
{

std::vector<float> Tone(int rate, int channels, double seconds)
{
    std::vector<float> samples;
    const int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate)));
    return samples;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ShapeChange
{
    const char* name;
    int firstRate, firstChannels;
    int secondRate, secondChannels;
};

class AudioDecoderShape : public ::testing::TestWithParam<ShapeChange>
{
};

TEST_P(AudioDecoderShape, JoinedFilesDecodeToTheEndWithTheOpeningShape)
{
    const ShapeChange& c = GetParam();
    const std::string first = TestFile("first.mp3"), second = TestFile("second.mp3"), joined = TestFile("joined.mp3");
    std::string why;
    if (!WriteEncodedAudio(first, "mp3", "libmp3lame", c.firstRate, c.firstChannels, Tone(c.firstRate, c.firstChannels, 0.5),
                           &why) ||
        !WriteEncodedAudio(second, "mp3", "libmp3lame", c.secondRate, c.secondChannels,
                           Tone(c.secondRate, c.secondChannels, 0.5), &why))
        GTEST_SKIP() << "no MP3 encoder: " << why;
    std::ofstream(joined, std::ios::binary) << ReadBytes(first) << ReadBytes(second);

    AudioDecoder decoder;
    ASSERT_EQ(decoder.Open(joined), FMOD_OK);
    const int channels = decoder.Channels();
    EXPECT_EQ(channels, c.firstChannels);
    std::vector<float> block(4096 * 2), all;
    while (unsigned int got = decoder.Read(block.data(), 4096))
        all.insert(all.end(), block.begin(), block.begin() + static_cast<size_t>(got) * channels);
    // Both halves come out at the mixer's rate in the opening layout: about a second of tone,
    // audible to its end (up- or down-mixing sets the second half's exact level).
    const size_t frames = all.size() / channels;
    EXPECT_NEAR(static_cast<double>(frames), FMOD_MIX_RATE, FMOD_MIX_RATE * 0.1);
    double energy = 0.0;
    const size_t tail = FMOD_MIX_RATE / 4;
    for (size_t i = (frames - tail - FMOD_MIX_RATE / 20) * channels; i < (frames - FMOD_MIX_RATE / 20) * channels; ++i)
        energy += all[i] * all[i];
    EXPECT_GT(std::sqrt(energy / static_cast<double>(tail * channels)), 0.2);
}

INSTANTIATE_TEST_SUITE_P(Changes, AudioDecoderShape,
                         ::testing::Values(ShapeChange{"StereoThenMono", 44100, 2, 44100, 1},
                                           ShapeChange{"MonoThenStereo", 44100, 1, 44100, 2},
                                           ShapeChange{"RateDrops", 44100, 2, 22050, 2}),
                         [](const ::testing::TestParamInfo<ShapeChange>& info) { return std::string(info.param.name); });

// A playlist is no sound: read as one, it would make the decoder open whatever files it names,
// anywhere on the machine.
TEST(AudioDecoder, PlaylistInPlaceOfASoundIsRefused)
{
    const std::string segment = TestFile("segment.mp3");
    std::string why;
    if (!WriteEncodedAudio(segment, "mp3", "libmp3lame", 44100, 1, Tone(44100, 1, 0.5), &why))
        GTEST_SKIP() << "no MP3 encoder: " << why;
    char absolute[PATH_MAX];
    ASSERT_NE(realpath(segment.c_str(), absolute), nullptr);
    const std::string playlist = TestFile("playlist.wav");
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" << absolute << "\n#EXT-X-ENDLIST\n";

    AudioDecoder decoder;
    EXPECT_EQ(decoder.Open(playlist), FMOD_ERR_FORMAT);
    EXPECT_EQ(decoder.Open(segment), FMOD_OK); // the file itself is a sound
}

} // namespace
