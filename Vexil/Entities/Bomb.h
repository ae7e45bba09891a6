// Bombs, the bomb spawner and the shock wave.
//
// A Bomb is a falling box (group 25) with a golden light. Landing on the player costs the player
// 10 life and explodes it; touching level geometry (group 31) explodes it; other contacts do
// nothing. An explosion happens once: the body stops meeting anything at once (the physics
// component goes at the bomb's next update, never inside the contact report), the ice explosion
// effect and one of four sounds play, and the bomb is gone 0.35 s later.
//
// teBombSpawner drops a bomb every Interval seconds from 20 units above the entity it follows,
// up to 40 units to either side, while its start trigger has switched it on. Its countdown keeps
// running where it stopped when switched off and on again.
//
// teNuke is the shock wave of the tank ball's ground pound: a circle (group 19) that grows by 50
// units a second for half a second and pushes enemies, enemy shots and loose geometry away from
// the player with 1000 x inverse mass / distance^2 (the distance at least MinDistance), taking
// 10 life from what it touches on every step.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"

class tePhysicsComponent;
class teShapeSphere;

class Bomb : public Entity
{
public:
    /// live: stored (the spawner passes 0; an explosion sets it 0). The mesh child, the light and a box body (half extents, density
    /// 6, group 25, meets the player and geometry) at (x, y, z) in the active world.
    Bomb(int live, const std::wstring& meshDescription, float halfWidth, float halfHeight, float x,
         float y, float z);

    /// Before the explosion only: group 0: -10 life to the toucher, then Explode; group 31:
    /// Explode.
    void OnCollision(const teCollisionInfo& info) override;
    /// Drops the physics component of an exploded bomb; world matrix; components.
    void Update(float dt) override;
    /// Once: the effect, the sound, a 0.35 s life, live := 0; the body is turned off.
    virtual void Explode();

    int GetLive() const { return m_live; }
    bool HasExploded() const { return m_exploded != 0; }
    /// How often the bomb exploded (0 or 1).
    int GetExplosionCount() const { return m_explosions; }

private:
    int32_t m_live;
    int32_t m_explosions = 0;
    uint8_t m_exploded = 0; ///< set by the explosion; never cleared
    uint8_t m_dropBody = 0; ///< the physics component goes at the next update
};

class teBombSpawner : public Entity
{
public:
    /// Off; interval and countdown 0; follows nothing.
    teBombSpawner();

    /// Off: nothing. Counting: countdown -= dt. Otherwise: countdown := interval and a bomb.
    void Update(float dt) override;
    /// Interval and countdown := seconds.
    virtual void SetInterval(float seconds)
    {
        m_interval = seconds;
        m_countdown = seconds;
    }
    virtual void Start() { m_on = 1; }
    virtual void Stop() { m_on = 0; }
    /// The entity above which bombs fall (borrowed; followed by id).
    void SetFollowed(Entity* entity);
    /// One bomb above the followed entity, falling at 30 units per second; returns it (owned by
    /// the world) or null without a followed entity or world.
    Bomb* DropBomb();

    bool IsOn() const { return m_on != 0; }
    float GetCountdown() const { return m_countdown; }
    float GetInterval() const { return m_interval; }

private:
    uint8_t m_on = 0;
    float m_interval = 0.f;
    float m_countdown = 0.f;
    int m_followedId = -1;
};

class teNuke : public Entity
{
public:
    /// The push never grows beyond that at this distance (units).
    static constexpr float MinDistance = 1.f;

    /// Timer 0.5 s, radius 1.
    teNuke();

    /// Remembers the player and adds the circle (radius 1, density 50, group 19, meets groups 2,
    /// 3 and 31, never turns) at (player x, player y + 0.2), and itself to the active world.
    virtual void Build(Entity* player);
    /// Grows by 50 units a second and recomputes the body's mass; removes itself when the timer
    /// runs out.
    void Update(float dt) override;
    /// Pushes and hurts what it touches (not the player, nor static or sensor bodies).
    void OnCollision(const teCollisionInfo& info) override;

    float GetRadius() const { return m_radius; }
    float GetTimer() const { return m_timer; }

private:
    int m_playerId = -1;
    D3DXVECTOR3 m_playerPosition{0.f, 0.f, 0.f}; ///< where the player was last seen
    float m_timer = 0.5f;
    float m_radius = 1.f;
    teShapeSphere* m_circle = nullptr; ///< owned by the body
    uint8_t m_removed = 0;
};

/// The shock-wave maker the player calls where a ground pound lands.
void vxMakeShockWave(Entity* player);
