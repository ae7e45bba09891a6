// The enemies of the levels and the respawn point.
//
// teEnemy is the ordinary enemy character: a teActor whose life component is taken by shots.
// The hit that brings its health to the threshold is a kill: a player source earns 1000 points
// and every kill drops a soul (a falling RingItem of kind 0) where the enemy stands. The enemy is
// removed by its life component at its next update, not by the hit. The enemy spawner builds
// enemies from their description files (registry name "Enemy"); a touch of a tube or platform
// (group 20) removes one, level geometry (group 31) lands it.
//
// teWallEnemy sits on a wall with a turning gun (teWallEnemy::teWallGun, owned, not a world
// entity) that sweeps and fires the wall beam every 1 / fire rate seconds of sweeping, holding
// still for a second after each shot.
//
// teBlackEnemy is a black hole: a heavy sensor circle (group 21) that drifts right at 2 units per
// second, follows the player's height, pulls bodies ahead of it back toward itself and sends the
// player to the respawn point when it catches up.
//
// teRespawnPoint is one position for the whole run ((0, 0, 0) at start, never reset), set by the
// checkpoint triggers and used by the death triggers and the black hole.
#pragma once

#include <cstdint>
#include <string>

#include "Vexil/Entities/Actor.h"

class teMesh;
class teRigidBody;

class teEnemy : public teActor
{
public:
    /// The actor's construction.
    teEnemy();

    /// Life -= amount (relative, clamped at 0). A kill, once per enemy: the health of the last
    /// per-frame update minus every hit since then reaches the threshold. On a kill a player
    /// source gets AddScore(1000, 1) and a soul is dropped at the enemy's (x, y). Nothing without
    /// a life component. Safe inside a contact report.
    void Damage(int32_t value, Entity* source, float amount) override;
    /// Group 31: lands (airborne off). Group 1: the hit sound. Group 20: removes itself.
    void OnCollision(const teCollisionInfo& info) override;
    /// The actor's update; the hits of the frame are then forgotten by the kill test.
    void Update(float dt) override;

    /// Whether a kill has been counted.
    bool IsKilled() const { return m_killed != 0; }

    /// Drops a soul at (x, y): a RingItem of kind 0, scale 0.45, the evil soul mesh, added to the
    /// active world as ET_GENERAL. Returns it (owned by the world), or null without a world.
    static Entity* DropSoul(float x, float y);

protected:
    uint8_t m_killed = 0;       ///< set by the killing hit; never cleared
    float m_frameDamage = 0.f;  ///< hits since the last update
};

class teWallEnemy : public teEnemy
{
public:
    class teWallGun;

    /// No gun until Build.
    teWallEnemy();
    /// Deletes the gun.
    ~teWallEnemy() override;

    /// A wall enemy does not react to contacts.
    void OnCollision(const teCollisionInfo& info) override;
    /// World matrix; the gun goes to the enemy's position and is updated; then the actor update.
    void Update(float dt) override;
    /// The gun, then the entity's components.
    void Render() override;
    /// The body mesh becomes a model child; the gun is made from its mesh description, placed at
    /// the enemy, given its scale, turned to (0, pi/2, 0) and given the fire rate (shots per
    /// second). The object factory passes the wall_body and wall_gun descriptions and 0.5.
    virtual void Build(const std::wstring& bodyMesh, const std::wstring& gunMesh, float fireRate);

    teWallGun* GetGun() const { return m_gun; }

private:
    teWallGun* m_gun = nullptr; ///< owned; not in any world
};

class teWallEnemy::teWallGun : public Entity
{
public:
    /// The mesh loaded from the description becomes its model child; fire rate 0, shot clock 0,
    /// cooldown 1.
    explicit teWallGun(const std::wstring& meshDescription);

    /// While the cooldown is below 0 the gun turns about z (0.0031415878 rad a frame) and its
    /// shot clock runs; the cooldown falls by dt. With a fire rate above 0, a shot clock past
    /// 1 / rate fires and holds the gun for 1 s. dt in seconds.
    void Update(float dt) override;
    /// A wall beam from the gun into the active world.
    virtual void Fire();
    /// Shots per second; 0 or less never fires.
    virtual void SetFireRate(float rate) { m_fireRate = rate; }

    teMesh* GetMesh() const { return m_mesh; }
    float GetFireRate() const { return m_fireRate; }
    float GetShotClock() const { return m_shotClock; }
    float GetCooldown() const { return m_cooldown; }

private:
    teMesh* m_mesh = nullptr; ///< owned by the model component
    float m_fireRate = 0.f;
    float m_shotClock = 0.f;
    float m_cooldown = 1.f;
};

class teBlackEnemy : public Entity
{
public:
    /// The pull never grows beyond that of a body this far ahead (units).
    static constexpr float MinPullDistance = 1.f;

    /// Radius 0, no player, no body.
    teBlackEnemy();

    /// Group 0 becomes the player it follows; a non-static body ahead (greater x) is pulled back
    /// with (-37.5 x radius x mass / dx, 0), dx at least MinPullDistance.
    void OnCollision(const teCollisionInfo& info) override;
    /// Follows the player's height, drifts right at 2 units per second, respawns a player it has
    /// caught up with; then the world matrix and the components.
    void Update(float dt) override;
    virtual void SetRadius(float radius) { m_radius = radius; }
    virtual float GetRadius() const { return m_radius; }
    /// The sensor circle (radius, density 1e7, group 21, mask 0 1 2 3 20 24, no gravity, never
    /// turns) at the entity's position, and the black hole's particle system, in the active
    /// world. The object factory calls SetRadius(55) first.
    virtual void BuildBody();
    /// With a player: the body's y := the player's y.
    virtual void FollowPlayerHeight();
    /// x momentum := mass x 2, y momentum := 0; wakes the body.
    virtual void Drift();
    virtual void Idle() {}

    Entity* GetPlayer() const { return m_player; }
    teRigidBody* GetBody() const { return m_body; }

private:
    float m_radius = 0.f;
    int m_playerId = -1;          ///< the player's id; looked up each time (the player may go)
    Entity* m_player = nullptr;   ///< borrowed; refreshed from m_playerId every update
    teRigidBody* m_body = nullptr; ///< borrowed from the physics component
};

class teRespawnPoint
{
public:
    /// The point := the entity's position.
    static void SetFromEntity(Entity* entity);
    /// The entity's body position (x, y) and its position copy (x, y, z) := the point; the
    /// momentum stays. Nothing for an entity without a body.
    static void MoveEntity(Entity* entity);
    static D3DXVECTOR3 Get();
    /// For a new run (tests): the point := p.
    static void Set(const D3DXVECTOR3& p);
};
