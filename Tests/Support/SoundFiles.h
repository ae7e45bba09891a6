// Sound files made by tests: 16-bit PCM WAV written by hand and Ogg Vorbis through FFmpeg's
// libvorbis encoder, with signals whose levels and sample values are known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// "name" prefixed with the running test's name: tests of one program run at once in one folder.
std::string TestFile(const std::string& name);

/// Writes a 16-bit PCM WAV; samples are interleaved by channel.
void WriteWav16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples);

/// A sine of the given amplitude (0..1) and frequency, the same on every channel.
std::vector<int16_t> SineTone16(int rate, int channels, int frames, double frequency, double amplitude);
/// Every sample of frame i is (i % 32768): each frame names its own position.
std::vector<int16_t> Ramp16(int frames);
/// A constant value on every sample.
std::vector<int16_t> Constant16(int channels, int frames, int16_t value);

/// Encodes float samples (interleaved, -1..1) with one of FFmpeg's encoders ("libvorbis",
/// "libmp3lame") into a container ("ogg", "mp3"). False, with the reason, when the encoder is
/// not available or encoding fails.
bool WriteEncodedAudio(const std::string& path, const char* container, const char* encoderName, int rate,
                       int channels, const std::vector<float>& samples, std::string* why);

/// RMS of every channel of frames [first, first + count) of an interleaved stereo buffer.
double StereoRms(const std::vector<float>& buffer, size_t first, size_t count);
