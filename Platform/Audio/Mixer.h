// The audio output behind FMOD::System and IDirectSound8: one SDL audio device (stereo float at
// FMOD_MIX_RATE) shared by every open system and DirectSound device, each mixed into the device's
// buffer on SDL's audio thread. One lock guards all audio state, so the API calls of the main
// thread and the device's thread never see each other half-done.
//
// Manual mixing is the seam for tests and benchmarks: while it is on, opening an output opens no
// device and nothing mixes except AudioMix, which renders on the calling thread. Levels and
// positions are then exact and repeatable.
#pragma once

namespace FMOD
{
class System;
}

/// Output opened after this call opens no device (true) or the SDL device (false, the default).
void AudioSetManualMixing(bool manual);
bool AudioIsManualMixing();

/// Renders frames stereo frames (2 x frames floats, interleaved left/right) of everything that
/// plays: every open FMOD system and DirectSound device, added up and clamped to -1..1.
/// Advances the voices as the device would. Without an open output the buffer is silence.
void AudioMix(float* out, unsigned int frames);

/// Renders only the given system (not clamped, not mixed with others); for benchmarks.
void AudioMixSystem(FMOD::System* system, float* out, unsigned int frames);

/// Voices of the system that are playing (paused ones included).
int AudioSystemVoicesPlaying(FMOD::System* system);
