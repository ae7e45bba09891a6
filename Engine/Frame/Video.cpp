#include "Engine/Frame/Video.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "Engine/Core/WindowManager.h"
#include "Engine/Render/Texture.h"
#include "Platform/Audio/DirectSound.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
// Tunables.
constexpr size_t kQueueLimit = 500;             ///< packets a queue takes before reading pauses
constexpr size_t kWaitingQueueLimit = 5000;     ///< the video queue's limit while the sound pre-fills
constexpr double kAudioWaitSeconds = 8.0;       ///< longest pre-fill before the sound starts with what it has
constexpr double kEndDrainSeconds = 3.0;        ///< longest wait for queued sound once the pictures are done
constexpr double kAheadShowSeconds = 1.0;       ///< a picture stamped this far ahead of the clock shows at once
constexpr uint32_t kDecodeBufferBytes = 576000; ///< one decoded block of sound at most
constexpr uint32_t kMaxBlockBytes = 192000;     ///< larger blocks are dropped once the sound runs
constexpr uint32_t kBufferSeconds = 2;          ///< the sound buffer's length
constexpr int kMaxPictureSide = 8192;           ///< pixels; larger pictures are refused
constexpr uint32_t kFirstVideoNumber = 0xF0000000u;

std::vector<teVideo*> g_videos; ///< borrowed; every live video in construction order
bool g_registered = false;
IDirectSound8* g_directSound = nullptr; ///< owned reference
bool g_directSoundCreated = false;
int g_openedVideos = 0;
uint32_t g_videoCounter = kFirstVideoNumber;
IDirect3DDevice9* g_device = nullptr; ///< borrowed; in place of teGetDevice's when set
bool g_cpuFrames = false;

IDirect3DDevice9* Device()
{
    return g_device ? g_device : teGetDevice();
}

HWND GameWindow()
{
    WindowManager* manager = teGetWindowManager();
    return manager ? manager->GetHWND() : nullptr;
}

void Debug(const char* text)
{
    OutputDebugStringA(text);
}

double Seconds(const teTimer& timer)
{
    return static_cast<double>(timer.GetElapsedSeconds());
}

void Restart(teTimer& timer)
{
    timer.Stop();
    timer.Reset();
    timer.Start();
}

void Clear(teTimer& timer)
{
    timer.Stop();
    timer.Reset();
}

bool ValidRational(AVRational value)
{
    return value.num > 0 && value.den > 0;
}

/// Opens a decoder for the stream; null with the matching message when it is missing or will not open.
AVCodecContext* OpenDecoder(AVStream* stream, const char* missing, const char* failed)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
    {
        Debug(missing);
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0)
    {
        avcodec_free_context(&context);
        Debug(failed);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context, decoder, nullptr) < 0)
    {
        avcodec_free_context(&context);
        Debug(failed);
        return nullptr;
    }
    return context;
}
} // namespace

void teVideo::PacketQueue::PopFront()
{
    if (packets.empty())
        return;
    AVPacket* packet = packets.front();
    packets.pop_front();
    av_packet_free(&packet);
}

void teVideo::PacketQueue::Clear()
{
    while (!packets.empty())
        PopFront();
}

teVideo::teVideo()
{
    // The number is taken here, so every video keeps its own texture name and id however many
    // videos are made after it.
    m_number = ++g_videoCounter;
    m_texture = new teTexture();
    m_block.resize(kDecodeBufferBytes);
    g_videos.push_back(this);
}

teVideo::~teVideo()
{
    Close();
    delete m_texture;
    if (m_everOpened && --g_openedVideos == 0 && g_directSoundCreated)
    {
        g_directSound->Release();
        g_directSound = nullptr;
        g_directSoundCreated = false;
    }
    g_videos.erase(std::remove(g_videos.begin(), g_videos.end(), this), g_videos.end());
}

