// teAction: the movement-and-shooting ability of one character - how fast it may run, how hard
// it accelerates and jumps, which projectile it fires, how often, where it aims and which sound a
// shot makes. An action lives in its owner's action component (teActionComponent), which ticks it
// every frame through the calls vxInstallActionCalls hands the engine; the gameplay controller
// calls Move, Jump and Shoot on the player's, the enemies' brains fire through theirs.
//
// The aim callbacks tell a shot where to go: each writes a direction (x, y, 0; not normalised)
// and a code, teAimFire or teAimHold. The projectile's Fire calls the one it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/D3DX9/Math.h"

class Entity;

/// Aim codes: fire the shot, or do not.
constexpr int teAimFire = 5;
constexpr int teAimHold = 6;

/// (result direction, shooter, target, out code).
using teAimCallback = void (*)(D3DXVECTOR3* direction, Entity* shooter, Entity* target, int* code);

/// The mouse cursor (last mouse-move position) projected onto the plane z = 0 through the
/// renderer's current camera, minus the shooter's position; always teAimFire. Without a camera,
/// window or renderer the direction is (1, 0, 0).
void teAimAtMouse(D3DXVECTOR3* direction, Entity* shooter, Entity* target, int* code);
/// The target body's position minus the shooter body's position (physics components); always
/// teAimFire. Without both bodies the direction is (0, 0, 0).
void teAimAtTarget(D3DXVECTOR3* direction, Entity* shooter, Entity* target, int* code);
/// The right stick of pad 0; teAimFire when x^2 + y^2 > 0.0004887581, else teAimHold (also
/// without a pad).
void teAimWithPad(D3DXVECTOR3* direction, Entity* shooter, Entity* target, int* code);

class teAction
{
public:
    /// Max speed 50, accelerations 12, jump impulse 15, move and jump off, fire rate 0 (never
    /// fires), no target, no projectile type, no aim, no sound.
    explicit teAction(Entity* owner);
    virtual ~teAction() = default;
    teAction(const teAction&) = delete;
    teAction& operator=(const teAction&) = delete;

    /// SinceShot += dt; LastDt := dt.
    virtual void Update(float dt);

    void SetMaxSpeed(float speed) { m_maxSpeed = speed; }
    /// Both sides.
    void SetAcceleration(float a) { m_leftAcceleration = m_rightAcceleration = a; }
    void SetLeftAcceleration(float a) { m_leftAcceleration = a; }
    void SetRightAcceleration(float a) { m_rightAcceleration = a; }
    void SetJumpImpulse(float impulse) { m_jumpImpulse = impulse; }
    /// Shots per second; 0 or less never fires.
    void SetFireRate(float rate) { m_fireRate = rate; }
    /// Switch Move / Jump on (there is no way back).
    void EnableMove() { m_moveEnabled = 1; }
    void EnableJump() { m_jumpEnabled = 1; }
    /// Stored; nothing reads them.
    void SetSpareFlag(uint8_t value) { m_spareFlag = value; }
    void SetSpareByte(uint8_t value) { m_spareByte = value; }
    /// Handed to the aim callback; borrowed.
    void SetTarget(Entity* target) { m_target = target; }
    /// The projectile's entity registry name and the aim callback. An empty name is asserted and
    /// stored anyway.
    void ShootWhat(const std::string& projectileType, teAimCallback aim);
    /// The shot sound (switches it on).
    void SetSound(const std::wstring& path);

    /// Accelerates the owner's body left or right (bullet time: by the unscaled frame time),
    /// then cuts its x velocity to +-MaxSpeed. Nothing unless move is on and there is a body.
    void Move(bool left);
    /// Adds JumpImpulse to the vertical velocity and sets the owner airborne. Nothing unless
    /// jump is on, there is a body, and the owner is a teActor on the ground.
    void Jump();
    /// Fires when more than 1 / FireRate seconds have passed since the last shot: restarts the
    /// interval, makes the projectile by name, gives it owner and aim and fires it at the target;
    /// plays the sound unless in bullet time. The value is not used.
    void Shoot(float value = 0.f);

    Entity* GetOwner() const { return m_owner; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    float GetLeftAcceleration() const { return m_leftAcceleration; }
    float GetRightAcceleration() const { return m_rightAcceleration; }
    float GetJumpImpulse() const { return m_jumpImpulse; }
    float GetFireRate() const { return m_fireRate; }
    bool IsMoveEnabled() const { return m_moveEnabled != 0; }
    bool IsJumpEnabled() const { return m_jumpEnabled != 0; }
    Entity* GetTarget() const { return m_target; }
    const std::string& GetProjectileType() const { return m_projectileType; }
    teAimCallback GetAim() const { return m_aim; }
    float GetSinceShot() const { return m_sinceShot; }
    float GetLastDt() const { return m_lastDt; }
    const std::wstring& GetSoundPath() const { return m_soundPath; }
    bool IsSoundOn() const { return m_soundOn != 0; }

    /// Actions come from the pooled memory (the action component deletes them).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

private:
    Entity* m_owner;
    float m_maxSpeed = 50.f;
    float m_leftAcceleration = 12.f;
    float m_rightAcceleration = 12.f;
    float m_jumpImpulse = 15.f;
    uint8_t m_jumpEnabled = 0;
    uint8_t m_moveEnabled = 0;
    uint8_t m_spareFlag = 0;
    uint8_t m_spareByte = 0;
    float m_fireRate = 0.f;
    Entity* m_target = nullptr;
    std::string m_projectileType;
    teAimCallback m_aim = nullptr;
    float m_sinceShot = 0.f;
    float m_lastDt = 0.f;
    std::wstring m_soundPath;
    uint8_t m_soundOn = 0;
};

/// The action of the owner's action component when it holds exactly one, else null.
teAction* teGetAction(Entity* owner);

/// Hands the engine's action component the calls that tick, fire and delete teActions.
void vxInstallActionCalls();

/// Whether the HUD's bullet time is on (false without a HUD).
bool vxIsBulletTimeActive();
/// GameCore's measured frame time, or 0 without one.
float vxGetUnscaledFrameTime();
