// The physics world's debug picture: every contact point of the last step as a small red square
// and every body's outline as lines (a circle as 16 of them), rebuilt from scratch each frame
// while the process-wide debug flag is on (the console command "DebugPhysics" sets it).
//
// The store keeps one heap primitive per point and per line; drawing turns them into two vertex
// lists in world space (z = 0) and sends each with one DrawPrimitiveUP: a line list for the
// lines, a triangle list for the points. The caller's view and projection stay in force; the
// states the drawing changes are put back afterwards. Without a device the picture is built but
// not drawn, so headless runs and tests can read the geometry.
#pragma once

#include <vector>

#include "Platform/D3D9/Types.h"
#include "Platform/D3DX9/Math.h"

struct IDirect3DDevice9;

/// A vertex of the picture: position and colour (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct tePhysicsDebugVertex
{
    float x, y, z;
    D3DCOLOR colour;
};

/// The geometry of one picture.
struct tePhysicsDebugBatch
{
    std::vector<tePhysicsDebugVertex> lines;     ///< pairs: a line list
    std::vector<tePhysicsDebugVertex> triangles; ///< triples: a triangle list
    void Clear()
    {
        lines.clear();
        triangles.clear();
    }
};

class tePhysicsDebugData
{
public:
    virtual ~tePhysicsDebugData() = default;
    /// Appends the primitive's vertices.
    virtual void Draw(tePhysicsDebugBatch& batch) const = 0;
};

/// A point drawn as a red square of PointSize about it.
class teDebugPoint : public tePhysicsDebugData
{
public:
    D3DXVECTOR2 position;

    explicit teDebugPoint(const D3DXVECTOR2& p) : position(p) {}
    void Draw(tePhysicsDebugBatch& batch) const override;
};

/// A line between two points; the first has the smaller x (the second given point when both x
/// are equal).
class teDebugLine : public tePhysicsDebugData
{
public:
    D3DXVECTOR2 first;
    D3DXVECTOR2 second;

    teDebugLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b);
    void Draw(tePhysicsDebugBatch& batch) const override;
};

class tePhysicsDebugDraw
{
public:
    static constexpr int CircleSides = 16;                  ///< lines around a circle
    static constexpr float PointSize = 0.2f;                 ///< metres, the side of a point's square
    static constexpr D3DCOLOR PointColour = 0xFFFF0000u;     ///< opaque red
    static constexpr D3DCOLOR LineColour = 0xFF00FF00u;      ///< opaque green
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE; ///< of tePhysicsDebugVertex

    std::vector<tePhysicsDebugData*> primitives; ///< owned, in drawing order

    tePhysicsDebugDraw() = default;
    ~tePhysicsDebugDraw() { Clear(); }
    tePhysicsDebugDraw(const tePhysicsDebugDraw&) = delete;
    tePhysicsDebugDraw& operator=(const tePhysicsDebugDraw&) = delete;

    /// Deletes every primitive.
    void Clear();
    /// Appends a teDebugPoint.
    void AddPoint(const D3DXVECTOR2& point);
    /// Appends a teDebugLine.
    void AddLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b);
    /// The vertices of every primitive, in order, into the store's batch (emptied first).
    const tePhysicsDebugBatch& Build();
    /// Build, then draws the batch through the device (borrowed; null: nothing is drawn).
    /// Main thread, between BeginScene and EndScene.
    void DrawAll(IDirect3DDevice9* device);
    /// The geometry of the last Build or DrawAll.
    const tePhysicsDebugBatch& GetBatch() const { return m_batch; }

    /// The process-wide debug flag, false at start.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    /// Lets the console command "DebugPhysics" set the flag (teConsoleCommandHooks); done at
    /// start-up, and again by whoever replaced the hook. Idempotent.
    static void RegisterConsoleHook();

private:
    tePhysicsDebugBatch m_batch;
};
