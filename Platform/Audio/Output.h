// Internal to Platform/Audio: the shared output device and the lock over all audio state.
#pragma once

#include <mutex>

/// Something the output mixes: an FMOD system or a DirectSound device.
class AudioSource
{
public:
    virtual ~AudioSource() = default;
    /// Adds frames stereo frames into out (interleaved). Called with AudioLock() held.
    virtual void MixInto(float* out, unsigned int frames) = 0;
};

/// The one lock over every audio object; the device's thread holds it while it mixes.
std::recursive_mutex& AudioLock();

/// Registers a source; the first one opens the SDL device (unless manual mixing is on).
/// False when no audio output can be opened. Call without holding AudioLock().
bool AudioOutputOpen(AudioSource* source);
/// Unregisters a source; the last one closes the device. Call without holding AudioLock().
void AudioOutputClose(AudioSource* source);
