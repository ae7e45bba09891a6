/*
 * Fills in new particles for the emitting kinds: InitParticle draws lifetime and colours, then
 * what the kind needs of speed, spread and start point. CircleEmitter and PlaneEmitter share
 * Orient, which SetNormal runs to make the matrix their points are turned by, and SpreadXYZ, which
 * scatters the velocity. Random values are drawn in separate statements because the emitters share
 * one generator: a changed order of draws changes the particles that a given seed produces.
 */
#include "Engine/Render/ParticleEmitterShapes.h"

#include <cmath>

namespace
{

constexpr float kPi = 3.14159265f;

/// The five steps every kind begins with: age, lifetime, size, start and end colour.
void BeginParticle(ParticleVertex* particle, float durationMin, float durationMax, float size)
{
    particle->age = 0.f;
    particle->lifetime = teParticleRange(durationMin, durationMax);
    particle->size = size;
}

float Spread(float halfWidth)
{
    // A half-width of 0 gives 0 but still takes a number from the generator, so later draws do not
    // shift.
    return teParticleRange(-halfWidth, halfWidth);
}

/// RotationX(atan2(nz, nx)) x RotationZ(atan2(-nx, ny)).
void Orient(D3DXMATRIX* orientation, D3DXVECTOR3* normal, float nx, float ny, float nz)
{
    if (nx == 0.f && nz == 0.f)
        nx = 1e-7f;
    *normal = D3DXVECTOR3(nx, ny, nz);
    D3DXMATRIX rx, rz;
    // Example: the normal (1, 0, 0) gives RotationX(0) and RotationZ(-pi/2), which takes local y
    // to +x and local x to -y and leaves local z alone.
    D3DXMatrixRotationX(&rx, std::atan2(nz, nx));
    D3DXMatrixRotationZ(&rz, std::atan2(-nx, ny));
    D3DXMatrixMultiply(orientation, &rx, &rz);
}

/// velocity x RotationX(rx) x RotationY(ry) x RotationZ(rz), the angles drawn x, y, z.
void SpreadXYZ(D3DXVECTOR3* velocity, const D3DXVECTOR3& angle)
{
    const float rx = Spread(angle.x);
    const float ry = Spread(angle.y);
    const float rz = Spread(angle.z);
    D3DXMATRIX mx, my, mz, m;
    D3DXMatrixRotationX(&mx, rx);
    D3DXMatrixRotationY(&my, ry);
    D3DXMatrixRotationZ(&mz, rz);
    D3DXMatrixMultiply(&m, &mx, &my);
    D3DXMatrixMultiply(&m, &m, &mz);
    D3DXVec3TransformNormal(velocity, velocity, &m);
}

} // namespace

D3DXVECTOR3 FireEnemyCurve(float t)
{
    // Each axis adds two sine waves under a decay, so the figure shrinks as t grows: a is about
    // 0.94 at pi and 0.6 at 8 pi.
    const float a = static_cast<float>(std::exp(static_cast<double>(-0.02f * t)));
    const float x = (static_cast<float>(std::sin(static_cast<double>(6.f * t + 3.f * kPi / 2.f))) *
                         static_cast<float>(std::exp(static_cast<double>(-0.0315f * t))) +
                     static_cast<float>(std::sin(static_cast<double>(2.f * t + kPi / 16.f))) * a) *
                    0.7f;
    const float y = (static_cast<float>(std::sin(static_cast<double>(3.f * t + kPi))) +
                     static_cast<float>(std::sin(static_cast<double>(t + 2.552544f)))) *
                    a * 0.7f;
    return D3DXVECTOR3(x, y, 0.f);
}

D3DXVECTOR3 LineCurve(float t)
{
    return D3DXVECTOR3(t, 0.f, 0.f);
}

