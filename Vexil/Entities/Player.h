// tePlayer: the character the user steers - a ball that changes between three forms (0 light
// sphere, 1 tank ball, 2 blast orb), carries two guns that turn toward the mouse in form 2,
// leaves a trail of particles when fast, splashes in water and ends a ground pound with a shock
// wave. The level kit builds it from "Resources\Entities\player.xml" (registry name "Player") and
// gives it its life, action and first form; the gameplay controller drives it every frame.
//
// The player's guns and its trail, spark and splash systems are world entities of their own that
// it moves every frame; the world owns them. The forms differ in jump, fire rate, acceleration,
// top speed, body density and friction, look and light colours (see MorphTo*); a change of
// density keeps the body's velocity, not its momentum.
//
// tePlayerStats is the one score of the whole run: zero at start, never reset.
#pragma once

#include <cstdint>
#include <string>

#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/Inventory.h"

class ParticleSystem;
class ParticleEmitter;
class teRigidBody;

class tePlayerStats
{
public:
    /// Score += points x multiplier (wrapping instead of overflowing).
    void AddScore(int32_t points, int32_t multiplier);
    int32_t GetScore() const { return m_score; }

private:
    int32_t m_score = 0;
};

class tePlayer : public teActor
{
public:
    /// Weapon indices.
    static constexpr int WeaponShot = 4; ///< "PlayerProjectile"
    static constexpr int WeaponBeam = 5; ///< "BeamProjectile"

    /// Builds the splash and player particle systems, the two form models (ohMetal.x, GunMode.x;
    /// disabled and hidden), the trail and spark systems, the guns (hidden), the light and the
    /// rotating light, all in the active world; airborne, form 0, weapon 4.
    tePlayer();
    /// The guns and systems stay with the world.
    ~tePlayer() override;

    /// The process-wide score record, whatever the instance.
    static tePlayerStats& GetStats();

    int GetMorph() const { return m_form; }
    void MorphToLightSphere();
    void MorphToTankBall();
    void MorphToBlastOrb();

    /// The action's projectile: the name, aimed with the pad when pad 0 is connected, otherwise
    /// with the mouse. Nothing without an action component.
    void SetWeapon(const std::string& projectileType);
    /// up: 4 -> 5 -> 4; down: 5 -> 4 -> 5; then selects the weapon.
    void CycleWeapon(bool up);
    int GetWeaponIndex() const { return m_weaponIndex; }

    void SetGunSpin(float spin) { m_gunSpin = spin; }
    float GetGunSpin() const { return m_gunSpin; }
    /// Turns the guns toward the mouse; gun 2 shakes while the guns spin.
    void AimGuns();
    bool AreGunsShown() const { return m_gunsShown != 0; }

    /// Landing (group 31: airborne off, a ground pound ends with a shock wave and a landing
    /// pause), enemy shots (group 3: explosion sound, pad rumble), water (group 10).
    void OnCollision(const teCollisionInfo& info) override;
    /// Ground pound, landing pause, splash, components (unscaled in bullet time), guns, trail.
    void Update(float dt) override;
    /// The actor's, then the inventory.
    void Save(teFileIO& file) override;
    void Load(teFileIO& file) override;

    // Set by the controller and read by it.
    bool IsFormUnlocked1() const { return m_formUnlock1 != 0; }
    bool IsFormUnlocked2() const { return m_formUnlock2 != 0; }
    void SetFormUnlocked1(bool on) { m_formUnlock1 = on ? 1 : 0; }
    void SetFormUnlocked2(bool on) { m_formUnlock2 = on ? 1 : 0; }
    /// The controller launches a ground pound: armed (and airborne).
    void ArmGroundPound() { m_groundPoundArmed = 1; SetAirborne(true); }
    void SetGroundPoundArmed(bool on) { m_groundPoundArmed = on ? 1 : 0; }
    bool IsGroundPoundArmed() const { return m_groundPoundArmed != 0; }
    float GetLandingPause() const { return m_landingPause; }
    bool IsInWater() const { return m_inWater != 0; }

    teInventory& GetInventory() { return m_inventory; }

    Entity* GetGun1() const { return m_gun1; }
    Entity* GetGun2() const { return m_gun2; }
    ParticleSystem* GetTrail() const { return m_trail; }
    ParticleSystem* GetSparks1() const { return m_sparks1; }
    ParticleSystem* GetSparks2() const { return m_sparks2; }
    ParticleEmitter* GetSplashEmitter() const { return m_splashEmitter; }
    /// The player's body, or null.
    teRigidBody* GetBody() const;

    /// Makes the shock wave where a ground pound lands (vxRegisterPlayerEntities installs the
    /// shock wave's maker; null: none).
    using ShockWaveMaker = void (*)(tePlayer* player);
    static void SetShockWaveMaker(ShockWaveMaker maker);

private:
    /// The common part of the three morphs.
    void ApplyForm(int form, float jump, float fireRate, float acceleration, float maxSpeed,
                   float density, float friction, const float colour[4], const float rotating[3],
                   const float light[3]);
    void SetEmitterColours(const float colour[4]);

    teInventory m_inventory;
    int m_weaponIndex = WeaponShot;
    uint8_t m_inWater = 0;
    int m_form = 0;
    uint8_t m_gunsShown = 0;
    Entity* m_gun1 = nullptr; ///< owned by the world
    Entity* m_gun2 = nullptr; ///< owned by the world
    float m_gunSpin = 0.f;
    float m_gunShake = 0.f;
    float m_landingPause = 0.f;
    ParticleSystem* m_trail = nullptr;   ///< owned by the world
    ParticleSystem* m_sparks1 = nullptr; ///< owned by the world
    ParticleSystem* m_sparks2 = nullptr; ///< owned by the world
    ParticleEmitter* m_splashEmitter = nullptr; ///< owned by its system
    uint8_t m_formUnlock1 = 0;
    uint8_t m_formUnlock2 = 0;
    uint8_t m_groundPoundArmed = 0;
};

/// Registers "Player", the action calls, the projectiles and the physics filter's answers, and
/// links the level objects to the player (form, score, shock wave, wall beam) and the HUD.
void vxRegisterPlayerEntities();

/// The physics filter's question about breakable boxes (vxRegisterPlayerEntities installs the
/// breakables' own test; null: nothing is breakable).
void vxSetBreakableTest(bool (*isBreakable)(Entity* entity));
