// Movies through FFmpeg's encoders and muxers: MPEG-4 part 2 pictures (no B-frames, so every
// packet decodes to its own picture) and 16-bit PCM sound, one sound packet per picture. Bit-exact
// flags keep version strings out, so the bytes only change with the content.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

struct Muxer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = nullptr;

    ~Muxer()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        if (format)
        {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    /// Sends the frame (null: flush) and writes every packet the encoder has ready.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0)
            return false;
        for (;;)
        {
            int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

bool OpenVideo(Muxer& m, const VideoSpec& spec)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder)
        return false;
    m.videoStream = avformat_new_stream(m.format, nullptr);
    m.video = avcodec_alloc_context3(encoder);
    if (!m.videoStream || !m.video)
        return false;
    m.video->width = spec.width;
    m.video->height = spec.height;
    m.video->time_base = AVRational{1, spec.fps};
    m.video->framerate = AVRational{spec.fps, 1};
    m.video->pix_fmt = AV_PIX_FMT_YUV420P;
    m.video->gop_size = 10;
    m.video->max_b_frames = 0;
    m.video->thread_count = 1;
    m.video->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    m.video->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(m.video, encoder, nullptr) < 0)
        return false;
    m.videoStream->time_base = m.video->time_base;
    return avcodec_parameters_from_context(m.videoStream->codecpar, m.video) >= 0;
}

bool OpenAudio(Muxer& m, const VideoSpec& spec)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!encoder)
        return false;
    m.audioStream = avformat_new_stream(m.format, nullptr);
    m.audio = avcodec_alloc_context3(encoder);
    if (!m.audioStream || !m.audio)
        return false;
    m.audio->sample_rate = spec.audioRate;
    m.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&m.audio->ch_layout, spec.audioChannels);
    m.audio->time_base = AVRational{1, spec.audioRate};
    m.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(m.audio, encoder, nullptr) < 0)
        return false;
    m.audioStream->time_base = m.audio->time_base;
    return avcodec_parameters_from_context(m.audioStream->codecpar, m.audio) >= 0;
}

bool WritePicture(Muxer& m, const VideoSpec& spec, AVFrame* frame, int index)
{
    if (av_frame_make_writable(frame) < 0)
        return false;
    for (int y = 0; y < spec.height; ++y)
    {
        for (int x = 0; x < spec.width; ++x)
        {
            uint8_t yuv[3];
            spec.pixel(index, x, y, yuv);
            frame->data[0][y * frame->linesize[0] + x] = yuv[0];
            if (!(x & 1) && !(y & 1))
            {
                frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = yuv[1];
                frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = yuv[2];
            }
        }
    }
    frame->pts = spec.stamp ? spec.stamp(index) : index;
    return m.Encode(m.video, m.videoStream, frame);
}

