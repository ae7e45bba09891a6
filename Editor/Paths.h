// The editor's path markers: a small mesh on every point of a placed object's path (tePoint), a
// stretched segment between consecutive points (teLine), and the set of markers of one placed
// record (teEditorDraw). The level editor builds them when a path point is added or a level file
// is loaded; they live in the active world like any entity.
//
// teEditorDraw names its markers by entity id, never by pointer: the world owns and deletes the
// markers (a level change deletes them with its world), so a draw that outlives them only asks
// the world to remove ids it no longer holds, which does nothing.
#pragma once

#include <vector>

#include "Engine/Scene/Entity.h"
#include "Platform/D3DX9/Math.h"

class teMesh;

/// One path point's marker: "Resources\Meshes\Editor\Point.xml" at half size, in the forward list.
class tePoint : public Entity
{
public:
    /// Keeps the point, places itself there at scale 0.5, loads its marker mesh as its model child
    /// and adds itself to the active world as ET_FORDWARDPP (no world: not added).
    explicit tePoint(const D3DXVECTOR3& point);
    /// World matrix, then the entity's update.
    void Update(float dt) override;
    const D3DXVECTOR3& GetPoint() const { return m_point; }

private:
    teMesh* m_marker = nullptr; ///< borrowed: the model child (owned by the model component)
    D3DXVECTOR3 m_point;
};

/// One path segment's marker: "Resources\Meshes\Editor\Line.xml" (a unit segment along +x) placed
/// on the end with the smaller x, scaled to the length and turned toward the other end about z.
class teLine : public Entity
{
public:
    /// Builds and adds the marker (ET_FORDWARDPP in the active world, when there is one).
    teLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    void Update(float dt) override;
    const D3DXVECTOR3& GetFirst() const { return m_first; }
    const D3DXVECTOR3& GetSecond() const { return m_second; }

private:
    teMesh* m_marker = nullptr; ///< borrowed: the model child
    D3DXVECTOR3 m_first;        ///< the end with the smaller x
    D3DXVECTOR3 m_second;
};

/// The path markers of one placed record. Owned by its record (one owner: records move, never
/// share it); the markers themselves belong to the world.
class teEditorDraw
{
public:
    teEditorDraw() = default;
    teEditorDraw(const teEditorDraw&) = delete;
    teEditorDraw& operator=(const teEditorDraw&) = delete;
    /// Clear.
    virtual ~teEditorDraw();

    /// Remembers the last point marker's point as the previous point, then adds a marker for p.
    void AddPoint(const D3DXVECTOR3& p);
    /// A segment marker from a to b.
    void AddLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    /// The point of the marker that was last before the latest AddPoint ((0, 0, 0) at start).
    const D3DXVECTOR3& PreviousPoint() const { return m_previous; }
    /// Asks the active world to remove every marker, forgets them, previous point := 0.
    void Clear();

    /// The points of the point markers, in order (what the level save file writes).
    const std::vector<D3DXVECTOR3>& GetPoints() const { return m_points; }
    const std::vector<int>& GetPointIds() const { return m_pointIds; }
    const std::vector<int>& GetLineIds() const { return m_lineIds; }

private:
    D3DXVECTOR3 m_previous;
    std::vector<D3DXVECTOR3> m_points; ///< the point of each point marker
    std::vector<int> m_pointIds;       ///< tePoint entity ids (-1: not in a world)
    std::vector<int> m_lineIds;        ///< teLine entity ids
};
