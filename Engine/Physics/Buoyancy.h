// Water for the physics world: below a horizontal water line, polygon bodies are lifted by the
// weight of the water they displace, braked by a drag on their submerged part and lose spin.
// The submerged part is found by clipping the body's outline, triangle by triangle of its fan,
// against the line; its area and centroid drive the forces. Circles never float.
#pragma once

#include <cstddef>

#include "Platform/D3DX9/Math.h"

class teContactManager;
class tePhysicsWorld;
class teRigidBody;
class teShapePolygon;
template <class T> class teIntrusiveList;

/// Shoelace area and centroid of the closed loop of count vertices. A loop without positive
/// area (clockwise or degenerate, or fewer than three vertices) gives area 0 and centroid (0, 0).
void tePolygonAreaCentroid(const D3DXVECTOR2* vertices, int count, D3DXVECTOR2& centroid, float& area);

/// Orders three points by y: highest, middle, lowest (ties keep the given order). Returns true
/// when (highest, middle, lowest) is an even permutation of (a, b, c), i.e. keeps its winding.
bool teSortThreeByHeight(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& c,
                         D3DXVECTOR2& highest, D3DXVECTOR2& middle, D3DXVECTOR2& lowest);

class teBuoyancy
{
public:
    /// Tunables of the water pass.
    static constexpr float DragFactor = 0.375f;  ///< of density x |v|^2 x submerged area
    static constexpr float SpinFactor = 0.35f;   ///< of the rotation damping

    teContactManager* contactManager; ///< borrowed; kept for the world, not read
    tePhysicsWorld* world;            ///< borrowed: the owner, whose gravity lifts the bodies
    float waterLevel = 0.0f;          ///< y of the water line (m); water lies below it
    float waterDensity = 0.0f;        ///< kg/m^2

    teBuoyancy(teContactManager* manager, tePhysicsWorld* owner) : contactManager(manager), world(owner) {}
    virtual ~teBuoyancy() = default;

    /// Lives in the pooled memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    /// The water pass of a step: buoyancy, drag and spin damping on every non-static polygon body
    /// that reaches below the water line (sleeping ones included; the forces wake them).
    /// Allocates nothing.
    void Apply(teIntrusiveList<teRigidBody>& bodies);
    /// Area (m^2) and centroid of the part of the polygon's outline below the water line. The
    /// outline is the polygon's world vertices, which must be current (they are after a body's
    /// Finalize or Integrate).
    void ClipSubmerged(const teShapePolygon& polygon, float& area, D3DXVECTOR2& centroid) const;
    /// The same over a bare counter-clockwise outline of count world points.
    void ClipSubmerged(const D3DXVECTOR2* outline, int count, float& area, D3DXVECTOR2& centroid) const;

    /// The forces on one polygon body; false when it does not reach into the water.
    bool ApplyToBody(teRigidBody& body);
};
