// The DirectSound looping buffer on the real mixer (manual mixing): cursors, wrapping, locking,
// rate conversion and format checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Audio/DirectSound.h"
#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Mixer.h"

namespace
{
// Plays constant 16-bit samples through a DirectSound buffer and checks the mixed output and the
// byte positions of its cursors. A test calls Create, then Fill, then Play, and pulls frames with
// Mix; as mixing is manual, playback moves by exactly the frames asked for. A constant signal
// makes the expected level independent of position and of rate conversion, while the cursors show
// how far the source was read. The fixture holds one device and one buffer, which TearDown
// releases.
class DirectSoundBuffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the device exists and undone after its release, so the whole life of the
        // device runs under manual mixing.
        AudioSetManualMixing(true);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // The buffer goes before the device that made it. It is null when a test's Create was
        // refused.
        if (buffer)
            buffer->Release();
        if (device)
            device->Release();
        AudioSetManualMixing(false);
    }

    // Bits and channels give the frame size: 16-bit stereo takes 4 bytes, so 44100 Hz means 176400
    // bytes a second. The call overwrites buffer, so a second success in one test would lose the
    // first reference.
    HRESULT Create(DWORD rate, WORD channels, DWORD bytes, WORD bits = 16)
    {
        format = WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * channels * bits / 8,
                              static_cast<WORD>(channels * bits / 8), bits, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        return device->CreateSoundBuffer(&desc, &buffer, nullptr);
    }

    /// Fills the whole buffer with one 16-bit value.
    void Fill(int16_t value)
    {
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        // DSBLOCK_ENTIREBUFFER makes the zero size irrelevant and returns the buffer in one piece,
        // so filling the first region is enough.
        ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* samples = static_cast<int16_t*>(first);
        for (DWORD i = 0; i < firstBytes / 2; ++i)
            samples[i] = value;
        ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    }

    // Output is interleaved stereo: frame n has its left sample at 2 * n and its right one at 2 *
    // n + 1.
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        AudioMix(out.data(), frames);
        return out;
    }

    LPDIRECTSOUND8 device = nullptr;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    WAVEFORMATEX format{};
};

TEST_F(DirectSoundBuffer, PlaysItsSamplesAndMovesBothCursors)
{
    ASSERT_EQ(Create(FMOD_MIX_RATE, 1, 2 * 4800), DS_OK);
    Fill(8192);
    // Starting at 1 shows that the zeros below were really written by the call.
    DWORD play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u); // stopped: nothing is ahead
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.0f);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<float> out = Mix(1000);
    // 8192 / 32768 is 0.25, and the mono source reaches both sides.
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    buffer->GetCurrentPosition(&play, &write);
    // 1000 mono frames of 2 bytes were played; the write cursor leads by 480 frames, or 960 bytes.
    EXPECT_EQ(play, 2000u);
    EXPECT_EQ(write, 2000u + 960u); // 10 ms ahead

    ASSERT_EQ(buffer->Stop(), DS_OK);
    // Stopping silences the buffer but keeps its place, so mixing ten more frames leaves the
    // cursor at 2000.
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.0f);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2000u);
    ASSERT_EQ(buffer->SetCurrentPosition(101), DS_OK);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 100u); // whole frames
}

TEST_F(DirectSoundBuffer, LoopingWrapsAndOneShotStopsAtTheEnd)
{
    ASSERT_EQ(Create(FMOD_MIX_RATE, 2, 4 * 1000), DS_OK);
    Fill(4096);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Mix(1500);
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 1500 frames through a 1000-frame buffer end at frame 500, at 4 bytes a frame.
    EXPECT_EQ(play, 4u * 500u);

    buffer->Stop();
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
    std::vector<float> out = Mix(1500);
    // Frame 999 is the last one of the buffer and still sounds; without looping, silence follows.
    EXPECT_FLOAT_EQ(out[2 * 999], 0.125f);
    EXPECT_FLOAT_EQ(out[2 * 1000], 0.0f);
}

// A buffer shorter than one mixer frame's step of its source (a few frames at a high rate) wraps
// by more than its length at once and still reads only its own frames.
TEST_F(DirectSoundBuffer, TinyLoopingBufferAtAHighRateStaysInsideItself)
{
    ASSERT_EQ(Create(200000, 1, DSBSIZE_MIN), DS_OK); // two frames, four source frames per mixer frame
    Fill(8192);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The step is 200000 / 48000, about 4.17 source frames, so taking the length of two off once
    // would not bring the position back inside.
    std::vector<float> out = Mix(100);
    for (float sample : out)
        EXPECT_FLOAT_EQ(sample, 0.25f);
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_LT(play, DSBSIZE_MIN);
}

TEST_F(DirectSoundBuffer, ConvertsItsRateToTheMixer)
{
    ASSERT_EQ(Create(FMOD_MIX_RATE / 2, 1, 2 * 24000), DS_OK);
    Fill(16384);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<float> out = Mix(1000);
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // At half the mixer's rate, 1000 output frames use up 500 source frames of 2 bytes.
    EXPECT_EQ(play, 2u * 500u);
    EXPECT_FLOAT_EQ(out[2 * 999], 0.5f);
}

TEST_F(DirectSoundBuffer, LockSplitsAtTheEnd)
{
    ASSERT_EQ(Create(44100, 2, 4 * 1000), DS_OK);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // Only 100 bytes remain after offset 3900 of 4000; the other 200 come from the start of the
    // buffer.
    ASSERT_EQ(buffer->Lock(3900, 300, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 200u);
    ASSERT_NE(second, nullptr);
    // The second region begins at the buffer's base, so the distance equals the lock offset.
    EXPECT_EQ(static_cast<char*>(first) - static_cast<char*>(second), 3900);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    ASSERT_EQ(buffer->Lock(0, 400, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 400u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    buffer->Unlock(first, firstBytes, second, secondBytes);

    // An offset equal to the size is already outside, and a lock may not be longer than the
    // buffer.
    EXPECT_EQ(buffer->Lock(4000, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 4004, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    char outside[4];
    EXPECT_EQ(buffer->Unlock(outside, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Restore(), DS_OK);
}

TEST_F(DirectSoundBuffer, RefusesFormatsOtherThanPcm16UpToStereo)
{
    EXPECT_EQ(Create(44100, 2, 4000, 8), DSERR_BADFORMAT);
    EXPECT_EQ(buffer, nullptr);
    // 12000 bytes are 1000 whole six-channel frames, so the channel count is what gets refused,
    // not the size.
    EXPECT_EQ(Create(44100, 6, 12000), DSERR_BADFORMAT);
    EXPECT_EQ(Create(44100, 2, 4001), DSERR_INVALIDPARAM); // not whole frames
    EXPECT_EQ(device->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundBuffer, MixesWithFMODVoices)
{
    ASSERT_EQ(Create(FMOD_MIX_RATE, 1, 2 * 4800), DS_OK);
    Fill(8192);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(100, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The FMOD system has no voice playing and must add nothing to the buffer's level.
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.25f);
    system->release();
    // Releasing the FMOD system must not stop the mixer for the DirectSound buffer.
    EXPECT_FLOAT_EQ(Mix(4)[0], 0.25f);
}
}
