// Particle emitters: one population of particles each, aged on the processor and moved on the GPU.
//
// A particle is one 68-byte record (ParticleVertex) of a fixed-capacity array, and the same record
// is the vertex the effect receives: drawing is one copy of the live records into a dynamic vertex
// buffer and one point-list draw. The processor never moves a particle. A record carries its start
// position, velocity, age, lifetime, size and two colours; the effect computes the sprite's place
// (start + velocity x age + acceleration x age squared) and colour (start to end by age / lifetime)
// with the emitter-wide acceleration and clock. Per frame the emitter ages the records, retires the
// dead ones (the last live record takes the dead one's slot), sizes the live ones and emits new
// ones at its rate with the fraction of a particle carried from frame to frame. A frame's births
// are spread over the frame: their ages go back from 0 by equal steps, and in world mode their
// start positions go back along the way the emitter travelled since its last update, so a moving
// emitter leaves one continuous trail whatever the frame rate.
//
// The array's capacity is fixed when the emitter is built. MaxNumber may change afterwards (a
// creator, or a parameter record read from a level file), but every use of the array and of the
// vertex buffer stays within the capacity Build gave them, and one record always stays free.
//
// The emitter-wide colour mask multiplies what the effect draws; it is no part of the parameter
// record.
//
// The emitting kinds (SphereEmitter, CircleEmitter, PlaneEmitter, teParametricEmitter) only differ
// in InitParticle; ParticleEmitterVolumetric fills a box once and never ages it. Every random
// number comes from the second process-wide generator (teParticleUniform). Frame thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Render/ILostReset.h"
#include "Engine/Scene/Entity.h"
#include "Platform/D3D9/D3D9.h"

class teEffect;
class tePointLight;
class teRandom;

/// One particle and the vertex of the point list: stream 0, stride 68, little-endian floats.
struct ParticleVertex
{
    D3DXVECTOR3 position; ///< start position (POSITION0)
    D3DXVECTOR3 velocity; ///< units per second (TEXCOORD0)
    float size;           ///< TEXCOORD1
    float age;            ///< seconds (TEXCOORD2)
    float lifetime;       ///< seconds (TEXCOORD3)
    D3DXCOLOR startColor; ///< r, g, b, a in 0..1 (COLOR0)
    D3DXCOLOR endColor;   ///< COLOR1

    void ResetAge() { age = 0.f; }
    /// Unpacks both packed colours (each byte / 255); equal values give min without a draw,
    /// otherwise one uniform draw u gives min + (max - min) x u on all four channels.
    void SetRandomStartColor(D3DCOLOR min, D3DCOLOR max);
    void SetRandomEndColor(D3DCOLOR min, D3DCOLOR max);
};
static_assert(sizeof(ParticleVertex) == 68, "the particle vertex is 68 bytes");

/// The particle records an emitter allocates at most (68 MB); larger counts are cut to it.
constexpr int teMaxParticleCapacity = 1 << 20;

/// The fastest an emitter travels (units per second) for its births to be spread along its way;
/// a faster move is a jump (a respawn, a first placing), and that update's births are all made at
/// the new place.
constexpr float teMaxParticleTrailSpeed = 500.f;

/// The next uniform number in [0, 1) of the particles' generator: the next 32-bit output times
/// 2^-32. The generator is the test override when set, else GameCore's second generator, else a
/// fallback of the emitters' own (so an emitter outside a running game never draws from nothing).
float teParticleUniform();
/// min + (max - min) x teParticleUniform().
float teParticleRange(float min, float max);
/// Tests: draw from this generator instead (borrowed; null restores the normal choice).
void teSetParticleRandom(teRandom* random);

class ParticleEmitter : public Entity, public teILostReset
{
public:
    /// Active, not emitting, not built; registers with the renderer's lost/reset list.
    ParticleEmitter();
    /// Unregisters, frees the array, releases the effect and the device objects.
    ~ParticleEmitter() override;

    // --- Entity slots ---------------------------------------------------------------------------

    /// Ages, retires, sizes and emits (dt in seconds); nothing unless active and built.
    void Update(float dt) override;
    /// Draws the live particles through the effect's first pass; nothing unless active, built,
    /// shown, with live particles, a vertex buffer, an effect and a current camera.
    void Render() override;
    /// The parameter record (ReadParameters).
    void ReadText(FILE* stream) override { ReadParameters(stream); }
    /// Emitters are not stored in tagged files.
    void Save(teFileIO&) override {}
    void Load(teFileIO&) override {}

    // --- Life cycle -----------------------------------------------------------------------------

