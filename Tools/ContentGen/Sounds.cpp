/*
 * Encodes mono float samples as Ogg Vorbis through FFmpeg's libavcodec and libavformat, and
 * generates a test tone as WAV and Ogg. The encoder writes to a ".part" scratch file, whose bytes
 * are then read back and passed to WriteFile under the final name. The scratch file is removed
 * whether or not encoding worked, so a failed encode leaves the final file untouched.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "Tools/ContentGen/Content.h"

namespace content
{

bool EncodeOggVorbis(const std::string& path, int rate, const std::vector<float>& samples)
{
    // Prefers libvorbis by name; the fallback can pick FFmpeg's own Vorbis encoder, which is
    // marked experimental and may refuse to open, and that also ends in false.
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_VORBIS);
    if (!codec)
        return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "ogg", path.c_str()) < 0 || !format)
        return false;
    // Bit-exact mode here and on the encoder keeps version strings and a random stream serial out
    // of the file, so equal samples can give equal bytes.
    format->flags |= AVFMT_FLAG_BITEXACT;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = encoder && stream && frame && packet;
    if (ok)
    {
        encoder->sample_rate = rate;
        av_channel_layout_default(&encoder->ch_layout, 1);
        encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        // One tick is one sample, which lets the loop below use the sample index as the timestamp.
        encoder->time_base = AVRational{1, rate};
        encoder->bit_rate = 96000;
        encoder->flags |= AV_CODEC_FLAG_BITEXACT;
        // Must be set before avcodec_open2, which then puts the Vorbis headers in extradata for
        // the parameter copy to hand to the muxer.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    auto drain = [&]() {
        while (avcodec_receive_packet(encoder, packet) == 0)
        {
            // avformat_write_header may have changed the stream's time base, so encoder ticks
            // can't be passed on as they are.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    const int total = static_cast<int>(samples.size());
    // The last chunk may be shorter: 44100 samples in chunks of 1024 make 43 full frames and one
    // of 68.
    const int chunk = ok && encoder->frame_size > 0 ? encoder->frame_size : 1024;
    for (int start = 0; ok && start < total; start += chunk)
    {
        const int count = std::min(chunk, total - start);
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < count; ++i)
            reinterpret_cast<float*>(frame->data[0])[i] = samples[static_cast<size_t>(start + i)];
        frame->pts = start;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        // Drops this frame's buffer and resets its fields, which is why each pass sets them all
        // again.
        av_frame_unref(frame);
        if (ok)
            drain();
    }
    if (ok)
    {
        // A null frame signals the end of input; the packets still held back must be drained
        // before the trailer is written.
        avcodec_send_frame(encoder, nullptr);
        drain();
        ok = av_write_trailer(format) >= 0;
    }
    // Also runs after a failure, because avformat_free_context doesn't close the output file.
    if (format && format->pb)
        avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
    return ok;
}

// Returns true only when both the encode and the final WriteFile succeed.
bool WriteOggVorbis(const std::string& root, const std::string& relative, int rate, const std::vector<float>& samples)
{
    const std::string scratchRelative = relative + ".part";
    const std::string scratch = root + "/" + scratchRelative;
    bool written = false;
    if (WriteFile(root, scratchRelative, {}) && EncodeOggVorbis(scratch, rate, samples))
    {
        std::ifstream in(scratch, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        written = WriteFile(root, relative, bytes);
    }
    std::remove(scratch.c_str());
    return written;
}

// Returns the number of failed WriteFile calls for the two results; a failed encode isn't counted.
int GenerateSounds(const std::string& root)
{
    // A one-second 440 Hz tone at half scale, 44.1 kHz mono.
    const int rate = 44100;
    std::vector<int16_t> tone(rate);
    std::vector<float> toneFloat(rate);
    for (int i = 0; i < rate; ++i)
    {
        const double s = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        // 16384 is half of 32768, matching the 0.5 peak of the float copy.
        tone[i] = static_cast<int16_t>(16384.0 * s);
        toneFloat[i] = static_cast<float>(0.5 * s);
    }
    int failures = WriteFile(root, "Resources/Sound/Test/tone.wav", EncodeWav(rate, 1, tone)) ? 0 : 1;
    // The same tone as Ogg Vorbis, the format of the music streams. Encoded into a scratch file
    // and written like every other file, so an unchanged result leaves the file alone. Without a
    // Vorbis encoder there is no Ogg file (its tests skip).
    const std::string scratch = root + "/Resources/Sound/Test/.tone.ogg.part";
    if (WriteFile(root, "Resources/Sound/Test/.tone.ogg.part", {}) && EncodeOggVorbis(scratch, rate, toneFloat))
    {
        std::ifstream in(scratch, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        failures += WriteFile(root, "Resources/Sound/Test/tone.ogg", bytes) ? 0 : 1;
    }
    std::remove(scratch.c_str());
    return failures;
}

} // namespace content
