/*
 * Simulates particles on the CPU and draws them as one point list. Build must come first: it
 * allocates a fixed array of records and, if GpuBuffer is 1, the vertex buffer. Update ages the
 * records, closes gaps with the last live record and appends new ones through InitParticle, so the
 * live records fill the front of the array and m_liveCount marks their end. Render copies just
 * that front part to the buffer. In light mode m_lights runs parallel to the records. The
 * volumetric variant fills its array once in Build and emits nothing later.
 */
#include "Engine/Render/ParticleEmitter.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"

namespace
{

// The largest finite float, used as an emission duration that the clock does not reach.
constexpr float kNever = 3.4028235e38f;
constexpr UINT kStride = sizeof(ParticleVertex);
// The DYNAMIC flag is what permits the DISCARD lock in Render, and Direct3D 9 does not allow it in
// the managed pool, hence the default pool in CreateVertexBuffer.
constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS;

/// The one format both ways; colours are written alpha first.
const char* const kRecordFormat =
    "Direction%f,%f,%f,Angle%f,%f,%f,Acceleration%f,%f,%f,Size%f,%f,Duration%f,%f,Speed%f,%f,Rate%f,"
    "PLeft%f,MaxNumber%f,ColorStartMin%f,%f,%f,%f,ColorStartMax%f,%f,%f,%f,ColorEndMin%f,%f,%f,%f,"
    "ColorEndMax%f,%f,%f,%f>";
// Must equal the number of %f fields in kRecordFormat: 15 for the vectors and ranges, then Rate,
// PLeft and MaxNumber, then 4 x 4 for the colours.
constexpr int kRecordValues = 34;

teRandom* g_particleRandomOverride = nullptr;

// Looks for a source in order: the override, the second engine generator, then a local one. The
// local one is created on first need with a fixed seed and keeps its state between calls.
teRandom* ParticleRandom()
{
    if (g_particleRandomOverride)
        return g_particleRandomOverride;
    if (teRandom* second = teGetSecondRandom())
        return second;
    static teRandom fallback(5489u);
    return &fallback;
}

void RandomColor(D3DXCOLOR* out, D3DCOLOR min, D3DCOLOR max)
{
    const D3DXCOLOR lo(min);
    // Equal limits return before a number is drawn, so a fixed colour does not advance the random
    // sequence.
    if (min == max)
    {
        *out = lo;
        return;
    }
    const D3DXCOLOR hi(max);
    // One draw serves all four channels, so the result lies on the straight line between the two
    // colours. From black to white, u = 0.25 gives an even grey of 0.25, not a random hue.
    const float u = teParticleUniform();
    *out = D3DXCOLOR(lo.r + (hi.r - lo.r) * u, lo.g + (hi.g - lo.g) * u, lo.b + (hi.b - lo.b) * u,
                     lo.a + (hi.a - lo.a) * u);
}

/// A count from a record's float: finite, 0 or more and within the capacity limit.
bool ValidCount(float value)
{
    return std::isfinite(value) && value >= 0.f && value <= static_cast<float>(teMaxParticleCapacity);
}

} // namespace

float teParticleUniform()
{
    // Scales the 32-bit draw by 2^-32: 0x80000000 becomes 0.5. The product is formed in double so
    // that rounding happens once, in the conversion to float.
    const float u = static_cast<float>(static_cast<double>(ParticleRandom()->NextUInt32()) * (1.0 / 4294967296.0));
    // A draw within 2^-25 of 1 rounds up to 1.0f; the range stays half-open.
    return u < 1.f ? u : 0.99999994f;
}

float teParticleRange(float min, float max)
{
    // Linear between the limits: 1.0 to 1.4 with u = 0.5 gives 1.2. Equal limits still use up one
    // draw.
    return min + (max - min) * teParticleUniform();
}

void teSetParticleRandom(teRandom* random)
{
    g_particleRandomOverride = random;
}

void ParticleVertex::SetRandomStartColor(D3DCOLOR min, D3DCOLOR max)
{
    RandomColor(&startColor, min, max);
}

void ParticleVertex::SetRandomEndColor(D3DCOLOR min, D3DCOLOR max)
{
    RandomColor(&endColor, min, max);
}

