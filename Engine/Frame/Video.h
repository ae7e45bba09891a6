// Video playback: a movie file (the intro and logo videos) decoded by FFmpeg into a dynamic
// Direct3D texture that the owner draws on a screen quad, with its sound streamed through a
// looping DirectSound buffer. There is no decoding thread: the owner calls Update once a frame,
// which reads one packet, shows at most one picture when it is due and tops up the sound buffer
// ahead of its play cursor. With sound, the movie's clock starts when the buffer starts playing,
// after two seconds of sound have been decoded into it.
//
// Every live video is listed process-wide, so the window manager can release the frame textures
// before a device reset (ReleaseAllTextures) and make them again after it (RecreateAllTextures).
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Core/Timer.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;
struct IDirect3DDevice9;
struct IDirect3DTexture9;
class IDirectSoundBuffer8;
class teTexture;

class teVideo
{
public:
    /// Stopped, not opened; takes the next video number (it names the frame texture) and joins the
    /// list of live videos.
    teVideo();
    /// Closes; the last video that opened a movie releases the DirectSound device.
    virtual ~teVideo();
    teVideo(const teVideo&) = delete;
    teVideo& operator=(const teVideo&) = delete;

    /// Opens the movie (an engine path such as "Resources\Videos\drovik.avi") and prepares its
    /// decoders, the frame texture and, when withAudio is set and the file has sound, the sound
    /// buffer. Closes what was open first. True when opened (stopped, no frame decoded yet);
    /// false with the reason on the debugger output. Sound that cannot be set up only disables
    /// the sound.
    bool Open(const char* fileName, bool withAudio);
    /// From the beginning; nothing unless opened and not playing.
    void Play();
    /// Once per frame while playing: reads one packet, shows the next picture when it is due,
    /// feeds the sound buffer. At the end of the movie it stops and rewinds.
    void Update();
    /// Stops and rewinds (the next Play starts at the beginning); nothing unless playing.
    void Stop();
    /// Releases the decoders, the file, the frame texture's device texture and the sound buffer.
    void Close();

    /// The texture that holds the latest picture (owned by the video; never null).
    teTexture* GetTexture() const { return m_texture; }
    /// True from Play until Stop or the end of the movie.
    bool IsPlaying() const { return m_playing; }
    bool IsOpened() const { return m_opened; }
    /// True while the sound plays with the picture (asked for at Open, and set up).
    bool IsAudioEnabled() const { return m_audioEnabled; }
    /// True while the sound buffer is being filled before the movie's clock starts.
    bool IsWaitingForAudio() const { return m_waitingForAudio; }
    unsigned GetFramesShown() const { return m_framesShown; }
    unsigned GetFramesDropped() const { return m_framesDropped; }
    /// The picture size in pixels (0 until opened).
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    /// The number that names the frame texture ("movie_%u") and is its resource id.
    uint32_t GetNumber() const { return m_number; }
    /// Only with UseCpuFrames: the latest picture, width x height X8R8G8B8 pixels (B, G, R, X
    /// bytes), top row first; null otherwise or before the first picture.
    const uint8_t* GetFramePixels() const;

    /// Before a device reset: every video's frame texture is unloaded and its device texture
    /// released.
    static void ReleaseAllTextures();
    /// After a successful reset: every opened video makes its frame texture again. A video whose
    /// texture cannot be made is closed.
    static void RecreateAllTextures();
    /// Videos constructed and not yet destroyed.
    static int GetLiveVideoCount();

    /// Test seam: frame textures are made on this device (borrowed; must outlive every opened
    /// video) instead of teGetDevice's; null goes back to teGetDevice.
    static void UseDevice(IDirect3DDevice9* device);
    /// Test seam: frames are converted into a buffer of the video's own (GetFramePixels) instead
    /// of a device texture, so decoding runs without a device. Set it while no video is open.
    static void UseCpuFrames(bool enabled);

private:
    struct PacketQueue
    {
        std::deque<AVPacket*> packets; ///< owned
        void Push(AVPacket* packet) { packets.push_back(packet); }
        /// Releases the first packet whole.
        void PopFront();
        void Clear();
        bool Empty() const { return packets.empty(); }
        size_t Size() const { return packets.size(); }
    };

