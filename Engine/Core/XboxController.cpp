#include "Engine/Core/XboxController.h"

namespace
{
/// XInput's button bits in pad-button order: ascending, without 0x0400 and 0x0800.
const WORD kButtonBits[teXboxController::kButtonCount] = {
    XINPUT_GAMEPAD_DPAD_UP,        XINPUT_GAMEPAD_DPAD_DOWN,      XINPUT_GAMEPAD_DPAD_LEFT,
    XINPUT_GAMEPAD_DPAD_RIGHT,     XINPUT_GAMEPAD_START,          XINPUT_GAMEPAD_BACK,
    XINPUT_GAMEPAD_LEFT_THUMB,     XINPUT_GAMEPAD_RIGHT_THUMB,    XINPUT_GAMEPAD_LEFT_SHOULDER,
    XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_A,              XINPUT_GAMEPAD_B,
    XINPUT_GAMEPAD_X,              XINPUT_GAMEPAD_Y,
};

// Stick scaling, per axis. Outside the dead zone d the value runs linearly from 0 at the zone's
// edge to 1 at 32767 and to -1 at -32768: (v - d) / (32767 - d) and (v + d) / (32768 - d), the
// negative side folded into one multiply-add. Single-precision constants.
struct StickScale
{
    int deadZone;          ///< raw units
    float positiveFactor;  ///< 1 / (32767 - deadZone)
    float negativeFactor;  ///< 1 / (32768 - deadZone)
    float negativeAddend;  ///< deadZone * negativeFactor
};

const StickScale kLeftStick = {XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE, 4.0131632e-05f, 4.0130020e-05f, 0.31498054f};
const StickScale kRightStick = {XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE, 4.1531690e-05f, 4.1529966e-05f, 0.36085385f};

/// Trigger scaling: 0 up to the threshold, then 1 / 225 per raw unit.
const float kTriggerFactor = 0.0044444446f;

/// Durations at or below this (seconds) never stop the motors on their own.
const float kVibrationEpsilon = 0.000488758f;

float ScaleAxis(SHORT value, const StickScale& scale)
{
    if (value > scale.deadZone)
        return static_cast<float>(value - scale.deadZone) * scale.positiveFactor;
    if (value < -scale.deadZone)
        return static_cast<float>(value) * scale.negativeFactor + scale.negativeAddend;
    return 0.f;
}

float ScaleTrigger(BYTE value)
{
    if (value > XINPUT_GAMEPAD_TRIGGER_THRESHOLD)
        return static_cast<float>(value - XINPUT_GAMEPAD_TRIGGER_THRESHOLD) * kTriggerFactor;
    return 0.f;
}

/// 0..100; a percent that is not a number (scripts can pass one) counts as 0.
float ClampPercent(float percent)
{
    if (percent > 100.f)
        return 100.f;
    if (percent >= 0.f)
        return percent;
    return 0.f;
}

WORD MotorSpeed(float percent)
{
    const float scaled = percent * 0.01f * 65535.f;
    return static_cast<WORD>(scaled);
}

bool IsButtonNumber(int button) { return button >= 0 && button < teXboxController::kButtonCount; }
} // namespace

teXboxController::teXboxController(DWORD index) : m_index(index)
{
    Poll();
    m_vibrationDuration = 0.f;
}

void teXboxController::ClearReadings()
{
    m_state = XINPUT_STATE{};
    m_pressed.reset();
    m_down.reset();
    m_seen.reset();
    m_leftStick = D3DXVECTOR3(0.f, 0.f, 1.f);
    m_rightStick = D3DXVECTOR3(0.f, 0.f, 1.f);
    m_leftTrigger = 0.f;
    m_rightTrigger = 0.f;
}

bool teXboxController::Poll()
{
    m_lastResult = XInputGetState(m_index, &m_state);
    if (m_lastResult == ERROR_SUCCESS)
    {
        m_connected = 1;
        return true;
    }
    ClearReadings();
    m_connected = 0;
    return false;
}

bool teXboxController::IsButtonPressed(int button) const
{
    return IsButtonNumber(button) && m_pressed.test(static_cast<size_t>(button));
}

bool teXboxController::IsButtonDown(int button) const
{
    return IsButtonNumber(button) && m_down.test(static_cast<size_t>(button));
}

void teXboxController::UpdateAxes()
{
    const XINPUT_GAMEPAD& pad = m_state.Gamepad;
    m_leftStick.x = ScaleAxis(pad.sThumbLX, kLeftStick);
    m_leftStick.y = ScaleAxis(pad.sThumbLY, kLeftStick);
    m_rightStick.x = ScaleAxis(pad.sThumbRX, kRightStick);
    m_rightStick.y = ScaleAxis(pad.sThumbRY, kRightStick);
    m_leftTrigger = ScaleTrigger(pad.bLeftTrigger);
    m_rightTrigger = ScaleTrigger(pad.bRightTrigger);
}

void teXboxController::UpdateButtons()
{
    for (size_t n = 0; n < static_cast<size_t>(kButtonCount); ++n)
    {
        if (m_state.Gamepad.wButtons & kButtonBits[n])
        {
            m_down.set(n);
            m_pressed.set(n, !m_seen.test(n));
            m_seen.set(n);
        }
        else
        {
            m_down.reset(n);
            m_pressed.reset(n);
            m_seen.reset(n);
        }
    }
}

void teXboxController::UpdateVibration()
{
    if (m_vibrationDuration > kVibrationEpsilon && m_vibrationTimer.GetElapsedSeconds() > m_vibrationDuration)
    {
        m_vibration.wLeftMotorSpeed = 0;
        m_vibration.wRightMotorSpeed = 0;
        XInputSetState(m_index, &m_vibration);
        m_vibrationTimer.Stop();
    }
}

void teXboxController::Vibrate(float duration, float rightPercent, float leftPercent)
{
    m_vibration.wLeftMotorSpeed = MotorSpeed(ClampPercent(leftPercent));
    m_vibration.wRightMotorSpeed = MotorSpeed(ClampPercent(rightPercent));
    m_vibrationDuration = duration;
    XInputSetState(m_index, &m_vibration);
    m_vibrationTimer.Reset();
    m_vibrationTimer.Start();
}
