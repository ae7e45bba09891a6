// The DirectSound 8 subset that plays a video's sound track: one device and looping PCM16 buffers
// (at most 2 channels, any rate) that the caller writes ahead of the play cursor. The buffers are
// mixed by the same output as FMOD (Platform/Audio/Mixer.h), resampled to its rate. Buffers are
// never lost here, so Lock never answers DSERR_BUFFERLOST and Restore always succeeds.
#pragma once

#include "Platform/Win32/Types.h"

typedef struct HWND__* HWND;
typedef const GUID* LPCGUID;

#define WAVE_FORMAT_PCM 1

struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;

struct DSBUFFERDESC
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u

#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

#define DS_OK S_OK
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064L)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032L)
#define DSERR_NODRIVER ((HRESULT)0x88780078L)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096L)

struct DirectSoundBufferState;
struct DirectSoundState;

class IDirectSoundBuffer8
{
public:
    ULONG AddRef();
    /// The last reference stops and frees the buffer.
    ULONG Release();
    /// Pointers into the buffer for bytes bytes from offset (or from the write cursor, or the whole
    /// buffer, by the flags); the second part is set when the range wraps past the end (else null
    /// and 0). Write only ahead of the play cursor.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                 DWORD flags);
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2);
    /// Starts at the current position; DSBPLAY_LOOPING wraps at the end, else it stops there.
    HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags);
    /// Stops; the position stays.
    HRESULT Stop();
    /// Byte offsets: the play cursor (the next byte mixed) and the write cursor (the first byte
    /// safe to write: 10 ms past the play cursor while playing, the play cursor when stopped).
    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor);
    /// Byte offset; rounded down to a whole frame.
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT Restore();

    DirectSoundBufferState* state_; ///< owned
};
typedef IDirectSoundBuffer8 IDirectSoundBuffer;
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER;
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER8;

class IDirectSound8
{
public:
    ULONG AddRef();
    /// The last reference stops the device's buffers and closes its output; buffers still
    /// referenced stay valid objects but play no more.
    ULONG Release();
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    /// A PCM 16-bit buffer of 1 or 2 channels, silent, stopped at position 0.
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer);

    DirectSoundState* state_; ///< owned
};
typedef IDirectSound8* LPDIRECTSOUND8;

/// Opens the default device (device must be null). DSERR_NODRIVER when there is no audio output.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, void* outer);