    /// The defaults; the GPU-buffer flag becomes 0 (callers set it back to 1 before Build).
    virtual void SetDefaults();
    /// Once: the clock, the effect (referenced), the capacity and the array, the texture, and with
    /// the GPU-buffer flag 1 the declaration and the vertex buffer; Direction normalised.
    virtual void Build();
    virtual void StartEmitting() { m_emitting = true; }
    virtual void StopEmitting() { m_emitting = false; }
    /// No live particles, active and emitting; the clock, PLeft and the remainder stay. The way
    /// travelled starts afresh: the next update's births are all at the emitter's place.
    virtual void Restart();
    /// The EmitterRecord, without a line end.
    virtual void WriteParameters(FILE* stream) const;
    /// Reads an EmitterRecord. The fields before the first damaged one (a mismatch, a value that
    /// is not finite, a count below 0 or past the capacity limit) are taken; the damaged one and
    /// those after it keep their values, and the damage is reported on the console. Nothing is
    /// rebuilt: the capacity of a built emitter stays.
    virtual void ReadParameters(FILE* stream);
    /// Fills a new particle; the base leaves the record as it is.
    virtual void InitParticle(ParticleVertex* particle);

    void OnLostDevice() override;
    void OnResetDevice() override { CreateVertexBuffer(); }
    /// Releases the buffer, then creates one of capacity x 68 bytes (dynamic, write-only, points,
    /// default pool). The buffer stays null on failure. Returns the device's result.
    HRESULT CreateVertexBuffer();

    // --- Parameters -----------------------------------------------------------------------------

    void SetTexture(const std::wstring& path) { m_texturePath = path; }
    void SetTextureA(const std::string& path);
    void SetEffect(const std::wstring& path) { m_effectPath = path; }
    void SetEffectA(const std::string& path);
    void SetTechnique(const std::string& name) { m_technique = name; }
    void SetDirection(float x, float y, float z) { m_direction = D3DXVECTOR3(x, y, z); }
    void SetDirectionVector(const D3DXVECTOR3& v) { m_direction = v; }
    D3DXVECTOR3* GetDirection() { return &m_direction; }
    /// Half-widths in radians of the random spread about x, y and z.
    void SetAngle(float x, float y, float z) { m_angle = D3DXVECTOR3(x, y, z); }
    void SetAngleVector(const D3DXVECTOR3& v) { m_angle = v; }
    D3DXVECTOR3* GetAngle() { return &m_angle; }
    void SetAcceleration(float x, float y, float z) { m_acceleration = D3DXVECTOR3(x, y, z); }
    void SetAccelerationVector(const D3DXVECTOR3& v) { m_acceleration = v; }
    D3DXVECTOR3* GetAcceleration() { return &m_acceleration; }
    void SetSize(float birth, float death)
    {
        m_sizeStart = birth;
        m_sizeEnd = death;
    }
    float GetSizeStart() const { return m_sizeStart; }
    float GetSizeEnd() const { return m_sizeEnd; }
    /// Lifetime range in seconds.
    void SetDuration(float min, float max)
    {
        m_durationMin = min;
        m_durationMax = max;
    }
    float GetDurationMin() const { return m_durationMin; }
    float GetDurationMax() const { return m_durationMax; }
    void SetSpeed(float min, float max)
    {
        m_speedMin = min;
        m_speedMax = max;
    }
    float GetSpeedMin() const { return m_speedMin; }
    float GetSpeedMax() const { return m_speedMax; }
    void SetColors(const D3DXCOLOR& startMin, const D3DXCOLOR& startMax, const D3DXCOLOR& endMin,
                   const D3DXCOLOR& endMax);
    D3DXCOLOR* GetColorStartMin() { return &m_colorStartMin; }
    D3DXCOLOR* GetColorStartMax() { return &m_colorStartMax; }
    D3DXCOLOR* GetColorEndMin() { return &m_colorEndMin; }
    D3DXCOLOR* GetColorEndMax() { return &m_colorEndMax; }
    /// Seconds after Build at which the emitter stops; a value <= 0 means never.
    void SetEmissionDuration(float seconds);
    float GetEmissionDuration() const { return m_emissionDuration; }
    /// PLeft := n and the emitter becomes limited (for good).
    void SetParticlesLeft(int n)
    {
        m_particlesLeft = n;
        m_limited = true;
    }
    int GetParticlesLeft() const { return m_particlesLeft; }

    // --- State ----------------------------------------------------------------------------------

    bool IsActive() const { return m_active; }
    /// An emitter turned on again starts its way afresh (it was not followed while off).
    void SetActive(bool active)
    {
        if (active && !m_active)
            m_hasLastPlace = false;
        m_active = active;
    }
    bool IsEmitting() const { return m_emitting; }
    bool IsBuilt() const { return m_built; }
    bool IsLimited() const { return m_limited; }
    int GetLiveCount() const { return m_liveCount; }
    /// The records Build allocated (0 before Build).
    int GetCapacity() const { return m_capacity; }
    /// The first GetLiveCount() records are the live particles, in no particular order.
    const ParticleVertex* GetParticles() const { return m_particles; }
    float GetClock() const { return m_clock; }
    float GetRemainder() const { return m_remainder; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }
    teEffect* GetEffectResource() const { return m_effect; }
    const std::wstring& GetTexturePath() const { return m_texturePath; }
    const std::wstring& GetEffectPath() const { return m_effectPath; }
    const std::string& GetTechnique() const { return m_technique; }

