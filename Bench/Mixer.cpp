// The mixer's cost: CPU time per voice per second of audio for 8, 32 and 100 looping voices
// (decoded samples in a group tree like the audio manager's), rendered on this thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Bench/Support/Summary.h"
#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Mixer.h"

namespace
{
constexpr unsigned int kBlockFrames = 1024;

// Writes one second of mono 16-bit sound at the mixer's own rate, since the frame count equals the
// frames per second.
void WriteToneWav(const char* path)
{
    const int frames = FMOD_MIX_RATE;
    std::vector<uint8_t> bytes;
    // Appends the low byte first, as WAV files require: put(16, 4) writes the bytes 16, 0, 0, 0.
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk and
    // 8 for the data chunk's header make 36, plus two bytes per frame.
    put(36 + frames * 2, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    // Format 1 is PCM, and the next value is the channel count. The byte rate, the 2-byte frame
    // size and the 16 bits further down must agree with them.
    put(1, 2);
    put(1, 2);
    put(FMOD_MIX_RATE, 4);
    put(FMOD_MIX_RATE * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    // One cycle takes about 126 frames (2 * pi / 0.05). The cast through int16_t and then uint16_t
    // keeps the two's-complement bits of negative samples, so -1 is stored as FF FF.
    for (int i = 0; i < frames; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))), 2);
    FILE* file = std::fopen(path, "wb");
    if (file)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

/// A system with voices looping voices in a two-level group tree under the master group.
struct MixerScene
{
    explicit MixerScene(int voices)
    {
        // Chosen before the system is created, so that audio is produced when MixBlock asks for
        // it.
        AudioSetManualMixing(true);
        FMOD::System_Create(&system);
        // 100 channels match the largest voice count used below; a benchmark with more voices
        // needs a larger number here.
        system->init(100, FMOD_INIT_NORMAL, nullptr);
        WriteToneWav("bench_mixer_tone.wav");
        system->createSound("bench_mixer_tone.wav", FMOD_SOFTWARE | FMOD_LOOP_NORMAL, nullptr, &sound);
        FMOD::ChannelGroup* master = nullptr;
        FMOD::ChannelGroup* effects = nullptr;
        FMOD::ChannelGroup* general = nullptr;
        system->getMasterChannelGroup(&master);
        system->createChannelGroup("Sound Effects", &effects);
        system->createChannelGroup("Sound Effects <General>", &general);
        master->addGroup(effects);
        effects->addGroup(general);
        effects->setVolume(0.5f);
        for (int i = 0; i < voices; ++i)
        {
            FMOD::Channel* channel = nullptr;
            system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
            if (channel)
            {
                channel->setChannelGroup(general);
                // Staggers the voices so that they do not all read the same samples: voice 0
                // starts at frame 0, voice 1 at 997, voice 2 at 1994.
                channel->setPosition(static_cast<unsigned int>(i * 997), FMOD_TIMEUNIT_PCM);
            }
        }
        // Two floats per frame, one for each stereo side.
        buffer.resize(2 * kBlockFrames);
    }
    ~MixerScene()
    {
        // The system is released before the tone file its sound was made from is deleted.
        system->release();
        std::remove("bench_mixer_tone.wav");
    }
    void MixBlock() { AudioMixSystem(system, buffer.data(), kBlockFrames); }

    FMOD::System* system = nullptr;
    FMOD::Sound* sound = nullptr;
    std::vector<float> buffer;
};

void BM_MixVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    MixerScene scene(voices);
    // A voice that failed to start would make the cost per voice look lower than it is.
    if (AudioSystemVoicesPlaying(scene.system) != voices)
    {
        state.SkipWithError("voices did not start");
        return;
    }
    for (auto _ : state)
    {
        scene.MixBlock();
        benchmark::DoNotOptimize(scene.buffer.data());
    }
    // Every iteration mixes one block, so this is the length of the audio produced, not the time
    // spent on it.
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlockFrames / FMOD_MIX_RATE;
    state.counters["audio_s"] = audioSeconds;
    // CPU seconds per voice per second of audio, shown as a rate over the benchmark's CPU time.
    state.counters["voice_audio_s"] =
        benchmark::Counter(voices * audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Arg(8)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

// Reads the process's CPU clock, which counts the work of all its threads and leaves out time
// spent waiting.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

/// CPU seconds spent mixing per second of audio mixed, over ten seconds of audio.
double RealTimeFactor(int voices)
{
    MixerScene scene(voices);
    // Integer division drops a last partial block, so the return below divides by the audio really
    // mixed instead of by ten seconds.
    const int blocks = 10 * FMOD_MIX_RATE / kBlockFrames;
    double start = CpuSeconds();
    for (int i = 0; i < blocks; ++i)
        scene.MixBlock();
    double spent = CpuSeconds() - start;
    return spent / (static_cast<double>(blocks) * kBlockFrames / FMOD_MIX_RATE);
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The factor covers all voices together, hence the division by their number.
    for (int voices : {8, 32})
        teBenchSummary("mixer CPU seconds per voice per audio second at " + std::to_string(voices) + " voices",
                       RealTimeFactor(voices) / voices);
    // Measured once for both lines below: a factor of 0.05 would mean 0.0005 per voice, and a
    // factor under 1 means mixing runs faster than playback.
    const double factor = RealTimeFactor(100);
    teBenchSummary("mixer CPU seconds per voice per audio second at 100 voices", factor / 100);
    teBenchSummary("mixer real-time factor at 100 voices", factor);
    return 0;
}
