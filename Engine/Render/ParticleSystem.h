// Particle systems: groups of emitters that make one effect.
//
// A system owns its emitters, moves and turns them with itself (only in frames after it moved or
// turned, so an emitter placed by hand keeps that place until then), updates and draws them,
// starts, stops and restarts them together, can remove itself from its world after a given time,
// and writes its parameters as text. Worlds hold systems in the category ET_PARTICLESYSTEM.
//
// The presets are systems whose constructors build fixed sets of emitters (the game's explosions,
// trails, auras and sparks); each emits from the moment it is constructed. Frame thread only.
#pragma once

#include <cstdio>
#include <vector>

#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Scene/LifeComponent.h"

class ParticleSystem : public Entity
{
public:
    ParticleSystem();
    /// DeleteAllComponents.
    ~ParticleSystem() override;

    /// Appends; the system owns the emitter from then on.
    void AddEmitter(ParticleEmitter* emitter);
    /// The emitter at the index, or null past the end.
    ParticleEmitter* GetEmitter(unsigned index) const;
    unsigned GetEmitterCount() const { return static_cast<unsigned>(m_emitters.size()); }
    /// Offset := (x, y, z) and UseOffset on.
    void SetOffset(float x, float y, float z);
    const D3DXVECTOR3& GetOffset() const { return m_offset; }
    bool IsUsingOffset() const { return m_useOffset; }
    /// After that many seconds of updates the system's removal from the active world is queued.
    /// The first call makes the life component; later calls restart its timer.
    void SetLifetime(float seconds);
    teLifeComponent* GetLifeComponent() const { return m_life; }
    /// Every emitter inactive at once (nothing is freed).
    void KillEmitters();
    virtual void StartEmitting();
    virtual void StopEmitting();
    /// Each emitter's Build (nothing when built) and Restart, in list order.
    virtual void Restart();

    /// Moves the emitters when the system moved or turned, updates them, then the system's own
    /// components (the life component); clears the dirty flag.
    void Update(float dt) override;
    /// Every emitter's Render while the system is shown.
    void Render() override;
    /// "<Offset%f,%f,%f,EmitterSize%d,UseOffset%d>" and one parameter record per emitter.
    void WriteText(FILE* stream) override;
    /// Systems are not read back from text, nor stored in tagged files.
    void ReadText(FILE*) override {}
    void Save(teFileIO&) override {}
    void Load(teFileIO&) override {}
    /// Deletes the emitters (last first), then the system's own components.
    void DeleteComponents() override;
    void DeleteAllComponents() { DeleteComponents(); }

    /// One parametric emitter along the line from the system (put it at from) toward to, in the
    /// x-y plane, with L x density particles (less one, the free record).
    void BuildBeam(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float density);

private:
    std::vector<ParticleEmitter*> m_emitters; ///< owned, in the order added
    D3DXVECTOR3 m_offset;
    bool m_useOffset = false;
    teLifeComponent* m_life = nullptr; ///< owned by the component list
};

// The presets. Each constructor builds, starts and appends its emitters.
class ParticleSystemExplosion : public ParticleSystem { public: ParticleSystemExplosion(); };
class ParticleSystemPlayer : public ParticleSystem { public: ParticleSystemPlayer(); };
class ParticleSystemPlayerProjectile : public ParticleSystem { public: ParticleSystemPlayerProjectile(); };
class ParticleSystemFireEnemy : public ParticleSystem { public: ParticleSystemFireEnemy(); };
class ParticleSystemSpiralExplosion : public ParticleSystem { public: ParticleSystemSpiralExplosion(); };
class ParticleSystemFireBall : public ParticleSystem { public: ParticleSystemFireBall(); };
class ParticleSystemIceBall : public ParticleSystem { public: ParticleSystemIceBall(); };
class ParticleSystemIceExplosion : public ParticleSystem { public: ParticleSystemIceExplosion(); };
class ParticleSystemIceEnemy : public ParticleSystem { public: ParticleSystemIceEnemy(); };
class ParticleSystemWall : public ParticleSystem { public: ParticleSystemWall(); };
class ParticleSystemMetalSparks : public ParticleSystem { public: ParticleSystemMetalSparks(); };
class ParticleSystemTrail : public ParticleSystem { public: ParticleSystemTrail(); };
class ParticleSystemBlacky : public ParticleSystem { public: ParticleSystemBlacky(); };
/// Removes itself from its world 4 seconds after it began updating.
class ParticleSystemWindow : public ParticleSystem { public: ParticleSystemWindow(); };
class ParticleSystemSplash : public ParticleSystem { public: ParticleSystemSplash(); };
class ParticleSystemDarknessEnemy : public ParticleSystem { public: ParticleSystemDarknessEnemy(); };
/// No emitter of its own: callers use BuildBeam.
class ParticleSystemBeam : public ParticleSystem { public: ParticleSystemBeam() = default; };