void SphereEmitter::InitParticle(ParticleVertex* particle)
{
    BeginParticle(particle, m_durationMin, m_durationMax, m_sizeStart);
    DrawColors(particle);
    particle->position = LocalMode ? D3DXVECTOR3(0.f, 0.f, 0.f) : *GetPosition();
    const float speed = teParticleRange(m_speedMin, m_speedMax);
    particle->velocity = m_direction * speed;
    float rz = Spread(m_angle.z);
    float ry = Spread(m_angle.y);
    float rx = Spread(m_angle.x);
    // Local particles are drawn with the emitter's world matrix, so only world mode adds the
    // rotation here.
    if (!LocalMode)
    {
        const D3DXVECTOR3* rotation = GetRotation();
        rx += rotation->x;
        ry += rotation->y;
        rz += rotation->z;
    }
    D3DXQUATERNION q;
    // The arguments are yaw, pitch and roll, that is y, x, z; the turn about z is applied first,
    // then x, then y.
    D3DXQuaternionRotationYawPitchRoll(&q, ry, rx, rz);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVec3TransformNormal(&particle->velocity, &particle->velocity, &m);
}

void CircleEmitter::SetDefaults()
{
    ParticleEmitter::SetDefaults();
    SetNormal(0.f, 1.f, 0.f);
    Radius = 1.f;
}

void CircleEmitter::SetNormal(float nx, float ny, float nz)
{
    Orient(&Orientation, &Normal, nx, ny, nz);
}

void CircleEmitter::InitParticle(ParticleVertex* particle)
{
    BeginParticle(particle, m_durationMin, m_durationMax, m_sizeStart);
    DrawColors(particle);
    particle->velocity = m_direction * teParticleRange(m_speedMin, m_speedMax);
    SpreadXYZ(&particle->velocity, m_angle);
    const float r = Radius * teParticleUniform();
    const float theta = 2.f * kPi * teParticleUniform();
    D3DXVECTOR3 p(r * std::cos(theta), 0.f, r * std::sin(theta));
    // Orientation turns the point about the origin, so the position is added afterwards. The
    // matrix has no values until SetNormal has run. The velocity is not turned by it.
    D3DXVec3TransformCoord(&p, &p, &Orientation);
    particle->position = p + *GetPosition();
}

void PlaneEmitter::SetDefaults()
{
    ParticleEmitter::SetDefaults();
    SetNormal(0.f, 1.f, 0.f);
    Width = 1.f;
    Height = 1.f;
}

void PlaneEmitter::SetNormal(float nx, float ny, float nz)
{
    Orient(&Orientation, &Normal, nx, ny, nz);
}

void PlaneEmitter::InitParticle(ParticleVertex* particle)
{
    BeginParticle(particle, m_durationMin, m_durationMax, m_sizeStart);
    DrawColors(particle);
    particle->velocity = m_direction * teParticleRange(m_speedMin, m_speedMax);
    SpreadXYZ(&particle->velocity, m_angle);
    const float u1 = teParticleUniform();
    const float u2 = teParticleUniform();
    // The draws lie in [0, 1), so subtracting 0.5 centres the point: with Width 5, a u2 of 0.75
    // gives x = 1.25.
    D3DXVECTOR3 p((u2 - 0.5f) * Width, 0.f, (u1 - 0.5f) * Height);
    D3DXVec3TransformCoord(&p, &p, &Orientation);
    particle->position = p + *GetPosition();
}

void teParametricEmitter::InitParticle(ParticleVertex* particle)
{
    BeginParticle(particle, m_durationMin, m_durationMax, m_sizeStart);
    DrawColors(particle);
    const float t = teParticleRange(TMin, TMax);
    const D3DXVECTOR3 point = Curve ? Curve(t) : D3DXVECTOR3(0.f, 0.f, 0.f);
    particle->position = LocalMode ? point : point + *GetPosition();
    // Direction, speed and angle have no effect on this kind; only the emitter's acceleration
    // moves its particles.
    particle->velocity = D3DXVECTOR3(0.f, 0.f, 0.f);
}