// --- ParticleEmitter --------------------------------------------------------------------------

ParticleEmitter::ParticleEmitter()
{
    ResetTransform();
    if (teRenderer* renderer = teGetRenderer())
        renderer->RegisterLostReset(this);
}

ParticleEmitter::~ParticleEmitter()
{
    if (teRenderer* renderer = teGetRenderer())
        renderer->UnregisterLostReset(this);
    // The size passed to Free is computed from m_capacity exactly as in Build, so m_capacity must
    // not change while the array exists.
    if (m_particles)
        teGetMemoryManager()->Free(m_particles, static_cast<unsigned>(m_capacity) * kStride);
    m_particles = nullptr;
    if (m_effect)
        m_effect->Release();
    for (size_t i = 0; i < m_lights.size(); ++i)
        DropLight(i);
    m_lights.clear();
    SAFE_RELEASE(m_vertexBuffer);
    SAFE_RELEASE(m_declaration);
}

// Ignores an empty slot or an index past the end. The slot is set to null and not erased, so the
// other lights keep their indices; the caller shortens the list.
void ParticleEmitter::DropLight(size_t index)
{
    tePointLight* light = index < m_lights.size() ? m_lights[index] : nullptr;
    if (!light)
        return;
    light->Hide();
    light->Release();
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(light->GetId()));
    m_lights[index] = nullptr;
}

void ParticleEmitter::FitLightsTo(size_t count)
{
    // The list holds raw pointers, so surplus lights must be dropped before resize cuts them off,
    // or their references would be lost. With 5 lights and a count of 3, slots 3 and 4 are
    // dropped; a longer list is padded with null.
    for (size_t i = count; i < m_lights.size(); ++i)
        DropLight(i);
    m_lights.resize(count, nullptr);
}

void ParticleEmitter::UpdateLightParticles(float dt)
{
    // Lights and particles stay index for index: lights left over from particles that are gone
    // (a Restart drops the particles only) go now; a list that fell behind is filled up.
    FitLightsTo(static_cast<size_t>(m_liveCount));
    for (int32_t i = 0; i < m_liveCount; ++i)
    {
        ParticleVertex* particle = &m_particles[i];
        // The test comes before the ageing, so a particle that passes its lifetime in this frame
        // is still shown now and goes in the next one. The negated comparison also removes a
        // record whose age or lifetime is not a number.
        if (!(particle->age < particle->lifetime))
        {
            --m_liveCount;
            *particle = m_particles[m_liveCount];
            DropLight(static_cast<size_t>(i));
            // Repeats for the lights the move just made for the records, so index i again names a
            // matching pair. If i was the last index, this copies the null slot onto itself before
            // it is popped.
            m_lights[static_cast<size_t>(i)] = m_lights.back();
            m_lights.pop_back();
            if (i >= m_liveCount)
                break;
        }
        particle->age += dt;
        const float t = particle->age / particle->lifetime;
        particle->size = m_sizeStart + (m_sizeEnd - m_sizeStart) * t;
        tePointLight* light = m_lights[static_cast<size_t>(i)];
        if (!light)
            continue;
        const D3DXCOLOR& from = particle->startColor;
        const D3DXCOLOR& to = particle->endColor;
        light->Show();
        light->SetRadius(particle->size);
        const float age = particle->age;
        light->SetPosition(particle->position + particle->velocity * age + m_acceleration * (age * age));
        light->SetColor(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t);
        light->SetIntensity(4.f);
        light->Update(dt);
    }
}

IDirect3DDevice9* ParticleEmitter::Device()
{
    // The resource device is used only when there is no renderer at all; a renderer without a
    // device yields null, which the callers check.
    if (teRenderer* renderer = teGetRenderer())
        return renderer->GetDevice();
    return teGetResourceDevice();
}

void ParticleEmitter::SetTextureA(const std::string& path)
{
    m_texturePath = teStringToWString(path);
}

void ParticleEmitter::SetEffectA(const std::string& path)
{
    m_effectPath = teStringToWString(path);
}

