/*
 * Plays sounds by mixing them in software: a sound file becomes either frames in memory or a
 * stream's decoder, and each play claims a voice that the mixer reads from. playSound hands back a
 * Channel, a small ticket that Resolve turns into the voice while that play lasts. MixInto walks
 * the running voices, and MixVoice adds their frames, scaled by the voice's volume and those of
 * its group chain. Voices, groups and the set of live sounds are shared with the mixing under
 * AudioLock(). init must succeed before sounds are created or played.
 */
#include "Platform/Audio/FMOD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/Audio/Decoder.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Audio/Output.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Path.h"

namespace FMOD
{
namespace
{
// Frames a stream decodes per step while mixing.
constexpr unsigned int kStreamChunkFrames = 4096;
/// Largest sound file opened: a hundred times the game's longest music. A larger file, or one that
/// is no regular file (a device or FIFO would never end or never open), is refused unread.
constexpr uint64_t kMaxSoundFileBytes = 256u << 20;
// Also the segment end of a stream that plays until its decoder runs dry. Inclusive loop ends use
// this value minus 1, so that loopEnd + 1 in MixVoice does not overflow to 0.
constexpr uint64_t kUnknownLength = std::numeric_limits<uint64_t>::max();
constexpr FMOD_MODE kKnownModeBits =
    FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_HARDWARE | FMOD_SOFTWARE | FMOD_CREATESTREAM | FMOD_CREATESAMPLE;
}

// Each group sits in its own heap block, held by SystemState::groups, so the ChannelGroup pointers
// given to callers and the parent links stay valid when that vector grows.
struct GroupState
{
    ChannelGroup object;
    SystemState* system = nullptr; ///< borrowed
    GroupState* parent = nullptr;  ///< borrowed; null only for the master group
    float volume = 1.0f;
    std::string name;
};

// Holds either data or a decoder, by the stream flag. The caller's Sound pointer is the address of
// object, so erasing this state from SystemState::sounds frees the Sound as well.
struct SoundState
{
    Sound object;
    SystemState* system = nullptr; ///< borrowed
    FMOD_MODE mode = FMOD_DEFAULT;
    bool stream = false;
    int channels = 1;
    std::vector<float> data;               ///< a sample's frames
    std::unique_ptr<AudioDecoder> decoder; ///< a stream's decoder
    uint64_t length = 0;                   ///< frames; a stream's as its header says (0 unknown)
    uint64_t streamPosition = 0;           ///< the frame the decoder reads next
    int streamVoice = -1;                  ///< the voice playing the stream, -1 none
    // Repeats after the first pass: -1 repeats for ever, 0 plays once, 2 plays the loop three
    // times. It counts only when the mode has FMOD_LOOP_NORMAL.
    int loopCount = -1;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0; ///< inclusive
    /// A stream without loop points set loops where its decoder runs dry, not where its header
    /// says it ends.
    bool loopPointsSet = false;
};

// A slot that is reused by one play after another. The loop settings are copies taken when the
// play starts, so later changes to the sound affect only later plays.
struct Voice
{
    bool active = false;
    bool paused = false;
    SoundState* sound = nullptr; ///< borrowed
    GroupState* group = nullptr; ///< borrowed
    float volume = 1.0f;
    uint64_t position = 0;
    bool loop = false;
    int loopsLeft = 0; ///< -1 for ever
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;
    unsigned int serial = 0;
    uint64_t order = 0; ///< start order, for stealing the oldest
};

struct SystemState : public AudioSource
{
    System* object = nullptr; ///< owned
    bool initialised = false;
    std::vector<Voice> voices;
    // A ring of FMOD_HANDLE_RING tickets. A Channel pointer stays with its play until that many
    // further plays have gone round the ring.
    std::unique_ptr<Channel[]> handles;
    unsigned int nextHandle = 0;
    unsigned int nextSerial = 1;
    uint64_t playOrder = 0;
    GroupState* master = nullptr;
    std::vector<std::unique_ptr<GroupState>> groups;
    std::vector<std::unique_ptr<SoundState>> sounds;
    std::vector<float> scratch;

