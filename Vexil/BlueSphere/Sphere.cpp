/*
 * Builds the grid's items and decides what each does when the ball meets it. Each kind's Load
 * passes its mesh and colour to the shared Build, which makes a sensor body that reports contacts
 * without pushing the ball. A contact first goes through IsBallTouch, then acts through the owning
 * section, and a collected item ends by taking itself out. Kinds that must react once latch
 * m_touched before acting.
 */
#include "Vexil/BlueSphere/Sphere.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/BlueSphere/BlueSphereSection.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{

constexpr float Pi = 3.14159265358979f;
constexpr float DrawnHeight = 1.1f;
constexpr float RingScale = 0.5f;

const float BlueColour[3] = {0.3f, 0.3f, 1.f};
const float RedColour[3] = {1.f, 0.3f, 0.3f};
const float YellowColour[3] = {1.f, 1.f, 0.3f};
const float BumperColour[3] = {1.f, 1.f, 1.f};
const float RingColour[3] = {1.f, 1.f, 0.3f};

/// The ball's touch: only group 0, and never while it is in the air.
bool IsBallTouch(const Sphere& sphere, const teCollisionInfo& info)
{
    // The ball's body stays in the plane during a jump, so contacts still arrive then and have to
    // be turned away here. Since m_touched is not yet set, the item can still be taken later.
    // Without an owner the ball counts as grounded.
    if (info.otherCollisionID != 0)
        return false;
    BlueSphereSection* owner = sphere.GetOwner();
    return !(owner && owner->IsBallAirborne());
}

/// Takes the sphere out of its section's list and out of the world; its body goes at once.
void RemoveSphere(Sphere* sphere)
{
    // The id and owner are read from the sphere, so the section's list comes first and the world
    // last. Callers make this their final step and do not use the sphere afterwards.
    if (BlueSphereSection* owner = sphere->GetOwner())
        owner->RemoveSphere(static_cast<int>(sphere->GetId()));
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(sphere->GetId()));
}

} // namespace

Sphere::~Sphere() = default;

void Sphere::Build(BlueSphereSection* owner, const wchar_t* meshDescription, const float colour[3])
{
    // Set before the guard, so loading again can change the owner without a second body or set of
    // lights.
    m_owner = owner;
    if (m_mesh)
        return;
    m_mesh = vxLoadMesh(meshDescription);
    if (m_mesh)
        m_mesh->SetScale(1.f, 1.f, 1.f);

    vxBodySpec spec;
    spec.density = 0.1f;
    spec.restitution = 0.f;
    spec.friction = 0.65f;
    spec.sensor = true;
    spec.noGravity = true;
    spec.neverSleeps = true;
    spec.group = vxSphereCollisionID;
    spec.mask = vxGroupBit(0);
    // Takes the place given by an earlier Place call, or (0, 0) without one.
    spec.position = D3DXVECTOR3(m_x, m_y, 0.f);
    vxAddBody(this, vxCircleShape(1.f), spec, &m_physics);
    if (m_mesh)
        AddModel(m_mesh);
    vxAddOrbitLights(this, 2, 2.f, D3DXVECTOR3(0.f, -0.5f, 0.f), 5.f, 1.2f, colour, 1.f);
}

void Sphere::MoveBody(float x, float y)
{
    if (!m_physics || !m_physics->GetBody())
        return;
    teRigidBody* body = m_physics->GetBody();
    body->SetPosition(D3DXVECTOR2(x, y));
    body->position.x = x;
    body->position.y = y;
}

// Works before or after Load: without a body only m_x and m_y are kept, and Build then starts the
// body from them.
void Sphere::Place(float x, float y)
{
    m_x = x;
    m_y = y;
    MoveBody(x, y);
}

void Sphere::Update(float dt)
{
    Entity::Update(dt);
    if (m_spins)
    {
        SetScale(RingScale, RingScale, RingScale);
        // The angle grows by pi/2 * dt, a quarter turn a second, or about 1.5 degrees in a frame
        // of 1/60 s.
        SetRotationY(Pi / 2.f * dt, false);
    }
    SetPosition(m_x, DrawnHeight, -m_y);
    UpdateWorldMatrix();
    for (unsigned i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = GetComponentAt(i);
        if (component && !component->IsType(CT_PHYSICS))
            component->Update(dt);
    }
}

void BlueSphere::Load(BlueSphereSection* owner)
{
    Build(owner, L"Resources\\Meshes\\Sphere\\sphere_blue.xml", BlueColour);
}

void BlueSphere::OnCollision(const teCollisionInfo& info)
{
    if (m_touched || !IsBallTouch(*this, info))
        return;
    // Latched first, so further contacts cannot count the same sphere twice or leave a second red
    // one.
    m_touched = 1;
    vxPlaySoundEffect(L"Resources\\Sound\\SoundEffects\\sphere.wav");
    if (m_owner)
    {
        m_owner->CountBlueCollected();
        // The red sphere takes over this one's place, so it is asked for while m_x, m_y and the
        // owner can still be read.
        m_owner->AddRedSphere(m_x, m_y);
    }
    RemoveSphere(this);
}

void RedSphere::Load(BlueSphereSection* owner)
{
    Build(owner, L"Resources\\Meshes\\Sphere\\sphere_red.xml", RedColour);
}

void YellowSphere::Load(BlueSphereSection* owner)
{
    Build(owner, L"Resources\\Meshes\\Sphere\\sphere_yellow.xml", YellowColour);
}

void YellowSphere::OnCollision(const teCollisionInfo& info)
{
    // There is no m_touched test, so a spring works again on later contacts.
    if (!IsBallTouch(*this, info))
        return;
    vxPlaySoundEffect(L"Resources\\Sound\\SoundEffects\\spring.wav");
    if (m_owner)
        m_owner->SpringBall(20.f);
}

void BumperSphere::Load(BlueSphereSection* owner)
{
    Build(owner, L"Resources\\Meshes\\Sphere\\sphere_bump.xml", BumperColour);
}

void BumperSphere::OnCollision(const teCollisionInfo& info)
{
    if (m_touched || !IsBallTouch(*this, info))
        return;
    // Reversing is a toggle: a second report from the same contact would set the ball right again.
    // Nothing here clears the latch, so a bumper works once.
    m_touched = 1;
    if (m_owner)
        m_owner->ReverseBall();
}

void RingSphere::Load(BlueSphereSection* owner)
{
    Build(owner, L"Resources\\Meshes\\Ring\\ring.xml", RingColour);
}

void RingSphere::OnCollision(const teCollisionInfo& info)
{
    if (m_touched || !IsBallTouch(*this, info))
        return;
    vxPlaySoundEffect(L"Resources\\Sound\\SoundEffects\\ring.wav");
    m_touched = 1;
    RemoveSphere(this);
}
