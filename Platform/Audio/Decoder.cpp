/*
 * Turns a local sound file into interleaved float frames, mono or stereo, at FMOD_MIX_RATE, by way
 * of FFmpeg's demuxer, decoder and resampler. Open builds that chain; Read then copies from
 * pending_ and, when it runs dry, has DecodeMore push packets through the codec and AppendFrame
 * convert the result. Seek moves the demuxer to or before the wanted place and leaves
 * discardBefore_ for AppendFrame to trim the surplus. Callers count frames at the mix rate, while
 * discardBefore_ counts them at the source rate. Read and Seek give nothing while no file is open.
 */
#include "Platform/Audio/Decoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace
{
/// The FFmpeg demuxers sound files are read with.
const char* const kAudioDemuxers = "wav,w64,ogg,mp3,flac,aiff";
} // namespace

AudioDecoder::~AudioDecoder()
{
    Close();
}

// FFmpeg's free functions accept null and reset the pointer they are given, so this can run on a
// half-opened decoder or twice in a row. path_ is kept, as Seek needs it to open the file again.
void AudioDecoder::Close()
{
    swr_free(&resampler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    pending_.clear();
    pendingRead_ = 0;
    flushing_ = false;
    ended_ = false;
    discardBefore_ = -1;
}

FMOD_RESULT AudioDecoder::Open(const std::string& path)
{
    Close();
    path_ = path;
    // FFmpeg's notes about probing and estimated durations are noise for the engine's log.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    (void)quiet;
    // Only plain local audio files: FFmpeg would otherwise also take a playlist (HLS and the
    // like) in place of a sound, and follow the paths it names to files anywhere on the machine.
    format_ = avformat_alloc_context();
    if (!format_)
        return FMOD_ERR_MEMORY;
    // The context frees this string with FFmpeg's own allocator, so it has to be an av_strdup
    // copy, not the constant itself.
    format_->format_whitelist = av_strdup(kAudioDemuxers);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure this frees the context and sets format_ to null, so the error return needs no
    // Close. The dictionary comes back holding the options nobody used and must be freed either
    // way.
    int opened = avformat_open_input(&format_, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FORMAT;
    if (avformat_find_stream_info(format_, nullptr) < 0)
    {
        Close();
        return FMOD_ERR_FORMAT;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder)
    {
        Close();
        return FMOD_ERR_FORMAT;
    }
    AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->sample_rate <= 0 ||
        codec_->ch_layout.nb_channels <= 0)
    {
        Close();
        return FMOD_ERR_FORMAT;
    }
    sourceRate_ = codec_->sample_rate;
    // Mono stays mono and anything wider is mixed to stereo, so a six-channel file gives 2. This
    // count fixes the output layout and the stride of pending_ until the next Open.
    channels_ = codec_->ch_layout.nb_channels == 1 ? 1 : 2;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_ || !OpenResampler())
    {
        Close();
        return FMOD_ERR_MEMORY;
    }
    // The stream's own duration is preferred, then the container's, which is in microseconds. Two
    // seconds at 44100 Hz become 88200 source frames either way, then twice FMOD_MIX_RATE in
    // headerFrames_. With neither duration known, the result is 0.
    int64_t sourceFrames = 0;
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        sourceFrames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, sourceRate_});
    else if (format_->duration > 0)
        sourceFrames = av_rescale(format_->duration, sourceRate_, AV_TIME_BASE);
    headerFrames_ = sourceFrames > 0 ? static_cast<uint64_t>(av_rescale(sourceFrames, FMOD_MIX_RATE, sourceRate_)) : 0;
    return FMOD_OK;
}

bool AudioDecoder::OpenResampler()
{
    return OpenResampler(&codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate);
}

// Replaces any resampler there is, along with the samples it still holds, so a caller that wants
// those must drain it first.
bool AudioDecoder::OpenResampler(const AVChannelLayout* inLayout, int inFormat, int inRate)
{
    swr_free(&resampler_);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels_);
    int result = swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_FLT, FMOD_MIX_RATE,
                                     const_cast<AVChannelLayout*>(inLayout), static_cast<AVSampleFormat>(inFormat),
                                     inRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    return result >= 0 && swr_init(resampler_) >= 0;
}

bool AudioDecoder::FollowFrameShape(const AVFrame* frame)
{
    // A frame's channels, sample format and rate may differ from the stream's opening ones (MP3
    // frames each carry their own): the resampler reads as many planes as it was set up for, so it
    // is drained and set up again for the frame before it sees it. The output keeps its shape.
    AVChannelLayout layout{};
    int64_t format = AV_SAMPLE_FMT_NONE, rate = 0;
    const bool known = av_opt_get_chlayout(resampler_, "in_chlayout", 0, &layout) >= 0 &&
                       av_opt_get_int(resampler_, "in_sample_fmt", 0, &format) >= 0 &&
                       av_opt_get_int(resampler_, "in_sample_rate", 0, &rate) >= 0;
    // If the current settings cannot be read, the shape counts as changed and the resampler is
    // rebuilt.
    const bool same = known && av_channel_layout_compare(&layout, &frame->ch_layout) == 0 && format == frame->format &&
                      rate == frame->sample_rate;
    av_channel_layout_uninit(&layout);
    if (same)
        return true;
    if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0 || frame->format < 0)
        return false;
    // A null frame skips the shape check in AppendFrame, so this call back into it goes one level
    // deep.
    AppendFrame(nullptr); // what the resampler still holds, in the old shape
    return OpenResampler(&frame->ch_layout, frame->format, frame->sample_rate);
}

