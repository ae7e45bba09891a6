// Marbles: large glowing sensor spheres (group 18, radius 4) that react to the player passing
// through them. The object factory picks the colour by sub-kind:
//
//   0 BlueMarble    once: the player becomes the blast orb; the marble goes
//   1 RedMarble     once: the player becomes the tank ball; the marble goes
//   2 YellowMarble  every contact: pushes the toucher with (0, 5000) at its body
//   3 WhiteMarble   once: a line to the debugger output; the marble stays
//   4 GreenMarble   once: the player becomes the light sphere; the marble goes
//
// Only a toucher of group 0 counts. The once-only colours are used up by the first group 0
// contact, even by a toucher that is not the player (which is then left alone).
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"

class teMesh;
class tePhysicsComponent;
class teRigidBody;

class teBaseMarble : public Entity
{
public:
    ~teBaseMarble() override = default;

    /// Moves the body (position and its copy) and the entity. An unbuilt marble only moves the
    /// entity.
    void SetPosition(const D3DXVECTOR3& v) override;
    using Entity::SetPosition;
    void OnCollision(const teCollisionInfo& info) override = 0;
    /// The colour's mesh and body, then two orbiting lights of the colour.
    virtual void Build() = 0;
    /// The body, or null before Build.
    virtual teRigidBody* GetBody() const;
    /// Components, then the world matrix.
    void Update(float dt) override;

    /// Once: a "Mesh" entity from the description, then BuildBody.
    void SetMeshFromPath(const std::wstring& meshDescription);
    /// The sensor circle at the marble's (x, y) in the active world's physics world; the mesh
    /// scaled to 4 becomes the model child.
    void BuildBody();

    teMesh* GetMesh() const { return m_mesh; }
    bool IsUsed() const { return m_used != 0; }
    /// The sub-kind the object factory knows the colour by.
    virtual int GetSubKind() const = 0;

protected:
    teBaseMarble() = default;
    /// SetMeshFromPath and the two lights.
    void BuildColour(const wchar_t* meshDescription, const float colour[3]);
    /// Group 0 and not used: sets used and answers true.
    bool UseUp(const teCollisionInfo& info);

    teMesh* m_mesh = nullptr;                ///< owned by the model component
    tePhysicsComponent* m_physics = nullptr; ///< owned by the component list
    uint8_t m_used = 0;
};

class BlueMarble : public teBaseMarble
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    void Build() override;
    int GetSubKind() const override { return 0; }
};

class RedMarble : public teBaseMarble
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    void Build() override;
    int GetSubKind() const override { return 1; }
};

class YellowMarble : public teBaseMarble
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    void Build() override;
    int GetSubKind() const override { return 2; }
    const D3DXVECTOR2& GetPush() const { return m_push; }

private:
    D3DXVECTOR2 m_push{0.f, 5000.f}; ///< newtons
};

class WhiteMarble : public teBaseMarble
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    void Build() override;
    int GetSubKind() const override { return 3; }
};

class GreenMarble : public teBaseMarble
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    void Build() override;
    int GetSubKind() const override { return 4; }
};

/// A new marble of the sub-kind (0 to 4), unbuilt; null for any other sub-kind.
teBaseMarble* teCreateMarble(int subKind);
