/*
 * Makes test signals, stores them as audio files and measures the level of decoded sound. The
 * generators return interleaved 16-bit samples that WriteWav16 can take directly, while
 * WriteEncodedAudio takes interleaved floats and drives FFmpeg from encoder to finished container.
 * TestFile supplies names that keep tests running at the same time from sharing a file.
 */
#include "Tests/Support/SoundFiles.h"

// FFmpeg's headers are plain C and do not declare C linkage for C++ themselves.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Lowest byte first, as WAV wants it whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
}

std::string TestFile(const std::string& name)
{
    // No test is current outside a running one, hence the plain prefix. Parameterized tests have
    // slashes in their names, which would read as folders: "All/Tone.Plays/0" with "a.wav" gives
    // "All_Tone.Plays_0_a.wav".
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : prefix)
        if (c == '/')
            c = '_';
    return prefix + "_" + name;
}

void WriteWav16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes. 100 stereo frames are 400 data bytes, so 436
    // is stored and the file is 444 bytes long.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    // Bytes per second: 48000 Hz in stereo gives 192000. The next field is the size of one frame,
    // here 4.
    Put32(out, static_cast<uint32_t>(rate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t sample : samples)
        Put16(out, static_cast<uint16_t>(sample));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

std::vector<int16_t> SineTone16(int rate, int channels, int frames, double frequency, double amplitude)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
    {
        double value = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        // One value per frame is repeated for each channel. Amplitude must stay within 1, where
        // the peak is 32767, to fit 16 bits.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(value * 32767.0)));
    }
    return samples;
}

std::vector<int16_t> Ramp16(int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    // The wrap keeps values non-negative: frame 32767 holds 32767 and frame 32768 starts again at
    // 0.
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(i % 32768);
    return samples;
}

std::vector<int16_t> Constant16(int channels, int frames, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

// On failure the reason is written without a check, so why must point to a string. Every step
// after the allocations hangs on ok, so a failure falls through to the shared cleanup at the end.
bool WriteEncodedAudio(const std::string& path, const char* container, const char* encoderName, int rate,
                       int channels, const std::vector<float>& samples, std::string* why)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
    {
        *why = std::string("FFmpeg has no ") + encoderName + " encoder";
        return false;
    }
    // Planar float where the encoder takes it, else planar 16-bit.
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16P;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            sampleFormat = AV_SAMPLE_FMT_FLTP;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, container, path.c_str()) < 0 || !format)
    {
        *why = std::string("no ") + container + " muxer";
        return false;
    }
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = encoder && stream && frame && packet;
    if (ok)
    {
        encoder->sample_rate = rate;
        av_channel_layout_default(&encoder->ch_layout, channels);
        encoder->sample_fmt = sampleFormat;
        encoder->time_base = AVRational{1, rate};
        encoder->bit_rate = 192000;
        // Some containers store the codec's headers once at the start of the file; the encoder has
        // to know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    auto drain = [&]() {
        // One frame may yield no packet or several, so packets are taken until the encoder has
        // none ready.
        while (avcodec_receive_packet(encoder, packet) == 0)
        {
            // Writing the header may change the stream's time base, so timestamps are converted
            // from the encoder's.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    // Counts whole frames; channels must not be zero.
    const int total = static_cast<int>(samples.size()) / channels;
    // Encoders with a fixed frame size must get exactly that many samples, except in the last
    // frame. With 1024, 2500 frames go in as 1024, 1024 and 452.
    const int chunk = encoder && encoder->frame_size > 0 ? encoder->frame_size : 1024;
    for (int start = 0; ok && start < total; start += chunk)
    {
        int count = std::min(chunk, total - start);
        // av_frame_unref below resets these fields along with the buffer, so they are set anew for
        // each chunk.
        frame->nb_samples = count;
        frame->format = sampleFormat;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int c = 0; ok && c < channels; ++c)
            for (int i = 0; i < count; ++i)
            {
                // Interleaved input becomes one plane per channel: frame 10 of the right stereo
                // channel is element 21.
                float value = samples[static_cast<size_t>(start + i) * channels + c];
                if (sampleFormat == AV_SAMPLE_FMT_FLTP)
                    reinterpret_cast<float*>(frame->data[c])[i] = value;
                else
                    reinterpret_cast<int16_t*>(frame->data[c])[i] = static_cast<int16_t>(std::lround(value * 32767.0f));
            }
        // The time base is 1/rate, so the timestamp is simply the index of the chunk's first
        // frame.
        frame->pts = start;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        av_frame_unref(frame);
        if (ok)
            drain();
    }
    if (ok)
    {
        // A null frame tells the encoder that input has ended. The packets it still holds must be
        // written before the trailer.
        avcodec_send_frame(encoder, nullptr);
        drain();
        ok = av_write_trailer(format) >= 0;
    }
    if (!ok)
        *why = "encoding failed";
    if (format && format->pb)
        avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
    return ok;
}

double StereoRms(const std::vector<float>& buffer, size_t first, size_t count)
{
    double sum = 0.0;
    // Two values per frame: first 10 and count 5 cover elements 20 to 29, and the sum is divided
    // by 10. The buffer must reach that far and count must not be zero.
    for (size_t i = 2 * first; i < 2 * (first + count); ++i)
        sum += static_cast<double>(buffer[i]) * buffer[i];
    return std::sqrt(sum / (2.0 * count));
}
