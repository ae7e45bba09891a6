/*
 * Builds walls, boxes, glass and shattering objects, with the loose parts as separate entities in
 * the active world. The wall, the box and the shatter keep only the ids of their parts, and their
 * DeleteComponents asks the world to remove them. AddBox makes both the bricks of a wall and the
 * pieces of a broken box. A box breaks in stages: OnCollision sets a flag and disables the body,
 * the next Update makes the pieces, and later ones count down to the removal. Glass does all its
 * work in the first contact.
 */
#include "Vexil/Entities/Breakable.h"

#include <cmath>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/GameplayController.h"

namespace
{

const wchar_t* const BoxMesh = L"Resources\\Meshes\\gorb\\gorb.xml";
const wchar_t* const WindowMesh = L"Resources\\Levels\\City\\window.xml";

constexpr float BrickHalf = 0.5f;
/// The re-laid wall: bricks 0.5 apart, the first 1.75 left of and below the wall's centre.
constexpr float WallSpacing = 0.5f;
constexpr float WallCorner = 1.75f;

constexpr float BreakableDensity = 3000.f;
constexpr float PieceDensity = 20.f;

/// Groups 0 to 3, 27 and 31: what bricks and boxes meet.
constexpr unsigned BrickMask = vxGroupBit(0) | vxGroupBit(1) | vxGroupBit(2) | vxGroupBit(3) | vxGroupBit(27) |
                               vxGroupBit(31);
/// The same and trigger sensors (30).
constexpr unsigned BoxMask = BrickMask | vxGroupBit(30);
// Unlike bricks and boxes, shatter pieces leave out groups 3 and 27 and meet 20 and 24 instead.
constexpr unsigned ShatterMask = vxGroupBit(0) | vxGroupBit(1) | vxGroupBit(2) | vxGroupBit(20) | vxGroupBit(24) |
                                 vxGroupBit(31);

/// A "Mesh" entity of the box mesh with a box body at (x, y, z), added to the active world as
/// ET_GENERAL. Returns its id, or -1 without a world.
int AddBox(float x, float y, float z, float density, float friction, unsigned mask)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return -1;
    teMesh* box = vxLoadMesh(BoxMesh);
    if (!box)
        return -1;
    box->SetPosition(x, y, z);
    box->SetScale(1.f, 1.f, 1.f);
    vxBodySpec spec;
    spec.density = density;
    spec.restitution = 0.1f;
    spec.friction = friction;
    spec.group = 31;
    spec.mask = mask;
    spec.position = D3DXVECTOR3(x, y, z);
    vxAddBody(box, vxBoxShape(BrickHalf, BrickHalf), spec);
    world->AddEntity(box, ET_GENERAL);
    return static_cast<int>(box->GetId());
}

/// Asks the active world to remove every entity of the ids and forgets them.
void RemoveAll(std::vector<int>& ids)
{
    if (teWorld* world = teWorld::GetActive())
        for (int id : ids)
            world->RemoveEntity(id);
    ids.clear();
}

void RemoveFromWorld(Entity* entity)
{
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(entity->GetId()));
}

} // namespace

// --- teBreak ------------------------------------------------------------------------------------

namespace
{
bool ControllerEditorActive()
{
    return vxGameplayController::GetInstance().IsEditorActive();
}
} // namespace

teBreak::EditorQuery teBreak::AskEditor = &ControllerEditorActive;

void teBreak::SetEditorQuery(EditorQuery query)
{
    // Keeps AskEditor non-null, because Update calls it without a check.
    AskEditor = query ? query : &ControllerEditorActive;
}

teBreak::teBreak() = default;

void teBreak::DeleteComponents()
{
    RemoveAll(m_bricks);
    Entity::DeleteComponents();
}

// Bricks are stored column by column, lowest y first, and Update relies on that order. The entity
// itself is not moved: unless it already stands at (x, y, z), the next Update sees a difference
// from the origin and re-lays the wall at its 0.5 spacing.
void teBreak::BuildWall(float x, float y, float z)
{
    for (int column = 0; column < Side; ++column)
        AddColumn(x + static_cast<float>(column), y, z);
    m_origin = D3DXVECTOR3(x, y, z);
}