    void MixInto(float* out, unsigned int frames) override;
    void MixVoice(int index, float* out, unsigned int frames);
    void EndVoice(int index);
    bool Wrap(Voice& voice);
};

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

// The product is taken in 64 bits, so the largest millisecond value does not overflow; the
// division rounds down. 1500 ms gives one and a half times FMOD_MIX_RATE. A unit other than these
// two clears ok.
uint64_t ToFrames(unsigned int value, FMOD_TIMEUNIT unit, bool* ok)
{
    *ok = true;
    if (unit == FMOD_TIMEUNIT_MS)
        return static_cast<uint64_t>(value) * FMOD_MIX_RATE / 1000;
    if (unit == FMOD_TIMEUNIT_PCM)
        return value;
    *ok = false;
    return 0;
}

// Rounds milliseconds down. A converted result above the range of unsigned int is capped at its
// maximum, not cut to its low bits.
bool FromFrames(uint64_t frames, FMOD_TIMEUNIT unit, unsigned int* value)
{
    if (unit == FMOD_TIMEUNIT_MS)
        frames = frames * 1000 / FMOD_MIX_RATE;
    else if (unit != FMOD_TIMEUNIT_PCM)
        return false;
    *value = static_cast<unsigned int>(std::min<uint64_t>(frames, std::numeric_limits<unsigned int>::max()));
    return true;
}

// Turns a ticket into its voice, or null when that play has ended or its slot has gone to another
// play, which has a new serial. The caller holds AudioLock() for as long as it uses the pointer,
// since the mixer can end the voice.
Voice* Resolve(const Channel* channel)
{
    if (!channel || !channel->system_)
        return nullptr;
    SystemState* system = channel->system_;
    if (channel->voice_ >= system->voices.size())
        return nullptr;
    Voice& voice = system->voices[channel->voice_];
    if (!voice.active || voice.serial != channel->serial_)
        return nullptr;
    return &voice;
}

void WarnUnknownMode(FMOD_MODE mode)
{
    if (!(mode & ~kKnownModeBits))
        return;
    char text[64];
    std::snprintf(text, sizeof(text), "FMOD: mode bits 0x%X are not supported\n", mode & ~kKnownModeBits);
    OutputDebugStringA(text);
}

// Every sound alive in any system. A sound freed with its system (System::release) may still be
// held by a resource that is released later; calls on it then answer FMOD_ERR_INVALID_HANDLE.
std::unordered_set<const Sound*>& LiveSounds()
{
    // Callers look up the address before they read through the pointer, so a Sound that is already
    // gone is recognised without touching its memory.
    static std::unordered_set<const Sound*> sounds;
    return sounds;
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}
}

// Frees the slot for another play and makes its tickets stale. The stream is let go before sound
// is cleared, and only if this voice holds it. The decoder stays where it stopped, which is why
// playSound checks streamPosition.
void SystemState::EndVoice(int index)
{
    Voice& voice = voices[index];
    if (voice.active && voice.sound && voice.sound->streamVoice == index)
        voice.sound->streamVoice = -1;
    voice.active = false;
    voice.sound = nullptr;
    voice.group = nullptr;
}

bool SystemState::Wrap(Voice& voice)
{
    if (voice.loopsLeft > 0)
        --voice.loopsLeft;
    voice.position = voice.loopStart;
    SoundState& sound = *voice.sound;
    if (sound.stream)
    {
        // The decoder must move together with the position; if it cannot, the caller ends the
        // voice.
        if (!sound.decoder->Seek(voice.loopStart))
            return false;
        sound.streamPosition = voice.loopStart;
    }
    return true;
}

