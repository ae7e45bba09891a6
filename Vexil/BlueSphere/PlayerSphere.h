// The green ball of the sphere-grid bonus level. It runs by itself over the 32 x 32 cell floor at
// 12.5 units a second, cell by cell; a turn asked with the arrow keys happens at the next cell
// centre and is eased over half a second, during which it waits. Space jumps, springs throw it
// higher; in the air it passes over the items. A bumper makes it run backwards until up arrow
// (or another bumper) sets it right. It carries its own follow camera, which sits behind it and
// 30 degrees down, turning with it.
//
// Directions: 1 = +y, -1 = -y, 2 = +x, 3 = -x. The world owns the ball and its camera; the level
// (BlueSphereLevel) borrows them.
#pragma once

#include <cstdint>

#include "Vexil/BlueSphere/Sphere.h"

class BlueSphereLevel;
class teBasicCamera;

class PlayerSphere : public Sphere
{
public:
    static constexpr float CellSize = 5.f;
    static constexpr float TurnSeconds = 0.5f;

    /// Speed 12.5, direction +y, nothing queued, not running, turning, jumping or reversed; every
    /// other value 0.
    PlayerSphere();

    /// LoadBall without a level (the ball has no section).
    void Load(BlueSphereSection*) override { LoadBall(nullptr); }
    /// The mesh, the solid body at cell (12, 0), four green lights and the camera (added to the
    /// active world's cameras); the ball added to the world as a general entity.
    void LoadBall(BlueSphereLevel* level);

    /// Only while running: right or left arrow queue a turn (left wins in one frame; a queued
    /// turn takes no other), up arrow ends a reversal, space jumps.
    void HandleInput();
    /// A turn (2 right, 3 left) for the next cell centre, as the arrow keys ask it; nothing while
    /// one is queued.
    void QueueTurn(int turn)
    {
        if (m_queuedTurn == 0 && (turn == 2 || turn == 3))
            m_queuedTurn = turn;
    }
    /// Unless in the air: jump.wav and a jump of that vertical speed.
    void SpringJump(float speed);
    /// Running: advance, and the jump's fall; then the drawn position, lights and camera.
    void Update(float dt) override;
    /// One step along the direction, never past the cell centre; at the centre the cell changes
    /// and a queued turn starts.
    void Advance(float dt);
    /// Eases the yaw during a turn and places the camera.
    void UpdateCamera(float dt);
    /// A bumper's touch.
    void FlipReversed() { m_reversed = m_reversed ? 0 : 1; }

    void SetRunning(bool on) { m_running = on ? 1 : 0; }
    bool IsRunning() const { return m_running != 0; }
    bool IsTurning() const { return m_turning != 0; }
    bool IsJumping() const { return m_jumping != 0; }
    bool IsReversed() const { return m_reversed != 0; }
    int GetDirection() const { return m_direction; }
    int GetQueuedTurn() const { return m_queuedTurn; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    float GetMoved() const { return m_moved; }
    float GetHeight() const { return m_height; }
    float GetYaw() const { return m_yaw; }
    teBasicCamera* GetCamera() const { return m_camera; }
    char GetCellCharacter() const override { return 'P'; }

private:
    int m_column = 12;
    int m_row = 0;
    uint8_t m_running = 0;
    uint8_t m_turning = 0;
    float m_speed = 12.5f;
    int m_direction = 1;
    int m_queuedTurn = 0;
    float m_turnTime = 0.f;
    float m_moved = 0.f;
    float m_targetYaw = 0.f;
    float m_yaw = 0.f;
    uint8_t m_reversed = 0;
    float m_verticalSpeed = 0.f;
    float m_height = 0.f;
    uint8_t m_jumping = 0;
    teBasicCamera* m_camera = nullptr; ///< owned by the world's camera list
    BlueSphereLevel* m_level = nullptr;
};
