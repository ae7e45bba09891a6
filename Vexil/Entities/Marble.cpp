/*
 * Builds a glowing sensor sphere in one of five colours and answers the touches of group 0 bodies.
 * teCreateMarble picks the class, Build loads the mesh, makes the sensor body and adds two lights,
 * and contacts then arrive in OnCollision. Four colours go through UseUp, which lets a single
 * contact through; three of them then change the toucher's form through the object links and take
 * the marble out of the world. The yellow one skips UseUp and pushes on each contact.
 */
#include "Vexil/Entities/Marble.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Debug.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/ObjectLinks.h"

namespace
{

// Used for the circle shape and for the mesh scale, so the touch area and the picture change
// together.
constexpr float MarbleRadius = 4.f;
constexpr float MarbleDensity = 0.1f;
constexpr float MarbleFriction = 0.65f;

constexpr int MarbleLights = 2;
constexpr float MarbleOrbitRadius = 2.f;
const D3DXVECTOR3 MarbleLightOffset(0.f, -0.5f, 0.f);
constexpr float MarbleLightRadius = 10.f;
constexpr float MarbleLightSpeed = 1.2f;
constexpr float MarbleLightIntensity = 2.f;

const float BlueColour[3] = {0.3f, 0.3f, 1.f};
const float RedColour[3] = {1.f, 0.3f, 0.3f};
const float YellowColour[3] = {1.f, 1.f, 0.3f};
const float WhiteColour[3] = {1.f, 1.f, 1.f};
const float GreenColour[3] = {0.f, 1.f, 0.f};

// The player's forms.
constexpr int LightSphere = 0;
// These numbers travel through vxMorphPlayer and have to match the forms that the player's link
// tests for.
constexpr int TankBall = 1;
constexpr int BlastOrb = 2;

void RemoveFromWorld(Entity* entity)
{
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(entity->GetId()));
}

/// A once-only marble's reaction: a player toucher takes the form and the marble goes.
void MorphAndLeave(Entity* marble, Entity* toucher, int form)
{
    if (!vxIsPlayer(toucher))
        return;
    vxMorphPlayer(toucher, form);
    RemoveFromWorld(marble);
}

} // namespace

// --- teBaseMarble -------------------------------------------------------------------------------

void teBaseMarble::SetPosition(const D3DXVECTOR3& v)
{
    if (teRigidBody* body = GetBody())
    {
        body->SetPosition(D3DXVECTOR2(v.x, v.y));
        // The call above takes only x and y; this copy also carries the depth.
        body->position = v;
    }
    Entity::SetPosition(v);
}

teRigidBody* teBaseMarble::GetBody() const
{
    return m_physics ? m_physics->GetBody() : nullptr;
}

void teBaseMarble::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teBaseMarble::SetMeshFromPath(const std::wstring& meshDescription)
{
    // A second call is ignored, which keeps the marble from getting a second body and model. A
    // failed load leaves m_mesh null, so no body is made and a later call tries again.
    if (m_mesh)
        return;
    m_mesh = vxLoadMesh(meshDescription);
    if (m_mesh)
        BuildBody();
}

void teBaseMarble::BuildBody()
{
    vxBodySpec spec;
    spec.density = MarbleDensity;
    spec.neverSleeps = true;
    spec.sensor = true;
    spec.noGravity = true;
    // vxGroupBit(0) is 1 << 0 = 1, the bit of the group that UseUp and YellowMarble test for.
    spec.mask = vxGroupBit(0);
    spec.position = D3DXVECTOR3(GetPosition()->x, GetPosition()->y, 0.f);
    spec.restitution = 0.f;
    spec.friction = MarbleFriction;
    spec.group = 18;
    // vxAddBody clears m_physics before it tries, so GetBody answers null after a failure.
    vxAddBody(this, vxCircleShape(MarbleRadius), spec, &m_physics);
    if (m_mesh)
    {
        m_mesh->SetScale(MarbleRadius, MarbleRadius, MarbleRadius);
        AddModel(m_mesh);
    }
}

void teBaseMarble::BuildColour(const wchar_t* meshDescription, const float colour[3])
{
    SetMeshFromPath(meshDescription);
    // Runs even when the mesh failed to load. Two lights get the phases 0 and pi, half a turn
    // apart.
    vxAddOrbitLights(this, MarbleLights, MarbleOrbitRadius, MarbleLightOffset, MarbleLightRadius, MarbleLightSpeed,
                     colour, MarbleLightIntensity);
}

bool teBaseMarble::UseUp(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0 || m_used)
        return false;
    // Set before the caller reacts, so a further contact gets false and cannot morph the player
    // again.
    m_used = 1;
    return true;
}

// --- Colours ------------------------------------------------------------------------------------

void BlueMarble::Build()
{
    BuildColour(L"Resources\\Meshes\\Sphere\\sphere_blue.xml", BlueColour);
}

void BlueMarble::OnCollision(const teCollisionInfo& info)
{
    if (UseUp(info))
        MorphAndLeave(this, info.other, BlastOrb);
}

void RedMarble::Build()
{
    BuildColour(L"Resources\\Meshes\\Sphere\\sphere_red.xml", RedColour);
}

void RedMarble::OnCollision(const teCollisionInfo& info)
{
    if (UseUp(info))
        MorphAndLeave(this, info.other, TankBall);
}

void YellowMarble::Build()
{
    BuildColour(L"Resources\\Meshes\\Sphere\\sphere_yellow.xml", YellowColour);
}

void YellowMarble::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0)
        return;
    if (teRigidBody* body = vxBodyOf(info.other))
        body->ApplyForceAtPoint(m_push, body->GetPosition());
}

void WhiteMarble::Build()
{
    BuildColour(L"Resources\\Meshes\\Sphere\\sphere_bump.xml", WhiteColour);
}

void WhiteMarble::OnCollision(const teCollisionInfo& info)
{
    if (UseUp(info))
        OutputDebugStringA("What to do /b/?\n");
}

void GreenMarble::Build()
{
    BuildColour(L"Resources\\Meshes\\Sphere\\sphere_green.xml", GreenColour);
}

void GreenMarble::OnCollision(const teCollisionInfo& info)
{
    if (UseUp(info))
        MorphAndLeave(this, info.other, LightSphere);
}

teBaseMarble* teCreateMarble(int subKind)
{
    // The numbers mirror each class's GetSubKind; change both together. The caller owns the new
    // marble and has to call Build.
    switch (subKind)
    {
    case 0: return new BlueMarble();
    case 1: return new RedMarble();
    case 2: return new YellowMarble();
    case 3: return new WhiteMarble();
    case 4: return new GreenMarble();
    default: return nullptr;
    }
}
