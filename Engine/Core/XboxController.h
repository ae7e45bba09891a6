// One game pad read through XInput: buttons with held and pressed-this-frame states, both sticks
// with their dead zones, both triggers, and timed vibration. InputManager owns the four pads and
// refreshes them once per frame; every query answers from that frame's reading.
#pragma once

#include <atomic>
#include <bitset>

#include "Engine/Core/Timer.h"
#include "Platform/D3DX9/Math.h"
#include "Platform/Input/XInput.h"

class teXboxController
{
public:
    /// Number of pad buttons (TEX_DPAD_UP 0 to TEX_Y 13).
    static constexpr int kButtonCount = 14;

    /// Reads the pad once; index 0..3.
    explicit teXboxController(DWORD index);

    /// Reads the pad's state. True when a pad answers; otherwise everything reads as released and
    /// centred and the pad counts as disconnected.
    bool Poll();
    /// Whether the pad answered at the last Poll. Any thread (a player built on the background
    /// loader picks its aim by it).
    bool IsConnected() const { return m_connected.load(std::memory_order_relaxed) != 0; }

    /// True only in the frame in which the button (a TEX_ number) went down; false for numbers
    /// outside 0..13.
    bool IsButtonPressed(int button) const;
    /// True while the button is held; false for numbers outside 0..13.
    bool IsButtonDown(int button) const;

    /// The stick as (x, y, 1): x right, y up, each -1..1 and 0 inside the dead zone (7849 raw units
    /// left, 8689 right). Borrowed; valid as long as the pad.
    const D3DXVECTOR3* GetLeftStick() const { return &m_leftStick; }
    const D3DXVECTOR3* GetRightStick() const { return &m_rightStick; }
    /// 0 up to the raw threshold of 30, then rising linearly to 1 at full pull.
    float GetLeftTrigger() const { return m_leftTrigger; }
    float GetRightTrigger() const { return m_rightTrigger; }

    /// Runs the motors for duration seconds at the given percents (clamped to 0..100); the
    /// record is sent at once and InputManager::Update stops both motors once the time is up.
    void Vibrate(float duration, float rightPercent, float leftPercent);

private:
    friend class InputManager;

    /// The stick and trigger values of the current raw state.
    void UpdateAxes();
    /// The button sets of the current raw state.
    void UpdateButtons();
    /// Stops the motors once the vibration's time is up (sent again every frame after that).
    void UpdateVibration();
    void ClearReadings();

    XINPUT_VIBRATION m_vibration = {};
    teTimer m_vibrationTimer;
    float m_vibrationDuration = 0.f; ///< seconds
    std::atomic<BYTE> m_connected{0};
    DWORD m_lastResult = ERROR_DEVICE_NOT_CONNECTED; ///< of the last XInputGetState
    DWORD m_index;
    XINPUT_STATE m_state = {};
    std::bitset<kButtonCount> m_pressed; ///< went down this frame
    std::bitset<kButtonCount> m_down;    ///< held now
    std::bitset<kButtonCount> m_seen;    ///< was already down
    D3DXVECTOR3 m_leftStick = {0.f, 0.f, 1.f};
    D3DXVECTOR3 m_rightStick = {0.f, 0.f, 1.f};
    float m_leftTrigger = 0.f;
    float m_rightTrigger = 0.f;
};
