// Shared by the video tests: a fake clock, manual audio mixing and captured debugger output, and
// the generated movies. Resources/Videos/test.avi shows picture n (10 per second) as flat grey of
// luma 16 + 5n, with stereo sound of +500(n + 1) left and the negation right during its tenth of
// a second.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Frame/Video.h"
#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Time.h"

inline std::string MoviePath(const char* relative)
{
    return std::string(TE_SOURCE_DIR) + "/Resources/" + relative;
}

/// The picture number a grey pixel of the test movie stands for (its red byte is the grey level).
inline int PictureNumber(uint8_t red)
{
    const double luma = red * 219.0 / 255.0 + 16.0;
    return static_cast<int>(std::lround((luma - 16.0) / 5.0));
}

/// The sound level of picture n's tenth of a second, as the mixer outputs it.
inline float SoundLevel(int picture)
{
    return 500.f * static_cast<float>(picture + 1) / 32768.f;
}

class VideoFixture : public ::testing::Test
{
protected:
    static constexpr double kStep = 0.01; ///< seconds per update

    void SetUp() override
    {
        WinUseFakeClock(true);
        AudioSetManualMixing(true);
        WinCaptureDebugOutput(true);
        WinTakeCapturedDebugOutput();
    }
    void TearDown() override
    {
        WinCaptureDebugOutput(false);
        AudioSetManualMixing(false);
        WinUseFakeClock(false);
    }

    /// One frame of the game: the clock moves, the sound device mixes that much, the video updates.
    /// The last mixed stereo frame is kept in left / right.
    void Step(teVideo& video)
    {
        WinAdvanceFakeClockSeconds(kStep);
        const unsigned frames = static_cast<unsigned>(FMOD_MIX_RATE * kStep);
        mixed.assign(2 * static_cast<size_t>(frames), 0.f);
        if (mixing)
            AudioMix(mixed.data(), frames);
        left = mixed[mixed.size() - 2];
        right = mixed[mixed.size() - 1];
        video.Update();
    }

    /// Steps until the condition holds or the steps run out; true when it held.
    template <typename Condition> bool StepUntil(teVideo& video, int steps, Condition condition)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (condition())
                return true;
            Step(video);
        }
        return condition();
    }

    bool mixing = true;
    std::vector<float> mixed;
    float left = 0.f;
    float right = 0.f;
};
