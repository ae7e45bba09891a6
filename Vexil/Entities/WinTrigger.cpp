/*
 * Builds a level's goal as a ghost box in the active world's physics, with a particle effect
 * attached, and reports the player's contact through a borrowed status pointer. The constructor
 * does all the building: first the body, when there is a world, then the effect. After that the
 * object is passive until a collision callback arrives, which writes the won value if the other
 * side is in the player's group. The status word must therefore outlive the trigger.
 */
#include "Vexil/Entities/WinTrigger.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{
constexpr int kPlayerGroup = 0;
constexpr int kWinGroup = 29;
constexpr int kWon = 4;

/// The rising flare over the goal.
void AddFlare(Entity& trigger, const D3DXVECTOR2& position)
{
    auto* system = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystem"));
    auto* emitter = dynamic_cast<PlaneEmitter*>(teCreateEntity("PlaneEmitter"));
    // The effect needs both objects. If one could not be made the other is freed, deleting null
    // being harmless, and the goal works without its flare.
    if (!system || !emitter)
    {
        delete system;
        delete emitter;
        return;
    }
    emitter->SetTechnique("Blend");
    emitter->SetPosition(position.x, position.y, 0.f);
    emitter->SetTextureA("Resources\\Textures\\flare.tga");
    emitter->GpuBuffer = 1;
    emitter->SetEffectA("Resources\\Shaders\\Effects\\GeneralParticle.fx");
    emitter->SetColors(D3DXCOLOR(0, 0, 0, 1), D3DXCOLOR(0, 0, 0, 1), D3DXCOLOR(0, 0, 0, 1), D3DXCOLOR(1, 1, 1, 0));
    emitter->Rate = 1000.f;
    emitter->SetDuration(0.6f, 0.6f);
    emitter->SetEmissionDuration(0.f);
    emitter->MaxNumber = 2048;
    emitter->SetNormal(1.f, 0.f, 0.f);
    emitter->SetDirection(0.f, 1.f, 0.f);
    // Twice the y of the goal's position (not of its size), as the levels were tuned with it.
    emitter->Width = 2.f * position.y;
    emitter->Height = 5.f;
    emitter->SetSpeed(20.f, 20.f);
    emitter->SetAcceleration(0.f, 0.f, 0.f);
    emitter->SetAngle(0.4f, 0.9f, 0.f);
    emitter->SetSize(10.f, 10.f);
    emitter->Build();
    emitter->StartEmitting();
    system->AddEmitter(emitter);
    // Without an active world the system is still attached to the trigger below.
    if (teWorld* world = teWorld::GetActive())
        world->AddEntity(system, ET_PARTICLESYSTEM);
    trigger.AddParticleSystem(system);
    // A count of 0 means that neither the world nor the trigger took a reference, so nobody else
    // would free the system.
    if (system->GetRefCount() == 0)
        delete system;
}
} // namespace

WinTrigger::WinTrigger(int* status, const D3DXVECTOR2& position, const D3DXVECTOR2& halfSize) : m_status(status)
{
    m_typeId = ETID_TRIGGER;
    // Qualified with Entity, so this class's base version runs directly and not through virtual
    // dispatch.
    Entity::SetPosition(position.x, position.y, 0.f);
    teWorld* world = teWorld::GetActive();
    if (world)
    {
        tePhysicsWorld* physics = world->CreatePhysicsWorld();
        auto* component = static_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, this));
        auto* shape = static_cast<teShapePolygon*>(teCreateShape(1));
        // Both parts are needed for a sensor. When either is missing, the one that was made is
        // freed in the else branch and the trigger stays without a body.
        if (component && shape)
        {
            teRigidBody* body = physics->CreateBody();
            component->SetBody(body, physics);
            AddComponent(component);
            shape->SetAsBox(halfSize);
            body->SetDensity(0.f);
            body->ghost = true;
            // OR adds to the bits already set: bit 0 for the player's group (1u << 0 = 1) and bit
            // 31, together 0x80000001.
            body->CollisionFlags |= (1u << kPlayerGroup) | (1u << 31);
            body->SetPosition(position);
            body->position = D3DXVECTOR3(position.x, position.y, 0.f);
            body->inertia = 0.f;
            // With an inverse inertia of 0 no torque can turn the box, so it keeps its
            // orientation.
            body->invInertia = 0.f;
            body->CollisionID = kWinGroup;
            body->SetShape(shape);
            body->restitution = 0.f;
            // Comes last, so the physics world receives the body with its shape, flags and
            // collision id already in place.
            physics->AddBody(body);
        }
        else
        {
            delete component;
            delete shape;
        }
    }
    AddFlare(*this, position);
}

WinTrigger::~WinTrigger() = default;

void WinTrigger::OnCollision(const teCollisionInfo& info)
{
    // Repeated contacts write the same value again, which is harmless. A null status makes the
    // goal inert.
    if (info.otherCollisionID == kPlayerGroup && m_status)
        *m_status = kWon;
}
