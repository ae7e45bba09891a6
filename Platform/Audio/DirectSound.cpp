/*
 * Mixes PCM16 buffers into the shared audio output as floats, resampling each to FMOD_MIX_RATE.
 * DirectSoundCreate8 registers a device as an audio source, CreateSoundBuffer adds buffers to its
 * list, and MixInto adds the playing ones to the output block. The caller fills a buffer through
 * Lock, which hands out pointers straight into the memory being mixed, and steers by the cursors.
 * AudioLock() guards the buffer list, the reference counts and the play positions. Each interface
 * object lives inside its state struct, so freeing the state frees the object too.
 */
#include "Platform/Audio/DirectSound.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Audio/FMOD.h"
#include "Platform/Audio/Output.h"

namespace
{
using AudioGuard = std::lock_guard<std::recursive_mutex>;
// How far the write cursor runs ahead of the play cursor, in seconds.
constexpr double kWriteLead = 0.010;
}

// The caller's interface pointer is the address of object, so this struct must stay at one heap
// address until the last Release deletes it.
struct DirectSoundBufferState
{
    IDirectSoundBuffer8 object;
    DirectSoundState* device = nullptr; ///< borrowed; null once the device is gone
    ULONG references = 1;
    std::vector<BYTE> data;
    int channels = 1;
    DWORD rate = 0;
    DWORD blockAlign = 2;
    bool playing = false;
    bool looping = false;
    double frame = 0.0; ///< play position in source frames, with the fraction
};

struct DirectSoundState : public AudioSource
{
    IDirectSound8 object;
    ULONG references = 1;
    std::vector<DirectSoundBufferState*> buffers; ///< borrowed; each removes itself when freed

    void MixInto(float* out, unsigned int frames) override;
};

namespace
{
// Reads a little-endian 16-bit sample and scales it to -1.0 up to just below 1.0: the bytes 00 80
// give -32768 and so -1.0. The caller keeps frame and channel within the data.
float SampleAt(const DirectSoundBufferState& buffer, size_t frame, int channel)
{
    const BYTE* bytes = buffer.data.data() + frame * buffer.blockAlign + channel * 2;
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)) / 32768.0f;
}

// A buffer mixes by linear interpolation between neighbouring source frames; the neighbour past
// the end is the first frame when looping.
void MixBuffer(DirectSoundBufferState& buffer, float* out, unsigned int frames)
{
    const size_t count = buffer.data.size() / buffer.blockAlign;
    // Source frames per output frame. A buffer at half FMOD_MIX_RATE gets 0.5, so from position 0
    // every second output frame falls midway between two source frames.
    const double step = static_cast<double>(buffer.rate) / FMOD_MIX_RATE;
    for (unsigned int i = 0; i < frames && buffer.playing; ++i)
    {
        size_t index = static_cast<size_t>(buffer.frame);
        double fraction = buffer.frame - static_cast<double>(index);
        size_t next = index + 1 < count ? index + 1 : (buffer.looping ? 0 : index);
        for (int c = 0; c < 2; ++c)
        {
            int source = buffer.channels == 1 ? 0 : c;
            float a = SampleAt(buffer, index, source);
            float b = SampleAt(buffer, next, source);
            out[2 * i + c] += a + static_cast<float>(fraction) * (b - a);
        }
        buffer.frame += step;
        // The position must be below count before the next SampleAt. With 4 looping frames, 3.5
        // plus a step of 10 is 13.5, which fmod brings to 1.5; subtracting count once would leave
        // 9.5.
        if (buffer.frame >= static_cast<double>(count))
        {
            if (buffer.looping) // a step may be longer than the whole buffer
                buffer.frame = std::fmod(buffer.frame, static_cast<double>(count));
            else
            {
                buffer.frame = 0.0;
                buffer.playing = false;
            }
        }
    }
}

// Drops the fraction so that the cursor lies on a frame boundary: frame 10.75 with a blockAlign of
// 4 gives byte 40.
DWORD PlayCursor(const DirectSoundBufferState& buffer)
{
    return static_cast<DWORD>(buffer.frame) * buffer.blockAlign;
}
}

void DirectSoundState::MixInto(float* out, unsigned int frames)
{
    for (DirectSoundBufferState* buffer : buffers)
        if (buffer->playing)
            MixBuffer(*buffer, out, frames);
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, void* outer)
{
    if (!directSound || device || outer)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    auto state = std::make_unique<DirectSoundState>();
    state->object.state_ = state.get();
    if (!AudioOutputOpen(state.get()))
        return DSERR_NODRIVER;
    *directSound = &state.release()->object;
    return DS_OK;
}

ULONG IDirectSound8::AddRef()
{
    AudioGuard lock(AudioLock());
    return ++state_->references;
}

ULONG IDirectSound8::Release()
{
    // state_ is copied because this object is part of the state that is deleted below.
    DirectSoundState* state = state_;
    {
        AudioGuard lock(AudioLock());
        if (--state->references > 0)
            return state->references;
        for (DirectSoundBufferState* buffer : state->buffers)
        {
            // Buffers may outlive the device. Clearing their device pointer keeps their later
            // Release away from the freed list and makes Play answer DSERR_NODRIVER.
            buffer->playing = false;
            buffer->device = nullptr;
        }
        state->buffers.clear();
    }
    AudioOutputClose(state);
    delete state;
    return 0;
}

