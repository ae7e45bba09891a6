// Internal to Platform/Audio: a sound file decoded through FFmpeg into float frames at
// FMOD_MIX_RATE, mono files as one channel, everything else down-mixed to stereo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Audio/FMOD.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct AVChannelLayout;

class AudioDecoder
{
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    /// Opens a native path. FMOD_ERR_FILE_NOTFOUND, FMOD_ERR_FORMAT (no audio stream, no decoder).
    FMOD_RESULT Open(const std::string& path);
    /// 1 or 2.
    int Channels() const { return channels_; }
    /// Frames at FMOD_MIX_RATE according to the file's header; 0 when unknown.
    uint64_t HeaderFrames() const { return headerFrames_; }
    /// Decodes up to maxFrames frames into out (Channels() floats per frame). Fewer only at the end.
    unsigned int Read(float* out, unsigned int maxFrames);
    /// Continues decoding at the frame (at FMOD_MIX_RATE) from the start. False when it cannot.
    bool Seek(uint64_t frame);

private:
    void Close();
    /// Sets the resampler up for the stream's opening shape, or for the given one.
    bool OpenResampler();
    bool OpenResampler(const AVChannelLayout* inLayout, int inFormat, int inRate);
    /// Sets the resampler up again when the frame's shape is not the one it reads; false when the
    /// frame cannot be read (it is then dropped).
    bool FollowFrameShape(const AVFrame* frame);
    /// Decodes the next packet's frames into pending_; false at the end of the file.
    bool DecodeMore();
    void AppendFrame(AVFrame* frame);

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    int channels_ = 0;
    int sourceRate_ = 0;
    uint64_t headerFrames_ = 0;
    bool flushing_ = false; ///< the file is read to its end; draining the decoder
    bool ended_ = false;
    /// Source frames before this one are dropped (after a seek); in source samples.
    int64_t discardBefore_ = -1;
    std::vector<float> pending_; ///< decoded, not yet read
    size_t pendingRead_ = 0;     ///< floats of pending_ already read
    std::vector<float> convert_;
};
