/*
 * Carries a group of particle emitters as one entity: Update hands a moved system's place and turn
 * to its emitters before ageing them, and drawing, the emission switches and WriteText run through
 * the same list. The system owns what AddEmitter receives and deletes it in DeleteComponents. The
 * presets are constructors that create an emitter, Configure it from a Motion, override single
 * settings, then Start and add it. Overrides come after Configure, which sets texture, effect and
 * technique itself, and before Start, because Build takes the capacity, texture and effect.
 */
#include "Engine/Render/ParticleSystem.h"

#include <cmath>

#include "Engine/Render/ParticleEmitterShapes.h"

namespace
{

constexpr float kPi = 3.14159265f;
constexpr float kPi16 = 0.19634955f;
constexpr float kPi32 = 0.09817477f;
constexpr float kTwoPi = 6.2831855f;
const wchar_t* const kFlare = L"Resources\\Textures\\flare.tga";
const wchar_t* const kSpark = L"Resources\\Textures\\spark.tga";
const wchar_t* const kCloud = L"Resources\\Textures\\cloudParticle.png";
const wchar_t* const kGeneralEffect = L"Resources\\Shaders\\Effects\\GeneralParticle.fx";

/// A colour given in bytes of 255 (and an alpha of 0..1).
D3DXCOLOR Bytes(float r, float g, float b, float a)
{
    // Alpha is not divided, so callers write half alpha as 128 / 255; Bytes(128, 128, 255, 1)
    // gives about (0.5, 0.5, 1, 1).
    return D3DXCOLOR(r / 255.f, g / 255.f, b / 255.f, a);
}

/// The motion and count columns of a preset's emitter.
struct Motion
{
    // The presets fill this struct by position, so a field added or moved here shifts the numbers
    // in each of them, often without a compile error.
    D3DXVECTOR3 direction;
    D3DXVECTOR3 angle;
    D3DXVECTOR3 acceleration;
    float sizeBirth, sizeDeath;
    float lifeMin, lifeMax;
    float speedMin, speedMax;
    float rate;
    int particlesLeft; ///< -1: not limited
    int maxNumber;     ///< 0: Build computes it
};

/// The shared set-up of a preset emitter: motion, colours, the default looks, world mode, never
/// stopping by time.
void Configure(ParticleEmitter* e, const Motion& m, const D3DXCOLOR& startMin, const D3DXCOLOR& startMax,
               const D3DXCOLOR& endMin, const D3DXCOLOR& endMax)
{
    e->SetDirectionVector(m.direction);
    e->SetAngleVector(m.angle);
    e->SetAccelerationVector(m.acceleration);
    e->SetSize(m.sizeBirth, m.sizeDeath);
    e->SetDuration(m.lifeMin, m.lifeMax);
    e->SetSpeed(m.speedMin, m.speedMax);
    e->Rate = m.rate;
    // SetParticlesLeft makes an emitter limited for good, so an unlimited preset must skip the
    // call and not pass -1 on.
    if (m.particlesLeft >= 0)
        e->SetParticlesLeft(m.particlesLeft);
    e->MaxNumber = m.maxNumber;
    e->SetEmissionDuration(0.f);
    e->SetColors(startMin, startMax, endMin, endMax);
    e->SetTexture(kFlare);
    e->SetEffect(kGeneralEffect);
    e->SetTechnique("Blend");
}

/// GPU buffer on, Build, StartEmitting.
void Start(ParticleEmitter* e)
{
    // The flag is set before Build because Build makes the vertex buffer only when it is 1, and
    // SetDefaults, where a preset calls it, leaves it 0.
    e->GpuBuffer = 1;
    e->Build();
    e->StartEmitting();
}

} // namespace

// --- ParticleSystem ---------------------------------------------------------------------------

ParticleSystem::ParticleSystem()
{
    ResetTransform();
}

ParticleSystem::~ParticleSystem()
{
    // A virtual call in a destructor goes no further down than this class; the qualified name
    // makes that visible.
    ParticleSystem::DeleteComponents();
}

void ParticleSystem::AddEmitter(ParticleEmitter* emitter)
{
    // Ownership passes to the system, so the emitter must come from new and be added once. It is
    // neither built nor placed here; Update places it in the next frame in which the system is
    // dirty.
    m_emitters.push_back(emitter);
}

