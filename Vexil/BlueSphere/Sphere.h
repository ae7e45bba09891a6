// The items on the cells of the sphere-grid bonus level.
//
// A Sphere stands on one cell of the floor: a mesh child, a small ghost circle body (group 18,
// meeting only the ball of group 0, no gravity) and two lights that orbit it. It keeps its place
// in the physics plane (x, y) and is drawn at (x, 1.1, -y), so the floor lies in the scene's x-z
// plane. Its owner is the section (quadrant) that made it; the section keeps the list of its
// spheres and removes them again (BlueSphereSection).
//
//   BlueSphere    sphere_blue    to collect: becomes red
//   RedSphere     sphere_red     left behind by a collected blue one
//   YellowSphere  sphere_yellow  a spring
//   BumperSphere  sphere_bump    reverses the ball, once
//   RingSphere    Ring\ring      collected and removed; spins about y
#pragma once

#include <cstdint>
#include <string>

#include "Vexil/Entities/Item.h"

class BlueSphereSection;
class teMesh;
class tePhysicsComponent;

/// The collision group of the grid's items.
constexpr int vxSphereCollisionID = 18;

class Sphere : public teItem
{
public:
    ~Sphere() override;

    /// Owner := the section; the first call builds the mesh, the body at (x, y) and the lights.
    virtual void Load(BlueSphereSection* owner) = 0;
    /// Entity::Update; the ring's spin; drawn at (x, 1.1, -y); the components other than the
    /// physics one (the orbiting lights).
    void Update(float dt) override;

    /// x, y and the body's position (state and display copy).
    void Place(float x, float y);

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    BlueSphereSection* GetOwner() const { return m_owner; }
    teMesh* GetMesh() const { return m_mesh; }
    tePhysicsComponent* GetPhysics() const { return m_physics; }
    bool IsTouched() const { return m_touched != 0; }
    /// The cell character this kind stands for in the section file.
    virtual char GetCellCharacter() const = 0;

    using teItem::Load;

protected:
    Sphere() = default;
    /// The shared build: mesh from the description, circle body of radius 1, two lights of the
    /// colour (orbit 2, light radius 5, speed 1.2, phases 0 and pi, intensity 1).
    void Build(BlueSphereSection* owner, const wchar_t* meshDescription, const float colour[3]);
    /// The body's position := (x, y), state and display copy.
    void MoveBody(float x, float y);

    teMesh* m_mesh = nullptr;                ///< owned by the model component
    tePhysicsComponent* m_physics = nullptr; ///< owned by the component list
    float m_x = 0.f;
    float m_y = 0.f;
    BlueSphereSection* m_owner = nullptr;
    uint8_t m_touched = 0;
    bool m_spins = false;
};

class BlueSphere : public Sphere
{
public:
    void Load(BlueSphereSection* owner) override;
    void OnCollision(const teCollisionInfo& info) override;
    char GetCellCharacter() const override { return 'B'; }
};

class RedSphere : public Sphere
{
public:
    void Load(BlueSphereSection* owner) override;
    void OnCollision(const teCollisionInfo&) override {}
    char GetCellCharacter() const override { return 'X'; }
};

class YellowSphere : public Sphere
{
public:
    void Load(BlueSphereSection* owner) override;
    void OnCollision(const teCollisionInfo& info) override;
    char GetCellCharacter() const override { return '@'; }
};

class BumperSphere : public Sphere
{
public:
    void Load(BlueSphereSection* owner) override;
    void OnCollision(const teCollisionInfo& info) override;
    char GetCellCharacter() const override { return '*'; }
};

class RingSphere : public Sphere
{
public:
    RingSphere() { m_spins = true; }
    void Load(BlueSphereSection* owner) override;
    void OnCollision(const teCollisionInfo& info) override;
    char GetCellCharacter() const override { return 'O'; }
};