// Mixing one voice: the sound plays from its position up to the segment end (the loop end + 1
// while loops remain, else the sound's end); at the segment end it either wraps to the loop
// start or ends. A stream's end is where its decoder runs dry. Mono feeds both sides at full gain.
void SystemState::MixVoice(int index, float* out, unsigned int frames)
{
    Voice& voice = voices[index];
    SoundState& sound = *voice.sound;
    // Volumes multiply up to the master: a voice at 0.5 in a group at 0.5 under a master at 0.8
    // has a gain of 0.2.
    float gain = voice.volume;
    for (GroupState* group = voice.group ? voice.group : master; group; group = group->parent)
        gain *= group->volume;
    const int channels = sound.channels;
    unsigned int done = 0;
    // Counts wraps in a row that brought no frames. The third attempt ends the voice, so a stream
    // that gives nothing after its seek cannot keep this loop running for ever with done
    // unchanged.
    int emptyWraps = 0;
    while (done < frames)
    {
        bool looping = voice.loop && voice.loopsLeft != 0;
        // loopEnd is inclusive: points 100 and 199 give an end of 200 and passes of 100 frames.
        // Once loopsLeft is 0 the end moves to the sound's own, so the last pass plays on past the
        // loop end.
        uint64_t end = looping ? voice.loopEnd + 1 : (sound.stream ? kUnknownLength : sound.length);
        // Reached after a full pass, and also at once when setPosition has put the voice beyond
        // the loop end.
        if (voice.position >= end)
        {
            if (!looping || ++emptyWraps > 2 || !Wrap(voice))
            {
                EndVoice(index);
                return;
            }
            continue;
        }
        unsigned int want = static_cast<unsigned int>(std::min<uint64_t>(frames - done, end - voice.position));
        const float* source;
        unsigned int got;
        if (sound.stream)
        {
            want = std::min(want, kStreamChunkFrames);
            scratch.resize(static_cast<size_t>(kStreamChunkFrames) * 2);
            got = sound.decoder->Read(scratch.data(), want);
            sound.streamPosition += got;
            source = scratch.data();
        }
        else
        {
            got = want;
            source = sound.data.data() + voice.position * channels;
        }
        // A muted voice skips only the adding. Its frames are still consumed, so it keeps time and
        // is in the right place when the volume returns.
        if (gain != 0.0f)
        {
            float* target = out + static_cast<size_t>(done) * 2;
            if (channels == 1)
                for (unsigned int i = 0; i < got; ++i)
                {
                    target[2 * i] += source[i] * gain;
                    target[2 * i + 1] += source[i] * gain;
                }
            else
                for (unsigned int i = 0; i < 2 * got; ++i)
                    target[i] += source[i] * gain;
        }
        voice.position += got;
        done += got;
        if (got > 0)
            emptyWraps = 0;
        if (got < want)
        {
            // The stream ran dry before the segment end: that is its end.
            if (!looping || ++emptyWraps > 2 || !Wrap(voice))
            {
                EndVoice(index);
                return;
            }
        }
    }
    // A sample that finishes exactly with the block ends now, so isPlaying answers false at once
    // rather than after the next mix. A stream's end shows only when a later read comes back
    // short.
    if (!sound.stream && !(voice.loop && voice.loopsLeft != 0) && voice.position >= sound.length)
        EndVoice(index);
}

// Adds to out without clearing it, so several voices sum. A paused voice is passed over and keeps
// its position.
void SystemState::MixInto(float* out, unsigned int frames)
{
    if (!initialised)
        return;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i)
        if (voices[i].active && !voices[i].paused)
            MixVoice(i, out, frames);
}