void teBreak::AddColumn(float x, float y, float z)
{
    for (int row = 0; row < Side; ++row)
        AddBrick(x, y + static_cast<float>(row), z);
}

void teBreak::AddBrick(float x, float y, float z)
{
    const int id = AddBox(x, y, z, 1.f, 0.7f, BrickMask);
    if (id >= 0)
        m_bricks.push_back(id);
}

void teBreak::Update(float dt)
{
    UpdateWorldMatrix();
    if (AskEditor())
        Show();
    else
        Hide();
    const D3DXVECTOR3 position = *GetPosition();
    teWorld* world = teWorld::GetActive();
    // The origin is stored only after a re-lay, so without a world the move stays pending.
    if (position != m_origin && world)
    {
        for (size_t k = 0; k < m_bricks.size(); ++k)
        {
            teRigidBody* body = vxBodyOf(world->FindEntity(m_bricks[k]));
            // A brick without a body keeps its slot: k still advances, so the others stay in their
            // places.
            if (!body)
                continue;
            // Index 17 is column 17 / 7 = 2 and row 17 % 7 = 3, which puts the brick 0.75 left of
            // and 0.25 below the wall's position.
            const float x = position.x - WallCorner + WallSpacing * static_cast<float>(k / Side);
            const float y = position.y - WallCorner + WallSpacing * static_cast<float>(k % Side);
            body->SetPosition(D3DXVECTOR2(x, y));
            // Adds the wall's z, which the flat vector above cannot carry.
            body->position = D3DXVECTOR3(x, y, position.z);
        }
        m_origin = position;
    }
    Entity::Update(dt);
}

// --- teBreakableGlass ---------------------------------------------------------------------------

teBreakableGlass::teBreakableGlass()
{
    ResetTransform();
    vxAddMeshChild(this, WindowMesh);
    teWorld* world = teWorld::GetActive();
    if (world && world->GetPhysicsWorld())
    {
        vxBodySpec spec;
        spec.density = 0.f;
        spec.sensor = true;
        spec.group = 31;
        spec.mask = vxGroupBit(0);
        vxAddBody(this, vxBoxShape(0.05f, 2.5f), spec);
    }
}

void teBreakableGlass::OnCollision(const teCollisionInfo& info)
{
    if (m_broken)
        return;
    // Set first, so further contacts before the removal change nothing.
    m_broken = 1;
    // The rest of this method still reads the glass's position and scale, so RemoveEntity must
    // leave the object alive until the contact has been handled.
    RemoveFromWorld(this);
    teWorld* world = teWorld::GetActive();
    if (!info.contact || !world)
        return;
    auto* effect = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystemWindow"));
    if (!effect)
        return;
    effect->SetPosition(*GetPosition());
    world->AddEntity(effect, ET_PARTICLESYSTEM);
    if (auto* plane = dynamic_cast<PlaneEmitter*>(effect->GetEmitter(0)))
    {
        plane->Width = GetScale()->x * 5.f;
        plane->Height = GetScale()->z * 5.f;
        const teContact& contact = *info.contact;
        // Signed speed along the contact normal. A relative velocity of (-8, 3) on the normal (1,
        // 0) gives -8, so the effect flies toward negative x with both speed values at 8 / 2 = 4.
        // Zero falls on the negative side.
        const float v = contact.relativeVelocity.x * contact.normal.x + contact.relativeVelocity.y * contact.normal.y;
        plane->SetDirection(v > 0.f ? 1.f : -1.f, 0.f, 0.f);
        plane->SetSpeed(std::fabs(v) / 2.f, std::fabs(v) / 2.f);
    }
}

void teBreakableGlass::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

// --- teBreakables -------------------------------------------------------------------------------

teBreakables::teBreakables() = default;

void teBreakables::DeleteComponents()
{
    RemoveAll(m_pieces);
    Entity::DeleteComponents();
}

void teBreakables::Build(const std::wstring& meshDescription, int pieceCount)
{
    m_pieceCount = pieceCount;
    vxAddMeshChild(this, meshDescription);
    vxBodySpec spec;
    spec.density = BreakableDensity;
    spec.restitution = 0.f;
    spec.friction = 1.f;
    spec.group = 31;
    spec.mask = BoxMask;
    // Position and scale are read now, so the creator sets them before Build; a scale of (2, 3)
    // gives half extents of 1 and 1.5.
    spec.position = *GetPosition();
    vxAddBody(this, vxBoxShape(GetScale()->x / 2.f, GetScale()->y / 2.f), spec);
}

