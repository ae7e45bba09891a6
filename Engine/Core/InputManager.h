// The frame's picture of the keyboard, the mouse and the four game pads.
//
// GameCore creates the one InputManager at start-up, opens the keyboard and the mouse on the game
// window (CreateDevice), calls Update once at the start of every frame and ReleaseDevices at
// shut-down. Every query in between answers from the state that frame's Update captured, so all
// callers of one frame see the same input. Keys are DirectInput scan codes (the TEK_ values of
// Engine/Core/InputCodes.h), mouse buttons 0 to 3 (left, right, middle, back), pads 0 to 3.
//
// A key, mouse button or pad button runs up -> pressed (the one frame in which it went down,
// together with down) -> down (held) -> up. One pressed and released between two frames still
// runs pressed (with down) in the next frame and up in the one after, and one released and
// pressed again between two frames reads up for one frame and pressed in the next: the input
// layer keeps the presses it saw between reads. While the game window is in the background the keyboard and the
// mouse read as untouched.
//
// Codes outside the tables (scripts can pass any number) read as up; they never index past the
// arrays. Main thread only.
#pragma once

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/XboxController.h"
#include "Platform/Input/DInput.h"

class InputManager
{
public:
    /// Number of pads (TXCI_CONTROLLER_1 to TXCI_CONTROLLER_4).
    static constexpr int kControllerCount = 4;

    /// Creates DirectInput and the four pads (each read once). When DirectInput cannot be created
    /// it shows "DirectInput8Create failed!" titled "Fatal Error" and ends the process with -1.
    explicit InputManager(HINSTANCE instance);
    /// Releases whatever ReleaseDevices has not.
    ~InputManager();

    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    /// kind TEID_KEYBOARD opens the keyboard on the window (not acquired yet), TEID_MOUSE the
    /// mouse (acquired at once); both non-exclusive and foreground. A device that exists is not
    /// opened again; other kinds do nothing.
    void CreateDevice(HWND window, int kind);

    /// Captures this frame's keyboard, mouse and pads, and stops timed pad vibrations. Once per
    /// frame, before any query.
    void Update();

    /// Whether the key is down this frame; TEK_ANY: whether any key is.
    bool IsKeyDown(int code) const;
    /// Whether the key went down this frame; TEK_ANY: whether any key did.
    bool IsKeyPressed(int code) const;

    /// Whether mouse button 0..3 is down this frame.
    bool IsMouseButtonDown(int button) const;
    /// Whether mouse button 0..3 went down this frame.
    bool IsMouseButtonPressed(int button) const;

    /// This frame's mouse movement in DirectInput's relative units: pixels on x and y (y grows
    /// downward), 120 per notch on the wheel (positive away from the user). 0 without movement.
    float GetMouseDeltaX() const { return m_deltaX; }
    float GetMouseDeltaY() const { return m_deltaY; }
    float GetMouseDeltaZ() const { return m_deltaZ; }

    /// Pad index 0..3; a higher index gives pad 3, a negative one pad 0. Borrowed; null after
    /// ReleaseDevices.
    teXboxController* GetController(int index) const;

    /// Unacquires and releases the keyboard and the mouse, releases DirectInput and deletes the
    /// pads. At shut-down; the manager answers as if nothing were touched afterwards.
    void ReleaseDevices();

private:
    void UpdateKeyboard();
    void UpdateMouse();
    void ClearKeyboard();
    void ClearMouse();
    bool AnyKeyBit(const BYTE* keys) const;

    mutable unsigned m_scanIndex = 0; ///< position of the last key scan
    HINSTANCE m_instance;
    LPDIRECTINPUT8W m_directInput = nullptr;   ///< owned reference
    LPDIRECTINPUTDEVICE8W m_keyboard = nullptr; ///< owned reference
    LPDIRECTINPUTDEVICE8W m_mouse = nullptr;    ///< owned reference
    BYTE m_mouseHeld[4] = {};
    BYTE m_mousePressed[4] = {};
    BYTE m_keys[256] = {};
    BYTE m_keysHeld[256] = {};
    BYTE m_keysPressed[256] = {};
    DIMOUSESTATE m_mouseState = {};
    float m_deltaX = 0.f;
    float m_deltaY = 0.f;
    float m_deltaZ = 0.f;
    teXboxController* m_controllers[kControllerCount] = {}; ///< owned
};
