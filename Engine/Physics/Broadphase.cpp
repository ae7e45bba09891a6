#include "Engine/Physics/Broadphase.h"

#include <cfloat>

#include "Engine/Physics/Contact.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

teBroadphase::teBroadphase(const teCollisionDispatch* dispatchTable, teContactManager* manager)
    : dispatch(dispatchTable), contactManager(manager)
{
    entries.reserve(ReservedEntries);
}

void teBroadphase::AddBody(teRigidBody* body)
{
    entries.push_back({body->boundsMin.x, body->boundsMax.x, body});
}

void teBroadphase::RemoveBody(teRigidBody* body)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].body != body)
            continue;
        entries[i] = entries.back();
        entries.pop_back();
        return;
    }
}

bool teBroadphase::PairAdmitted(const teRigidBody& a, const teRigidBody& b)
{
    if (a.disabled || b.disabled)
        return false;
    if (a.asleep && b.asleep)
        return false;
    if (a.isStatic && b.isStatic)
        return false;
    const unsigned bitA = 1u << (unsigned(a.CollisionID) & 31u);
    const unsigned bitB = 1u << (unsigned(b.CollisionID) & 31u);
    return (bitA & b.CollisionFlags) != 0 || (bitB & a.CollisionFlags) != 0;
}

void teBroadphase::Update()
{
    if (entries.empty())
        return;
    for (teBroadphaseEntry& e : entries)
    {
        const float x = e.body->state[TE_STATE_X];
        e.minX = x + e.body->boundsMin.x;
        e.maxX = x + e.body->boundsMax.x;
    }
    // Insertion sort by minimum x: the previous step's order is nearly right.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const teBroadphaseEntry moving = entries[i];
        size_t j = i;
        while (j > 0 && entries[j - 1].minX > moving.minX)
        {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }

    teContactList& list = *contactManager->NextList();
    const size_t n = entries.size();
    for (size_t i = 0; i + 1 < n; ++i)
    {
        teRigidBody& a = *entries[i].body;
        if (a.disabled)
            continue;
        const float maxX = entries[i].maxX;
        const float ay = a.state[TE_STATE_Y];
        for (size_t j = i + 1; j < n && entries[j].minX <= maxX; ++j)
        {
            teRigidBody& b = *entries[j].body;
            if (!PairAdmitted(a, b))
                continue;
            const float by = b.state[TE_STATE_Y];
            if (by + b.boundsMin.y > ay + a.boundsMax.y || ay + a.boundsMin.y > by + b.boundsMax.y)
                continue;
            if (a.shape && b.shape)
                dispatch->Collide(a.shape, b.shape, list);
        }
    }
}

teRigidBody* teBroadphase::RayCast(const teRaySegment& segment, D3DXVECTOR2* hitPoint,
                                   D3DXVECTOR2* normal) const
{
    const float minX = segment.x0 < segment.x1 ? segment.x0 : segment.x1;
    const float maxX = segment.x0 < segment.x1 ? segment.x1 : segment.x0;
    const float minY = segment.y0 < segment.y1 ? segment.y0 : segment.y1;
    const float maxY = segment.y0 < segment.y1 ? segment.y1 : segment.y0;
    if (entries.empty())
        return nullptr;
    float bestFraction = FLT_MAX;
    teRigidBody* best = nullptr;
    D3DXVECTOR2 bestNormal(0.0f, 0.0f);
    for (const teBroadphaseEntry& e : entries)
    {
        if (e.minX > maxX)
            break;
        const teRigidBody& body = *e.body;
        if (e.maxX < minX || body.ghost || body.disabled || !body.shape)
            continue;
        const float y = body.state[TE_STATE_Y];
        if (y + body.boundsMin.y > maxY || y + body.boundsMax.y < minY)
            continue;
        float fraction = FLT_MAX;
        D3DXVECTOR2 n(0.0f, 0.0f);
        bool hit = false;
        if (body.shape->type == TE_SHAPE_CIRCLE)
            hit = teRayCastCircle(segment, body.shape, fraction, n);
        else if (body.shape->type == TE_SHAPE_POLYGON)
            hit = teRayCastPolygon(segment, body.shape, fraction, n);
        if (hit && fraction < bestFraction)
        {
            bestFraction = fraction;
            best = e.body;
            bestNormal = n;
        }
    }
    if (!best)
        return nullptr;
    if (hitPoint)
        *hitPoint = D3DXVECTOR2(segment.x0 + (segment.x1 - segment.x0) * bestFraction,
                                segment.y0 + (segment.y1 - segment.y0) * bestFraction);
    if (normal)
        *normal = bestNormal;
    return best;
}
