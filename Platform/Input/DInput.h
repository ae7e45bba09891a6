// The DirectInput 8 subset the engine reads the keyboard and the mouse through, over SDL2.
//
// The engine sees the keyboard as DirectInput's 256-byte array indexed by DIK scan codes (bit 7
// set while a key is down) and the mouse as a DIMOUSESTATE of relative movement since the last
// read plus four button bytes. SDL's scancodes are mapped to DIK codes, SDL's relative motion is
// summed between reads and the wheel counts 120 per notch, as Windows reports it.
//
// Foreground cooperative level: while no window of the program has the keyboard focus, Acquire
// fails with DIERR_OTHERAPPHASPRIO and an acquired device reads DIERR_INPUTLOST, so keys and
// buttons read as released in the background.
//
// Mouse-wheel movement arrives only as SDL events: the first DirectInput8Create registers
// DInputHandleSdlEvent (Platform/Input/SdlInput.h) as an observer of the Win32 message pump
// (WinAddEventObserver), which hands it every SDL event it takes. Keys, buttons and motion are
// polled from SDL's own state, which the same pump keeps current; the key-down and button-down
// events are noted as well, so that a key or button pressed and released between two reads
// still reads as down in the next read (and as up in the one after), and one released and
// pressed again between two reads reads as up once and then down.
#pragma once

#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/Types.h"

#define DIRECTINPUT_VERSION 0x0800

// Result codes (HRESULTs, Windows' values).
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_GENERIC E_FAIL
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015L)
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154L)
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047EL)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481L)

// Cooperative-level flags: exactly one of EXCLUSIVE/NONEXCLUSIVE and one of FOREGROUND/BACKGROUND.
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

extern const GUID IID_IDirectInput8W;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

/// A device data format. Only the two standard formats exist here; dwDataSize is the size of the
/// record GetDeviceState fills.
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDataSize;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

/// The 256-byte keyboard array.
extern const DIDATAFORMAT c_dfDIKeyboard;
/// DIMOUSESTATE: relative axes and four buttons.
extern const DIDATAFORMAT c_dfDIMouse;

/// The mouse as c_dfDIMouse reads it: movement since the last read (pixels on x and y, 120 per
/// wheel notch on z; y grows downward, z grows when the wheel turns away from the user) and the
/// left, right, middle and back (first extra) buttons, bit 7 set while down.
struct DIMOUSESTATE
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

class IDirectInputDevice8W;
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8W;
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8;
typedef IDirectInputDevice8W IDirectInputDevice8;

/// A keyboard or a mouse. Reference counted; Release frees it at zero.
class IDirectInputDevice8W
{
public:
    ULONG AddRef();
    ULONG Release();

    /// Must be c_dfDIKeyboard for the keyboard and c_dfDIMouse for the mouse (else
    /// DIERR_INVALIDPARAM); DIERR_ACQUIRED while acquired.
    HRESULT SetDataFormat(LPCDIDATAFORMAT format);
    /// flags: DISCL_ values (DIERR_INVALIDPARAM unless exactly one of each pair is set). The
    /// window is kept but not checked: whether the program has the focus decides. Not while
    /// acquired (DIERR_ACQUIRED).
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    /// DI_OK, DI_NOEFFECT when already acquired, DIERR_OTHERAPPHASPRIO for a foreground device
    /// while the program has no focus, DIERR_INVALIDPARAM before SetDataFormat.
    HRESULT Acquire();
    /// DI_OK, or DI_NOEFFECT when not acquired.
    HRESULT Unacquire();
    /// Fills size bytes (the format's record size) with the device's state. The mouse's movement
    /// is taken: the next read reports only what moved since. DIERR_NOTACQUIRED when not acquired,
    /// DIERR_INPUTLOST when focus went away (the device is then unacquired).
    HRESULT GetDeviceState(DWORD size, LPVOID data);

    /// Platform use: DirectInput creates devices.
    enum class Kind
    {
        Keyboard,
        Mouse
    };
    explicit IDirectInputDevice8W(Kind kind);

private:
    ~IDirectInputDevice8W() = default;

    Kind m_kind;
    ULONG m_references = 1;
    const DIDATAFORMAT* m_format = nullptr;
    DWORD m_cooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    HWND m_window = nullptr;
    bool m_acquired = false;
};

class IDirectInput8W;
typedef IDirectInput8W* LPDIRECTINPUT8W;
typedef IDirectInput8W* LPDIRECTINPUT8;
typedef IDirectInput8W IDirectInput8;

/// The DirectInput object. Reference counted; Release frees it at zero.
class IDirectInput8W
{
public:
    ULONG AddRef();
    ULONG Release();

    /// guid: GUID_SysKeyboard or GUID_SysMouse (else DIERR_DEVICENOTREG). outer must be null.
    /// The new device has one reference, owned by the caller.
    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* device, void* outer);

    IDirectInput8W() = default;

private:
    ~IDirectInput8W() = default;

    ULONG m_references = 1;
};

/// Creates the DirectInput object. version must be DIRECTINPUT_VERSION and iid IID_IDirectInput8W;
/// outer must be null. *out receives an object with one reference, owned by the caller, or null on
/// failure.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, void* outer);
