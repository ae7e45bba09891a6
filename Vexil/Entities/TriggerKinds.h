// The simple trigger volumes of a level (all baseTrigger, see BaseTrigger.h). "Once" kinds act on
// their first contact only and stay in the world afterwards.
//
// - teBombTriggerStart / teBombTriggerEnd: start or stop a bomb spawner on every contact.
// - teBounceBackTrigger: changes the player's velocity by Impulse on every contact (a wall that
//   throws the player back); made by name as "BounceBackTrigger".
// - teCheckpointTrigger: once, the respawn point := the toucher's position.
// - teFlagTrigger: once, inverts an outside bool.
// - teGravityTrigger: on every contact the force (g.x, -Strength x g.y) at the toucher's body
//   (g: the physics world's gravity; not scaled by mass).
// - teIBCreateAndShowTrigger: once, shows an instruction card.
// - teMagneticTrigger: holds the tank ball (form 1) in a field; W and S move it up and down.
// - teDeathTrigger: sends the player, when its group equals Value, to the respawn point.
// - teSlowMoTrigger: the first passage of the player slows time to TimeScale and holds the HUD
//   until the player leaves.
// - teSoundTrigger: once, plays a sound effect.
// - teGhostDoorTrigger: lets the player through once; half a second after it left, a
//   bounce-back wall closes the way.
#pragma once

#include <string>

#include "Platform/D3DX9/Math.h"
#include "Vexil/Entities/BaseTrigger.h"

class teBombSpawner;
class teRigidBody;

class teBombTriggerStart : public baseTrigger
{
public:
    /// spawner is borrowed.
    explicit teBombTriggerStart(teBombSpawner* spawner) : m_spawner(spawner) {}
    void OnCollision(const teCollisionInfo& info) override;

private:
    teBombSpawner* m_spawner;
};

class teBombTriggerEnd : public baseTrigger
{
public:
    explicit teBombTriggerEnd(teBombSpawner* spawner) : m_spawner(spawner) {}
    void OnCollision(const teCollisionInfo& info) override;

private:
    teBombSpawner* m_spawner;
};

class teBounceBackTrigger : public baseTrigger
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    virtual void SetImpulse(const D3DXVECTOR2& impulse) { m_impulse = impulse; }
    virtual D3DXVECTOR2 GetImpulse() const { return m_impulse; }
    /// A "ParticleSystemWall" at (x, y - Height, z), added to the active world and attached.
    virtual void AddWallEffect();

private:
    D3DXVECTOR2 m_impulse{0.f, 0.f};
};

class teCheckpointTrigger : public baseTrigger
{
public:
    void OnCollision(const teCollisionInfo& info) override;
};

class teFlagTrigger : public baseTrigger
{
public:
    /// flag is borrowed and must outlive the trigger.
    explicit teFlagTrigger(bool* flag) : m_flag(flag) {}
    void OnCollision(const teCollisionInfo& info) override;

private:
    bool* m_flag;
};

class teGravityTrigger : public baseTrigger
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    virtual void SetStrength(float strength) { m_strength = strength; }
    virtual float GetStrength() const { return m_strength; }

private:
    float m_strength = 0.f;
};

class teIBCreateAndShowTrigger : public baseTrigger
{
public:
    /// The texture path is copied.
    teIBCreateAndShowTrigger(const std::wstring& texture, float x, float y, float width, float height,
                             float showTime);
    void OnCollision(const teCollisionInfo& info) override;
    /// The card made by the first contact (in the world), or null.
    Entity* GetBoard() const { return m_board; }
    const std::wstring& GetTexture() const { return m_texture; }

private:
    Entity* m_board = nullptr; ///< borrowed: the world owns it
    std::wstring m_texture;
    float m_x, m_y, m_cardWidth, m_cardHeight, m_showTime;
};

class teMagneticTrigger : public baseTrigger
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    /// Touched clear but Inside set (and not exited): OnExit; then Touched := false; base update.
    void Update(float dt) override;
    /// Touched, Inside := false; the held body's gravity back on.
    void OnExit() override;
    virtual void SetForce(const D3DXVECTOR2& force) { m_force = force; }
    D3DXVECTOR2 GetForce() const { return m_force; }
    teRigidBody* GetHeldBody() const { return m_heldBody; }

private:
    D3DXVECTOR2 m_force{0.f, 0.f};
    teRigidBody* m_heldBody = nullptr; ///< borrowed
};

class teDeathTrigger : public baseTrigger
{
public:
    void OnCollision(const teCollisionInfo& info) override;
};

class teSlowMoTrigger : public baseTrigger
{
public:
    /// Still slowing (the player never left): the HUD's hold is cleared and the time scale reset.
    ~teSlowMoTrigger() override;
    void OnCollision(const teCollisionInfo& info) override;
    void Update(float dt) override;
    /// Once: the HUD's hold toggled back and the time scale reset to 1.
    void OnExit() override;
    virtual void SetTimeScale(float scale) { m_timeScale = scale; }
    virtual float GetTimeScale() const { return m_timeScale; }
    /// True between the player's entering and leaving.
    bool IsSlowing() const { return m_slowing; }

private:
    float m_timeScale = 0.f;
    bool m_slowing = false;
};

class teSoundTrigger : public baseTrigger
{
public:
    /// The sound path is copied.
    explicit teSoundTrigger(const std::wstring& sound) : m_sound(sound) {}
    void OnCollision(const teCollisionInfo& info) override;
    bool HasPlayed() const { return m_played; }
    const std::wstring& GetSound() const { return m_sound; }

private:
    std::wstring m_sound;
    bool m_played = false;
};

class teGhostDoorTrigger : public baseTrigger
{
public:
    /// Asks the active world to remove the door it made, then the base's.
    void DeleteComponents() override;
    void OnCollision(const teCollisionInfo& info) override;
    /// Exit handling; after the exit counts Delay down and then makes the door.
    void Update(float dt) override;
    /// Once: Exited := true.
    void OnExit() override;
    virtual void SetImpulse(const D3DXVECTOR2& impulse) { m_impulse = impulse; }
    /// The bounce-back wall, or -1 before it was made.
    int GetDoorId() const { return m_doorId; }

private:
    void MakeDoor();

    D3DXVECTOR2 m_impulse{0.f, 0.f};
    int m_doorId = -1;
    float m_delay = 0.5f;
    bool m_doorMade = false;
};