ParticleEmitter* ParticleSystem::GetEmitter(unsigned index) const
{
    return index < m_emitters.size() ? m_emitters[index] : nullptr;
}

void ParticleSystem::SetOffset(float x, float y, float z)
{
    m_offset = D3DXVECTOR3(x, y, z);
    // Once set, the offset stays in use. Update applies it only in frames in which the system is
    // dirty.
    m_useOffset = true;
}

void ParticleSystem::SetLifetime(float seconds)
{
    if (!m_life)
    {
        m_life = new teLifeComponent(this);
        if (AddComponent(m_life) != 0)
        {
            // A refused component still belongs to this method. Clearing the pointer lets a later
            // call try again; this one returns without setting a lifetime.
            delete m_life;
            m_life = nullptr;
            return;
        }
    }
    m_life->SetLifetime(seconds, 0.f, LCAO_LESSTHAN);
}

void ParticleSystem::KillEmitters()
{
    // An inactive emitter is neither aged nor drawn, so its particles vanish at once, whereas
    // StopEmitting ends the births and lets the live ones run out. The emitters stay in the list,
    // and Restart turns them on again.
    for (ParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->SetActive(false);
}

void ParticleSystem::StartEmitting()
{
    for (ParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->StartEmitting();
}

void ParticleSystem::StopEmitting()
{
    for (ParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->StopEmitting();
}

void ParticleSystem::Restart()
{
    for (ParticleEmitter* emitter : m_emitters)
        if (emitter)
        {
            // Build comes first so that an emitter added unbuilt has its array before it is set
            // emitting. Restart does not refill a limited emitter's count, so it goes on with the
            // particles it has left.
            emitter->Build();
            emitter->Restart();
        }
}

void ParticleSystem::Update(float dt)
{
    // Read once before the loop, so all emitters in this frame are treated alike.
    const bool moved = IsDirty();
    D3DXVECTOR3 turned = m_offset;
    if (moved && m_useOffset)
    {
        D3DXMATRIX rx, ry, rz, r;
        D3DXMatrixRotationX(&rx, m_rotation.x);
        D3DXMatrixRotationY(&ry, m_rotation.y);
        D3DXMatrixRotationZ(&rz, m_rotation.z);
        D3DXMatrixMultiply(&r, &rx, &ry);
        D3DXMatrixMultiply(&r, &r, &rz);
        D3DXVec3TransformCoord(&turned, &m_offset, &r);
    }
    // The count is taken before the loop, so an emitter added during it waits for the next frame;
    // indexing stays valid if the list's storage moves.
    const size_t count = m_emitters.size();
    for (size_t i = 0; i < count; ++i)
    {
        ParticleEmitter* emitter = m_emitters[i];
        if (!emitter)
            continue;
        if (moved)
        {
            D3DXVECTOR3 position = m_position;
            // Example: position (5, 0, 0), offset (1, 0, 0) and a turn of pi/2 about z put an
            // ordinary emitter at (5, 1, 0) and one with KeepOrientation at (6, 0, 0).
            if (m_useOffset)
                position += emitter->KeepOrientation ? m_offset : turned;
            // This replaces whatever position the emitter's creator gave it. It precedes the
            // emitter's Update so that births start from the new place.
            emitter->SetPosition(position);
            if (!emitter->KeepOrientation)
                emitter->SetRotation(m_rotation);
        }
        emitter->Update(dt);
    }
    Entity::Update(dt);
    // Cleared last, after the emitters have taken over the transform; in frames without a move
    // they keep their own.
    m_dirty = false;
}

void ParticleSystem::Render()
{
    if (!IsShown())
        return;
    for (ParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->Render();
}

void ParticleSystem::WriteText(FILE* stream)
{
    if (!stream)
        return;
    // The cast matches %d, which expects an int. Two emitters and an offset of (1, 0, 0) give
    // "<Offset1.000000,0.000000,0.000000,EmitterSize2,UseOffset1>", with no line end.
    std::fprintf(stream, "<Offset%f,%f,%f,EmitterSize%d,UseOffset%d>", m_offset.x, m_offset.y, m_offset.z,
                 static_cast<int>(m_emitters.size()), m_useOffset ? 1 : 0);
    for (const ParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->WriteParameters(stream);
}

void ParticleSystem::DeleteComponents()
{
    while (!m_emitters.empty())
    {
        delete m_emitters.back();
        m_emitters.pop_back();
    }
    // After AddComponent accepted it, the component is only borrowed here, so the pointer is
    // dropped without a delete; a later SetLifetime makes a new one.
    m_life = nullptr;
    Entity::DeleteComponents();
}

void ParticleSystem::BuildBeam(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float density)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The z difference is left out: from (0, 0, 0) to (3, 4, 9) the length is 5. The start point
    // serves only for the differences; the beam begins at the emitter's own place.
    const float length = std::sqrt(dx * dx + dy * dy);
    teParametricEmitter* e = new teParametricEmitter();
    // Called before the other settings because it would overwrite them.
    e->SetDefaults();
    e->SetRotation(0.f, 0.f, std::atan2(dy, dx));
    e->TMin = 0.f;
    e->TMax = length;
    e->Curve = LineCurve;
    e->SetTexture(kFlare);
    e->SetEffect(kGeneralEffect);
    e->SetTechnique("Blend");
    e->GpuBuffer = 1;
    e->SetColors(D3DXCOLOR(0.f, 1.f, 0.f, 1.f), D3DXCOLOR(0.f, 128.f / 255.f, 0.f, 1.f), D3DXCOLOR(0.f, 0.f, 0.f, 0.f),
                 D3DXCOLOR(0.f, 0.f, 0.f, 0.f));
    e->SetPosition(0.f, 0.f, 0.f);
    e->Rate = 1024.f;
    e->SetDuration(0.5f, 0.5f);
    // Truncated toward zero; a length or density that is negative or not a number gives none.
    const double wanted = static_cast<double>(length) * density;
    // The cap comes before the cast, since converting a double beyond the int range is undefined.
    // Length 5 and density 2.5 give 12.5, so 12 particles.
    const int count = wanted >= 1.0 ? static_cast<int>(std::fmin(wanted, teMaxParticleCapacity)) : 0;
    // With a count of 0 the emitter is still limited, to no particles, while MaxNumber 0 makes
    // Build size the array as 0.5 x 1024 = 512.
    e->SetParticlesLeft(count);
    e->MaxNumber = count;
    e->SetSpeed(0.f, 0.f);
    e->SetSize(0.75f, 0.79f);
    // LineCurve lays the particles along the local x axis, and the world matrix turns them by the
    // angle set above. In world mode this kind ignores its rotation, so the beam would lie along
    // world x.
    e->LocalMode = true;
    e->Build();
    e->StartEmitting();
    AddEmitter(e);
}

// --- Presets ----------------------------------------------------------------------------------

namespace
{

// kBurst copies kUp and kZero, so these must stay above it: globals of one source file are
// initialised in the order they are defined.
const D3DXVECTOR3 kZero(0.f, 0.f, 0.f);
const D3DXVECTOR3 kUp(0.f, 1.f, 0.f);
const D3DXCOLOR kWhite(1.f, 1.f, 1.f, 1.f);

/// The two explosions share their motion; only the colours differ.
const Motion kBurst = {kUp, D3DXVECTOR3(kPi, 0.f, kPi), kZero, 3.4f, 4.f, 0.5f, 0.6f, 2.8f, 3.3f, 128.f, 10, 10};

} // namespace

ParticleSystemExplosion::ParticleSystemExplosion()
{
    SphereEmitter* flash = new SphereEmitter();
    // kBurst turns the up vector by up to pi about z and then x, which reaches all directions. At
    // 128 per second, 10 births need about 0.08 s, far less than the shortest life of 0.5 s.
    Configure(flash, kBurst, kWhite, Bytes(238, 238, 0, 1.f), Bytes(238, 238, 0, 128.f / 255.f),
              Bytes(255, 128, 0, 128.f / 255.f));
    Start(flash);
    AddEmitter(flash);

    SphereEmitter* sparks = new SphereEmitter();
    // The effect does not halve the acceleration: at age 0.5 it shifts a spark by -36 x 0.25 = -9
    // along z, against 8 to 9 units of flight from its speed.
    const Motion motion = {kUp,  D3DXVECTOR3(kPi / 2.f, 0.f, kPi / 2.f), D3DXVECTOR3(0.f, 0.f, -36.f), 0.8f, 0.85f,
                           0.5f, 0.6f, 16.f, 18.f, 128.f, 22, 22};
    Configure(sparks, motion, kWhite, kWhite, D3DXCOLOR(1.f, 1.f, 0.f, 128.f / 255.f),
              D3DXCOLOR(1.f, 1.f, 0.f, 128.f / 255.f));
    sparks->SetTexture(kSpark);
    Start(sparks);
    AddEmitter(sparks);
}

ParticleSystemPlayer::ParticleSystemPlayer()
{
    SphereEmitter* e = new SphereEmitter();
    // 16 births a second living 2 pi seconds would come to about 100 particles; MaxNumber 80 holds
    // them below that.
    const Motion motion = {kUp, kZero, kZero, 0.6f, 0.6f, kTwoPi, kTwoPi, 5.f, 5.f, 16.f, -1, 80};
    const D3DXCOLOR green(0.f, 1.f, 0.f, 1.f);
    Configure(e, motion, green, green, kWhite, kWhite);
    e->SetEffect(L"Resources\\Shaders\\Effects\\PlayerParticle.fx");
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemPlayerProjectile::ParticleSystemPlayerProjectile()
{
    SphereEmitter* e = new SphereEmitter();
    // MaxNumber 0 lets Build work out the array from 0.3 s x 64 = 19.2. The speed and lifetime
    // make a tail of about 2.4 units.
    const Motion motion = {D3DXVECTOR3(-1.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, kPi32), kZero, 2.f, 1.8f, 0.3f, 0.3f,
                           8.f, 8.2f, 64.f, -1, 0};
    const D3DXCOLOR grey = Bytes(128, 128, 128, 1.f);
    const D3DXCOLOR green = Bytes(32, 255, 32, 1.f);
    Configure(e, motion, grey, grey, green, green);
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemFireEnemy::ParticleSystemFireEnemy()
{
    teParametricEmitter* e = new teParametricEmitter();
    // SetDefaults has to precede Configure, whose values it would otherwise reset.
    e->SetDefaults();
    // The direction, angle and speed columns do nothing for a parametric emitter. At 512 per
    // second and a life of 1 s, the 192 records are the limit, not the rate.
    const Motion motion = {kUp, D3DXVECTOR3(kPi16, 0.f, kPi16), kZero, 0.5f, 0.54f, 1.f, 1.f, 1.f, 1.5f, 512.f, -1,
                           192};
    const D3DXCOLOR red(1.f, 0.f, 0.f, 1.f);
    Configure(e, motion, red, red, red, Bytes(128, 128, 0, 1.f));
    e->LocalMode = true;
    e->Curve = FireEnemyCurve;
    e->TMin = kPi;
    e->TMax = 8.f * kPi;
    e->SetPosition(0.f, 0.f, 0.f);
    Start(e);
    AddEmitter(e);
}

ParticleSystemSpiralExplosion::ParticleSystemSpiralExplosion()
{
    SphereEmitter* e = new SphereEmitter();
    Configure(e, kBurst, kWhite, Bytes(0, 238, 0, 1.f), Bytes(0, 238, 0, 128.f / 255.f),
              Bytes(0, 255, 32, 128.f / 255.f));
    Start(e);
    AddEmitter(e);
}

ParticleSystemFireBall::ParticleSystemFireBall()
{
    SphereEmitter* e = new SphereEmitter();
    // The acceleration bends the tail upward only slightly: 2 x 0.3 x 0.3 = 0.18 units at the
    // longest life.
    const Motion motion = {D3DXVECTOR3(-1.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, kPi32), D3DXVECTOR3(0.f, 2.f, 0.f), 1.f,
                           1.1f, 0.25f, 0.3f, 6.f, 6.5f, 64.f, -1, 0};
    const D3DXCOLOR clear(0.f, 0.f, 0.f, 0.f);
    Configure(e, motion, D3DXCOLOR(1.f, 0.f, 0.f, 1.f), D3DXCOLOR(1.f, 1.f, 0.f, 1.f), clear, clear);
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemIceBall::ParticleSystemIceBall()
{
    SphereEmitter* e = new SphereEmitter();
    const Motion motion = {D3DXVECTOR3(-1.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, kPi32), kZero, 0.8f, 0.75f, 0.18f, 0.22f,
                           6.f, 6.5f, 128.f, -1, 0};
    const D3DXCOLOR ice = Bytes(128, 128, 255, 1.f);
    Configure(e, motion, ice, ice, kWhite, Bytes(128, 128, 128, 1.f));
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemIceExplosion::ParticleSystemIceExplosion()
{
    SphereEmitter* e = new SphereEmitter();
    // The 256 births need 0.25 s at this rate and the shortest life is 0.5 s, so no record comes
    // free in time to be reused; MaxNumber therefore matches the particle count.
    const Motion motion = {kUp,  D3DXVECTOR3(kPi, 0.f, kPi), D3DXVECTOR3(0.f, 0.f, -36.f), 0.6f, 0.56f, 0.5f, 0.6f,
                           16.f, 18.f, 1024.f, 256, 256};
    const D3DXCOLOR clear(0.f, 0.f, 0.f, 0.f);
    Configure(e, motion, Bytes(128, 128, 255, 1.f), kWhite, clear, clear);
    Start(e);
    AddEmitter(e);
}

ParticleSystemIceEnemy::ParticleSystemIceEnemy()
{
    SphereEmitter* e = new SphereEmitter();
    // About 32 x 2 pi = 201 particles live at once, which fits within 256.
    const Motion motion = {kUp, kZero, kZero, 0.6f, 0.6f, kTwoPi, kTwoPi, 5.f, 5.f, 32.f, -1, 256};
    const D3DXCOLOR ice = Bytes(128, 128, 255, 1.f);
    Configure(e, motion, ice, ice, kWhite, kWhite);
    e->SetEffect(L"Resources\\Shaders\\Effects\\Enemy1Particle.fx");
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemWall::ParticleSystemWall()
{
    PlaneEmitter* e = new PlaneEmitter();
    e->Width = 5.f;
    e->Height = 20.f;
    // SetDefaults is not called here, so this call is what fills Orientation; InitParticle reads
    // that matrix for each particle.
    e->SetNormal(0.f, 1.f, 0.f);
    const Motion motion = {kUp, kZero, kZero, 8.f, 8.f, 1.f, 2.f, 30.f, 30.f, 200.f, -1, 0};
    Configure(e, motion, Bytes(16, 16, 170, 1.f), Bytes(16, 16, 187, 1.f), Bytes(32, 170, 187, 1.f),
              Bytes(32, 170, 255, 1.f));
    e->SetTextureA("Resources\\Textures\\flare.tga");
    e->SetEffectA("Resources\\Shaders\\Effects\\GeneralParticle.fx");
    Start(e);
    AddEmitter(e);
}

ParticleSystemMetalSparks::ParticleSystemMetalSparks()
{
    SphereEmitter* e = new SphereEmitter();
    // With a zero direction the velocity is zero whatever the speed and angle say. Only the
    // acceleration moves a particle, by at most 2 x 0.65 x 0.65, about 0.85 units.
    const Motion motion = {kZero, D3DXVECTOR3(0.f, 0.f, kPi), D3DXVECTOR3(2.f, 0.f, 0.f), 0.6f, 0.2f, 0.56f, 0.65f,
                           2.f, 2.f, 1500.f, -1, 2000};
    const D3DXCOLOR green(0.f, 1.f, 0.f, 1.f);
    Configure(e, motion, green, green, kWhite, kWhite);
    Start(e);
    AddEmitter(e);
}

ParticleSystemTrail::ParticleSystemTrail()
{
    SphereEmitter* first = new SphereEmitter();
    // The zero direction leaves these particles where they are born, so in world mode a moving
    // emitter draws its path with them. About 160 x 0.7 = 112 live at once.
    const Motion motion1 = {kZero, D3DXVECTOR3(0.2f, 0.2f, 0.2f), kZero, 12.f, 15.f, 0.7f, 0.7f, 10.f, 40.f, 160.f,
                            -1, 1000};
    const D3DXCOLOR blue(0.f, 0.f, 1.f, 1.f);
    Configure(first, motion1, kWhite, kWhite, blue, blue);
    first->SetPosition(*GetPosition());
    Start(first);

    SphereEmitter* second = new SphereEmitter();
    // These also start at rest, but the acceleration carries them about 5 units along z by age
    // 0.71, while they grow from size 0.
    const Motion motion2 = {kZero, D3DXVECTOR3(0.4f, 0.4f, 0.f), D3DXVECTOR3(0.f, 0.f, 10.f), 0.f, 12.f, 0.71f, 0.71f,
                            10.f, 40.f, 160.f, -1, 1000};
    const D3DXCOLOR cyan(0.f, 1.f, 1.f, 1.f);
    const D3DXCOLOR fade(1.f, 1.f, 1.f, 0.f);
    Configure(second, motion2, cyan, cyan, fade, fade);
    second->SetPosition(*GetPosition());
    Start(second);

    AddEmitter(first);
    AddEmitter(second);
}

ParticleSystemBlacky::ParticleSystemBlacky()
{
    for (float side : {1.f, -1.f})
    {
        SphereEmitter* e = new SphereEmitter();
        // Spreads of pi about all three axes scatter the start directions of both emitters alike,
        // so the sides part through acceleration: 20 x 0.75 x 0.75 = 11.25 units each way at the
        // end of life.
        const Motion motion = {D3DXVECTOR3(side, 0.f, 0.f), D3DXVECTOR3(kPi, kPi, kPi), D3DXVECTOR3(20.f * side, 0.f, 0.f),
                               2.f, 4.f, 0.75f, 0.75f, 10.f, 20.f, 1000.f, -1, 2000};
        const D3DXCOLOR purple(0.4f, 0.f, 0.4f, 1.f);
        const D3DXCOLOR black(0.f, 0.f, 0.f, 1.f);
        Configure(e, motion, purple, purple, black, black);
        e->SetTexture(kCloud);
        e->SetEffect(L"Resources\\Shaders\\Effects\\BlackyHole.fx");
        e->SetTechnique("Blend");
        e->SetPosition(*GetPosition());
        Start(e);
        AddEmitter(e);
    }
}

ParticleSystemWindow::ParticleSystemWindow()
{
    PlaneEmitter* e = new PlaneEmitter();
    e->Width = 5.f;
    e->Height = 5.f;
    // Facing +x, the rectangle has its Width along y and its Height along z.
    e->SetNormal(1.f, 0.f, 0.f);
    // The limit of 128 is reached after 0.064 s at this rate. MaxNumber 0 makes Build size the
    // array from rate and lifetime, 4 x 2000 = 8000, not from the limit.
    const Motion motion = {D3DXVECTOR3(1.f, 0.f, 0.f), kZero, D3DXVECTOR3(0.f, -20.f, 0.f), 0.5f, 0.5f, 4.f, 4.f, 30.f,
                           30.f, 2000.f, 128, 0};
    const D3DXCOLOR cyan(0.f, 1.f, 1.f, 1.f);
    Configure(e, motion, cyan, cyan, Bytes(32, 170, 187, 0.f), Bytes(32, 170, 255, 0.f));
    e->SetTextureA("Resources\\Textures\\spark.tga");
    e->SetEffectA("Resources\\Shaders\\Effects\\GeneralParticle.fx");
    Start(e);
    AddEmitter(e);
    SetLifetime(4.f);
}

ParticleSystemSplash::ParticleSystemSplash()
{
    SphereEmitter* e = new SphereEmitter();
    // Speed 0 keeps each puff at its birthplace in the world, whatever the direction and angle.
    const Motion motion = {kUp, D3DXVECTOR3(0.f, 0.f, kPi32), kZero, 1.2f, 1.f, 0.6f, 0.65f, 0.f, 0.f, 64.f, -1, 0};
    const D3DXCOLOR mud(0.4f, 16.f / 255.f, 0.4f, 1.f);
    const D3DXCOLOR dark = Bytes(16, 16, 16, 1.f);
    Configure(e, motion, mud, mud, dark, dark);
    e->SetTexture(kCloud);
    e->SetTechnique("Normal");
    // A turning owner then neither swings the offset nor rotates this emitter; it follows the
    // position only.
    e->KeepOrientation = true;
    Start(e);
    AddEmitter(e);
}

ParticleSystemDarknessEnemy::ParticleSystemDarknessEnemy()
{
    SphereEmitter* e = new SphereEmitter();
    // The turn about z comes first and sweeps +x round the x-y plane, then the turn about x swings
    // it out of that plane, so all directions are reached.
    const Motion motion = {D3DXVECTOR3(1.f, 0.f, 0.f), D3DXVECTOR3(kPi, 0.f, kPi), kZero, 1.f, 0.9f, 0.18f, 0.22f, 6.f,
                           6.5f, 128.f, -1, 0};
    const D3DXCOLOR violet(0.5f, 0.f, 0.5f, 1.f);
    Configure(e, motion, violet, violet, violet, violet);
    e->LocalMode = true;
    Start(e);
    AddEmitter(e);
}