/// Writes the sound packets from sample first up to (not including) end.
bool WriteSound(Muxer& m, const VideoSpec& spec, AVFrame* frame, int first, int end)
{
    frame->nb_samples = end - first;
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = spec.audioRate;
    av_channel_layout_uninit(&frame->ch_layout);
    if (av_channel_layout_copy(&frame->ch_layout, &m.audio->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        return false;
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int s = 0; s < frame->nb_samples; ++s)
        for (int c = 0; c < spec.audioChannels; ++c)
            samples[s * spec.audioChannels + c] = spec.sound(first + s, c);
    frame->pts = spec.soundStart + first;
    const bool ok = m.Encode(m.audio, m.audioStream, frame);
    av_frame_unref(frame);
    return ok;
}

std::vector<uint8_t> EncodeMovieFile(const VideoSpec& spec, const std::string& path)
{
    Muxer m;
    if (avformat_alloc_output_context2(&m.format, nullptr, spec.container, nullptr) < 0 || !m.format)
        return {};
    m.format->flags |= AVFMT_FLAG_BITEXACT;
    m.packet = av_packet_alloc();
    if (!m.packet || !OpenVideo(m, spec) || (spec.audioChannels > 0 && !OpenAudio(m, spec)))
        return {};
    if (avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(m.format, nullptr) < 0)
        return {};
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    bool ok = picture && sound;
    if (ok)
    {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = spec.width;
        picture->height = spec.height;
        ok = av_frame_get_buffer(picture, 0) >= 0;
    }
    const int totalSamples =
        static_cast<int>(static_cast<int64_t>(spec.frames) * spec.audioRate / spec.fps) - spec.soundStart;
    const int packetSamples = spec.soundPacket > 0 ? spec.soundPacket : spec.audioRate / spec.fps;
    int written = 0;
    for (int i = 0; ok && i < spec.frames; ++i)
    {
        ok = WritePicture(m, spec, picture, i);
        const int64_t pictureEnd = static_cast<int64_t>(i + 1) * spec.audioRate / spec.fps - spec.soundStart;
        while (ok && spec.audioChannels > 0 && written < pictureEnd)
        {
            const int end = std::min(written + packetSamples, totalSamples);
            ok = WriteSound(m, spec, sound, written, end);
            written = end;
        }
    }
    av_frame_free(&picture);
    av_frame_free(&sound);
    ok = ok && m.Encode(m.video, m.videoStream, nullptr) &&
         (spec.audioChannels == 0 || m.Encode(m.audio, m.audioStream, nullptr)) && av_write_trailer(m.format) >= 0;
    avio_closep(&m.format->pb);
    if (!ok)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<uint8_t> EncodeMovie(const VideoSpec& spec)
{
    // The muxer goes back to fill in its headers at the end, which a memory buffer does not take
    // well: the movie is written to a scratch file and read back.
    av_log_set_level(AV_LOG_ERROR);
    std::error_code error;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(error) / ("contentgen_" + std::to_string(getpid()) + "." + spec.container);
    std::vector<uint8_t> bytes = EncodeMovieFile(spec, scratch.string());
    std::filesystem::remove(scratch, error);
    return bytes;
}

namespace
{

/// Writes the movie; a movie that cannot be encoded counts as a file not written.
int WriteMovie(const std::string& root, const std::string& relative, const VideoSpec& spec)
{
    std::vector<uint8_t> bytes = EncodeMovie(spec);
    if (bytes.empty())
    {
        std::fprintf(stderr, "contentgen: cannot encode %s\n", relative.c_str());
        return 1;
    }
    return WriteFile(root, relative, bytes) ? 0 : 1;
}

/// The logo movie: a light disc that grows out of a dark background and settles, with a soft
/// chord that swells and fades.
VideoSpec LogoMovie(uint8_t tintU, uint8_t tintV)
{
    VideoSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 15;
    spec.frames = 45;
    spec.audioRate = 11025;
    spec.audioChannels = 1;
    spec.pixel = [tintU, tintV](int frame, int x, int y, uint8_t yuv[3]) {
        const double t = std::min(1.0, frame / 30.0);
        const double dx = x - 80.0, dy = y - 60.0;
        const double radius = 10.0 + 35.0 * t;
        const bool inside = dx * dx + dy * dy < radius * radius;
        yuv[0] = static_cast<uint8_t>(inside ? 60 + 150 * t : 20 + y / 8);
        yuv[1] = inside ? tintU : 128;
        yuv[2] = inside ? tintV : 128;
    };
    spec.sound = [](int sample, int) {
        const double t = sample / 11025.0;
        const double envelope = std::sin(3.14159265358979 * std::min(1.0, t / 3.0));
        const double w = 2.0 * 3.14159265358979 * t;
        const double chord = std::sin(w * 220.0) + 0.6 * std::sin(w * 277.2) + 0.5 * std::sin(w * 329.6);
        return static_cast<int16_t>(6000.0 * envelope * chord);
    };
    return spec;
}

} // namespace

int GenerateVideos(const std::string& root)
{
    int failures = 0;

    // The test movie: 4 s at 10 pictures per second, 64 x 48. Picture n is flat grey with luma
    // 16 + 5n; its tenth of a second of stereo 8 kHz sound holds +500(n + 1) on the left and the
    // negation on the right. Both say which picture is due at any time.
    VideoSpec test;
    test.width = 64;
    test.height = 48;
    test.fps = 10;
    test.frames = 40;
    test.audioRate = 8000;
    test.audioChannels = 2;
    test.soundPacket = 900; // packets that do not divide the two-second buffer evenly
    test.pixel = [](int frame, int, int, uint8_t yuv[3]) {
        yuv[0] = static_cast<uint8_t>(16 + 5 * frame);
        yuv[1] = 128;
        yuv[2] = 128;
    };
    test.sound = [](int sample, int channel) {
        const int level = 500 * (sample / 800 + 1);
        return static_cast<int16_t>(channel == 0 ? level : -level);
    };
    failures += WriteMovie(root, "Resources/Videos/test.avi", test);

    // The same pictures without sound, 2 s.
    VideoSpec silent = test;
    silent.frames = 20;
    silent.audioChannels = 0;
    failures += WriteMovie(root, "Resources/Videos/Test/silent.avi", silent);

    // 5.1 sound at 4 kHz, 2.5 s: front left +8000, front right -8000, the other channels silent.
    VideoSpec surround = test;
    surround.frames = 25;
    surround.audioRate = 4000;
    surround.audioChannels = 6;
    surround.sound = [](int, int channel) {
        return static_cast<int16_t>(channel == 0 ? 8000 : channel == 1 ? -8000 : 0);
    };
    failures += WriteMovie(root, "Resources/Videos/Test/surround.avi", surround);

    // Sound that comes late in the file: 600 pictures (6 s at 100 per second) before the first
    // sound packet, more than a packet queue holds. Mono 8 kHz at +4000 for the last 2.5 s.
    VideoSpec late = test;
    late.container = "matroska";
    late.width = 16;
    late.height = 16;
    late.fps = 100;
    late.frames = 850;
    late.audioChannels = 1;
    late.soundPacket = 800;
    late.soundStart = 6 * 8000;
    late.pixel = [](int frame, int, int, uint8_t yuv[3]) {
        yuv[0] = static_cast<uint8_t>(16 + 5 * (frame % 40));
        yuv[1] = 128;
        yuv[2] = 128;
    };
    late.sound = [](int, int) { return static_cast<int16_t>(4000); };
    failures += WriteMovie(root, "Resources/Videos/Test/late_sound.mkv", late);

    // Ten pictures of the test movie without sound, stamped 0.0 to 0.4 s and then 3.0 to 3.4 s.
    VideoSpec jump = silent;
    jump.container = "matroska";
    jump.frames = 10;
    jump.stamp = [](int frame) { return frame < 5 ? frame : 25 + frame; };
    failures += WriteMovie(root, "Resources/Videos/Test/stamp_jump.mkv", jump);

    failures += WriteMovie(root, "Resources/Videos/drovik.avi", LogoMovie(90, 170));
    failures += WriteMovie(root, "Resources/Videos/drovikd.avi", LogoMovie(170, 110));
    return failures;
}

} // namespace content