FMOD_RESULT System_Create(System** system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    *system = new System();
    (*system)->state_ = new SystemState();
    (*system)->state_->object = *system;
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata)
{
    if (maxchannels <= 0 || maxchannels > 4093 || extradriverdata)
        return FMOD_ERR_INVALID_PARAM;
    if (flags != FMOD_INIT_NORMAL)
        OutputDebugStringA("FMOD: init flags other than FMOD_INIT_NORMAL are ignored\n");
    {
        Lock lock(AudioLock());
        if (state_->initialised)
            return FMOD_ERR_INITIALIZED;
        state_->voices.assign(static_cast<size_t>(maxchannels), Voice());
        state_->handles.reset(new Channel[FMOD_HANDLE_RING]);
        for (int i = 0; i < FMOD_HANDLE_RING; ++i)
            state_->handles[i] = Channel{nullptr, 0, 0};
        auto master = std::make_unique<GroupState>();
        master->object.state_ = master.get();
        master->system = state_;
        master->name = "FMOD master group";
        state_->master = master.get();
        state_->groups.push_back(std::move(master));
    }
    // The state is complete but not yet marked initialised, so MixInto adds nothing if the output
    // calls it already. On failure everything set up above is undone and init may be tried again.
    if (!AudioOutputOpen(state_))
    {
        Lock lock(AudioLock());
        state_->groups.clear();
        state_->master = nullptr;
        state_->voices.clear();
        state_->handles.reset();
        return FMOD_ERR_OUTPUT_INIT;
    }
    Lock lock(AudioLock());
    state_->initialised = true;
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    // Voices advance in MixInto, so there is nothing to do here but report whether init has
    // succeeded.
    Lock lock(AudioLock());
    return state_->initialised ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::release()
{
    bool registered;
    {
        // The order matters: clearing initialised silences MixInto, the output is closed while the
        // state still exists, and only then is the state deleted.
        Lock lock(AudioLock());
        registered = state_->initialised;
        state_->initialised = false;
    }
    if (registered)
        AudioOutputClose(state_);
    {
        Lock lock(AudioLock());
        for (const auto& sound : state_->sounds)
            LiveSounds().erase(&sound->object);
        delete state_;
    }
    delete this;
    return FMOD_OK;
}

// Builds the sound on the calling thread and publishes it only at the end, under the lock, so the
// mixer and other calls do not see a half-built one. An early return after the argument checks
// frees the state and decoder through their unique_ptrs and leaves *sound null.
static FMOD_RESULT CreateSound(SystemState* system, const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                               Sound** sound)
{
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name || exinfo)
        return FMOD_ERR_INVALID_PARAM;
    WarnUnknownMode(mode);
    {
        Lock lock(AudioLock());
        if (!system->initialised)
            return FMOD_ERR_UNINITIALIZED;
    }
    auto state = std::make_unique<SoundState>();
    state->object.state_ = state.get();
    state->system = system;
    state->mode = mode;
    state->stream = (mode & FMOD_CREATESTREAM) != 0;
    const std::string path = WinResolvePath(std::string(name));
    // The decoder opens the file itself; checked first so that a FIFO or a device never reaches it.
    const WinFileRefusal refusal = WinCheckRegularFile(path, kMaxSoundFileBytes);
    if (refusal == WinFileRefusal::Missing)
        return FMOD_ERR_FILE_NOTFOUND;
    if (refusal != WinFileRefusal::None)
        return FMOD_ERR_FILE_BAD;
    auto decoder = std::make_unique<AudioDecoder>();
    // Decoding happens outside the lock so that the device keeps mixing meanwhile.
    FMOD_RESULT result = decoder->Open(path);
    if (result != FMOD_OK)
        return result;
    state->channels = decoder->Channels();
    if (state->stream)
    {
        state->length = decoder->HeaderFrames();
        state->decoder = std::move(decoder);
    }
    else
    {
        std::vector<float> block(static_cast<size_t>(kStreamChunkFrames) * 2);
        // A sample is decoded whole, until Read returns 0. got counts frames, so a stereo block of
        // 4096 frames appends 8192 floats.
        while (unsigned int got = decoder->Read(block.data(), kStreamChunkFrames))
            state->data.insert(state->data.end(), block.begin(), block.begin() + static_cast<size_t>(got) * state->channels);
        state->length = state->data.size() / state->channels;
        // An empty sample is refused, so length - 1 can be formed for samples here and in
        // setLoopPoints without going below 0.
        if (state->length == 0)
            return FMOD_ERR_FILE_BAD;
    }
    state->loopEnd = state->length > 0 ? state->length - 1 : kUnknownLength - 1;
    Lock lock(AudioLock());
    *sound = &state->object;
    LiveSounds().insert(*sound);
    system->sounds.push_back(std::move(state));
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return CreateSound(state_, name, mode, exinfo, sound);
}

