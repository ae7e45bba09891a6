/*
 * Finds the pairs of bodies worth a shape test and answers ray casts, both from one list of x
 * extents. Update copies each body's world bounds and filter state into its entry, sorts the
 * entries by minimum x and passes the admitted pairs to the dispatch table along with one contact
 * list. RayCast relies on the order and x extents left by the last Update, but reads y, flags and
 * shape from the bodies themselves. Adding or removing a body can disturb the order until the next
 * Update.
 */
#include "Engine/Physics/Broadphase.h"

#include <cfloat>

#include "Engine/Physics/Contact.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

teBroadphase::teBroadphase(const teCollisionDispatch* dispatchTable, teContactManager* manager)
    : dispatch(dispatchTable), contactManager(manager)
{
    // Room is taken up front so that adding bodies does not reallocate until this count is passed;
    // beyond it the vector still grows.
    entries.reserve(ReservedEntries);
}

void teBroadphase::AddBody(teRigidBody* body)
{
    teBroadphaseEntry entry;
    entry.minX = body->boundsMin.x;
    entry.maxX = body->boundsMax.x;
    entry.body = body;
    entries.push_back(entry);
}

void teBroadphase::RemoveBody(teRigidBody* body)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].body != body)
            continue;
        // Filling the gap with the last entry avoids shifting the rest, at the price of the sort
        // order, which the next Update restores.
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
    // The mask keeps the shift within 0..31, so ids wrap: 33 & 31 = 1 gives bit 2, the same as id
    // 1. One side's consent is enough, even if the other's flags are 0.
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
        const teRigidBody& body = *e.body;
        const float x = body.state[TE_STATE_X];
        const float y = body.state[TE_STATE_Y];
        // Body bounds are relative to its position: x = 10 with bounds -2..2 gives the extent
        // 8..12.
        e.minX = x + body.boundsMin.x;
        e.maxX = x + body.boundsMax.x;
        e.minY = y + body.boundsMin.y;
        e.maxY = y + body.boundsMax.y;
        e.categoryBit = 1u << (unsigned(body.CollisionID) & 31u);
        e.collisionFlags = body.CollisionFlags;
        e.asleep = body.asleep;
        e.isStatic = body.isStatic;
        e.disabled = body.disabled;
        e.hasShape = body.shape != nullptr;
    }
    // Insertion sort by minimum x: the previous step's order is nearly right.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (!(entries[i - 1].minX > entries[i].minX))
            continue;
        // Copied out because the shifting below overwrites this slot. For minimums 1, 4, 6, 3 the
        // entry with 3 is held while 6 and 4 move up, then lands at index 1.
        const teBroadphaseEntry moving = entries[i];
        size_t j = i;
        while (j > 0 && entries[j - 1].minX > moving.minX)
        {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }

    // The y-range test and those of PairAdmitted, on the entries' copies; the y range first, as
    // it turns away most pairs of a stack.
    teContactList& list = *contactManager->NextList();
    const size_t n = entries.size();
    // A raw pointer into the vector, so no body may be added or removed while the sweep runs.
    const teBroadphaseEntry* const e = entries.data();
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const teBroadphaseEntry& a = e[i];
        if (a.disabled)
            continue;
        const float maxX = a.maxX;
        // Sorted order lets the first entry starting beyond maxX end the walk: with maxX = 5,
        // minimums 3 and 5 are still tested and 7 stops it. Starting at i + 1 meets each pair
        // once.
        for (size_t j = i + 1; j < n && e[j].minX <= maxX; ++j)
        {
            const teBroadphaseEntry& b = e[j];
            if (b.minY > a.maxY || a.minY > b.maxY)
                continue;
            if (b.disabled || (a.asleep && b.asleep) || (a.isStatic && b.isStatic))
                continue;
            if ((a.categoryBit & b.collisionFlags) == 0 && (b.categoryBit & a.collisionFlags) == 0)
                continue;
            if (a.hasShape && b.hasShape)
                dispatch->Collide(a.body->shape, b.body->shape, list);
        }
    }
}

teRigidBody* teBroadphase::RayCast(const teRaySegment& segment, D3DXVECTOR2* hitPoint,
                                   D3DXVECTOR2* normal) const
{
    // The segment may run in either direction, so its ends are put in order before the overlap
    // tests.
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
        // Later entries start even further right, so the walk can end. An entry lying wholly to
        // the left is only skipped below, because maximums are not sorted and a later one may
        // still reach the segment.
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
        // The strict comparison keeps the first body found when two are hit at the same fraction.
        if (hit && fraction < bestFraction)
        {
            bestFraction = fraction;
            best = e.body;
            bestNormal = n;
        }
    }
    // On a miss the output parameters keep whatever the caller had in them.
    if (!best)
        return nullptr;
    // The fraction runs along the segment from its start: 0.3 on (0, 0) to (10, 0) gives (3, 0).
    if (hitPoint)
        *hitPoint = D3DXVECTOR2(segment.x0 + (segment.x1 - segment.x0) * bestFraction,
                                segment.y0 + (segment.y1 - segment.y0) * bestFraction);
    if (normal)
        *normal = bestNormal;
    return best;
}
