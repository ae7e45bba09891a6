// Builders shared by the physics tests: bodies of each shape, added to a world or standing alone
// with their transform current, and a fake scene that records collision reports.
#pragma once

#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

namespace physics_test
{
/// A circle body at (x, y), finalized (not in any world). Caller deletes it.
inline teRigidBody* MakeCircle(float x, float y, float radius, float density = 1.0f)
{
    teRigidBody* body = new teRigidBody();
    teShapeSphere* circle = new teShapeSphere();
    circle->radius = circle->baseRadius = radius;
    body->SetShape(circle);
    body->density = density;
    body->SetPosition(D3DXVECTOR2(x, y));
    body->CollisionFlags = 0xFFFFFFFFu;
    body->Finalize();
    return body;
}

/// A box body centred at (x, y) with half extents (hx, hy), finalized.
inline teRigidBody* MakeBox(float x, float y, float hx, float hy, float density = 1.0f, float angle = 0.0f)
{
    teRigidBody* body = new teRigidBody();
    teShapePolygon* box = new teShapePolygon();
    box->SetAsBox(D3DXVECTOR2(hx, hy));
    body->SetShape(box);
    body->density = density;
    body->SetPosition(D3DXVECTOR2(x, y));
    body->state[TE_STATE_ANGLE] = angle;
    body->CollisionFlags = 0xFFFFFFFFu;
    body->Finalize();
    return body;
}

/// A static segment body from a to b, finalized.
inline teRigidBody* MakeSegment(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    teRigidBody* body = new teRigidBody();
    teShapePolygon* segment = new teShapePolygon();
    segment->AddVertex(a);
    segment->AddVertex(b);
    body->SetShape(segment);
    body->CollisionFlags = 0xFFFFFFFFu;
    body->Finalize();
    return body;
}

/// Adds a finalized-by-AddBody body and returns it.
inline teRigidBody* Add(tePhysicsWorld& world, teRigidBody* body)
{
    world.AddBody(body);
    return body;
}

/// A scene of fake entities: entity id i is the address of tokens[i]; every report is recorded.
class FakeScene : public tePhysicsEntityHooks
{
public:
    struct Report
    {
        int entityId;
        int otherEntityId; ///< -1 when the other body has no entity
        int otherCollisionID;
        teContact* contact;
    };

    explicit FakeScene(int entityCount) : tokens(size_t(entityCount)) {}

    Entity* EntityOf(int id) { return reinterpret_cast<Entity*>(&tokens[size_t(id)]); }
    int IdOf(Entity* e) const
    {
        if (!e)
            return -1;
        return int(reinterpret_cast<const char*>(e) - reinterpret_cast<const char*>(tokens.data()));
    }

    Entity* FindEntity(int entityId) override
    {
        return entityId >= 0 && size_t(entityId) < tokens.size() ? EntityOf(entityId) : nullptr;
    }
    void OnCollision(Entity* entity, const teCollisionInfo& info) override
    {
        reports.push_back({IdOf(entity), IdOf(info.other), info.otherCollisionID, info.contact});
        if (onReport)
            onReport(IdOf(entity));
    }

    std::vector<char> tokens;
    std::vector<Report> reports;
    void (*onReport)(int entityId) = nullptr;
};
} // namespace physics_test
