/*
 * Turns the contacts and body outlines of a physics world into coloured vertices and sends them to
 * Direct3D. A world's DebugDraw empties its store, adds a point per contact and a line per outline
 * edge, and DrawAll then has each primitive append its vertices to one batch before the draw
 * calls. Nothing is rebuilt while the process-wide flag is off. The overload without a device goes
 * through a registered target, or builds the picture undrawn when there is none.
 */
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Platform/D3D9/UntransformedDrawScope.h"

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Platform/D3D9/D3D9.h"

namespace
{
bool g_debugFlag = false;

tePhysicsDebugVertex Vertex(float x, float y, D3DCOLOR colour)
{
    return tePhysicsDebugVertex{x, y, 0.0f, colour};
}
} // namespace

void teDebugPoint::Draw(tePhysicsDebugBatch& batch) const
{
    // Half the side: a point at (1, 2) with PointSize 0.2 covers 0.9 to 1.1 in x and 1.9 to 2.1 in
    // y.
    const float h = tePhysicsDebugDraw::PointSize * 0.5f;
    const D3DCOLOR c = tePhysicsDebugDraw::PointColour;
    const float x0 = position.x - h, x1 = position.x + h;
    const float y0 = position.y - h, y1 = position.y + h;
    // Two triangles share the diagonal from (x0, y0) to (x1, y1) and run in the same winding
    // order, so culling would treat both alike.
    const tePhysicsDebugVertex quad[6] = {Vertex(x0, y0, c), Vertex(x0, y1, c), Vertex(x1, y1, c),
                                          Vertex(x0, y0, c), Vertex(x1, y1, c), Vertex(x1, y0, c)};
    batch.triangles.insert(batch.triangles.end(), quad, quad + 6);
}

teDebugLine::teDebugLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
    : first(a.x < b.x ? a : b), second(a.x < b.x ? b : a)
{
}

void teDebugLine::Draw(tePhysicsDebugBatch& batch) const
{
    batch.lines.push_back(Vertex(first.x, first.y, tePhysicsDebugDraw::LineColour));
    batch.lines.push_back(Vertex(second.x, second.y, tePhysicsDebugDraw::LineColour));
}

void tePhysicsDebugDraw::Clear()
{
    // The store owns its primitives through raw pointers, so they are deleted before the vector
    // forgets them.
    for (tePhysicsDebugData* primitive : primitives)
        delete primitive;
    primitives.clear();
}

void tePhysicsDebugDraw::AddPoint(const D3DXVECTOR2& point)
{
    primitives.push_back(new teDebugPoint(point));
}

void tePhysicsDebugDraw::AddLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    primitives.push_back(new teDebugLine(a, b));
}

const tePhysicsDebugBatch& tePhysicsDebugDraw::Build()
{
    m_batch.Clear();
    for (const tePhysicsDebugData* primitive : primitives)
        primitive->Draw(m_batch);
    return m_batch;
}

void tePhysicsDebugDraw::DrawAll(IDirect3DDevice9* device)
{
    // The batch is built before the device is tested, which is why GetBatch has the new geometry
    // even when nothing is drawn.
    Build();
    if (!device || (m_batch.lines.empty() && m_batch.triangles.empty()))
        return;

    // The scope object must live until both draw calls are done, since its lifetime covers the
    // state changes made for them.
    teUntransformedDrawScope scope(device, FVF, true);
    if (!m_batch.lines.empty())
        device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(m_batch.lines.size() / 2), m_batch.lines.data(),
                                sizeof(tePhysicsDebugVertex));
    if (!m_batch.triangles.empty())
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(m_batch.triangles.size() / 3), m_batch.triangles.data(),
                                sizeof(tePhysicsDebugVertex));
}

void tePhysicsDebugDraw::SetEnabled(bool enabled)
{
    g_debugFlag = enabled;
}

bool tePhysicsDebugDraw::IsEnabled()
{
    return g_debugFlag;
}

void tePhysicsDebugDraw::RegisterConsoleHook()
{
    teGetConsoleCommandHooks().physicsDebugDraw = [](bool on) { SetEnabled(on); };
}

namespace
{
// "DebugPhysics" works from the start, before the first physics world exists.
const bool g_consoleHookRegistered = (tePhysicsDebugDraw::RegisterConsoleHook(), true);
} // namespace

// Contacts first (points), then every body in list order: a polygon by its world vertices, a
// circle by a 16-sided polygon of its radius carried by its world matrix. Edge i joins vertex i
// and vertex i - 1 (vertex 0 joins the last), so a two-vertex segment is drawn twice.
void tePhysicsWorld::DebugDraw(IDirect3DDevice9* device)
{
    if (!tePhysicsDebugDraw::IsEnabled())
        return;
    debugDraw.Clear();
    // Both loops are bounded by the manager's count as well as the vector's size, because the
    // vectors may hold more entries than are in use in this step.
    for (unsigned l = 0; l < contactManager.count && l < contactManager.lists.size(); ++l)
    {
        const teContactList& list = contactManager.lists[l];
        for (unsigned j = 0; j < list.count && j < list.contacts.size(); ++j)
            debugDraw.AddPoint(list.contacts[j].point);
    }
    for (const teRigidBody* body = bodies.head; body; body = body->next)
    {
        if (!body->shape)
            continue;
        // The outline is a local built afresh for each body, so neither the body's shape nor its
        // vertices are touched by drawing, and vertices must not be used after this pass.
        teShapePolygon outline;
        const D3DXVECTOR2* vertices;
        if (body->shape->type == TE_SHAPE_POLYGON)
        {
            outline = *static_cast<const teShapePolygon*>(body->shape);
            vertices = outline.worldVertices;
        }
        else if (body->shape->type == TE_SHAPE_CIRCLE)
        {
            outline.SetAsRegular(tePhysicsDebugDraw::CircleSides, static_cast<const teShapeSphere*>(body->shape)->radius);
            outline.Transform(body->worldMatrix);
            vertices = outline.scaledVertices;
        }
        else
            continue;
        // The cap keeps the index within the vertex array. A count of 0 skips the loop, so index
        // count - 1 is never formed as -1; a count of 4 gives the edges 0-3, 1-0, 2-1 and 3-2.
        const int count = outline.count < teShapePolygon::MaxVertices ? outline.count : teShapePolygon::MaxVertices;
        for (int i = 0; i < count; ++i)
            debugDraw.AddLine(vertices[i], vertices[i > 0 ? i - 1 : count - 1]);
    }
    debugDraw.DrawAll(device);
}

namespace
{
tePhysicsWorld::DebugDrawTarget g_debugDrawTarget = nullptr;
}

void tePhysicsWorld::SetDebugDrawTarget(DebugDrawTarget target)
{
    g_debugDrawTarget = target;
}

void tePhysicsWorld::DebugDraw()
{
    if (!tePhysicsDebugDraw::IsEnabled())
        return;
    // A registered target takes over completely and is expected to call the overload with a device
    // if it wants the picture drawn.
    if (g_debugDrawTarget)
        g_debugDrawTarget(*this);
    else
        DebugDraw(nullptr);
}
