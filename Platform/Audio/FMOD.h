// The FMOD Ex subset the engine plays its sounds through, over this project's own mixer.
//
// A System owns 100 (or as many as init asks for) voices and a tree of channel groups rooted at
// the master group. Sounds are decoded through FFmpeg: a sample (createSound) is decoded whole at
// creation, a stream (createStream) is decoded while it plays. Everything is mixed at
// FMOD_MIX_RATE Hz in stereo float, either on the SDL audio device's thread or, for tests and
// benchmarks, on the calling thread through the seam in Platform/Audio/Mixer.h.
//
// Channel pointers are handles: a channel that ended, was stopped or was stolen is no longer
// known to the system, and every call on it answers FMOD_ERR_INVALID_HANDLE (isPlaying reports
// false). Handles are recycled only after FMOD_HANDLE_RING later plays.
//
// Result codes, mode bits and time units keep FMOD Ex's names. The mode bits and time units keep
// FMOD Ex's values (the sound resource stores them); the result codes are numbered by this layer
// and carry their own texts (FMOD_ErrorString).
#pragma once

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
}

enum FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_FILE_BAD,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT,
    FMOD_ERR_INITIALIZED,
    FMOD_ERR_INTERNAL,
    FMOD_ERR_INVALID_FLOAT,
    FMOD_ERR_INVALID_HANDLE,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_MEMORY,
    FMOD_ERR_NEEDSSOFTWARE,
    FMOD_ERR_OUTPUT_INIT,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_UNSUPPORTED,
    FMOD_RESULT_COUNT
};

/// The human-readable text of a result code (never null; unknown codes get a generic text).
const char* FMOD_ErrorString(FMOD_RESULT result);

typedef unsigned int FMOD_MODE;
#define FMOD_DEFAULT 0x00000000u
#define FMOD_LOOP_OFF 0x00000001u
#define FMOD_LOOP_NORMAL 0x00000002u
#define FMOD_2D 0x00000008u
#define FMOD_HARDWARE 0x00000020u
#define FMOD_SOFTWARE 0x00000040u
#define FMOD_CREATESTREAM 0x00000080u
#define FMOD_CREATESAMPLE 0x00000100u

typedef unsigned int FMOD_TIMEUNIT;
#define FMOD_TIMEUNIT_MS 0x00000001u
#define FMOD_TIMEUNIT_PCM 0x00000002u

typedef unsigned int FMOD_INITFLAGS;
#define FMOD_INIT_NORMAL 0x00000000u

enum FMOD_CHANNELINDEX
{
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2
};

/// Extra creation information; this layer takes none (pass null).
struct FMOD_CREATESOUNDEXINFO;

/// The rate every sound is converted to and the mixer runs at (frames per second).
constexpr int FMOD_MIX_RATE = 48000;
/// Channel handles a system hands out before one is reused.
constexpr int FMOD_HANDLE_RING = 65536;

namespace FMOD
{
struct SystemState;
struct SoundState;
struct GroupState;

/// Creates an uninitialised system. *system gets null on failure.
FMOD_RESULT System_Create(System** system);

class System
{
public:
    /// Opens the output (the SDL audio device unless manual mixing is on) with maxchannels voices.
    /// FMOD_ERR_OUTPUT_INIT when there is no audio output at all; FMOD_ERR_INITIALIZED when
    /// called twice. extradriverdata must be null.
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    /// Once per frame. Mixing itself runs on the output's thread; this only checks the state.
    FMOD_RESULT update();
    /// Stops every voice, frees every sound and group of this system, closes the output and
    /// deletes the system. The pointer is dangling afterwards.
    FMOD_RESULT release();

    /// Decodes the whole file now (mode FMOD_CREATESTREAM makes it a stream instead). The name is
    /// an engine path ("Resources\Sounds\x.wav"). exinfo must be null.
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            Sound** sound);
    /// Opens the file and decodes it while it plays; one stream plays on one channel at a time.
    FMOD_RESULT createStream(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             Sound** sound);
    /// A new group under the master group (volume 1). The name is kept for debugging.
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    /// Starts the sound on a free voice (FMOD_CHANNEL_FREE; when none is free the oldest voice is
    /// stolen) in the master group at volume 1, paused when asked. channel may be null.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);

    SystemState* state_; ///< owned
};

class Sound
{
public:
    /// Stops the voices playing it and frees it. The pointer is dangling afterwards.
    FMOD_RESULT release();
    /// Loop bits (FMOD_LOOP_OFF / FMOD_LOOP_NORMAL) apply to voices started afterwards.
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    /// -1 loops for ever, 0 plays once, n repeats the loop n times and then plays on to the end.
    FMOD_RESULT setLoopCount(int loopcount);
    FMOD_RESULT getLoopCount(int* loopcount);
    /// Loop start and end (inclusive) in FMOD_TIMEUNIT_MS or FMOD_TIMEUNIT_PCM; the end must lie
    /// after the start. A sample's end point is clamped to its last frame; a stream wraps at its
    /// end point or where its data ends, whichever comes first (also when no points are set).
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                              FMOD_TIMEUNIT loopendtype);
    /// Length in ms or in frames at FMOD_MIX_RATE (for a stream, as the file's header says).
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);

    SoundState* state_; ///< owned
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    /// false (with FMOD_ERR_INVALID_HANDLE) for a channel the system no longer knows.
    FMOD_RESULT isPlaying(bool* isplaying);
    /// Position in ms or frames from the start of the sound (a stream seeks).
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    /// 0..1 (clamped).
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    /// Moves the channel into the group; null moves it into the master group.
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);

    SystemState* system_; ///< borrowed
    unsigned int voice_;
    unsigned int serial_;
};

class ChannelGroup
{
public:
    /// Group volume; the voices in it hear the product of the volumes up to the master group.
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    /// Makes group a child of this group (moving it from its old parent).
    FMOD_RESULT addGroup(ChannelGroup* group);
    /// Frees the group; its voices and child groups move to the master group. Not the master.
    FMOD_RESULT release();

    GroupState* state_; ///< owned
};
}
