/*
 * Turns DirectInput devices and game pads into a per-frame snapshot that the queries read. Update
 * reads each device, and ApplyEdge compares the new state with the held bits of the previous frame
 * to find fresh presses. The devices are opened by CreateDevice after construction; until then
 * their arrays stay zero and read as untouched. A failed read clears the device's state, which
 * also forgets what was held.
 */
#include "Engine/Core/InputManager.h"

#include <cstdlib>
#include <cstring>

#include "Platform/Win32/MessageBox.h"

namespace
{
const BYTE kDownBit = 0x80;
const int kKeyCount = 256;
const int kMouseButtonCount = 4;

/// One frame of the edge rule for a key or button: held marks "down since an earlier frame",
/// pressed "went down in this frame".
void ApplyEdge(bool down, BYTE& held, BYTE& pressed)
{
    // Over four frames of down, down, down, up, pressed is set in the first only, and held from
    // the first to the third. Each pair must be passed exactly once per frame, since a second call
    // would already end the press.
    if (!down)
    {
        held = 0;
        pressed = 0;
    }
    else if (held & kDownBit)
    {
        pressed = 0;
    }
    else
    {
        held |= kDownBit;
        pressed |= kDownBit;
    }
}

// Zero is excluded because it is TEK_ANY, which the key queries handle before they get here.
bool IsKeyCode(int code) { return code > 0 && code < kKeyCount; }
bool IsMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }
} // namespace

InputManager::InputManager(HINSTANCE instance) : m_instance(instance)
{
    // DirectInput8Create writes through an untyped pointer, so the result lands in a local and is
    // cast afterwards.
    LPVOID directInput = nullptr;
    if (FAILED(DirectInput8Create(m_instance, DIRECTINPUT_VERSION, IID_IDirectInput8W, &directInput, nullptr)))
    {
        MessageBoxW(nullptr, L"DirectInput8Create failed!", L"Fatal Error", MB_ICONWARNING);
        std::exit(-1);
    }
    m_directInput = static_cast<LPDIRECTINPUT8W>(directInput);
    for (int index = 0; index < kControllerCount; ++index)
        m_controllers[index] = new teXboxController(static_cast<DWORD>(index));
}

InputManager::~InputManager() { ReleaseDevices(); }

void InputManager::CreateDevice(HWND window, int kind)
{
    if (!m_directInput)
        return;
    // Foreground access means Windows takes the devices away when the window loses focus, which is
    // why the updates acquire them again each frame.
    const DWORD cooperation = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    if (kind == TEID_KEYBOARD && !m_keyboard)
    {
        if (FAILED(m_directInput->CreateDevice(GUID_SysKeyboard, &m_keyboard, nullptr)))
            return;
        // DirectInput needs the data format before a device can be acquired, so both settings come
        // before any Acquire.
        m_keyboard->SetDataFormat(&c_dfDIKeyboard);
        m_keyboard->SetCooperativeLevel(window, cooperation);
    }
    else if (kind == TEID_MOUSE && !m_mouse)
    {
        if (FAILED(m_directInput->CreateDevice(GUID_SysMouse, &m_mouse, nullptr)))
            return;
        m_mouse->SetDataFormat(&c_dfDIMouse);
        m_mouse->SetCooperativeLevel(window, cooperation);
        m_mouse->Acquire();
    }
}

void InputManager::Update()
{
    UpdateKeyboard();
    UpdateMouse();
    // Every pad is refreshed, so pads plugged in after start-up answer and their vibrations stop.
    for (teXboxController* pad : m_controllers)
    {
        // A pad that does not answer is skipped for this frame, and so is its vibration update.
        if (!pad || !pad->Poll())
            continue;
        pad->UpdateAxes();
        pad->UpdateButtons();
        pad->UpdateVibration();
    }
}

void InputManager::ClearKeyboard()
{
    std::memset(m_keys, 0, sizeof(m_keys));
    std::memset(m_keysHeld, 0, sizeof(m_keysHeld));
    std::memset(m_keysPressed, 0, sizeof(m_keysPressed));
}