void teBreakables::OnCollision(const teCollisionInfo& info)
{
    if (m_broken || info.otherCollisionID != 0)
        return;
    teRigidBody* toucher = vxBodyOf(info.other);
    if (!toucher)
        return;
    const D3DXVECTOR2 velocity = toucher->GetVelocity();
    // The toucher's whole speed counts, whatever its direction: (6, 8) is exactly 10 and does not
    // break the box.
    if (std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y) <= BreakSpeed)
        return;
    // The physics component cannot go while the contacts are walked: the body stops meeting
    // anything now and the next update replaces it with the pieces.
    m_broken = 1;
    if (teRigidBody* own = vxBodyOf(this))
        own->disabled = true;
}

// Swaps the box's body for its pieces, which all start at the box's own position. The box is only
// hidden, not removed, because it holds the ids through which the pieces are taken away later.
void teBreakables::MakePieces()
{
    DeleteComponentsOfType(CT_PHYSICS);
    const D3DXVECTOR3 at = *GetPosition();
    for (int i = 0; i < m_pieceCount; ++i)
    {
        const int id = AddBox(at.x, at.y, at.z, PieceDensity, 0.1f, BoxMask);
        if (id >= 0)
            m_pieces.push_back(id);
    }
    Hide();
    m_piecesMade = 1;
}

void teBreakables::Update(float dt)
{
    UpdateWorldMatrix();
    // The update that makes the pieces does not count down; counting starts with the next one.
    if (m_broken && !m_piecesMade)
        MakePieces();
    else if (m_broken)
    {
        // Rounded down, not toward zero: toward zero would hold the count at 0 for ever (0 - dt
        // rounds back to 0) and the pieces would never go. So it falls by one a frame.
        m_countdown = static_cast<int32_t>(std::floor(static_cast<float>(m_countdown) - dt));
        // At dt 0.016 the count goes 10, 9, 8 and so on: the tenth counting update reaches 0 and
        // the eleventh -1, which asks for the box's removal.
        if (m_countdown < 0)
            RemoveFromWorld(this);
    }
    Entity::Update(dt);
}

bool vxIsBreakable(Entity* entity)
{
    // A null entity gives false, since dynamic_cast of a null pointer yields null.
    return dynamic_cast<teBreakables*>(entity) != nullptr;
}

// --- teShatter ----------------------------------------------------------------------------------

teShatter::teShatter() = default;

void teShatter::DeleteComponents()
{
    RemoveAll(m_pieces);
    Entity::DeleteComponents();
}

void teShatter::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void teShatter::AddPiece(const std::wstring& meshDescription, float density, float restitution, float friction,
                         const teShapePolygon& shape)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    auto* piece = new teShatterPiece();
    // The transform comes before Build, which takes the body's position and angle from it.
    piece->SetPosition(*GetPosition());
    piece->SetScale(*GetScale());
    piece->SetRotation(*GetRotation());
    // A copy, because the body will own the outline; the caller's shape stays unscaled and can
    // serve for further pieces.
    auto* outline = new teShapePolygon(shape);
    outline->SetScale(GetScale()->x, GetScale()->y);
    piece->Build(meshDescription, density, restitution, friction, outline);
    m_pieces.push_back(static_cast<int>(piece->GetId()));
    world->AddEntity(piece, ET_GENERAL);
}

// --- teShatterPiece -----------------------------------------------------------------------------

teShatterPiece::teShatterPiece() = default;

void teShatterPiece::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void teShatterPiece::Build(const std::wstring& meshDescription, float density, float restitution, float friction,
                           teShapePolygon* shape)
{
    m_mesh = vxAddMeshChild(this, meshDescription);
    vxBodySpec spec;
    spec.density = density;
    spec.restitution = restitution;
    spec.friction = friction;
    spec.group = 31;
    spec.mask = ShatterMask;
    // Pieces start asleep, so the object keeps its assembled look until something wakes them.
    spec.asleep = true;
    spec.position = *GetPosition();
    spec.angle = GetRotation()->z;
    vxAddBody(this, shape, spec);
}