// A null frame drains the resampler instead of feeding it.
void AudioDecoder::AppendFrame(AVFrame* frame)
{
    const uint8_t** input = frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr;
    if (!resampler_)
        return;
    int inputFrames = frame ? frame->nb_samples : 0;
    int dropFrames = 0;
    if (frame && discardBefore_ >= 0)
    {
        int64_t stamp = frame->best_effort_timestamp;
        AVStream* stream = format_->streams[stream_];
        if (stamp != AV_NOPTS_VALUE)
        {
            // Seek adds the stream's start time to its stamp; here it comes off again, so both
            // sides count from the first sample.
            if (stream->start_time != AV_NOPTS_VALUE)
                stamp -= stream->start_time;
            int64_t start = av_rescale_q(stamp, stream->time_base, AVRational{1, sourceRate_});
            // With a target of 2000 and frames of 1152 samples, the frame at 0 ends at 1152 and is
            // skipped whole. The next starts at 1152 and loses 848 samples, rescaled to the mix
            // rate because the cut is made after conversion.
            if (start + inputFrames <= discardBefore_)
                return;
            if (start < discardBefore_)
                dropFrames = static_cast<int>(av_rescale(discardBefore_ - start, FMOD_MIX_RATE, sourceRate_));
        }
        // The first frame that reaches the target, or has no timestamp, ends the discarding.
        discardBefore_ = -1;
    }
    if (frame && !FollowFrameShape(frame))
        return;
    // An upper bound that includes samples the resampler still holds from earlier frames, so the
    // buffer may be larger than what is converted.
    int capacity = swr_get_out_samples(resampler_, inputFrames);
    if (capacity <= 0)
        return;
    convert_.resize(static_cast<size_t>(capacity) * channels_);
    uint8_t* output = reinterpret_cast<uint8_t*>(convert_.data());
    int converted = swr_convert(resampler_, &output, capacity, input, inputFrames);
    // A negative error code also ends here, since dropFrames is never below 0.
    if (converted <= dropFrames)
        return;
    pending_.insert(pending_.end(), convert_.begin() + static_cast<size_t>(dropFrames) * channels_,
                    convert_.begin() + static_cast<size_t>(converted) * channels_);
}

// Takes finished frames from the codec first and feeds it a packet only when it asks for more.
// True means progress, not necessarily new samples: the frame may have been discarded, so Read
// checks pending_ again.
bool AudioDecoder::DecodeMore()
{
    while (!ended_)
    {
        int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0)
        {
            AppendFrame(frame_);
            av_frame_unref(frame_);
            return true;
        }
        if (received == AVERROR_EOF)
        {
            AppendFrame(nullptr); // what the resampler still holds
            ended_ = true;
            return true;
        }
        if (received != AVERROR(EAGAIN))
        {
            ended_ = true;
            return false;
        }
        // A codec that asks for input after the closing null packet can get none, so decoding
        // stops instead of looping.
        if (flushing_)
        {
            ended_ = true;
            return false;
        }
        int read = av_read_frame(format_, packet_);
        if (read < 0)
        {
            // End of file and a read error are treated alike: the null packet makes the codec hand
            // out the frames it still holds.
            flushing_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_)
            avcodec_send_packet(codec_, packet_); // a bad packet is dropped; decoding goes on
        av_packet_unref(packet_);
    }
    return false;
}

// Returns fewer than maxFrames only when decoding has ended or no file is open. out must have room
// for maxFrames times channels_ floats.
unsigned int AudioDecoder::Read(float* out, unsigned int maxFrames)
{
    if (!codec_)
        return 0;
    unsigned int done = 0;
    while (done < maxFrames)
    {
        // pendingRead_ counts floats, not frames: with 10 floats pending, 4 of them read and
        // stereo output, 3 frames are left.
        size_t available = (pending_.size() - pendingRead_) / channels_;
        if (available == 0)
        {
            pending_.clear();
            pendingRead_ = 0;
            if (!DecodeMore() && pending_.empty())
                break;
            continue;
        }
        size_t take = std::min<size_t>(available, maxFrames - done);
        std::memcpy(out + static_cast<size_t>(done) * channels_, pending_.data() + pendingRead_,
                    sizeof(float) * take * channels_);
        pendingRead_ += take * channels_;
        done += static_cast<unsigned int>(take);
    }
    return done;
}

bool AudioDecoder::Seek(uint64_t frame)
{
    if (!codec_)
        return false;
    int64_t target = av_rescale(static_cast<int64_t>(frame), sourceRate_, FMOD_MIX_RATE);
    AVStream* stream = format_->streams[stream_];
    int64_t stamp = av_rescale_q(target, AVRational{1, sourceRate_}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        stamp += stream->start_time;
    // The backward flag lands at or before the target, never past it, so what lies between can be
    // decoded and dropped.
    if (av_seek_frame(format_, stream_, stamp, AVSEEK_FLAG_BACKWARD) < 0)
    {
        // Not seekable: decode again from the start.
        std::string path = path_;
        if (Open(path) != FMOD_OK)
            return false;
    }
    else
    {
        // The codec and the resampler both hold samples from the old position, which would
        // otherwise be heard after the jump.
        avcodec_flush_buffers(codec_);
        if (!OpenResampler())
            return false;
    }
    pending_.clear();
    pendingRead_ = 0;
    flushing_ = false;
    ended_ = false;
    // Set last, because the Open above resets it through Close. After such a reopening, everything
    // from the start of the file up to the target is decoded and dropped.
    discardBefore_ = target;
    return true;
}