void InputManager::UpdateKeyboard()
{
    if (!m_keyboard)
        return;
    // Acquiring a device that is already acquired counts as success, so calling this each frame is
    // harmless. After a failure all keys read as up, and a key still held when access returns
    // counts as a new press.
    if (FAILED(m_keyboard->Acquire()))
    {
        ClearKeyboard();
        return;
    }
    // No return here: the loop then runs over zeroed arrays and leaves them zero.
    if (FAILED(m_keyboard->GetDeviceState(sizeof(m_keys), m_keys)))
        ClearKeyboard();
    for (m_scanIndex = 0; m_scanIndex < kKeyCount; ++m_scanIndex)
    {
        const bool down = (m_keys[m_scanIndex] & kDownBit) != 0;
        if (!down)
            m_keys[m_scanIndex] = 0;
        ApplyEdge(down, m_keysHeld[m_scanIndex], m_keysPressed[m_scanIndex]);
    }
}

void InputManager::ClearMouse()
{
    std::memset(m_mouseHeld, 0, sizeof(m_mouseHeld));
    std::memset(m_mousePressed, 0, sizeof(m_mousePressed));
    // IsMouseButtonDown reads this raw state directly, so clearing only the held and pressed
    // arrays would leave buttons down.
    m_mouseState = DIMOUSESTATE{};
    m_deltaX = 0.f;
    m_deltaY = 0.f;
    m_deltaZ = 0.f;
}

void InputManager::UpdateMouse()
{
    if (!m_mouse)
        return;
    // A mouse that cannot be read (the window is in the background) reads as still, with every
    // button up: the last frame's movement must not repeat frame after frame.
    if (FAILED(m_mouse->Acquire()) || FAILED(m_mouse->GetDeviceState(sizeof(m_mouseState), &m_mouseState)))
    {
        ClearMouse();
        return;
    }
    // The mouse format reports relative axes, so these are the movement since the last read, not a
    // position.
    m_deltaX = static_cast<float>(m_mouseState.lX);
    m_deltaY = static_cast<float>(m_mouseState.lY);
    m_deltaZ = static_cast<float>(m_mouseState.lZ);
    for (int button = 0; button < kMouseButtonCount; ++button)
        ApplyEdge((m_mouseState.rgbButtons[button] & kDownBit) != 0, m_mouseHeld[button], m_mousePressed[button]);
}

// Uses the member m_scanIndex as its counter, so even this const query writes to the object; it
// stops at the first key found.
bool InputManager::AnyKeyBit(const BYTE* keys) const
{
    for (m_scanIndex = 0; m_scanIndex < kKeyCount; ++m_scanIndex)
        if (keys[m_scanIndex] & kDownBit)
            return true;
    return false;
}

bool InputManager::IsKeyDown(int code) const
{
    if (code == TEK_ANY)
        return AnyKeyBit(m_keys);
    return IsKeyCode(code) && (m_keys[code] & kDownBit) != 0;
}

bool InputManager::IsKeyPressed(int code) const
{
    if (code == TEK_ANY)
        return AnyKeyBit(m_keysPressed);
    return IsKeyCode(code) && (m_keysPressed[code] & kDownBit) != 0;
}

bool InputManager::IsMouseButtonDown(int button) const
{
    return IsMouseButton(button) && (m_mouseState.rgbButtons[button] & kDownBit) != 0;
}

bool InputManager::IsMouseButtonPressed(int button) const
{
    return IsMouseButton(button) && (m_mousePressed[button] & kDownBit) != 0;
}

teXboxController* InputManager::GetController(int index) const
{
    if (index < 0)
        index = 0;
    if (index >= kControllerCount)
        index = kControllerCount - 1;
    // The index is in range by now, but the entry is null once ReleaseDevices has run.
    return m_controllers[index];
}

void InputManager::ReleaseDevices()
{
    if (m_keyboard)
    {
        m_keyboard->Unacquire();
        SAFE_RELEASE(m_keyboard);
    }
    if (m_mouse)
    {
        m_mouse->Unacquire();
        SAFE_RELEASE(m_mouse);
    }
    SAFE_RELEASE(m_directInput);
    // Taken by reference so that the array entry itself becomes null; the destructor's later call
    // then deletes nothing twice.
    for (teXboxController*& pad : m_controllers)
    {
        delete pad;
        pad = nullptr;
    }
    // Without this, queries made after the release would keep answering from the last captured
    // frame.
    ClearKeyboard();
    ClearMouse();
}