    // Assigned directly by creators (MaxNumber and the GPU-buffer flag before Build).
    float Rate = 0.f;       ///< particles per second
    int32_t MaxNumber = 0;  ///< wanted capacity; 0: Build computes Duration max x Rate
    int32_t GpuBuffer = 1;  ///< Build makes the declaration and the vertex buffer only when 1
    bool LocalMode = false; ///< particles live in the emitter's space, drawn with its world matrix
    bool KeepOrientation = false; ///< the owning system neither turns this emitter nor its offset
    /// Every live particle carries a point light in the active world (its colour and size, at
    /// the particle's place); the light goes when its particle dies or the emitter does.
    bool LightMode = false;
    /// Multiplies the drawn colour channel by channel (the effect's "gColorMask"); the records'
    /// colours stay as drawn from their ranges. White at construction.
    D3DXCOLOR ColorMask = D3DXCOLOR(1.f, 1.f, 1.f, 1.f);
    /// The particles the last Update emitted (after the limits); Update sets it every frame, so
    /// a value written from outside lasts until then.
    int32_t EmitCount = 0;

    /// Light mode: the light of each live particle, in particle order (null where no world was
    /// active at the particle's birth). Borrowed: the world owns them, the emitter holds one
    /// reference each.
    const std::vector<tePointLight*>& GetLights() const { return m_lights; }

protected:
    /// Draws the start colour and the end colour from their ranges into the record.
    void DrawColors(ParticleVertex* particle) const;
    /// Light mode's ageing: a particle whose age had reached its lifetime dies (with its light);
    /// the others age, and their lights take their colour, size and place.
    void UpdateLightParticles(float dt);
    /// Hides, releases and removes from the active world the light at the index (if any).
    void DropLight(size_t index);
    /// Drops the lights past count; fills the list up to count with none.
    void FitLightsTo(size_t count);
    /// World mode: the way from the place of the last update to the current one (none in local
    /// mode, at the first update, or for a jump faster than teMaxParticleTrailSpeed); the current
    /// place becomes the last one.
    D3DXVECTOR3 TakeTravel(float dt);

    float m_remainder = 0.f;
    IDirect3DVertexDeclaration9* m_declaration = nullptr; ///< owned
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;     ///< owned; null after a loss or failure
    IDirect3DBaseTexture9* m_texture = nullptr;           ///< borrowed from the resource manager
    teEffect* m_effect = nullptr;                         ///< referenced from Build to destruction
    D3DXVECTOR3 m_acceleration;
    float m_sizeEnd = 0.f;
    float m_clock = 0.f;
    float m_emissionDuration = 3.4028235e38f;
    int32_t m_particlesLeft = 0;
    bool m_limited = false;
    bool m_active = true;
    bool m_emitting = false;
    bool m_built = false;
    std::wstring m_texturePath;
    std::wstring m_effectPath;
    std::string m_technique;
    D3DXVECTOR3 m_direction;
    float m_durationMin = 0.f;
    float m_durationMax = 0.f;
    float m_sizeStart = 0.f;
    D3DXCOLOR m_colorStartMin, m_colorStartMax, m_colorEndMin, m_colorEndMax;
    float m_speedMin = 0.f;
    float m_speedMax = 0.f;
    D3DXVECTOR3 m_angle;
    std::vector<tePointLight*> m_lights;   ///< light mode: one per live particle
    ParticleVertex* m_particles = nullptr; ///< owned, pooled; m_capacity records
    int32_t m_capacity = 0;
    int32_t m_liveCount = 0;
    D3DXVECTOR3 m_lastPlace = D3DXVECTOR3(0.f, 0.f, 0.f); ///< the position at the last update
    bool m_hasLastPlace = false;                          ///< false until the first update

private:
    /// The device of the renderer, or the resources' device; null without either.
    static IDirect3DDevice9* Device();
};

/// A fixed population filling a box centred on the emitter, made once at Build and never aged.
class ParticleEmitterVolumetric : public ParticleEmitter
{
public:
    /// Particle count 0: Build only marks the emitter built (no array, never drawn).
    void Build() override;
    /// Only while dirty: adds the position to every record's start (each move adds the whole
    /// position again: place the emitter once, after Build); no ageing, emission or clock.
    void Update(float dt) override;
    /// Age 0, birth size, colours, velocity 0, a point of the box; lifetime 1 second, so the
    /// effect's age / lifetime is always defined.
    void InitParticle(ParticleVertex* particle) override;

    int32_t ParticleCount = 0; ///< the fixed population
    D3DXVECTOR3 BoxSize;       ///< x, y and z extents of the box
};
