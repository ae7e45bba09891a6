// tePhysicsComponent: binds a rigid body to its entity.
//
// Every frame the entity takes the body's display position and angle, turning about the body's
// centre of mass (the pivot offset is the negated centroid of the shape). The component does
// nothing to the body. It counts a reference on its owner while it lives, and on destruction it
// deletes the body from the physics world the body was given with, not from whichever world is
// active by then, so a body never leaves a list it is not in.
#pragma once

#include "Engine/Scene/Component.h"

class teRigidBody;
class tePhysicsWorld;

class tePhysicsComponent : public Component
{
public:
    /// Type CT_PHYSICS; counts a reference on the owner. Does not attach itself.
    explicit tePhysicsComponent(Entity* owner);
    /// Releases the owner reference and deletes the body from its physics world
    /// (tePhysicsWorld::DeleteBody, which unlinks, destroys and frees it).
    ~tePhysicsComponent() override;

    /// body := the argument (borrowed: the physics world owns it; this component deletes it from
    /// there); writes the owner's id into the body's entity id. The body belongs to the physics
    /// world of the active world.
    void SetBody(teRigidBody* body);
    /// As SetBody, with the physics world that holds (or will hold) the body named.
    void SetBody(teRigidBody* body, tePhysicsWorld* physicsWorld);
    teRigidBody* GetBody() const { return m_body; }
    tePhysicsWorld* GetPhysicsWorld() const { return m_physicsWorld; }

    /// Owner's pivot offset x, y := -centroid; owner position := display position + centroid
    /// (z from the display position); owner rotation z := body angle. Nothing without a body.
    void Update(float dt) override;
    /// Nothing: the entity draws itself.
    void Render() override;

private:
    teRigidBody* m_body = nullptr;            ///< borrowed from m_physicsWorld
    tePhysicsWorld* m_physicsWorld = nullptr; ///< borrowed; must outlive the component
};
