/*
 * Gives a trigger its sensor body and its default contact handling. BuildSensor joins shape, body
 * and physics component and registers them with the entity and the active physics world; BodyOf
 * later goes back from entity to component to body. A contact latches the fired flag, which
 * nothing here clears again.
 */
#include "Vexil/Entities/BaseTrigger.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{
constexpr int kTriggerGroup = 30;
}

baseTrigger::baseTrigger()
{
    m_typeId = ETID_TRIGGER;
}

baseTrigger::~baseTrigger() = default;

void baseTrigger::OnCollision(const teCollisionInfo&)
{
    m_triggered = 1;
}

void baseTrigger::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void baseTrigger::OnExit() {}

void baseTrigger::OnEnter(Entity*) {}

void baseTrigger::BuildSensor(float width, float height)
{
    m_width = width;
    m_height = height;
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    tePhysicsWorld* physics = world->CreatePhysicsWorld();
    auto* shape = static_cast<teShapePolygon*>(teCreateShape(1));
    auto* component = static_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, this));
    // Both must exist before the old component is touched: on failure whichever half was made is
    // freed and a former sensor stays in place.
    if (!shape || !component)
    {
        delete shape;
        delete component;
        return;
    }
    DeleteComponentsOfType(CT_PHYSICS);
    teRigidBody* body = physics->CreateBody();
    shape->SetAsBox(D3DXVECTOR2(width * 0.5f, height * 0.5f));
    body->SetShape(shape);
    body->SetDensity(0.f);
    body->ghost = true;
    body->SetPosition(D3DXVECTOR2(m_position.x, m_position.y));
    // Written in full because the two-component vector above carries no z.
    body->position = m_position;
    body->state[TE_STATE_ANGLE] = m_rotation.z;
    body->CollisionID = kTriggerGroup;
    body->CollisionFlags = 0;
    component->SetBody(body, physics);
    AddComponent(component);
    physics->AddBody(body);
}

teRigidBody* baseTrigger::GetSensorBody() const
{
    // The cast only satisfies BodyOf's non-const parameter.
    return BodyOf(const_cast<baseTrigger*>(this));
}

teRigidBody* baseTrigger::BodyOf(Entity* entity)
{
    if (!entity)
        return nullptr;
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}
