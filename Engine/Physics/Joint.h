// Constraints solved in the contact iterations. `teBaseConstraint` is the interface the world
// drives (pre-step once per step, impulse once per iteration); `teJoint` is a pin joint that
// keeps one point of each body together, warm-started from step to step.
#pragma once

#include "Platform/D3DX9/Math.h"

class teRigidBody;

class teBaseConstraint
{
public:
    virtual ~teBaseConstraint() = default;
    virtual void PreStep(float inverseDt) = 0;
    virtual void ApplyImpulse() = 0;
    /// True when the constraint acts on the body; the world deletes such constraints with it.
    virtual bool Uses(const teRigidBody* body) const = 0;
};

class teJoint : public teBaseConstraint
{
public:
    teRigidBody* body1;               ///< borrowed; the world deletes the joint with the body
    teRigidBody* body2;               ///< borrowed
    D3DXVECTOR2 P{0.0f, 0.0f};        ///< accumulated impulse, kept between steps
    D3DXVECTOR2 anchor;               ///< world point given at construction
    D3DXVECTOR2 localAnchor1;         ///< relative to body 1's position, unrotated
    D3DXVECTOR2 localAnchor2;
    D3DXVECTOR2 r1{0.0f, 0.0f};       ///< current arms from each body's position
    D3DXVECTOR2 r2{0.0f, 0.0f};
    D3DXVECTOR2 bias{0.0f, 0.0f};
    D3DXMATRIX M;                     ///< upper-left 2 x 2: inverse effective mass
    float softness = 0.0f;
    float biasFactor = 0.2f;

    /// Both bodies' world matrices must be current (they are once the bodies are added).
    teJoint(teRigidBody* b1, teRigidBody* b2, const D3DXVECTOR2& worldAnchor);

    void PreStep(float inverseDt) override;
    void ApplyImpulse() override;
    bool Uses(const teRigidBody* body) const override { return body == body1 || body == body2; }
};
