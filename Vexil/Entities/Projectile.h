// Projectiles: every shot in the game. A teAction makes a shot by its registry name, hands it
// its owner and aim callback (SetOwnerAndAim) and calls Fire, which puts it into the active
// world: a ball with a body and a velocity, or a beam that ray-casts at once. What a shot does on
// impact depends on its kind and on the collision group of what it hits:
//
//   group 0 (the player)     -1 life (base rule)          group 21 (black hole)  nothing
//   group 29 (pick-ups)      nothing                      any other              -10 life
//   group 2 (enemies)        the player's shot calls Damage(enemy, shooter, 10) instead
//
// Kinds: "PlayerProjectile" and "BeamProjectile" (the player's two weapons), "BoxyProjectile"
// (ice), "FlameProjectile" (fire) and "DarknessProjectile" (the enemies' lead-aimed balls) and
// teBeamProjectile_2 (the wall gun's beam, made directly). A shot whose Fire stops early (no aim,
// code teAimHold) is deleted by its caller through teFireProjectile; shots are never saved.
#pragma once

#include "Engine/Scene/Entity.h"
#include "Vexil/Entities/Action.h"

class ParticleSystem;

class teProjectile : public Entity
{
public:
    /// No owner, no aim, damage 0, reset transform.
    teProjectile();

    void SetOwnerAndAim(Entity* owner, teAimCallback aim);
    /// Places the shot in the world; the base does nothing. Returns whether the shot entered the
    /// active world (a beam enters before it aims), so the caller knows who owns it.
    virtual bool Fire(Entity* owner, Entity* target);
    /// The base hit rule (see the banner); the shot stays.
    void OnCollision(const teCollisionInfo& info) override;
    /// Components, then the world matrix.
    void Update(float dt) override;
    /// Shots are never saved.
    void Save(teFileIO&) override {}
    void Load(teFileIO&) override {}

    Entity* GetOwner() const { return m_owner; }
    teAimCallback GetAim() const { return m_aim; }
    float GetDamage() const { return m_damage; }

protected:
    /// -10 life to anything but groups 0, 21 and 29; -1 to the player (group 0).
    static void ApplyBaseHit(const teCollisionInfo& info);
    /// Queues this shot's removal from the active world, once.
    void RemoveSelf();
    /// A particle system of that registry name at the point, living that many seconds, added to
    /// the active world; null when the name is unknown or there is no world.
    static ParticleSystem* SpawnEffect(const char* name, const D3DXVECTOR3& at, float lifetime);

    Entity* m_owner = nullptr; ///< borrowed
    teAimCallback m_aim = nullptr;
    float m_damage = 0.f;
    uint8_t m_removed = 0; ///< set once the removal is queued; never cleared
};

/// The player's shot: a fast ball (group 1) that damages enemies for the player's score.
class tePlayerProjectile : public teProjectile
{
public:
    tePlayerProjectile();
    bool Fire(Entity* owner, Entity* target) override;
    void OnCollision(const teCollisionInfo& info) override;
    Entity* GetShooter() const { return m_shooter; }

private:
    Entity* m_shooter = nullptr; ///< borrowed
};

/// The player's beam: an instant ray cast of 40 units.
class teBeamProjectile : public teProjectile
{
public:
    teBeamProjectile();
    bool Fire(Entity* owner, Entity* target) override;

protected:
    /// The ray from start to end: the effect, the damage and the beam system attached to holder.
    void CastBeam(const D3DXVECTOR3& start, const D3DXVECTOR3& end, Entity* holder);
};

/// The wall gun's beam: along the gun's negative x axis; Fire does nothing.
class teBeamProjectile_2 : public teBeamProjectile
{
public:
    bool Fire(Entity*, Entity*) override { return false; }
    /// Adds itself to the active world and fires from the gun. Returns false without a world.
    bool FireFrom(Entity* gun);
};

/// The enemies' balls: lead-aimed at their target, 60 units/s, group 3, removed on impact with
/// an explosion.
class teBallProjectile : public teProjectile
{
public:
    bool Fire(Entity* owner, Entity* target) override;
    void OnCollision(const teCollisionInfo& info) override;

protected:
    enum Kind
    {
        KindIce,
        KindFire,
        KindDarkness,
    };
    explicit teBallProjectile(Kind kind);
    Kind m_kind;
};

class teBoxyProjectile : public teBallProjectile
{
public:
    teBoxyProjectile() : teBallProjectile(KindIce) {}
};
class teFlameProjectile : public teBallProjectile
{
public:
    teFlameProjectile() : teBallProjectile(KindFire) {}
};
class teDarknessProjectile : public teBallProjectile
{
public:
    teDarknessProjectile() : teBallProjectile(KindDarkness) {}
};

/// The angle (radians) at which a shot of the speed meets the target's body, from the shooter's
/// body, with a uniform random spread of +-spread degrees (the game's shared generator). Both
/// need bodies; without one the angle is 0.
float teLeadAim(Entity* target, Entity* shooter, float speed, float spread);

/// Fires a freshly made shot: when it did not enter the world it is deleted here. Returns
/// whether it flies.
bool teFireProjectile(teProjectile* shot, Entity* owner, Entity* target);

/// Registers the projectile kinds with the entity registry.
void vxRegisterProjectileEntities();