bool teVideo::Open(const char* fileName, bool withAudio)
{
    if (m_opened)
        Close();
    m_audioRequested = withAudio;
    m_audioEnabled = withAudio;
    m_fileName = fileName ? fileName : "";
    if (!g_registered)
    {
        // Current FFmpeg registers its formats and codecs itself; only its chatter is turned down.
        av_log_set_level(AV_LOG_ERROR);
        g_registered = true;
        Debug("Movie: Registering CODECS with the FFMpeg\n");
    }
    if (!OpenStreams(false))
    {
        m_audioEnabled = false;
        return false;
    }
    if (!m_frame)
    {
        m_frame = av_frame_alloc();
        if (!m_frame)
        {
            Debug("Not enough memory for source frame allocation\n");
            CloseStreams();
            m_audioEnabled = false;
            return false;
        }
    }
    if (!CreateFrameTexture())
    {
        av_frame_free(&m_frame);
        CloseStreams();
        Debug("Movie: Could not create render texture\n");
        m_audioEnabled = false;
        return false;
    }
    if (m_audioEnabled)
        SetUpSoundBuffer();
    m_opened = true;
    if (!m_everOpened)
    {
        m_everOpened = true;
        ++g_openedVideos;
    }
    Debug("Movie opened successfully\n");
    return true;
}

bool teVideo::OpenStreams(bool reopening)
{
    const std::string path = WinResolvePath(m_fileName);
    // Only plain local movie files: a playlist in place of a movie would make FFmpeg follow the
    // paths it names to files anywhere on the machine.
    m_format = m_fileName.empty() ? nullptr : avformat_alloc_context();
    int opened = -1;
    if (m_format)
    {
        m_format->format_whitelist = av_strdup("avi,matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpeg,mpegts,ogg,wav,mp3");
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        opened = avformat_open_input(&m_format, path.c_str(), nullptr, &options);
        av_dict_free(&options);
    }
    if (opened < 0)
    {
        m_format = nullptr;
        Debug("Movie: Problem when opening movie file\n");
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0)
    {
        Debug("No stream information in movie file\n");
        CloseStreams();
        return false;
    }
    m_videoStream = -1;
    m_audioStream = -1;
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
    {
        const AVMediaType type = m_format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && m_videoStream < 0)
            m_videoStream = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && m_audioStream < 0 && m_audioEnabled)
            m_audioStream = static_cast<int>(i);
    }
    if (m_videoStream < 0)
    {
        Debug("No recognized video stream in movie file\n");
        CloseStreams();
        return false;
    }
    if (m_audioEnabled && m_audioStream < 0)
    {
        Debug("No recognized audio stream in movie file\n");
        m_audioEnabled = false;
    }
    if (!OpenVideoDecoder(reopening))
    {
        CloseStreams();
        return false;
    }
    if (m_audioEnabled)
        OpenAudioDecoder();
    return true;
}

bool teVideo::OpenVideoDecoder(bool reopening)
{
    AVStream* stream = m_format->streams[m_videoStream];
    m_videoCodec = OpenDecoder(stream, "Codec for this video stream is not installed\n",
                               "Video codec could not be opened\n");
    if (!m_videoCodec)
        return false;
    // Seconds per frame come from the stream's frame rate (the decoder's own time base is not set
    // by current FFmpeg); packet stamps count in the stream's time base.
    AVRational frameTime = {0, 1};
    if (ValidRational(stream->avg_frame_rate))
        frameTime = av_inv_q(stream->avg_frame_rate);
    else if (ValidRational(stream->r_frame_rate))
        frameTime = av_inv_q(stream->r_frame_rate);
    else if (ValidRational(stream->time_base))
        frameTime = stream->time_base;
    if (ValidRational(frameTime))
        m_secondsPerFrame = av_q2d(frameTime);
    m_secondsPerStamp = ValidRational(stream->time_base) ? av_q2d(stream->time_base) : m_secondsPerFrame;
    if (!reopening)
    {
        m_width = m_videoCodec->width;
        m_height = m_videoCodec->height;
    }
    return true;
}