FMOD_RESULT System::createStream(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return CreateSound(state_, name, mode | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    *group = nullptr;
    Lock lock(AudioLock());
    if (!state_->initialised)
        return FMOD_ERR_UNINITIALIZED;
    auto state = std::make_unique<GroupState>();
    state->object.state_ = state.get();
    state->system = state_;
    state->parent = state_->master;
    state->name = name ? name : "";
    *group = &state->object;
    state_->groups.push_back(std::move(state));
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    *group = state_->master ? &state_->master->object : nullptr;
    return state_->initialised ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    Lock lock(AudioLock());
    // *channel is also an input: FMOD_CHANNEL_REUSE takes the voice it names, so it is read before
    // it is cleared.
    Channel* previous = channel ? *channel : nullptr;
    if (channel)
        *channel = nullptr;
    if (!state_->initialised)
        return FMOD_ERR_UNINITIALIZED;
    if (!sound || !LiveSounds().count(sound) || sound->state_->system != state_)
        return FMOD_ERR_INVALID_PARAM;
    SoundState& soundState = *sound->state_;
    std::vector<Voice>& voices = state_->voices;

    int index = -1;
    if (channelid >= 0)
    {
        if (static_cast<size_t>(channelid) >= voices.size())
            return FMOD_ERR_INVALID_PARAM;
        index = channelid;
    }
    else if (channelid == FMOD_CHANNEL_REUSE && Resolve(previous))
        index = static_cast<int>(previous->voice_);
    else
    {
        // Reached for a free choice, and for FMOD_CHANNEL_REUSE when the old play has ended. Takes
        // the lowest idle slot.
        for (size_t i = 0; i < voices.size() && index < 0; ++i)
            if (!voices[i].active)
                index = static_cast<int>(i);
        if (index < 0)
        {
            // Every voice busy: the oldest one is stolen.
            index = 0;
            // order grows with each play, so the smallest value belongs to the play started
            // longest ago, paused or not.
            for (size_t i = 1; i < voices.size(); ++i)
                if (voices[i].order < voices[index].order)
                    index = static_cast<int>(i);
        }
    }
    // Ending the old play also clears its stream's streamVoice; otherwise that stream would go on
    // claiming this slot and stop the new play when it is next started.
    if (voices[index].active)
        state_->EndVoice(index);
    if (soundState.stream)
    {
        // One decoder per stream: starting it again takes it from the voice that plays it.
        if (soundState.streamVoice >= 0)
            state_->EndVoice(soundState.streamVoice);
        // A decoder still at frame 0 needs no seek. streamVoice is set only after the seek works,
        // so a failure leaves the stream with no voice.
        if (soundState.streamPosition != 0)
        {
            if (!soundState.decoder->Seek(0))
                return FMOD_ERR_FILE_BAD;
            soundState.streamPosition = 0;
        }
        soundState.streamVoice = index;
    }

    Voice& voice = voices[index];
    voice = Voice();
    voice.active = true;
    voice.paused = paused;
    voice.sound = &soundState;
    voice.group = state_->master;
    voice.loop = (soundState.mode & FMOD_LOOP_NORMAL) != 0;
    voice.loopsLeft = soundState.loopCount;
    voice.loopStart = soundState.loopStart;
    voice.loopEnd = soundState.stream && !soundState.loopPointsSet ? kUnknownLength - 1 : soundState.loopEnd;
    // When the counter overflows it skips 0, the serial of an unused Voice and ticket.
    voice.serial = state_->nextSerial++;
    if (state_->nextSerial == 0)
        state_->nextSerial = 1;
    voice.order = state_->playOrder++;

    Channel& handle = state_->handles[state_->nextHandle];
    state_->nextHandle = (state_->nextHandle + 1) % FMOD_HANDLE_RING;
    handle.system_ = state_;
    handle.voice_ = static_cast<unsigned int>(index);
    handle.serial_ = voice.serial;
    if (channel)
        *channel = &handle;
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    Lock lock(AudioLock());
    // Erasing doubles as the check: a second release, or one after System::release, finds nothing
    // and touches no state.
    if (!LiveSounds().erase(this))
        return FMOD_ERR_INVALID_HANDLE;
    SystemState* system = state_->system;
    for (size_t i = 0; i < system->voices.size(); ++i)
        if (system->voices[i].active && system->voices[i].sound == state_)
            system->EndVoice(static_cast<int>(i));
    auto& sounds = system->sounds;
    // A local copy, because erasing the state also destroys this Sound and its state_.
    SoundState* state = state_;
    sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                [state](const std::unique_ptr<SoundState>& s) { return s.get() == state; }),
                 sounds.end());
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    WarnUnknownMode(mode);
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    // Only the two loop bits are taken over, and they exclude each other; with both given
    // FMOD_LOOP_NORMAL wins. A mode with neither changes nothing.
    if (mode & FMOD_LOOP_NORMAL)
        state_->mode = (state_->mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    else if (mode & FMOD_LOOP_OFF)
        state_->mode = (state_->mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (!mode)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    *mode = state_->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setLoopCount(int loopcount)
{
    if (loopcount < -1)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    state_->loopCount = loopcount;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopCount(int* loopcount)
{
    if (!loopcount)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    *loopcount = state_->loopCount;
    return FMOD_OK;
}

FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                                 FMOD_TIMEUNIT loopendtype)
{
    bool startOk, endOk;
    uint64_t start = ToFrames(loopstart, loopstarttype, &startOk);
    uint64_t end = ToFrames(loopend, loopendtype, &endOk);
    if (!startOk || !endOk)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    if (!state_->stream)
        end = std::min(end, state_->length - 1); // a stream's true end shows only while decoding
    // Checked after the clamp: in a sample of 500 frames an end of 1000 has become 499, so a start
    // of 499 or more fails. A loop therefore has at least two frames.
    if (start >= end)
        return FMOD_ERR_INVALID_PARAM;
    state_->loopStart = start;
    state_->loopEnd = end;
    state_->loopPointsSet = true;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                                 FMOD_TIMEUNIT loopendtype)
{
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    unsigned int value;
    if (loopstart)
    {
        if (!FromFrames(state_->loopStart, loopstarttype, &value))
            return FMOD_ERR_INVALID_PARAM;
        *loopstart = value;
    }
    if (loopend)
    {
        if (!FromFrames(state_->loopEnd, loopendtype, &value))
            return FMOD_ERR_INVALID_PARAM;
        *loopend = value;
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    if (!length)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    if (!LiveSounds().count(this))
        return FMOD_ERR_INVALID_HANDLE;
    return FromFrames(state_->length, lengthtype, length) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Channel::stop()
{
    Lock lock(AudioLock());
    if (!Resolve(this))
        return FMOD_ERR_INVALID_HANDLE;
    system_->EndVoice(static_cast<int>(voice_));
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    voice->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    if (!paused)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    *paused = voice && voice->paused;
    return voice ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (!isplaying)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    // A paused voice still counts as playing. An ended play gives false together with
    // FMOD_ERR_INVALID_HANDLE, so the error here is the normal sign of a finished sound.
    Voice* voice = Resolve(this);
    *isplaying = voice != nullptr;
    return voice ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    bool ok;
    uint64_t frame = ToFrames(position, postype, &ok);
    SoundState& sound = *voice->sound;
    // With a known length the position must lie inside the sound; a stream of unknown length
    // accepts any frame and leaves it to Seek.
    if (!ok || (sound.length > 0 && frame >= sound.length))
        return FMOD_ERR_INVALID_PARAM;
    // The seek is skipped when the decoder is there already, and voice->position is changed only
    // after it works.
    if (sound.stream && frame != sound.streamPosition)
    {
        if (!sound.decoder->Seek(frame))
            return FMOD_ERR_FILE_BAD;
        sound.streamPosition = frame;
    }
    voice->position = frame;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    if (!position)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    return FromFrames(voice->position, postype, position) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    // NaN has to be turned away here, since std::clamp would let it through and it would spoil the
    // whole mix.
    if (!IsFinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    if (!volume)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    *volume = voice->volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    if (!voice)
        return FMOD_ERR_INVALID_HANDLE;
    if (group && group->state_->system != system_)
        return FMOD_ERR_INVALID_PARAM;
    // Null stands for the master, so an active voice has a group at all times, and getChannelGroup
    // relies on that.
    voice->group = group ? group->state_ : system_->master;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    Voice* voice = Resolve(this);
    *group = voice ? &voice->group->object : nullptr;
    return voice ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    if (!IsFinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    Lock lock(AudioLock());
    // Unlike a channel's volume this is not clamped: 2.0 doubles the gain of the group and those
    // below it.
    state_->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (!volume)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    *volume = state_->volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    if (!group || group->state_->system != state_->system)
        return FMOD_ERR_INVALID_PARAM;
    Lock lock(AudioLock());
    GroupState* child = group->state_;
    // The master stays the root: its null parent is what ends the walk in MixVoice.
    if (child == child->system->master)
        return FMOD_ERR_INVALID_PARAM;
    // The walk starts at this group, so adding it to itself is caught too. If A holds B,
    // B.addGroup(A) meets A and fails; a cycle would keep MixVoice climbing for ever.
    for (GroupState* ancestor = state_; ancestor; ancestor = ancestor->parent)
        if (ancestor == child)
            return FMOD_ERR_INVALID_PARAM; // would make a cycle
    child->parent = state_;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release()
{
    Lock lock(AudioLock());
    SystemState* system = state_->system;
    GroupState* state = state_;
    if (state == system->master)
        return FMOD_ERR_INVALID_HANDLE;
    // Child groups and voices move to the master, not to this group's parent, so the volumes in
    // between no longer apply to them. It has to happen before the erase, which frees the state
    // they point at.
    for (auto& group : system->groups)
        if (group->parent == state)
            group->parent = system->master;
    for (Voice& voice : system->voices)
        if (voice.group == state)
            voice.group = system->master;
    auto& groups = system->groups;
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [state](const std::unique_ptr<GroupState>& g) { return g.get() == state; }),
                 groups.end());
    return FMOD_OK;
}
}

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    // There is no default case, so a compiler that checks enum switches can point out a result
    // code missing here. A value outside the enum falls through to the last return.
    switch (result)
    {
    case FMOD_OK: return "The call succeeded.";
    case FMOD_ERR_CHANNEL_ALLOC: return "No channel could be found to play the sound on.";
    case FMOD_ERR_FILE_BAD: return "The sound file could not be read or decoded.";
    case FMOD_ERR_FILE_NOTFOUND: return "The sound file does not exist or cannot be opened.";
    case FMOD_ERR_FORMAT: return "The file holds no audio in a format that can be decoded.";
    case FMOD_ERR_INITIALIZED: return "The sound system is initialised already.";
    case FMOD_ERR_INTERNAL: return "The sound system failed internally.";
    case FMOD_ERR_INVALID_FLOAT: return "A number passed in is not finite.";
    case FMOD_ERR_INVALID_HANDLE: return "The channel or object is not known to the sound system (any more).";
    case FMOD_ERR_INVALID_PARAM: return "A parameter passed in is out of range or null.";
    case FMOD_ERR_MEMORY: return "Out of memory.";
    case FMOD_ERR_NEEDSSOFTWARE: return "The operation needs a software-mixed sound.";
    case FMOD_ERR_OUTPUT_INIT: return "The audio output device could not be opened.";
    case FMOD_ERR_UNINITIALIZED: return "The sound system is not initialised.";
    case FMOD_ERR_UNSUPPORTED: return "The operation is not supported.";
    case FMOD_RESULT_COUNT: break;
    }
    return "Unknown sound system error.";
}

void AudioMixSystem(FMOD::System* system, float* out, unsigned int frames)
{
    // MixInto only adds, so the block must start as silence; out holds two floats per frame. A
    // null system leaves it silent.
    std::memset(out, 0, sizeof(float) * 2 * frames);
    if (!system)
        return;
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    system->state_->MixInto(out, frames);
}

int AudioSystemVoicesPlaying(FMOD::System* system)
{
    if (!system)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(AudioLock());
    int count = 0;
    // Paused voices count as well; before init the list is empty and the answer is 0.
    for (const FMOD::Voice& voice : system->state_->voices)
        count += voice.active ? 1 : 0;
    return count;
}