HRESULT IDirectSound8::SetCooperativeLevel(HWND window, DWORD level)
{
    return level == DSSCL_NORMAL || level == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT IDirectSound8::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!desc || outer || !desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.wBitsPerSample != 16 || format.nChannels < 1 ||
        format.nChannels > 2 || format.nSamplesPerSec < 100 || format.nSamplesPerSec > 200000 ||
        format.nBlockAlign != format.nChannels * 2)
        return DSERR_BADFORMAT;
    // Whole frames only, and at least one, since MixBuffer divides the size by blockAlign and
    // reads a frame before it checks for the end.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes % format.nBlockAlign != 0)
        return DSERR_INVALIDPARAM;
    auto state = std::make_unique<DirectSoundBufferState>();
    state->object.state_ = state.get();
    state->channels = format.nChannels;
    state->rate = format.nSamplesPerSec;
    state->blockAlign = format.nBlockAlign;
    state->data.assign(desc->dwBufferBytes, 0);
    state->device = state_;
    AudioGuard lock(AudioLock());
    state_->buffers.push_back(state.get());
    *buffer = &state.release()->object;
    return DS_OK;
}

ULONG IDirectSoundBuffer8::AddRef()
{
    AudioGuard lock(AudioLock());
    return ++state_->references;
}

ULONG IDirectSoundBuffer8::Release()
{
    AudioGuard lock(AudioLock());
    if (--state_->references > 0)
        return state_->references;
    // The buffer leaves the device's list before it is deleted, or MixInto would follow a dangling
    // pointer.
    if (state_->device)
    {
        auto& buffers = state_->device->buffers;
        buffers.erase(std::remove(buffers.begin(), buffers.end(), state_), buffers.end());
    }
    delete state_;
    return 0;
}

HRESULT IDirectSoundBuffer8::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                                  LPDWORD bytes2, DWORD flags)
{
    if (!audio1 || !bytes1)
        return DSERR_INVALIDPARAM;
    AudioGuard lock(AudioLock());
    const DWORD size = static_cast<DWORD>(state_->data.size());
    // The write cursor replaces the offset passed in. GetCurrentPosition takes AudioLock() again,
    // which works because the mutex is recursive.
    if (flags & DSBLOCK_FROMWRITECURSOR)
    {
        DWORD play = 0;
        GetCurrentPosition(&play, &offset);
    }
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A range past the end is split: 300 bytes from offset 900 of 1000 give 100 at the end and 200
    // from the start.
    DWORD first = std::min(bytes, size - offset);
    *audio1 = state_->data.data() + offset;
    *bytes1 = first;
    if (first < bytes && (!audio2 || !bytes2))
        return DSERR_INVALIDPARAM;
    if (audio2)
        *audio2 = first < bytes ? state_->data.data() : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    return DS_OK;
}

// The data was already written in place, so this only checks that both parts lie inside the
// buffer; a null part must have a count of 0.
HRESULT IDirectSoundBuffer8::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2)
{
    AudioGuard lock(AudioLock());
    BYTE* begin = state_->data.data();
    BYTE* end = begin + state_->data.size();
    auto inside = [&](LPVOID p, DWORD n) {
        BYTE* b = static_cast<BYTE*>(p);
        return !p ? n == 0 : (b >= begin && b + n <= end);
    };
    return inside(audio1, bytes1) && inside(audio2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT IDirectSoundBuffer8::Play(DWORD reserved1, DWORD priority, DWORD flags)
{
    if (reserved1 != 0)
        return DSERR_INVALIDPARAM;
    AudioGuard lock(AudioLock());
    if (!state_->device)
        return DSERR_NODRIVER;
    state_->playing = true;
    state_->looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer8::Stop()
{
    AudioGuard lock(AudioLock());
    state_->playing = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer8::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor)
{
    AudioGuard lock(AudioLock());
    const DWORD size = static_cast<DWORD>(state_->data.size());
    DWORD play = PlayCursor(*state_);
    DWORD lead = 0;
    if (state_->playing)
    {
        // At 22050 Hz stereo, 10 ms is 220 whole frames or 880 bytes. The cap of one frame less
        // than the buffer keeps the write cursor from running round past the play cursor in a
        // short buffer.
        lead = static_cast<DWORD>(state_->rate * kWriteLead) * state_->blockAlign;
        lead = std::min(lead, size - state_->blockAlign);
    }
    if (playCursor)
        *playCursor = play;
    if (writeCursor)
        *writeCursor = (play + lead) % size;
    return DS_OK;
}

HRESULT IDirectSoundBuffer8::SetCurrentPosition(DWORD position)
{
    AudioGuard lock(AudioLock());
    if (position >= state_->data.size())
        return DSERR_INVALIDPARAM;
    state_->frame = static_cast<double>(position / state_->blockAlign);
    return DS_OK;
}

HRESULT IDirectSoundBuffer8::Restore()
{
    return DS_OK;
}
