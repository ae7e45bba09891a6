// The emitting kinds of particle emitter. They share everything (emission, ageing, drawing, the
// parameter record) and differ only in where a new particle starts and how it flies:
// - SphereEmitter: from one point into a cone or sphere of directions (most presets);
// - CircleEmitter: on a disc, PlaneEmitter: in a rectangle, both turned by a plane normal and
//   always in world space (the emitter's position is added, its rotation is not used);
// - teParametricEmitter: motionless, on a curve given by a function of t.
// Points and vectors are rows multiplied by matrices on their right (v x M), as in D3DX.
#pragma once

#include "Engine/Render/ParticleEmitter.h"

/// A curve of teParametricEmitter: the point at parameter t.
using teParticleCurve = D3DXVECTOR3 (*)(float t);

/// The fire enemy's looping figure in the x-y plane.
D3DXVECTOR3 FireEnemyCurve(float t);
/// (t, 0, 0).
D3DXVECTOR3 LineCurve(float t);

class SphereEmitter : public ParticleEmitter
{
public:
    /// Starts at the emitter (the origin in local mode) with Direction x speed, spread by three
    /// draws (z, y, x) within +-Angle; in world mode the emitter's rotation is added to the spread.
    void InitParticle(ParticleVertex* particle) override;
};

class CircleEmitter : public ParticleEmitter
{
public:
    /// The base defaults, normal (0, 1, 0) and Radius 1.
    void SetDefaults() override;
    /// Stores the normal and turns the disc's x-z plane to face it. A normal with x and z both 0
    /// takes x = 1e-7, so the orientation is always defined.
    void SetNormal(float nx, float ny, float nz);
    /// Direction x speed spread by draws x, y, z; a point of the disc (uniform radius, so points
    /// crowd toward the centre) plus the emitter's position.
    void InitParticle(ParticleVertex* particle) override;

    D3DXMATRIX Orientation;
    float Radius = 0.f;
    D3DXVECTOR3 Normal;
};

class PlaneEmitter : public ParticleEmitter
{
public:
    /// The base defaults, normal (0, 1, 0), width and height 1.
    void SetDefaults() override;
    /// As CircleEmitter::SetNormal.
    void SetNormal(float nx, float ny, float nz);
    /// As CircleEmitter, with a point of the rectangle centred on the emitter: width along the
    /// local x axis, height along the local z axis.
    void InitParticle(ParticleVertex* particle) override;

    D3DXMATRIX Orientation;
    D3DXVECTOR3 Normal;
    float Width = 0.f;
    float Height = 0.f;
};

class teParametricEmitter : public ParticleEmitter
{
public:
    /// At curve(t) for a t drawn in [TMin, TMax] (plus the emitter's position in world mode), with
    /// no velocity. Without a curve the particle starts at the emitter.
    void InitParticle(ParticleVertex* particle) override;

    teParticleCurve Curve = nullptr;
    float TMin = 0.f;
    float TMax = 0.f;
};