void teVideo::OpenAudioDecoder()
{
    AVStream* stream = m_format->streams[m_audioStream];
    m_audioCodec = OpenDecoder(stream, "Codec for this audio stream is not installed\n",
                               "Audio codec could not be opened\n");
    if (m_audioCodec && (m_audioCodec->sample_rate <= 0 || m_audioCodec->ch_layout.nb_channels <= 0))
    {
        avcodec_free_context(&m_audioCodec);
        Debug("Audio codec could not be opened\n");
    }
    if (!m_audioCodec)
    {
        m_audioStream = -1;
        m_audioEnabled = false;
    }
}

void teVideo::CloseStreams()
{
    avcodec_free_context(&m_videoCodec);
    avcodec_free_context(&m_audioCodec);
    swr_free(&m_resampler);
    m_resampleFormat = -1;
    m_resampleRate = 0;
    m_resampleChannels = 0;
    avformat_close_input(&m_format);
    m_videoStream = -1;
    m_audioStream = -1;
}

bool teVideo::CreateFrameTexture()
{
    if (m_width <= 0 || m_height <= 0 || m_width > kMaxPictureSide || m_height > kMaxPictureSide)
        return false;
    const unsigned bytes = static_cast<unsigned>(m_width) * static_cast<unsigned>(m_height) * 4u;
    if (g_cpuFrames)
    {
        m_cpuPixels.assign(bytes, 0);
        m_cpuPicture = false;
    }
    else if (!Device() || FAILED(Device()->CreateTexture(static_cast<UINT>(m_width), static_cast<UINT>(m_height), 1,
                                                          D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                          &m_deviceTexture, nullptr)))
    {
        m_deviceTexture = nullptr;
        return false;
    }
    const std::wstring name = WinFormatW(L"movie_%u", m_number).substr(0, 79);
    m_texture->SetId(static_cast<int>(m_number));
    m_texture->Adopt(name, m_deviceTexture, bytes, true, false);
    return true;
}

void teVideo::ReleaseFrameTexture()
{
    if (m_textureLocked)
    {
        if (m_deviceTexture)
            m_deviceTexture->UnlockRect(0);
        m_textureLocked = false;
    }
    m_texture->Unload(true);
    m_deviceTexture = nullptr;
    m_cpuPixels.clear();
    m_cpuPicture = false;
}

