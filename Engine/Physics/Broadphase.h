// Sweep and prune along x. One entry per body holds its x extent; each update refreshes the
// extents from the bodies' positions, sorts them (insertion sort: the order barely changes from
// step to step, so this is near linear) and walks every entry against the following ones while
// their x ranges overlap. Cheap pair tests (disabled, both asleep, both static, category mask,
// y range) come before any shape test. Ray casts walk the same sorted entries.
#pragma once

#include <vector>

#include "Engine/Physics/Collision.h"

class teRigidBody;
class teContactManager;

struct teBroadphaseEntry
{
    float minX;
    float maxX;
    teRigidBody* body; ///< borrowed
    // What the pair sweep asks of the body, copied from it by each update so that the sweep
    // reads the entries alone.
    float minY = 0.0f;
    float maxY = 0.0f;
    unsigned categoryBit = 0;    ///< 1 << (CollisionID & 31)
    unsigned collisionFlags = 0;
    bool asleep = false;
    bool isStatic = false;
    bool disabled = false;
    bool hasShape = false;
};

class teBroadphase
{
public:
    static constexpr unsigned ReservedEntries = 4096;

    const teCollisionDispatch* dispatch; ///< borrowed: the world's
    teContactManager* contactManager;    ///< borrowed: the world's
    std::vector<teBroadphaseEntry> entries;

    teBroadphase(const teCollisionDispatch* dispatchTable, teContactManager* manager);

    /// Adds an entry holding the body's relative x bounds (the next update adds the position).
    void AddBody(teRigidBody* body);
    /// Removes the body's entry (the last entry takes its place); unknown bodies change nothing.
    void RemoveBody(teRigidBody* body);
    /// Refreshes and sorts the entries, then collides every admitted pair into one new list.
    void Update();
    /// The nearest body the segment hits (ghosts and disabled bodies are skipped), or null; the
    /// hit point and the surface normal when asked.
    teRigidBody* RayCast(const teRaySegment& segment, D3DXVECTOR2* hitPoint, D3DXVECTOR2* normal) const;

    /// True when the pair is tested at all: both enabled, not both asleep or static, one's
    /// category in the other's mask.
    static bool PairAdmitted(const teRigidBody& a, const teRigidBody& b);
};
