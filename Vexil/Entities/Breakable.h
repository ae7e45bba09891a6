// The destructible objects of the levels; "Resources\Meshes\gorb\gorb.xml" is the common box mesh
// of their bricks and pieces.
//
// - teBreak: a wall of 49 loose bricks (group 31) laid out on a 7 x 7 grid; moving the wall
//   re-lays them around its position. The wall marker shows only while the level editor is on.
// - teBreakableGlass ("BreakableGlass"): a sensor pane that any contact shatters into the window
//   particle effect, thrown to the side the impact came from.
// - teBreakables: a heavy box that the player breaks into small boxes by hitting it faster than
//   10 units per second; the pieces go ten frames later.
// - teShatter: an object made of separate polygon pieces (teShatterPiece) that fall apart.
//
// Each owner removes its bricks or pieces from the world when it goes. Nothing here deletes a
// physics component inside a contact report: a hit box only turns its body off there, and its
// update swaps the body for the pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scene/Entity.h"

class teMesh;
class teShapePolygon;

class teBreak : public Entity
{
public:
    /// Bricks along each side of the wall.
    static constexpr int Side = 7;

    teBreak();
    /// The bricks leave the world.
    void DeleteComponents() override;
    /// Re-lays the bricks when the wall's position differs from where they were last laid.
    void Update(float dt) override;

    /// Seven columns of seven bricks one unit apart from (x, y, z); origin := (x, y, z).
    void BuildWall(float x, float y, float z);
    void AddColumn(float x, float y, float z);
    /// A box brick (half extents 0.5, density 1, group 31) added to the active world.
    void AddBrick(float x, float y, float z);

    const std::vector<int>& GetBricks() const { return m_bricks; }
    const D3DXVECTOR3& GetOrigin() const { return m_origin; }

    /// What walls ask whether the level editor is on (they show their marker only then); null
    /// restores the default, the gameplay controller's editor switch.
    using EditorQuery = bool (*)();
    static void SetEditorQuery(EditorQuery query);

private:
    static EditorQuery AskEditor;

    std::vector<int> m_bricks; ///< ids of the bricks, owned by the world
    D3DXVECTOR3 m_origin{0.f, 0.f, 0.f};
};

class teBreakableGlass : public Entity
{
public:
    /// The window mesh and, when the active world has a physics world, a sensor box (0.05 x
    /// 2.5, group 31, meets the player) that its creator places and finalises.
    teBreakableGlass();
    /// Any contact, once: the glass removes itself and, with a contact record, throws the window
    /// effect to the side of the impact's relative normal velocity.
    void OnCollision(const teCollisionInfo& info) override;
    void Update(float dt) override;
    bool IsBroken() const { return m_broken != 0; }

private:
    uint8_t m_broken = 0;
};

class teBreakables : public Entity
{
public:
    /// The player breaks the box only faster than this (units per second).
    static constexpr float BreakSpeed = 10.f;

    teBreakables();
    /// The pieces leave the world.
    void DeleteComponents() override;
    /// Not yet broken and hit by group 0 faster than BreakSpeed: broken; the body stops meeting
    /// anything at once and the next update makes the pieces.
    void OnCollision(const teCollisionInfo& info) override;
    /// Makes the pieces of a fresh break; counts down a broken box and removes it in the
    /// eleventh frame; then the components.
    void Update(float dt) override;
    virtual void SetPieceCount(int count) { m_pieceCount = count; }
    /// The mesh child and the box body (half extents scale / 2, density 3000, group 31).
    virtual void Build(const std::wstring& meshDescription, int pieceCount);

    bool IsBroken() const { return m_broken != 0; }
    int GetCountdown() const { return m_countdown; }
    int GetPieceCount() const { return m_pieceCount; }
    const std::vector<int>& GetPieces() const { return m_pieces; }

private:
    void MakePieces();

    int m_pieceCount = 2;
    uint8_t m_broken = 0;
    uint8_t m_piecesMade = 0;
    int32_t m_countdown = 10;
    std::vector<int> m_pieces; ///< ids, owned by the world
};

class teShatterPiece;

class teShatter : public Entity
{
public:
    teShatter();
    /// The pieces leave the world.
    void DeleteComponents() override;
    void Update(float dt) override;
    /// A piece at the shatter's transform, its outline scaled by the shatter's scale, built and
    /// added to the active world. The shape is copied. A negative density is asserted.
    virtual void AddPiece(const std::wstring& meshDescription, float density, float restitution,
                          float friction, const teShapePolygon& shape);
    const std::vector<int>& GetPieces() const { return m_pieces; }

private:
    std::vector<int> m_pieces; ///< ids of the teShatterPiece entities, owned by the world
};

class teShatterPiece : public Entity
{
public:
    teShatterPiece();
    void Update(float dt) override;
    /// Mesh child and an asleep body of the shape (owned by the body from now on; group 31).
    virtual void Build(const std::wstring& meshDescription, float density, float restitution,
                       float friction, teShapePolygon* shape);
    teMesh* GetMesh() const { return m_mesh; }

private:
    teMesh* m_mesh = nullptr; ///< owned by the model component
};

/// True for a teBreakables (the physics filter's question).
bool vxIsBreakable(Entity* entity);