    /// Open steps: the file, its streams and their decoders (messages as they fail); false with
    /// the file closed. Reopening keeps the picture size the texture was made with.
    bool OpenStreams(bool reopening);
    bool OpenVideoDecoder(bool reopening);
    void OpenAudioDecoder();
    void CloseStreams();
    bool CreateFrameTexture();
    void ReleaseFrameTexture();
    void SetUpSoundBuffer();
    void ReleaseSoundBuffer();
    /// Everything Close releases, without rewinding first.
    void Teardown();
    /// Stop, rewind to the start of the file; closes the video when it cannot be opened again.
    void StopAndRewind();
    void ResetPlayback();

    void ReadPacket();
    bool QueueFull(const PacketQueue& queue) const;
    void ShowFrame();
    bool FrameDue();
    /// Decodes the first video packet; true with a picture in m_frame.
    bool DecodeVideoPacket();
    /// Converts m_frame into the locked texture; false when nothing was converted.
    bool ConvertPicture();
    void FeedSound();
    /// Decodes the first audio packet into m_block (S16, at most 2 channels); false on an error.
    bool DecodeAudioPacket();
    bool ResampleFrame(AVFrame* frame);
    /// Copies bytes into the sound buffer at offset (restoring a lost buffer), never past its end.
    void WriteBlock(uint32_t offset, const uint8_t* data, uint32_t bytes);
    /// Starts the buffer and the movie's clock; early, the part not yet written is silenced.
    void StartSound(bool early);

    // Flags.
    bool m_opened = false;
    bool m_playing = false;
    bool m_audioEnabled = false;
    bool m_audioStarted = false;
    bool m_packetPending = false;
    bool m_textureLocked = false;
    bool m_waitingForAudio = true;
    bool m_frameShown = true;
    bool m_firstFrame = true;
    bool m_endOfFile = false;
    bool m_everOpened = false;
    bool m_audioRequested = false;

    std::string m_fileName;
    uint32_t m_number = 0;

    // FFmpeg.
    AVFormatContext* m_format = nullptr; ///< owned
    int m_videoStream = -1;
    int m_audioStream = -1;
    AVCodecContext* m_videoCodec = nullptr; ///< owned
    AVCodecContext* m_audioCodec = nullptr; ///< owned
    AVFrame* m_frame = nullptr;             ///< owned; the decoded picture or sound
    SwsContext* m_converter = nullptr;      ///< owned; made on the first picture of each playback
    SwrContext* m_resampler = nullptr;      ///< owned
    int m_resampleFormat = -1, m_resampleRate = 0, m_resampleChannels = 0; ///< what m_resampler takes
    double m_secondsPerFrame = 0.04;
    double m_secondsPerStamp = 0.04; ///< the video stream's time base
    int m_width = 0;
    int m_height = 0;

    // The frame texture.
    teTexture* m_texture = nullptr;                ///< owned, pooled
    IDirect3DTexture9* m_deviceTexture = nullptr; ///< owned by m_texture
    std::vector<uint8_t> m_cpuPixels;              ///< with UseCpuFrames: the picture
    bool m_cpuPicture = false;

    PacketQueue m_videoQueue;
    PacketQueue m_audioQueue;
    AVPacket* m_pending = nullptr; ///< owned; the last packet read, not yet queued

    teTimer m_frameClock;    ///< since the last picture was shown
    teTimer m_decodeClock;   ///< times one video decode
    teTimer m_playbackClock; ///< the movie's time line
    teTimer m_convertClock;  ///< times the first conversion
    teTimer m_waitClock;     ///< how long the sound has kept the movie waiting, or the end waiting
    double m_firstConversionTime = 0.0;
    double m_lastDecodeTime = 0.0;
    unsigned m_framesShown = 0;
    unsigned m_framesDropped = 0;

    // Sound.
    IDirectSoundBuffer8* m_soundBuffer = nullptr; ///< owned reference
    uint32_t m_bufferSize = 0;
    uint32_t m_blockAlign = 4;
    int m_outputChannels = 2;
    int m_outputRate = 0;
    uint32_t m_writeOffset = 0;
    uint32_t m_playCursor = 0;
    uint32_t m_writeCursor = 0;
    bool m_blockHeld = false;
    uint32_t m_remainderLength = 0;
    uint32_t m_remainderStart = 0;
    /// The last decoded block of sound. Each video has its own, so a held block or a remainder
    /// survives another video's decoding.
    std::vector<uint8_t> m_block;
    uint32_t m_blockSize = 0;
};