void teVideo::SetUpSoundBuffer()
{
    if (!g_directSoundCreated)
    {
        if (FAILED(DirectSoundCreate8(nullptr, &g_directSound, nullptr)))
        {
            g_directSound = nullptr;
            m_audioEnabled = false;
            return;
        }
        if (FAILED(g_directSound->SetCooperativeLevel(GameWindow(), DSSCL_PRIORITY)))
        {
            g_directSound->Release();
            g_directSound = nullptr;
            m_audioEnabled = false;
            return;
        }
        g_directSoundCreated = true;
    }
    // More than two channels are mixed down to stereo by the resampler.
    m_outputChannels = std::min(m_audioCodec->ch_layout.nb_channels, 2);
    m_outputRate = m_audioCodec->sample_rate;
    m_blockAlign = static_cast<uint32_t>(m_outputChannels) * 2u;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(m_outputChannels);
    format.nSamplesPerSec = static_cast<DWORD>(m_outputRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(m_blockAlign);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = kBufferSeconds * format.nAvgBytesPerSec;
    desc.lpwfxFormat = &format;
    if (FAILED(g_directSound->CreateSoundBuffer(&desc, &m_soundBuffer, nullptr)))
    {
        m_soundBuffer = nullptr;
        Debug("Creating sound buffer for movie failed\n");
        m_audioEnabled = false;
        return;
    }
    m_bufferSize = desc.dwBufferBytes;
    m_writeOffset = 0;
}

void teVideo::ReleaseSoundBuffer()
{
    if (m_soundBuffer)
    {
        m_soundBuffer->Stop();
        m_soundBuffer->Release();
        m_soundBuffer = nullptr;
    }
    m_bufferSize = 0;
    m_audioEnabled = false;
}

void teVideo::Play()
{
    if (!m_opened || m_playing)
        return;
    ResetPlayback();
    if (m_audioEnabled && m_soundBuffer)
    {
        m_waitingForAudio = true;
        m_waitClock.Start();
    }
    else
    {
        m_waitingForAudio = false;
        m_playbackClock.Start();
    }
    m_playing = true;
}

void teVideo::ResetPlayback()
{
    Clear(m_frameClock);
    Clear(m_decodeClock);
    Clear(m_playbackClock);
    Clear(m_convertClock);
    Clear(m_waitClock);
    m_framesShown = 0;
    m_framesDropped = 0;
    m_firstConversionTime = 0.0;
    m_lastDecodeTime = 0.0;
    m_waitingForAudio = false;
    m_audioStarted = false;
    m_playing = false;
    m_packetPending = false;
    m_endOfFile = false;
    m_frameShown = false;
    m_firstFrame = true;
    sws_freeContext(m_converter);
    m_converter = nullptr;
    m_remainderLength = 0;
    m_remainderStart = 0;
    m_blockHeld = false;
    m_blockSize = 0;
    m_writeOffset = 0;
}

void teVideo::Stop()
{
    if (m_opened && m_playing)
        StopAndRewind();
}

void teVideo::Close()
{
    // Rewinding first would only open the file again to close it; the teardown stops the sound.
    if (m_opened)
        Teardown();
}

void teVideo::Teardown()
{
    ReleaseFrameTexture();
    ReleaseSoundBuffer();
    av_frame_free(&m_frame);
    sws_freeContext(m_converter);
    m_converter = nullptr;
    m_videoQueue.Clear();
    m_audioQueue.Clear();
    av_packet_free(&m_pending);
    CloseStreams();
    ResetPlayback();
    m_waitingForAudio = true;
    m_frameShown = true;
    m_opened = false;
}

void teVideo::StopAndRewind()
{
    if (!m_opened)
        return;
    if (m_soundBuffer)
    {
        m_soundBuffer->Stop();
        m_soundBuffer->SetCurrentPosition(0);
    }
    m_playCursor = 0;
    m_writeCursor = 0;
    m_writeOffset = 0;
    m_audioStarted = false;
    m_videoQueue.Clear();
    m_audioQueue.Clear();
    if (m_pending)
        av_packet_unref(m_pending);
    if (m_textureLocked)
    {
        if (m_deviceTexture)
            m_deviceTexture->UnlockRect(0);
        m_textureLocked = false;
    }
    CloseStreams();
    const bool reopened = OpenStreams(true);
    ResetPlayback();
    if (!reopened)
        Teardown(); // the file went away or changed: the video ends up closed
}

const uint8_t* teVideo::GetFramePixels() const
{
    return g_cpuFrames && m_cpuPicture && !m_cpuPixels.empty() ? m_cpuPixels.data() : nullptr;
}

void teVideo::Update()
{
    if (!m_opened || !m_playing)
        return;
    ReadPacket();
    if (!m_playing)
        return; // the movie ended and rewound
    ShowFrame();
    FeedSound();
}

bool teVideo::QueueFull(const PacketQueue& queue) const
{
    // While the sound pre-fills no picture is taken from the video queue, so it may grow further:
    // reading must go on until the sound it waits for has arrived.
    const size_t limit = (&queue == &m_videoQueue && m_waitingForAudio) ? kWaitingQueueLimit : kQueueLimit;
    return queue.Size() > limit;
}

void teVideo::ReadPacket()
{
    if (!m_packetPending)
    {
        if (!m_pending)
            m_pending = av_packet_alloc();
        if (!m_pending || m_endOfFile || av_read_frame(m_format, m_pending) < 0)
        {
            // The end of the file (a read error counts as one). The movie ends once the queues are
            // used up; sound that cannot drain is given a few seconds after the last picture.
            m_endOfFile = true;
            if (m_videoQueue.Empty() && !m_audioQueue.Empty() && !m_waitingForAudio)
                m_waitClock.Start();
            if (m_videoQueue.Empty() && (m_audioQueue.Empty() || Seconds(m_waitClock) > kEndDrainSeconds))
                StopAndRewind();
            return;
        }
        m_packetPending = true;
    }
    PacketQueue* queue = nullptr;
    if (m_pending->stream_index == m_videoStream)
        queue = &m_videoQueue;
    else if (m_pending->stream_index == m_audioStream && m_audioEnabled)
        queue = &m_audioQueue;
    if (!queue)
    {
        av_packet_unref(m_pending);
        m_packetPending = false;
        return;
    }
    if (QueueFull(*queue))
    {
        // Sound that is not taken (its buffer does not play on) must not stop the pictures: once
        // they have run dry, the oldest sound gives way. Otherwise the packet stays pending until
        // its queue shrinks.
        if (queue != &m_audioQueue || !m_videoQueue.Empty())
            return;
        m_audioQueue.PopFront();
    }
    AVPacket* copy = av_packet_alloc();
    if (copy && av_packet_ref(copy, m_pending) == 0)
        queue->Push(copy);
    else
        av_packet_free(&copy);
    av_packet_unref(m_pending);
    m_packetPending = false;
}

bool teVideo::FrameDue()
{
    if (m_videoQueue.Empty())
        return false;
    const int64_t stamp = m_videoQueue.packets.front()->dts;
    if (stamp != AV_NOPTS_VALUE && stamp > 0)
    {
        const double time = static_cast<double>(stamp) * m_secondsPerStamp;
        const double now = Seconds(m_playbackClock);
        return now > time || time - now > kAheadShowSeconds;
    }
    return Seconds(m_frameClock) >= m_secondsPerFrame - m_firstConversionTime - m_lastDecodeTime;
}

void teVideo::ShowFrame()
{
    if (m_waitingForAudio)
        return;
    if (m_frameShown)
    {
        if (!FrameDue())
            return;
        m_frameShown = false;
    }
    bool shown = DecodeVideoPacket();
    if (shown)
        shown = ConvertPicture();
    // The frame clock restarts for a dropped frame too: a stamp-less packet after it is timed
    // from now, not from a clock that never started.
    Restart(m_frameClock);
    m_frameShown = true;
    if (shown)
    {
        ++m_framesShown;
    }
    else
    {
        ++m_framesDropped;
        Debug("Movie: Frame dropped\n");
    }
}

bool teVideo::DecodeVideoPacket()
{
    if (m_videoQueue.Empty())
        return false;
    Restart(m_decodeClock);
    AVPacket* packet = m_videoQueue.packets.front();
    bool picture = false;
    int sent = avcodec_send_packet(m_videoCodec, packet);
    if (sent == AVERROR(EAGAIN))
    {
        // A picture is waiting in the decoder: take it, then hand the packet over.
        picture = avcodec_receive_frame(m_videoCodec, m_frame) >= 0;
        avcodec_send_packet(m_videoCodec, packet);
    }
    if (!picture)
        picture = avcodec_receive_frame(m_videoCodec, m_frame) >= 0;
    m_videoQueue.PopFront();
    m_decodeClock.Stop();
    m_lastDecodeTime = Seconds(m_decodeClock);
    return picture;
}

bool teVideo::ConvertPicture()
{
    uint8_t* rows = nullptr;
    int pitch = 0;
    if (g_cpuFrames)
    {
        if (m_cpuPixels.empty())
            return false;
        rows = m_cpuPixels.data();
        pitch = m_width * 4;
    }
    else
    {
        D3DLOCKED_RECT locked;
        if (!m_deviceTexture || FAILED(m_deviceTexture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
            return false;
        rows = static_cast<uint8_t*>(locked.pBits);
        pitch = locked.Pitch;
    }
    m_textureLocked = true;
    if (m_firstFrame)
        Restart(m_convertClock);
    // The converter is cached on the picture's own size and format, so a stream whose pictures
    // change size is still scaled into the texture and never written past it.
    m_converter = sws_getCachedContext(m_converter, m_frame->width, m_frame->height,
                                       static_cast<AVPixelFormat>(m_frame->format), m_width, m_height,
                                       AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    bool converted = false;
    if (m_converter)
    {
        uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
        int strides[4] = {pitch, 0, 0, 0};
        converted = sws_scale(m_converter, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides) > 0;
    }
    av_frame_unref(m_frame);
    if (!g_cpuFrames)
        m_deviceTexture->UnlockRect(0);
    m_textureLocked = false;
    if (m_firstFrame)
    {
        m_convertClock.Stop();
        m_firstConversionTime = Seconds(m_convertClock);
        m_firstFrame = false;
    }
    if (converted && g_cpuFrames)
        m_cpuPicture = true;
    return converted;
}

// The sound buffer is a ring of S bytes played in a loop. Before the sound starts, whole blocks
// are written one after another until the buffer is full: the block that does not fit is split,
// its tail (the remainder) kept back, and the buffer starts playing from 0 together with the
// movie's clock. Afterwards, with W the write offset, N the next block, P the play cursor and
// Q the write cursor: the remainder goes to 0 once P has passed it; a block that fits before the
// end is written when it ends before P, or when W lies past Q with P behind W; a block that
// reaches the end is split again when P <= W. A block that may not be written yet is held for
// the next update.
void teVideo::FeedSound()
{
    if (!m_audioEnabled || !m_soundBuffer)
        return;
    if (!m_audioStarted)
    {
        // The pre-fill waits for sound from the file. When no more can come (the end of the file,
        // reading held up by a full video queue) or it takes too long, the sound starts with what
        // the buffer holds, so a movie with little or late sound still plays.
        const bool stalled = m_audioQueue.Empty() && (m_endOfFile || (m_packetPending && QueueFull(m_videoQueue)));
        if (stalled || Seconds(m_waitClock) > kAudioWaitSeconds)
        {
            StartSound(true);
            return;
        }
        if (m_audioQueue.Empty())
            return;
        if (!DecodeAudioPacket())
        {
            Debug("Got an error while decoding and filling the buffer!\n");
            return;
        }
        const uint32_t size = std::min(m_blockSize, m_bufferSize);
        if (m_writeOffset + size < m_bufferSize)
        {
            WriteBlock(m_writeOffset, m_block.data(), size);
            m_writeOffset += size;
            return;
        }
        const uint32_t remainder = m_writeOffset + size - m_bufferSize;
        const uint32_t first = size - remainder;
        WriteBlock(m_writeOffset, m_block.data(), first);
        m_writeOffset = 0;
        m_remainderLength = remainder;
        m_remainderStart = first;
        StartSound(false);
        return;
    }

    DWORD play = 0, write = 0;
    m_soundBuffer->GetCurrentPosition(&play, &write);
    m_playCursor = play;
    m_writeCursor = write;
    if (m_remainderLength)
    {
        if (m_playCursor <= m_remainderLength)
            return;
        WriteBlock(m_writeOffset, m_block.data() + m_remainderStart, m_remainderLength);
        m_writeOffset += m_remainderLength;
        m_remainderLength = 0;
    }
    if (!m_blockHeld)
    {
        if (m_audioQueue.Empty())
            return;
        if (!DecodeAudioPacket())
        {
            Debug("Got an error while decoding the buffer!\n");
            return;
        }
        if (m_blockSize > kMaxBlockBytes)
            m_blockSize = 0;
    }
    const uint32_t size = std::min(m_blockSize, m_bufferSize);
    const uint32_t w = m_writeOffset;
    if (size == 0)
    {
        m_blockHeld = false;
        return;
    }
    if (w + size < m_bufferSize)
    {
        if (w + size < m_playCursor || (w > m_writeCursor && m_playCursor < w))
        {
            WriteBlock(w, m_block.data(), size);
            m_writeOffset = w + size;
            m_blockHeld = false;
        }
        else
        {
            m_blockHeld = true;
        }
        return;
    }
    if (m_playCursor <= w)
    {
        const uint32_t remainder = w + size - m_bufferSize;
        const uint32_t first = size - remainder;
        WriteBlock(w, m_block.data(), first);
        m_writeOffset = 0;
        m_remainderLength = remainder;
        m_remainderStart = first;
        m_blockHeld = false;
    }
    else
    {
        m_blockHeld = true;
    }
}

void teVideo::StartSound(bool early)
{
    if (early && m_writeOffset < m_bufferSize)
    {
        // Whatever an earlier playback left behind the written part is silenced.
        const std::vector<uint8_t> silence(m_bufferSize - m_writeOffset, 0);
        WriteBlock(m_writeOffset, silence.data(), static_cast<uint32_t>(silence.size()));
    }
    m_audioStarted = true;
    m_waitingForAudio = false;
    Clear(m_waitClock);
    m_playbackClock.Start();
    m_soundBuffer->SetCurrentPosition(0);
    m_soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
}

bool teVideo::DecodeAudioPacket()
{
    m_blockSize = 0;
    if (m_audioQueue.Empty())
        return false;
    const int sent = avcodec_send_packet(m_audioCodec, m_audioQueue.packets.front());
    m_audioQueue.PopFront();
    bool ok = sent >= 0;
    while (avcodec_receive_frame(m_audioCodec, m_frame) >= 0)
    {
        if (!ResampleFrame(m_frame))
            ok = false;
        av_frame_unref(m_frame);
    }
    return ok;
}

bool teVideo::ResampleFrame(AVFrame* frame)
{
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->sample_rate <= 0 || frame->nb_samples <= 0)
        return frame->nb_samples == 0;
    if (!m_resampler || frame->format != m_resampleFormat || frame->sample_rate != m_resampleRate ||
        channels != m_resampleChannels)
    {
        swr_free(&m_resampler);
        AVChannelLayout in;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, channels);
        else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
            return false;
        AVChannelLayout out;
        av_channel_layout_default(&out, m_outputChannels);
        const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_outputRate, &in,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                             nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(m_resampler) < 0)
        {
            swr_free(&m_resampler);
            return false;
        }
        m_resampleFormat = frame->format;
        m_resampleRate = frame->sample_rate;
        m_resampleChannels = channels;
    }
    const int capacity = static_cast<int>((kDecodeBufferBytes - m_blockSize) / m_blockAlign);
    if (capacity <= 0)
        return true; // the block is full; the rest of the packet's sound is dropped
    uint8_t* output = m_block.data() + m_blockSize;
    const int converted = swr_convert(m_resampler, &output, capacity,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0)
        return false;
    m_blockSize += static_cast<uint32_t>(converted) * m_blockAlign;
    return true;
}

void teVideo::WriteBlock(uint32_t offset, const uint8_t* data, uint32_t bytes)
{
    if (!m_soundBuffer || offset >= m_bufferSize || bytes == 0)
        return;
    bytes = std::min(bytes, m_bufferSize - offset);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    HRESULT result = m_soundBuffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (result == DSERR_BUFFERLOST)
    {
        m_soundBuffer->Restore();
        result = m_soundBuffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    }
    if (FAILED(result))
        return;
    const DWORD head = std::min<DWORD>(firstBytes, bytes);
    std::memcpy(first, data, head);
    if (second && bytes > head)
        std::memcpy(second, data + head, std::min<DWORD>(secondBytes, bytes - head));
    m_soundBuffer->Unlock(first, firstBytes, second, secondBytes);
}

void teVideo::ReleaseAllTextures()
{
    for (teVideo* video : g_videos)
        video->ReleaseFrameTexture();
}

void teVideo::RecreateAllTextures()
{
    for (teVideo* video : g_videos)
    {
        if (!video->m_opened)
            continue;
        video->ReleaseFrameTexture();
        if (!video->CreateFrameTexture())
        {
            Debug("Movie: Could not create render texture\n");
            video->Teardown();
        }
    }
}

int teVideo::GetLiveVideoCount()
{
    return static_cast<int>(g_videos.size());
}

void teVideo::UseDevice(IDirect3DDevice9* device)
{
    g_device = device;
}

void teVideo::UseCpuFrames(bool enabled)
{
    g_cpuFrames = enabled;
}