void ParticleEmitter::SetColors(const D3DXCOLOR& startMin, const D3DXCOLOR& startMax, const D3DXCOLOR& endMin,
                                const D3DXCOLOR& endMax)
{
    m_colorStartMin = startMin;
    m_colorStartMax = startMax;
    m_colorEndMin = endMin;
    m_colorEndMax = endMax;
}

void ParticleEmitter::SetEmissionDuration(float seconds)
{
    // Zero or a negative duration means emission without a time limit.
    m_emissionDuration = seconds <= 0.f ? kNever : seconds;
}

void ParticleEmitter::SetDefaults()
{
    m_direction = D3DXVECTOR3(0.f, 1.f, 0.f);
    m_angle = D3DXVECTOR3(0.19634955f, 0.f, 0.19634955f);
    m_acceleration = D3DXVECTOR3(0.f, 0.f, 0.f);
    m_sizeStart = m_sizeEnd = 0.1f;
    m_durationMin = 1.0f;
    m_durationMax = 1.1f;
    m_speedMin = 1.0f;
    m_speedMax = 1.4f;
    Rate = 128.f;
    // Zero lets Build work out the capacity from the rate and the longest lifetime.
    MaxNumber = 0;
    m_emissionDuration = kNever;
    const D3DXCOLOR white(1.f, 1.f, 1.f, 1.f);
    SetColors(white, white, white, white);
    GpuBuffer = 0;
}

