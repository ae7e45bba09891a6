/*
 * Drives an entity from a rigid body, in that direction only. SetBody stores the body with its
 * physics world and tags it with the owner's id; Update then copies the body's pose to the owner,
 * and the destructor deletes the body through the stored world.
 */
#include "Engine/Scene/PhysicsComponent.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

tePhysicsComponent::tePhysicsComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_PHYSICS;
    if (m_owner)
        m_owner->AddRef();
}

tePhysicsComponent::~tePhysicsComponent()
{
    if (m_owner)
        m_owner->Release();
    if (m_body && m_physicsWorld)
        m_physicsWorld->DeleteBody(m_body);
}

void tePhysicsComponent::SetBody(teRigidBody* body)
{
    teWorld* world = teWorld::GetActive();
    SetBody(body, world ? world->GetPhysicsWorld() : nullptr);
}

void tePhysicsComponent::SetBody(teRigidBody* body, tePhysicsWorld* physicsWorld)
{
    m_body = body;
    m_physicsWorld = physicsWorld;
    if (m_body && m_owner)
        m_body->entityId = static_cast<int>(m_owner->GetId());
}

void tePhysicsComponent::Update(float)
{
    if (!m_body || !m_owner)
        return;
    D3DXVECTOR2 centroid(0.f, 0.f);
    if (m_body->shape)
        centroid = m_body->shape->centroid;
    D3DXVECTOR3* pivot = m_owner->GetPivotOffset();
    // Offset and position cancel at angle zero: with the body at x = 10 and a centroid of 2, the
    // entity goes to 12 with a pivot of -2. A body without a shape uses a zero centroid.
    pivot->x = -centroid.x;
    pivot->y = -centroid.y;
    const D3DXVECTOR3& shown = m_body->position;
    m_owner->SetPosition(shown.x + centroid.x, shown.y + centroid.y, shown.z);
    m_owner->SetRotationZ(m_body->GetAngle(), true);
}

void tePhysicsComponent::Render() {}
