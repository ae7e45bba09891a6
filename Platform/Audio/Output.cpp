/*
 * Sums the registered sources into one stereo float buffer and clamps the result, on SDL's
 * callback thread or on the caller's thread through AudioMix. The source list, device and manual
 * flag form one shared state guarded by AudioLock(). Opening registers a source and closing
 * removes it; the device is opened and closed with the lock released, which works only if the
 * caller does not hold that recursive lock already.
 */
#include "Platform/Audio/Output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Win32/Debug.h"

namespace
{
// Device buffer length in frames: about 21 ms at 48 kHz.
constexpr int kDeviceFrames = 1024;

struct OutputState
{
    // Borrowed pointers: a source must be unregistered before it is destroyed, or the next mix
    // calls through a dangling one.
    std::vector<AudioSource*> sources;
    SDL_AudioDeviceID device = 0;
    bool sdlAudioStarted = false;
    bool manual = false;
};

OutputState& Output()
{
    static OutputState state;
    return state;
}

void MixAll(float* out, unsigned int frames)
{
    // Sources add to what is there, so the buffer must start at zero; with no sources it stays
    // silent.
    std::memset(out, 0, sizeof(float) * 2 * frames);
    for (AudioSource* source : Output().sources)
        source->MixInto(out, frames);
    // Clamping follows the full sum, so 0.8 + 0.7 - 0.6 passes as 0.9, while 0.8 + 0.7 becomes 1.
    for (unsigned int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void DeviceCallback(void*, Uint8* stream, int length)
{
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    // SDL gives the length in bytes: at 8 bytes per stereo frame, 8192 bytes are 1024 frames.
    MixAll(reinterpret_cast<float*>(stream), static_cast<unsigned int>(length) / (2 * sizeof(float)));
}

bool OpenDevice(OutputState& output)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        OutputDebugStringA(("Audio: no audio output: " + std::string(SDL_GetError()) + "\n").c_str());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = FMOD_MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = DeviceCallback;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts for the hardware and the callback can
    // rely on the requested layout.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        OutputDebugStringA(("Audio: cannot open the audio device: " + std::string(SDL_GetError()) + "\n").c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    output.device = device;
    output.sdlAudioStarted = true;
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(device, 0);
    return true;
}
}

std::recursive_mutex& AudioLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool AudioOutputOpen(AudioSource* source)
{
    std::unique_lock<std::recursive_mutex> lock(AudioLock());
    OutputState& output = Output();
    if (output.sources.empty() && !output.manual && output.device == 0)
    {
        // Opening the device must not hold the lock: its thread takes the lock to mix.
        lock.unlock();
        OutputState opened;
        // On failure the source was never registered, so nothing needs closing.
        if (!OpenDevice(opened))
            return false;
        lock.lock();
        output.device = opened.device;
        output.sdlAudioStarted = opened.sdlAudioStarted;
    }
    output.sources.push_back(source);
    return true;
}

void AudioOutputClose(AudioSource* source)
{
    std::unique_lock<std::recursive_mutex> lock(AudioLock());
    OutputState& output = Output();
    output.sources.erase(std::remove(output.sources.begin(), output.sources.end(), source), output.sources.end());
    if (!output.sources.empty() || output.device == 0)
        return;
    SDL_AudioDeviceID device = output.device;
    bool started = output.sdlAudioStarted;
    // Cleared before unlocking, so a later open sees no device and makes its own.
    output.device = 0;
    output.sdlAudioStarted = false;
    // SDL_CloseAudioDevice waits for the device's thread, which may be waiting for the lock.
    lock.unlock();
    SDL_CloseAudioDevice(device);
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSetManualMixing(bool manual)
{
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    Output().manual = manual;
}

bool AudioIsManualMixing()
{
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    return Output().manual;
}

void AudioMix(float* out, unsigned int frames)
{
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    MixAll(out, frames);
}
