/*
 * Creates the visible markers of a path and keeps hold of them by entity id. teEditorDraw builds a
 * tePoint or teLine, whose constructor places and scales it and loads its mesh; AddToWorld then
 * passes it to the active world. The id it returns, or -1, is what Clear later uses to remove the
 * marker.
 */
#include "Editor/Paths.h"

#include <cmath>

#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{
const wchar_t* const kPointMesh = L"Resources\\Meshes\\Editor\\Point.xml";
const wchar_t* const kLineMesh = L"Resources\\Meshes\\Editor\\Line.xml";

/// Adds the marker entity to the active world's forward list; its id, or -1 without a world
/// (the marker is then deleted here, as nothing else would own it).
int AddToWorld(Entity* marker)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
    {
        delete marker;
        return -1;
    }
    world->AddEntity(marker, ET_FORDWARDPP);
    return static_cast<int>(marker->GetId());
}
} // namespace

tePoint::tePoint(const D3DXVECTOR3& point) : m_point(point)
{
    SetPosition(point);
    SetScale(0.5f, 0.5f, 0.5f);
    m_marker = vxAddMeshChild(this, kPointMesh);
}

void tePoint::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

teLine::teLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Putting the smaller x first keeps d.x at 0 or more, so the angle stays within a quarter turn
    // either way. From a = (3, 0, 0) and b = (0, 4, 0), b comes first: d = (3, -4, 0), length 5,
    // angle about -0.93. With equal x, b is first.
    if (b.x > a.x)
    {
        m_first = a;
        m_second = b;
    }
    else
    {
        m_first = b;
        m_second = a;
    }
    const D3DXVECTOR3 d = m_second - m_first;
    const float length = std::sqrt(d.z * d.z + d.y * d.y + d.x * d.x);
    SetPosition(m_first);
    SetScale(length, 0.3f, 0.3f);
    SetRotation(0.f, 0.f, std::atan2(d.y, d.x));
    m_marker = vxAddMeshChild(this, kLineMesh);
}

void teLine::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

teEditorDraw::~teEditorDraw() { Clear(); }

void teEditorDraw::AddPoint(const D3DXVECTOR3& p)
{
    // Read before the push, after which back() would be p itself.
    if (!m_points.empty())
        m_previous = m_points.back();
    m_points.push_back(p);
    m_pointIds.push_back(AddToWorld(new tePoint(p)));
}

void teEditorDraw::AddLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    m_lineIds.push_back(AddToWorld(new teLine(a, b)));
}

void teEditorDraw::Clear()
{
    // Without an active world just the lists are emptied.
    if (teWorld* world = teWorld::GetActive())
    {
        for (int id : m_pointIds)
            if (id >= 0)
                world->RemoveEntity(id);
        for (int id : m_lineIds)
            if (id >= 0)
                world->RemoveEntity(id);
    }
    m_points.clear();
    m_pointIds.clear();
    m_lineIds.clear();
    m_previous = D3DXVECTOR3(0.f, 0.f, 0.f);
}
