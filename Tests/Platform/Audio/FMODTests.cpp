// The FMOD subset on the real mixer, rendered on the test's thread (manual mixing): levels,
// loops, ends, handles and the group tree, measured on the mixer's output buffer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Win32/Path.h"
#include "Tests/Support/SoundFiles.h"

namespace
{
// Plays small generated sounds through the FMOD classes and compares the mixed samples with values
// worked out by hand. A test writes a file, loads it through the fixture's system, starts a
// channel and pulls frames with Mix; mixing is manual there, so nothing moves between two calls
// and exact frame numbers can be checked. Constant signals show gain, and ramps show position,
// since a ramp's sample value is its frame number. The loop and compressed fixtures repeat their
// checks over several cases, while the FMODDevice tests turn manual mixing off and take the SDL
// device path.
constexpr int kRate = FMOD_MIX_RATE;

/// The test's own copy of a file name, as a C string that lives to the end of the statement.
struct F
{
    explicit F(const char* name) : path(TestFile(name)) {}
    operator const std::string&() const { return path; }
    // The pointer leads into path and dies with the temporary, so keeping it in a variable past
    // the statement would leave it dangling.
    operator const char*() const { return path.c_str(); }
    std::string path;
};

class FMODMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched before init, so that the system starts without the device's thread mixing
        // alongside the test.
        AudioSetManualMixing(true);
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    }
    void TearDown() override
    {
        // Releases whichever system the member holds now, which may be one that a test put in
        // place of the first.
        if (system)
            system->release();
        AudioSetManualMixing(false);
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed load is
    // therefore reported here, but the test goes on with the pointer it got.
    FMOD::Sound* Load(const std::string& path, FMOD_MODE mode)
    {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), mode, nullptr, &sound), FMOD_OK) << path;
        return sound;
    }

    // Successive calls continue the same playback. Samples are interleaved, so frame n is at 2 * n
    // (left) and 2 * n + 1 (right).
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        AudioMix(out.data(), frames);
        return out;
    }

    FMOD::System* system = nullptr;
    // Belongs to the system and goes with it; a test that replaces the system must fetch this
    // again before using it.
    FMOD::ChannelGroup* master = nullptr;
};

TEST_F(FMODMixer, GroupVolumesMultiplyDownTheTree)
{
    WriteWav16(F("dc.wav"), kRate, 1, Constant16(1, kRate, 16384)); // 0.5 full scale
    FMOD::Sound* sound = Load(F("dc.wav"), FMOD_SOFTWARE);
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* child = nullptr;
    ASSERT_EQ(system->createChannelGroup("parent", &parent), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("child", &child), FMOD_OK);
    // The chain is master, parent, child, and the channel joins the child, so its signal passes
    // three group volumes and its own.
    ASSERT_EQ(master->addGroup(parent), FMOD_OK);
    ASSERT_EQ(parent->addGroup(child), FMOD_OK);

    struct Case
    {
        float masterVolume, parentVolume, childVolume, channelVolume;
    };
    // The rows change one volume, then several together, then mute at the top. The fourth and
    // fifth both give 0.0625 by different routes: 0.5 * 0.5 * 0.25, and 0.5 multiplied by itself
    // four times.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.25f, 1.0f, 1.0f},
        {0.5f, 0.25f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        FMOD::Channel* channel = nullptr;
        // Started paused, so that the group and all volumes are in place before the first sample
        // is mixed.
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->setChannelGroup(child), FMOD_OK);
        master->setVolume(c.masterVolume);
        parent->setVolume(c.parentVolume);
        child->setVolume(c.childVolume);
        channel->setVolume(c.channelVolume);
        channel->setPaused(false);
        std::vector<float> out = Mix(256);
        float expected = 0.5f * c.masterVolume * c.parentVolume * c.childVolume * c.channelVolume;
        EXPECT_FLOAT_EQ(out[0], expected) << c.masterVolume << " " << c.parentVolume;
        EXPECT_FLOAT_EQ(out[1], expected);
        // The right side of the last frame shows that the level holds through the whole block.
        EXPECT_FLOAT_EQ(out[2 * 255 + 1], expected);
        // Without the stop, this voice would add its level to the next case.
        channel->stop();
    }
}

TEST_F(FMODMixer, StereoKeepsItsSidesAndVoicesAddUp)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 1000; ++i)
    {
        samples.push_back(8192);  // left 0.25
        samples.push_back(-4096); // right -0.125
    }
    WriteWav16(F("stereo.wav"), kRate, 2, samples);
    FMOD::Sound* sound = Load(F("stereo.wav"), FMOD_DEFAULT);
    // Both voices start on the same frame, so their samples add up: 0.25 twice on the left, -0.125
    // twice on the right. The null pointer says that no handle is wanted.
    system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr);
    system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr);
    std::vector<float> out = Mix(10);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
}