void ParticleEmitter::Build()
{
    // Makes a second call harmless: without it the array, buffer and effect reference of the first
    // call would be overwritten and lost.
    if (m_built)
        return;
    m_clock = 0.f;
    if (!m_effectPath.empty())
        if (ResourceManager* manager = teGetResourceManager())
        {
            m_effect = manager->GetEffect(m_effectPath, 2);
            if (m_effect)
                m_effect->AddRef();
        }
    // Enough records for the steady state, the longest lifetime times the rate: the defaults 1.1 x
    // 128 = 140.8 give 140, if the capacity limit permits. The result is stored in MaxNumber, so a
    // later change of Rate does not alter it.
    if (MaxNumber == 0)
    {
        // Truncated toward zero; a rate or lifetime that is negative or not a number gives none.
        const double wanted = static_cast<double>(m_durationMax) * Rate;
        MaxNumber = wanted >= 1.0 ? static_cast<int32_t>(std::fmin(wanted, teMaxParticleCapacity)) : 0;
    }
    m_capacity = MaxNumber < 0 ? 0 : MaxNumber;
    if (m_capacity > teMaxParticleCapacity)
    {
        WindowManager::ConsolePrintA("Particle emitter %u: %d particles asked, %d kept\n", GetId(), m_capacity,
                                     teMaxParticleCapacity);
        m_capacity = teMaxParticleCapacity;
    }
    if (m_capacity > 0)
    {
        m_particles = static_cast<ParticleVertex*>(
            teGetMemoryManager()->Allocate(static_cast<unsigned>(m_capacity) * kStride));
        // Zeroed because the base InitParticle writes nothing, and Update would otherwise move and
        // draw undefined values.
        if (m_particles)
            std::memset(static_cast<void*>(m_particles), 0, static_cast<size_t>(m_capacity) * kStride);
        else
            m_capacity = 0;
    }
    if (ResourceManager* manager = teGetResourceManager())
        if (teTextureBase* texture = manager->GetTexture(m_texturePath, 0, 0))
            m_texture = texture->GetTexture();
    // Without this branch there is neither declaration nor buffer, and Render returns early. The
    // particles are still simulated, which is enough for light mode.
    if (GpuBuffer == 1)
    {
        // The offsets must match ParticleVertex byte for byte, since Render copies the records
        // unchanged. They cover two 3-float vectors, three single floats and two 4-float colours:
        // 24 + 12 + 32 = 68 bytes.
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 24, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
            {0, 28, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
            {0, 32, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
            {0, 36, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 52, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
            D3DDECL_END(),
        };
        if (IDirect3DDevice9* device = Device())
        {
            if (FAILED(device->CreateVertexDeclaration(elements, &m_declaration)))
                m_declaration = nullptr;
            CreateVertexBuffer();
        }
    }
    D3DXVec3Normalize(&m_direction, &m_direction);
    m_built = true;
}

// Can be called again at any time after Build, as the old buffer is released first. On failure the
// pointer stays null, which Render takes as nothing to draw.
HRESULT ParticleEmitter::CreateVertexBuffer()
{
    SAFE_RELEASE(m_vertexBuffer);
    IDirect3DDevice9* device = Device();
    if (!device || m_capacity <= 0)
        return D3DERR_INVALIDCALL;
    HRESULT result = device->CreateVertexBuffer(static_cast<UINT>(m_capacity) * kStride, kBufferUsage, 0,
                                                D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr);
    if (FAILED(result))
        m_vertexBuffer = nullptr;
    return result;
}

// Direct3D 9 refuses to reset a device while default-pool resources exist. The particle array is
// in system memory and survives, so the simulation goes on; drawing resumes once
// CreateVertexBuffer has made a new buffer.
void ParticleEmitter::OnLostDevice()
{
    SAFE_RELEASE(m_vertexBuffer);
}

void ParticleEmitter::Restart()
{
    m_liveCount = 0;
    // Forgets the last place, so the first frame after a restart does not spread its particles
    // along the way from the old position.
    m_hasLastPlace = false;
    m_active = true;
    m_emitting = true;
}

void ParticleEmitter::InitParticle(ParticleVertex*)
{
}

void ParticleEmitter::DrawColors(ParticleVertex* particle) const
{
    // The conversion to DWORD packs each channel into 8 bits and clamps it to 0..1, so brighter
    // values are cut off and 0.5 comes back as 128/255, about 0.502.
    particle->SetRandomStartColor(static_cast<DWORD>(m_colorStartMin), static_cast<DWORD>(m_colorStartMax));
    particle->SetRandomEndColor(static_cast<DWORD>(m_colorEndMin), static_cast<DWORD>(m_colorEndMax));
}

D3DXVECTOR3 ParticleEmitter::TakeTravel(float dt)
{
    const D3DXVECTOR3 here = *GetPosition();
    D3DXVECTOR3 travelled(0.f, 0.f, 0.f);
    // The way counts only in world mode, with an earlier place known and time passed. A jump
    // longer than the speed limit allows for dt gives zero, so a teleport leaves no trail of
    // particles between the two places.
    if (m_hasLastPlace && !LocalMode && dt > 0.f)
    {
        const D3DXVECTOR3 way = here - m_lastPlace;
        // A way that is not finite fails the test too.
        if (D3DXVec3Length(&way) <= teMaxParticleTrailSpeed * dt)
            travelled = way;
    }
    // Stored even when zero is returned, so a way that was refused is not added to the next
    // frame's.
    m_lastPlace = here;
    m_hasLastPlace = true;
    return travelled;
}

// Update, per frame:
//   stop when the emission duration has passed (the rest of the frame still runs);
//   age every live record, the dead ones replaced by the last live record (not aged this frame);
//   x = Rate dt + remainder, n = floor(x), the remainder keeps the fraction;
//   a limited emitter counts PLeft down and stops when it runs out;
//   at most capacity - 1 live records (the test is unsigned, so a negative count clamps too);
//   the new records' ages are spread back over the frame: 0, dt/n, 2 dt/n, ..., and in world
//   mode their places back along the way travelled: a record of age a starts where the emitter
//   was a seconds ago (here - way x a / dt), as if the emitter had been sampled continuously.
void ParticleEmitter::Update(float dt)
{
    if (!m_active || !m_built)
        return;
    const D3DXVECTOR3 travelled = TakeTravel(dt);
    // Clearing m_active makes Render and the following updates return at once, so particles still
    // alive disappear too. An emitter that runs out of its particle number clears only m_emitting
    // below and lets the rest live out their time.
    if (m_clock >= m_emissionDuration)
    {
        m_emitting = false;
        m_active = false;
    }
    m_clock += dt;
    EmitCount = 0;

    if (LightMode)
        UpdateLightParticles(dt);
    else
        for (int32_t i = 0; i < m_liveCount; ++i)
        {
            ParticleVertex* particle = &m_particles[i];
            particle->age += dt;
            if (!(particle->age < particle->lifetime))
            {
                // With 5 live records and number 2 dead, record 4 moves to slot 2 and the count
                // becomes 4. The moved record gets only its new size here. If the dead record was
                // itself the last, nothing remains to visit.
                --m_liveCount;
                *particle = m_particles[m_liveCount];
                if (i >= m_liveCount)
                    break;
            }
            particle->size = m_sizeStart + (m_sizeEnd - m_sizeStart) * particle->age / particle->lifetime;
        }

    if (!m_emitting)
    {
        // A limited emitter switches itself off once its last particle has died.
        if (m_liveCount == 0 && m_limited)
            m_active = false;
        return;
    }

    const float x = Rate * dt + m_remainder;
    const float n = std::floor(x);
    // Carries the fraction over so that the average rate is kept at any frame rate. At 128 per
    // second and 1/60 s, x is 2.133: two particles come per frame, and starting from a remainder
    // of 0 the eighth frame gives three.
    m_remainder = x - n;
    // Converting a float outside the int32 range is undefined in C++, so a huge or non-finite
    // number counts as 0.
    int32_t count = std::isfinite(n) && std::fabs(n) < 2147483520.f ? static_cast<int32_t>(n) : 0;

    if (m_limited)
    {
        const int32_t before = m_particlesLeft;
        // Subtracted in 64 bits because a negative count could overflow an int32.
        m_particlesLeft = static_cast<int32_t>(static_cast<int64_t>(m_particlesLeft) - count);
        if (m_particlesLeft <= 0)
        {
            // The last batch is cut to what was left: with 5 left and 8 due, 5 are still emitted
            // in this frame. Emission ends with the next.
            count = before;
            m_emitting = false;
        }
    }

    // A capacity of 0 or 1 never holds a live particle (one record always stays free).
    if (m_capacity <= 1)
        return;
    const uint32_t limit = static_cast<uint32_t>(m_capacity) - 1u;
    // With a capacity of 140 the limit is 139: 130 live and 20 due exceed it, so 9 are emitted.
    // The surplus is discarded and not made up later.
    if (static_cast<uint32_t>(m_liveCount) + static_cast<uint32_t>(count) >= limit)
        count = static_cast<int32_t>(limit) - m_liveCount;

    // No frame's share of particles (a negative or broken rate makes none either).
    if (!(n > 0.f))
        return;
    const float step = dt / n;
    EmitCount = count > 0 ? count : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ParticleVertex* particle = &m_particles[m_liveCount];
        // The slot may still hold a dead particle's data, so InitParticle has to set the position
        // itself: the shift below is relative to it. The age is written afterwards and overrides
        // whatever InitParticle chose.
        InitParticle(particle);
        particle->age = static_cast<float>(i) * step;
        // With a way of 4 units and n = 4 the records are set back by 0, 1, 2 and 3 units. The
        // divisor is n and not count, so a batch that was cut short keeps the same spacing.
        particle->position -= travelled * (static_cast<float>(i) / n);
        ++m_liveCount;
        if (LightMode)
        {
            // The light lives in the active world; without one the particle has none.
            tePointLight* light = nullptr;
            if (teWorld* world = teWorld::GetActive())
            {
                light = new tePointLight();
                // This reference belongs to m_lights and is given back by DropLight.
                light->AddRef();
                world->AddEntity(light, ET_LIGHT);
            }
            // Pads the list so that the light pushed next gets the same index as its particle. It
            // changes nothing while both lists are in step.
            FitLightsTo(static_cast<size_t>(m_liveCount) - 1);
            m_lights.push_back(light);
        }
    }
}

void ParticleEmitter::Render()
{
    if (!m_active || m_liveCount == 0 || !m_built || !m_vertexBuffer || !IsShown() || !m_declaration)
        return;
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    if (!m_effect || !camera)
        return;
    Entity::Render();
    // Marked dirty first so that the matrix is computed anew from the current position and
    // rotation.
    MarkDirty();
    UpdateWorldMatrix();

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // In world mode the records already hold world positions, so the emitter's own matrix must not
    // be applied again.
    m_effect->SetMatrix("gWorldTransform", LocalMode ? GetWorldMatrix() : &identity);
    m_effect->SetMatrix("gViewProjection", camera->GetViewProjectionMatrix());
    m_effect->SetTexture("gTex", m_texture);
    const D3DXVECTOR3* eye = camera->GetPosition();
    const D3DXVECTOR4 eyePos(eye->x, eye->y, eye->z, 0.f);
    m_effect->SetVector("gEyePos", &eyePos);
    IDirect3DDevice9* device = renderer->GetDevice();
    const RECT screen = teGetRendererLinks().getScreenRect(device);
    m_effect->SetInt("gViewportHeight", static_cast<int>(screen.bottom));
    const D3DXVECTOR4 acceleration(m_acceleration, 0.f);
    m_effect->SetVector("gAcceleration", &acceleration);
    m_effect->SetFloat("gTime", m_clock);
    const D3DXVECTOR4 mask(ColorMask.r, ColorMask.g, ColorMask.b, ColorMask.a);
    m_effect->SetVector("gColorMask", &mask);
    // Without a name the effect keeps the technique it has.
    if (!m_technique.empty())
        m_effect->SetTechnique(m_technique.c_str());

    // The live records never exceed the capacity, which is what the buffer holds.
    const UINT bytes = static_cast<UINT>(m_liveCount) * kStride;
    void* data = nullptr;
    // DISCARD hands out fresh memory, so the CPU need not wait while the GPU still reads the last
    // frame's vertices. A failed lock returns before any stream or declaration is bound.
    if (FAILED(m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data)
        return;
    std::memcpy(data, m_particles, bytes);
    m_vertexBuffer->Unlock();

    // The calls below go to the device directly, past the renderer, so its cached state is dropped
    // both before and after them.
    renderer->InvalidateStateCache();
    device->SetStreamSource(0, m_vertexBuffer, 0, kStride);
    device->SetVertexDeclaration(m_declaration);
    m_effect->Begin();
    m_effect->BeginPass();
    device->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(m_liveCount));
    m_effect->EndPass();
    m_effect->End();
    // Bound objects hold references to the device: leave nothing of this emitter bound.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    renderer->InvalidateStateCache();
}

void ParticleEmitter::WriteParameters(FILE* stream) const
{
    if (!stream)
        return;
    const D3DXCOLOR* colors[4] = {&m_colorStartMin, &m_colorStartMax, &m_colorEndMin, &m_colorEndMax};
    double c[16];
    for (int i = 0; i < 4; ++i)
    {
        // Alpha comes first in the record, while D3DXCOLOR stores it last; ReadParameters maps the
        // values back in the same order.
        c[i * 4 + 0] = colors[i]->a;
        c[i * 4 + 1] = colors[i]->r;
        c[i * 4 + 2] = colors[i]->g;
        c[i * 4 + 3] = colors[i]->b;
    }
    // The two counts are cast because %f expects a double; passing an integer there would be
    // undefined.
    std::fprintf(stream, kRecordFormat, m_direction.x, m_direction.y, m_direction.z, m_angle.x, m_angle.y, m_angle.z,
                 m_acceleration.x, m_acceleration.y, m_acceleration.z, m_sizeStart, m_sizeEnd, m_durationMin,
                 m_durationMax, m_speedMin, m_speedMax, Rate, static_cast<double>(m_particlesLeft),
                 static_cast<double>(MaxNumber), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                 c[11], c[12], c[13], c[14], c[15]);
}

void ParticleEmitter::ReadParameters(FILE* stream)
{
    if (!stream)
        return;
    float v[kRecordValues];
    for (float& value : v)
        value = std::numeric_limits<float>::quiet_NaN();
    // fscanf stops at the first text or number that does not match and returns how many values it
    // stored, or a negative value at the end of the stream.
    const int read = std::fscanf(stream, kRecordFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                 &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19],
                                 &v[20], &v[21], &v[22], &v[23], &v[24], &v[25], &v[26], &v[27], &v[28], &v[29],
                                 &v[30], &v[31], &v[32], &v[33]);
    // The good prefix: what was matched, up to the first value that is not finite or a count that
    // cannot be one.
    int good = read < 0 ? 0 : read;
    // Values 16 and 17 are PLeft and MaxNumber. They are tested before they are converted to
    // integers, and the first bad value also rejects everything behind it.
    for (int i = 0; i < good; ++i)
        if (!std::isfinite(v[i]) || ((i == 16 || i == 17) && !ValidCount(v[i])))
        {
            good = i;
            break;
        }
    if (good < kRecordValues)
        WindowManager::ConsolePrintA("Particle emitter %u: damaged parameter record (value %d of %d), the rest "
                                     "kept\n",
                                     GetId(), good + 1, kRecordValues);

    // Values beyond the good prefix leave their member as it was. If value 16 is bad, Rate is
    // still taken, but both counts and all colours keep their old settings.
    auto take = [&](int index, float* target) {
        if (index < good)
            *target = v[index];
    };
    take(0, &m_direction.x);
    take(1, &m_direction.y);
    take(2, &m_direction.z);
    take(3, &m_angle.x);
    take(4, &m_angle.y);
    take(5, &m_angle.z);
    take(6, &m_acceleration.x);
    take(7, &m_acceleration.y);
    take(8, &m_acceleration.z);
    take(9, &m_sizeStart);
    take(10, &m_sizeEnd);
    take(11, &m_durationMin);
    take(12, &m_durationMax);
    take(13, &m_speedMin);
    take(14, &m_speedMax);
    take(15, &Rate);
    if (16 < good)
        m_particlesLeft = static_cast<int32_t>(v[16]);
    // Only Build turns MaxNumber into a capacity, so a record read after Build does not resize the
    // array. A stored 0 makes Build derive the number.
    if (17 < good)
        MaxNumber = static_cast<int32_t>(v[17]);
    D3DXCOLOR* colors[4] = {&m_colorStartMin, &m_colorStartMax, &m_colorEndMin, &m_colorEndMax};
    for (int i = 0; i < 4; ++i)
    {
        const int base = 18 + i * 4;
        take(base + 0, &colors[i]->a);
        take(base + 1, &colors[i]->r);
        take(base + 2, &colors[i]->g);
        take(base + 3, &colors[i]->b);
    }
}

