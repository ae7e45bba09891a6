// Falling fire: burning rocks (AsteroidFire) and shooting stars (SparkingStar) launched far above
// the level, pushed sideways, falling across the scene with glowing trails; and the spawner
// FlamesFromSkies<T> that launches them at a steady average rate.
//
// A rock lives 8 s (its life component). An AsteroidFire drawn close to the play plane (depth
// -30 or nearer) is armed: it meets static level geometry (group 31) and explodes on its first
// touch, once, however many steps of the frame report it. A SparkingStar reacts to nothing.
// Neither harms anything. Rocks add themselves (and their trail) to the active world in Launch.
// Both are projectiles that are never fired: owner, aim and damage stay unused.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "Vexil/Entities/Projectile.h"

class ParticleEmitter;
class teLifeComponent;
class teRigidBody;

/// What distinguishes the two kinds of falling rock.
struct vxRockKind
{
    D3DXVECTOR2 force;     ///< the push at launch
    bool randomDepth;      ///< depth drawn in (-500, 0] (else fixed)
    float fixedDepth;
    D3DXVECTOR3 lightColour;
    float scale;           ///< the rock entity's scale after launch (1: unchanged)
    // The trail: per emitter sizes and colours (start = start min = start max; end min; end max).
    float size1Birth, size1Death, size2Birth, size2Death;
    D3DXCOLOR start1, endMin1, endMax1, start2, endMin2, endMax2;
};

/// The shared body of AsteroidFire and SparkingStar.
class vxFallingRock : public teProjectile
{
public:
    ~vxFallingRock() override;

    void SetMeshDirectory(const std::wstring& directory) { m_meshDirectory = directory; }
    void SetMeshFile(const std::wstring& file) { m_meshFile = file; }
    /// Builds the mesh, the body (a 16-gon of radius 2.2, group 28, density 50), the push, the
    /// depth and place, the trail, the light and the 8 s life, and adds the rock to the active
    /// world. Nothing without an active world (the rock is then in no world).
    void Launch();
    /// Makes the life component on first use; the rock is removed that many seconds from now.
    void SetLifetime(float seconds);
    /// The projectile's update (components, world matrix); the trails stream away from the
    /// direction of flight.
    void Update(float dt) override;
    void Render() override;

    teRigidBody* GetBody() const { return m_body; }
    ParticleEmitter* GetTrail(int index) const { return index == 0 ? m_trail1 : m_trail2; }
    Entity* GetMesh() const { return m_mesh; }
    bool IsArmed() const { return m_armed != 0; }
    const std::wstring& GetMeshDirectory() const { return m_meshDirectory; }
    const std::wstring& GetMeshFile() const { return m_meshFile; }

protected:
    explicit vxFallingRock(const vxRockKind& kind) : m_kind(kind) {}

    const vxRockKind& m_kind;
    teRigidBody* m_body = nullptr;       ///< the physics world's
    ParticleEmitter* m_trail1 = nullptr; ///< owned by the trail system
    ParticleEmitter* m_trail2 = nullptr;
    Entity* m_mesh = nullptr;            ///< owned by the model component
    teLifeComponent* m_life = nullptr;   ///< owned by this entity
    std::wstring m_meshDirectory;
    std::wstring m_meshFile;
    uint8_t m_armed = 0;
};

class AsteroidFire : public vxFallingRock
{
public:
    AsteroidFire();
    /// Armed and touching static level geometry (group 31): the explosion (a light and two
    /// emitters living 0.8 s) and the rock's removal - once.
    void OnCollision(const teCollisionInfo& info) override;
    bool HasExploded() const { return m_exploded != 0; }

private:
    uint8_t m_exploded = 0; ///< set by the first explosion, never cleared
};

class SparkingStar : public vxFallingRock
{
public:
    SparkingStar();
    /// Reacts to no contact.
    void OnCollision(const teCollisionInfo&) override {}
};

/// Launches T (AsteroidFire or SparkingStar) at Rate per second on average, carrying the part of
/// a launch left over from one frame to the next; at most 256 in one update. Draws nothing of
/// its own.
template <typename T> class FlamesFromSkies : public Entity
{
public:
    static constexpr float kMaxLaunchesPerUpdate = 256.f;

    ~FlamesFromSkies() override = default;

    /// x = rate x dt + carry; floor(x) launches; carry := the rest.
    void Update(float dt) override
    {
        const float x = rate * dt + carry;
        if (!(x >= 0.f))
        {
            carry = 0.f; // a broken rate or frame time must not stop the launches for good
            return;
        }
        float n = std::floor(x);
        carry = x - n;
        // A stalled frame (seconds long) launches a bounded volley instead of thousands of rocks.
        if (n > kMaxLaunchesPerUpdate)
            n = kMaxLaunchesPerUpdate;
        for (float i = 0.f; i < n; i += 1.f)
        {
            T* rock = new T();
            rock->SetMeshDirectory(meshDirectory);
            rock->SetMeshFile(meshFile);
            rock->Launch();
            if (rock->GetRefCount() == 0)
                delete rock; // no world took it
            ++launched;
        }
    }
    void Render() override {}

    // Written by the level states right after construction.
    std::wstring meshDirectory;
    std::wstring meshFile;
    float carry = 0.f;
    float rate = 1.f;
    unsigned launched = 0; ///< rocks launched so far
};