TEST_F(FMODMixer, EndedChannelIsUnknownAndItsVoiceIsReused)
{
    WriteWav16(F("short.wav"), kRate, 1, Constant16(1, 1000, 16384));
    FMOD::Sound* sound = Load(F("short.wav"), FMOD_DEFAULT);
    FMOD::Channel* first = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &first), FMOD_OK);
    // Leaves 400 of the 1000 frames, so the channel must still be alive here and end inside the
    // next block.
    std::vector<float> out = Mix(600);
    bool playing = false;
    EXPECT_EQ(first->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    out = Mix(600);
    EXPECT_FLOAT_EQ(out[2 * 399], 0.5f); // frame 999 of the sound
    EXPECT_FLOAT_EQ(out[2 * 400], 0.0f); // after its end
    // The call fails and yet sets its result to false, so a caller that ignores the error code
    // still sees a channel that has ended.
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    // Starts as true to show that getPaused also writes its result for a dead handle.
    bool paused = true;
    EXPECT_EQ(first->getPaused(&paused), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FALSE(paused);
    EXPECT_EQ(AudioSystemVoicesPlaying(system), 0);

    FMOD::Channel* second = nullptr;
    // Paused, so the voice stays in use without running out during the checks.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &second), FMOD_OK);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE); // the old handle stays dead
    EXPECT_EQ(second->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(first->stop(), FMOD_ERR_INVALID_HANDLE);
    // The stop through the dead handle must not have reached the new channel.
    EXPECT_EQ(AudioSystemVoicesPlaying(system), 1);
}

TEST_F(FMODMixer, PausedChannelHoldsItsPosition)
{
    WriteWav16(F("ramp.wav"), kRate, 1, Ramp16(4000));
    FMOD::Sound* sound = Load(F("ramp.wav"), FMOD_DEFAULT);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
    // Longer than the 4000-frame sound: had the position moved while paused, the channel would
    // have ended.
    std::vector<float> out = Mix(5000);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
    bool paused = false, playing = false;
    EXPECT_EQ(channel->getPaused(&paused), FMOD_OK);
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(playing);
    unsigned int position = 1;
    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 0u);
    channel->setPaused(false);
    out = Mix(10);
    // Frame 7 of the ramp holds the value 7, so playback began at frame 0 after the pause.
    EXPECT_FLOAT_EQ(out[2 * 7], 7.0f / 32768.0f);
}

TEST_F(FMODMixer, StealsTheOldestVoiceWhenAllAreBusy)
{
    // The voice count is set by init, which refuses a second call, so a limit of two needs a fresh
    // system. The fixture's master still points into the released one and is not used here.
    system->release();
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(2, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    WriteWav16(F("dc.wav"), kRate, 1, Constant16(1, kRate, 16384));
    FMOD::Sound* sound = Load(F("dc.wav"), FMOD_DEFAULT);
    FMOD::Channel* channels[3] = {};
    // The third play finds both voices busy and takes the one started first, which kills
    // channels[0].
    for (FMOD::Channel*& channel : channels)
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    bool playing = true;
    EXPECT_EQ(channels[0]->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channels[1]->isPlaying(&playing), FMOD_OK);
    EXPECT_EQ(channels[2]->isPlaying(&playing), FMOD_OK);
}

// Loops: the loop end is inclusive. With a loop count of 1 the sound plays to the loop end,
// wraps to the loop start once, and then plays on to its own end.
struct LoopCase
{
    const char* name;
    // Chooses createStream over createSound; both ways must give the same frames.
    bool stream;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of LoopCase.
// Failures then show the name instead of raw bytes.
void PrintTo(const LoopCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes WithParamInterface because FMODMixer already derives from Test; TestWithParam would bring
// in a second Test base.
class FMODLoop : public FMODMixer, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(FMODLoop, WrapsAtTheLoopPointsInMilliseconds)
{
    // 24000 frames keep the ramp below the 16-bit limit of 32767, so each frame has a value of its
    // own.
    const int frames = kRate / 2; // 500 ms
    WriteWav16(F("ramp.wav"), kRate, 1, Ramp16(frames));
    FMOD::Sound* sound = nullptr;
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_LOOP_NORMAL;
    ASSERT_EQ(GetParam().stream ? system->createStream(F("ramp.wav"), mode, nullptr, &sound)
                                : system->createSound(F("ramp.wav"), mode, nullptr, &sound),
              FMOD_OK);
    ASSERT_EQ(sound->setLoopPoints(100, FMOD_TIMEUNIT_MS, 300, FMOD_TIMEUNIT_MS), FMOD_OK);
    ASSERT_EQ(sound->setLoopCount(1), FMOD_OK);
    unsigned int start = 0, end = 0;
    sound->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM);
    // At 48 frames a millisecond, 100 ms is frame 4800 and 300 ms is frame 14400.
    EXPECT_EQ(start, 4800u);
    EXPECT_EQ(end, 14400u);

    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // The inclusive end adds one frame, which makes 9601.
    const int segment = 14400 - 4800 + 1;
    // First pass to the loop end, one repeat, then the rest: 14401 + 9601 + 9599 = 33601 frames.
    // The extra 1000 mixed below show the silence after the end.
    const int total = 14401 + segment + (frames - 14401);
    std::vector<float> out = Mix(static_cast<unsigned int>(total + 1000));
    // Undoes the scaling by 32768, which turns an output sample back into the number of the source
    // frame it came from.
    auto sourceFrameAt = [&](int outFrame) { return std::lround(out[2 * outFrame] * 32768.0f); };
    EXPECT_EQ(sourceFrameAt(14400), 14400);
    EXPECT_EQ(sourceFrameAt(14401), 4800);        // the wrap
    EXPECT_EQ(sourceFrameAt(14401 + segment - 1), 14400);
    EXPECT_EQ(sourceFrameAt(14401 + segment), 14401); // loops done: on past the loop end
    EXPECT_EQ(sourceFrameAt(total - 1), frames - 1);
    EXPECT_EQ(sourceFrameAt(total), 0);             // ended
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST_P(FMODLoop, LoopsForEverAndSeeksOnSetPosition)
{
    const int frames = kRate / 2;
    WriteWav16(F("ramp.wav"), kRate, 1, Ramp16(frames));
    FMOD::Sound* sound = nullptr;
    FMOD_MODE mode = FMOD_LOOP_NORMAL;
    ASSERT_EQ(GetParam().stream ? system->createStream(F("ramp.wav"), mode, nullptr, &sound)
                                : system->createSound(F("ramp.wav"), mode, nullptr, &sound),
              FMOD_OK);
    // A count of -1 repeats without end.
    ASSERT_EQ(sound->setLoopCount(-1), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    // 250 ms is frame 12000. Nothing has been mixed since playSound, so the output begins exactly
    // there.
    ASSERT_EQ(channel->setPosition(250, FMOD_TIMEUNIT_MS), FMOD_OK);
    std::vector<float> out = Mix(static_cast<unsigned int>(frames * 3));
    auto sourceFrameAt = [&](int outFrame) { return std::lround(out[2 * outFrame] * 32768.0f); };
    EXPECT_EQ(sourceFrameAt(0), 12000);
    // From frame 12000, another 12000 output frames reach the end of the sound, so index 11999
    // holds source frame 23999.
    EXPECT_EQ(sourceFrameAt(frames - 12000 - 1), frames - 1);
    EXPECT_EQ(sourceFrameAt(frames - 12000), 0); // the whole sound loops by default
    // The second wrap falls at output frame 36000, so index 36005 is source frame 5.
    EXPECT_EQ(sourceFrameAt(2 * frames - 12000 + 5), 5);
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_TRUE(playing);
}

INSTANTIATE_TEST_SUITE_P(SampleAndStream, FMODLoop,
                         ::testing::Values(LoopCase{"Sample", false}, LoopCase{"Stream", true}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Compressed files, encoded at 44.1 kHz by the test and converted to the mixer's rate while they
// play: level, length and loops as a stream, level as a decoded sample.
struct CompressedCase
{
    const char* name;
    const char* file;
    const char* container;
    // A build without this encoder skips the case instead of failing it.
    const char* encoder;
    double headerLengthToleranceMs; ///< MP3's header length is estimated from its bit rate
};

void PrintTo(const CompressedCase& c, std::ostream* out)
{
    *out << c.name;
}

class FMODCompressed : public FMODMixer, public ::testing::WithParamInterface<CompressedCase>
{
protected:
    void SetUp() override
    {
        // The base runs first, so the system exists for every test body; after a skip the body is
        // left out, but TearDown still runs.
        FMODMixer::SetUp();
        const int rate = 44100;
        std::vector<float> tone;
        for (int i = 0; i < rate / 2; ++i)
        {
            // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, which the level
            // checks expect.
            float value = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / rate));
            // Pushed twice, once for each side of the stereo frame.
            tone.push_back(value);
            tone.push_back(value);
        }
        path = TestFile(GetParam().file);
        std::string why;
        if (!WriteEncodedAudio(path, GetParam().container, GetParam().encoder, rate, 2, tone, &why))
            GTEST_SKIP() << GetParam().name << " case skipped: " << why;
    }
    std::string path;
};

TEST_P(FMODCompressed, StreamDecodesAtItsLevelAndLoops)
{
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createStream(path.c_str(), FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_MS);
    EXPECT_NEAR(length, 500.0, GetParam().headerLengthToleranceMs);
    sound->setLoopPoints(100, FMOD_TIMEUNIT_MS, 300, FMOD_TIMEUNIT_MS);
    sound->setLoopCount(2);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    std::vector<float> out = Mix(kRate); // one second
    // 0..300 ms, twice 100..300 ms, then 300..500 ms: 900 ms in all.
    EXPECT_NEAR(StereoRms(out, kRate / 10, kRate / 2), 0.5 / std::sqrt(2.0), 0.02);
    // Finds the last audible frame; the threshold passes over the faint residue that lossy coding
    // can leave after the tone.
    int last = 0;
    for (int i = 0; i < kRate; ++i)
        if (std::fabs(out[2 * i]) > 0.01f)
            last = i;
    // 900 ms is 43200 frames, with 480 frames, or 10 ms, allowed either way.
    EXPECT_NEAR(last, 0.9 * kRate, 0.01 * kRate);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST_P(FMODCompressed, SampleDecodesWhole)
{
    FMOD::Sound* sound = Load(path, FMOD_DEFAULT);
    ASSERT_NE(sound, nullptr);
    unsigned int frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    // Half a second is 24000 frames. The margin of 960, or 20 ms, leaves room for padding added by
    // the encoder and for rate conversion.
    EXPECT_NEAR(frames, kRate / 2, kRate / 50);
    system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr);
    std::vector<float> out = Mix(kRate / 2);
    EXPECT_NEAR(StereoRms(out, kRate / 10, kRate / 5), 0.5 / std::sqrt(2.0), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Formats, FMODCompressed,
                         ::testing::Values(CompressedCase{"Ogg", "tone.ogg", "ogg", "libvorbis", 5.0},
                                           CompressedCase{"Mp3", "tone.mp3", "mp3", "libmp3lame", 60.0}),
                         [](const ::testing::TestParamInfo<CompressedCase>& info) {
                             // The name becomes part of the test's name, so it may hold only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(FMODMixer, StreamPlaysOnOneChannelAtATime)
{
    WriteWav16(F("ramp.wav"), kRate, 1, Ramp16(kRate));
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(system->createStream(F("ramp.wav"), FMOD_DEFAULT, nullptr, &stream), FMOD_OK);
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, stream, false, &first);
    // Moves the stream away from its start, so that the restart below can be told from a
    // continuation.
    Mix(1000);
    system->playSound(FMOD_CHANNEL_FREE, stream, false, &second);
    bool playing = true;
    // The second play takes the stream over and ends the first channel, even though plenty of
    // voices are free.
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    std::vector<float> out = Mix(10);
    EXPECT_FLOAT_EQ(out[2 * 3], 3.0f / 32768.0f); // started again from the beginning
}

TEST_F(FMODMixer, BadFilesAndParametersAreRefused)
{
    // A junk pointer that is not null shows that a failed call clears the result; it is never
    // followed.
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
    EXPECT_EQ(system->createSound(F("missing.wav"), FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);
    FILE* text = std::fopen(F("notes.wav"), "wb");
    std::fputs("this is not a sound at all, only a few words of text\n", text);
    std::fclose(text);
    EXPECT_EQ(system->createStream(F("notes.wav"), FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_FORMAT);
    // A header with no samples behind it.
    WriteWav16(F("empty.wav"), kRate, 1, {});
    EXPECT_NE(system->createSound(F("empty.wav"), FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
    // A device, a FIFO or a folder named as a sound would never end or never open: refused unread.
    const std::string pipe = F("pipe.wav"), folder = F("folder.wav");
    ::unlink(pipe.c_str());
    ::rmdir(folder.c_str());
    // mkfifo and mkdir fail on a name that exists, so leftovers of an earlier run are removed
    // first.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/urandom"), pipe, folder})
    {
        EXPECT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_FILE_BAD) << path;
        EXPECT_EQ(system->createStream(path.c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_FILE_BAD) << path;
        EXPECT_EQ(sound, nullptr) << path;
    }

    WriteWav16(F("dc.wav"), kRate, 1, Constant16(1, 100, 1));
    sound = Load(F("dc.wav"), FMOD_DEFAULT);
    // The loop end lies before its start.
    EXPECT_EQ(sound->setLoopPoints(50, FMOD_TIMEUNIT_PCM, 10, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_PARAM);
    // SetUp has already initialised this system.
    EXPECT_EQ(system->init(10, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
    // NaN makes every ordered comparison false, so a test for values outside the range would not
    // catch it.
    EXPECT_EQ(master->setVolume(NAN), FMOD_ERR_INVALID_FLOAT);
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE), FMOD_ErrorString(FMOD_OK));
    // An unknown code must still give some text.
    EXPECT_STRNE(FMOD_ErrorString(static_cast<FMOD_RESULT>(12345)), "");

    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    system->createChannelGroup("a", &a);
    system->createChannelGroup("b", &b);
    a->addGroup(b);
    // The group b already hangs below a; the reverse link would leave a walk up or down the tree
    // without an end.
    EXPECT_EQ(b->addGroup(a), FMOD_ERR_INVALID_PARAM); // a cycle
    // The master group belongs to the system and cannot be released by itself.
    EXPECT_EQ(master->release(), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(FMODMixer, ReleasedGroupHandsItsChannelsToTheMaster)
{
    WriteWav16(F("dc.wav"), kRate, 1, Constant16(1, kRate, 16384));
    FMOD::Sound* sound = Load(F("dc.wav"), FMOD_DEFAULT);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("quiet", &group);
    group->setVolume(0.0f);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    // The channel is already playing, but no frame is mixed before the move, so the group's zero
    // volume covers it from the start.
    channel->setChannelGroup(group);
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.0f);
    ASSERT_EQ(group->release(), FMOD_OK);
    // The same channel sounds again at 0.5, as only the master's volume of 1 is left above it.
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.5f);
    FMOD::ChannelGroup* now = nullptr;
    channel->getChannelGroup(&now);
    EXPECT_EQ(now, master);
}

TEST_F(FMODMixer, SoundReleaseStopsItsChannels)
{
    WriteWav16(F("dc.wav"), kRate, 1, Constant16(1, kRate, 16384));
    FMOD::Sound* sound = Load(F("dc.wav"), FMOD_DEFAULT);
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    // The channel loses its source here, so its handle must die and the voice fall silent at once.
    ASSERT_EQ(sound->release(), FMOD_OK);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.0f);
}

TEST_F(FMODMixer, EnginePathsResolveBackslashesAndCase)
{
    // The result is not checked, because the folder may remain from an earlier run; a real failure
    // shows when the sound is loaded.
    CreateDirectoryW(L"Sounds", nullptr);
    WriteWav16("Sounds/Tone.wav", kRate, 1, Constant16(1, 100, 1));
    FMOD::Sound* sound = nullptr;
    // The file was written as Sounds/Tone.wav, so both the separator and the letter case have to
    // be resolved on a case-sensitive file system.
    EXPECT_EQ(system->createSound("sounds\\TONE.WAV", FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
}

// With the SDL device (the dummy driver in tests) the device's own thread mixes.
TEST(FMODDevice, DeviceThreadPlaysSoundsToTheirEnd)
{
    // Must come before init, so that the system starts with a device. This test has no fixture to
    // set the mode.
    AudioSetManualMixing(false);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    WriteWav16(F("blip.wav"), kRate, 1, Constant16(1, kRate / 20, 1000));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(F("blip.wav"), FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    bool playing = true;
    // The sound lasts 50 ms, but the loop allows at least 5 seconds for a slow machine and leaves
    // as soon as the channel has ended.
    for (int i = 0; i < 500 && playing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->update();
        channel->isPlaying(&playing);
    }
    EXPECT_FALSE(playing);
    system->release();
}

TEST(FMODDevice, NoAudioOutputFailsInit)
{
    AudioSetManualMixing(false);
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may become invalid once setenv changes the variable.
    std::string saved = previous ? previous : "";
    // SDL knows no driver of this name, so opening the audio output fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    EXPECT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_OUTPUT_INIT);
    FMOD::Sound* sound = nullptr;
    // The missing init is reported before the file is looked at, although x.wav was never written.
    EXPECT_EQ(system->createSound("x.wav", FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_UNINITIALIZED);
    system->release();
    // The environment is shared by the whole process, so later tests need the former driver back,
    // or the variable removed if it was not set.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
}