// --- ParticleEmitterVolumetric ----------------------------------------------------------------

void ParticleEmitterVolumetric::Build()
{
    if (m_built)
        return;
    // An empty volume counts as built without an effect, texture or buffer, so Render has nothing
    // to draw.
    if (ParticleCount <= 0)
    {
        m_built = true;
        return;
    }
    // Set before the base Build, so the capacity follows from the particle count and not from rate
    // and lifetime.
    MaxNumber = ParticleCount;
    ParticleEmitter::Build();
    // Fills the array completely. The base emitter's rule of one free record does not apply, as
    // nothing is appended later.
    for (int32_t i = 0; i < m_capacity; ++i)
    {
        InitParticle(&m_particles[i]);
        ++m_liveCount;
    }
}

void ParticleEmitterVolumetric::Update(float)
{
    if (!IsDirty())
        return;
    const D3DXVECTOR3 position = *GetPosition();
    for (int32_t i = m_liveCount - 1; i >= 0; --i)
        m_particles[i].position += position;
    m_dirty = false;
}

void ParticleEmitterVolumetric::InitParticle(ParticleVertex* particle)
{
    particle->age = 0.f;
    particle->size = m_sizeStart;
    // Takes its random numbers before the position does, and z is drawn before y and x. Changing
    // this order gives a different cloud for the same random sequence.
    DrawColors(particle);
    particle->velocity = D3DXVECTOR3(0.f, 0.f, 0.f);
    // Centres the box on zero: a side of 10 gives values from -5 to 5, and u = 0.25 gives -2.5.
    particle->position.z = (teParticleUniform() - 0.5f) * BoxSize.z;
    particle->position.y = (teParticleUniform() - 0.5f) * BoxSize.y;
    particle->position.x = (teParticleUniform() - 0.5f) * BoxSize.x;
    // Any value above the age of 0 would do for the count, since this variant's Update neither
    // ages nor removes particles.
    particle->lifetime = 1.f;
}
