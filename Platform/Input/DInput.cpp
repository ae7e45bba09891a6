// DirectInput 8 objects over the input backend.
#include "Platform/Input/DInput.h"

#include <cstring>

#include "Platform/Input/InputBackend.h"
#include "Platform/Input/SdlInput.h"
#include "Platform/Win32/Window.h"

// Implements the DirectInput 8 keyboard and mouse by polling: each GetDeviceState call asks the
// active input backend for the current state and adds the taps and wheel movement collected
// elsewhere. DirectInput8Create makes the root object, whose CreateDevice picks the device kind by
// GUID. A device then needs SetDataFormat before Acquire, and Acquire before GetDeviceState;
// format and cooperative level can change only while it is not acquired. With DISCL_FOREGROUND,
// losing focus is noticed at the next Acquire or GetDeviceState, which drops the acquisition, so
// the caller has to acquire again.
const GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 0, sizeof(DIMOUSESTATE)};

// The keyboard and mouse GUIDs above differ only in Data1 (ending in 61 and 60), so CreateDevice
// tells them apart at the first comparison.
bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// --- Devices ----------------------------------------------------------------------------------

IDirectInputDevice8W::IDirectInputDevice8W(Kind kind) : m_kind(kind) {}

ULONG IDirectInputDevice8W::AddRef() { return ++m_references; }

ULONG IDirectInputDevice8W::Release()
{
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectInputDevice8W::SetDataFormat(LPCDIDATAFORMAT format)
{
    if (m_acquired)
        return DIERR_ACQUIRED;
    if (!format)
        return DIERR_INVALIDPARAM;
    // Only the total size is compared, 256 bytes for a keyboard; the rest of the format is not
    // looked at.
    const DWORD expected = m_kind == Kind::Keyboard ? c_dfDIKeyboard.dwDataSize : c_dfDIMouse.dwDataSize;
    if (format->dwDataSize != expected)
        return DIERR_INVALIDPARAM;
    // The pointer is kept, not a copy, so the caller's format must outlive its use by the device.
    m_format = format;
    return DI_OK;
}

HRESULT IDirectInputDevice8W::SetCooperativeLevel(HWND window, DWORD flags)
{
    if (m_acquired)
        return DIERR_ACQUIRED;
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    const bool background = (flags & DISCL_BACKGROUND) != 0;
    // Each pair needs exactly one flag. DISCL_EXCLUSIVE | DISCL_FOREGROUND passes; DISCL_EXCLUSIVE
    // alone fails, since foreground and background are then both false and so equal.
    if (exclusive == nonExclusive || foreground == background)
        return DIERR_INVALIDPARAM;
    m_window = window;
    m_cooperativeFlags = flags;
    return DI_OK;
}

HRESULT IDirectInputDevice8W::Acquire()
{
    if (!m_format)
        return DIERR_INVALIDPARAM;
    const InputBackend& backend = InputActiveBackend();
    // Focus is tested before the already-acquired case, so a repeated Acquire without focus
    // reports the loss instead of DI_NOEFFECT.
    if ((m_cooperativeFlags & DISCL_FOREGROUND) && !backend.hasFocus())
    {
        m_acquired = false;
        return DIERR_OTHERAPPHASPRIO;
    }
    // Returning here keeps a redundant Acquire from discarding input that is still waiting to be
    // read.
    if (m_acquired)
        return DI_NOEFFECT;
    m_acquired = true;
    // Movement and presses made while the device was not acquired are not reported.
    if (m_kind == Kind::Mouse)
    {
        backend.dropMouseMotion();
        InputTakeWheel();
        InputDropMouseTaps();
    }
    else
        InputDropKeyTaps();
    return DI_OK;
}

HRESULT IDirectInputDevice8W::Unacquire()
{
    if (!m_acquired)
        return DI_NOEFFECT;
    m_acquired = false;
    return DI_OK;
}

HRESULT IDirectInputDevice8W::GetDeviceState(DWORD size, LPVOID data)
{
    if (!data)
        return DIERR_INVALIDPARAM;
    if (!m_acquired)
        return DIERR_NOTACQUIRED;
    const InputBackend& backend = InputActiveBackend();
    if ((m_cooperativeFlags & DISCL_FOREGROUND) && !backend.hasFocus())
    {
        m_acquired = false;
        return DIERR_INPUTLOST;
    }
    // m_format is set here because Acquire refuses to succeed without it. The match also
    // guarantees that the buffer holds the full 256 bytes or DIMOUSESTATE cleared below.
    if (size != m_format->dwDataSize)
        return DIERR_INVALIDPARAM;

    if (m_kind == Kind::Keyboard)
    {
        BYTE* keys = static_cast<BYTE*>(data);
        std::memset(keys, 0, 256);
        backend.readKeys(keys);
        InputTakeKeyTaps(keys);
    }
    else
    {
        DIMOUSESTATE* mouse = static_cast<DIMOUSESTATE*>(data);
        std::memset(mouse, 0, sizeof(*mouse));
        backend.readMouse(mouse);
        InputTakeMouseTaps(mouse->rgbButtons);
        // Assigned after readMouse, so the collected wheel movement replaces anything the backend
        // put in lZ.
        mouse->lZ = InputTakeWheel();
    }
    return DI_OK;
}

// --- The DirectInput object ---------------------------------------------------------------------

ULONG IDirectInput8W::AddRef() { return ++m_references; }

ULONG IDirectInput8W::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectInput8W::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* device, void* outer)
{
    if (!device)
        return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer)
        return DIERR_INVALIDPARAM;
    // An unknown GUID leaves the caller's pointer null, as it was cleared above.
    if (guid == GUID_SysKeyboard)
        *device = new IDirectInputDevice8W(IDirectInputDevice8W::Kind::Keyboard);
    else if (guid == GUID_SysMouse)
        *device = new IDirectInputDevice8W(IDirectInputDevice8W::Kind::Mouse);
    else
        return DIERR_DEVICENOTREG;
    return DI_OK;
}

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, void* outer)
{
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DIERR_INVALIDPARAM;
    // Only an exact version match gets through: lower values are reported as old, higher ones as
    // beta.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (iid != IID_IDirectInput8W)
        return DIERR_NOINTERFACE;
    // Tested after the arguments, so bad arguments keep their own error codes, and before the
    // observer is registered or anything is allocated.
    if (InputTestCreateFails())
        return DIERR_GENERIC;
    // The wheel and controller hot-plugging come from the message pump's SDL events; one
    // observer serves every DirectInput object of the process.
    static const int observer = WinAddEventObserver(DInputHandleSdlEvent);
    (void)observer;
    *out = new IDirectInput8W();
    return DI_OK;
}
