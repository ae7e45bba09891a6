/*
 * Runs falling bombs, the spawner that drops them and an expanding shock wave. The spawner's
 * Update counts down and calls DropBomb, which finds the followed entity, creates a Bomb above it
 * and gives its body a downward start. Contacts reach a Bomb through OnCollision, which ends in
 * Explode; a flag set there leaves the removal of the physics component to the next Update. The
 * shock wave is built once around the player, then Update widens its circle while OnCollision
 * pushes bodies away from the player's last known place.
 */
#include "Vexil/Entities/Bomb.h"

#include <algorithm>
#include <cmath>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{

const wchar_t* const BoxMesh = L"Resources\\Meshes\\gorb\\gorb.xml";
const wchar_t* const ExplosionSounds[4] = {
    L"Resources\\Sound\\SoundEffects\\bombExplosion01.ogg",
    L"Resources\\Sound\\SoundEffects\\bombExplosion02.ogg",
    L"Resources\\Sound\\SoundEffects\\bombExplosion03.ogg",
    L"Resources\\Sound\\SoundEffects\\bombExplosion04.ogg",
};

constexpr float BombDensity = 6.f;
constexpr float BombDamage = 10.f;
constexpr float BombAfterlife = 0.35f;   ///< seconds from the explosion to the removal
constexpr float ExplosionLifetime = 1.25f;
const float BombLightColour[3] = {1.f, 215.f / 255.f, 0.f};

constexpr float DropHeight = 20.f;
constexpr float DropSpread = 40.f;
constexpr float DropSpeed = 30.f;
constexpr float DroppedScale = 2.f;

constexpr float NukeLifetime = 0.5f;
constexpr float NukeGrowth = 50.f; ///< units of radius per second
constexpr float NukeDensity = 50.f;
constexpr float NukeLift = 0.2f;
constexpr float NukePush = 1000.f;
constexpr float NukeDamage = 10.f;

void RemoveFromWorld(Entity* entity)
{
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(entity->GetId()));
}

void TakeLife(Entity* entity, float amount)
{
    if (!entity)
        return;
    if (auto* life = static_cast<teLifeComponent*>(entity->GetComponent(CT_LIFE)))
        life->ChangeHealth(-amount, false);
}

} // namespace

// --- Bomb ---------------------------------------------------------------------------------------

Bomb::Bomb(int live, const std::wstring& meshDescription, float halfWidth, float halfHeight, float x, float y,
           float z)
    : m_live(live)
{
    SetPosition(x, y, z);
    vxAddMeshChild(this, meshDescription);
    vxAddLight(this, D3DXVECTOR3(0.f, 5.f, 5.f), 10.f, BombLightColour, 3.5f);
    vxBodySpec spec;
    spec.density = BombDensity;
    spec.restitution = 0.1f;
    spec.friction = 0.7f;
    spec.group = 25;
    // These are the two groups OnCollision acts on; a new reaction there needs its group in this
    // mask too.
    spec.mask = vxGroupBit(0) | vxGroupBit(31);
    spec.position = D3DXVECTOR3(x, y, z);
    vxAddBody(this, vxBoxShape(halfWidth, halfHeight), spec);
}

void Bomb::OnCollision(const teCollisionInfo& info)
{
    if (m_exploded)
        return;
    if (info.otherCollisionID == 0)
    {
        TakeLife(info.other, BombDamage);
        Explode();
    }
    else if (info.otherCollisionID == 31)
    {
        Explode();
    }
}

void Bomb::Explode()
{
    if (m_exploded)
        return;
    // Set before the work below, so a second contact reported in the same step finds the bomb
    // already spent.
    m_exploded = 1;
    ++m_explosions;
    // Explode runs inside a contact report: the body only stops meeting anything here, and the
    // physics component goes at the next update.
    if (teRigidBody* body = vxBodyOf(this))
        body->disabled = true;
    m_dropBody = 1;
    teWorld* world = teWorld::GetActive();
    if (world)
    {
        if (auto* effect = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystemIceExplosion")))
        {
            effect->SetPosition(*GetPosition());
            effect->SetLifetime(ExplosionLifetime);
            world->AddEntity(effect, ET_PARTICLESYSTEM);
        }
    }
    m_live = 0;
    auto* life = new teLifeComponent(this);
    life->SetLifetime(BombAfterlife, 0.f, LCAO_LESSTHAN);
    // A nonzero result means the component was not taken, so it is still ours to free.
    if (AddComponent(life) != 0)
        delete life;
    // Keeping the two low bits gives an index from 0 to 3, which fits the four sounds; another
    // number of sounds needs another way to pick.
    vxPlaySoundEffect(ExplosionSounds[vxNextRandom() & 3u]);
}

void Bomb::Update(float dt)
{
    if (m_dropBody)
    {
        DeleteComponentsOfType(CT_PHYSICS);
        m_dropBody = 0;
    }
    UpdateWorldMatrix();
    Entity::Update(dt);
}

// --- teBombSpawner ------------------------------------------------------------------------------

teBombSpawner::teBombSpawner() = default;

void teBombSpawner::SetFollowed(Entity* entity)
{
    // An id instead of a pointer: DropBomb looks it up each time and drops nothing when the lookup
    // fails. -1 stands for nobody.
    m_followedId = entity ? static_cast<int>(entity->GetId()) : -1;
}

void teBombSpawner::Update(float dt)
{
    if (!m_on)
        return;
    // Counting and dropping take separate updates: from 1 s at dt 0.25 the fourth update reaches 0
    // and the fifth drops. An interval of 0 tries a drop on every update.
    if (m_countdown > 0.f)
    {
        m_countdown -= dt;
        return;
    }
    m_countdown = m_interval;
    DropBomb();
}

Bomb* teBombSpawner::DropBomb()
{
    teWorld* world = teWorld::GetActive();
    Entity* followed = (world && m_followedId >= 0) ? world->FindEntity(m_followedId) : nullptr;
    if (!followed)
        return nullptr;
    const D3DXVECTOR3 p = *followed->GetPosition();
    const bool left = (vxNextRandom() & 1u) != 0;
    // Scales a draw by 40 / 2^32, so a draw of 2^31 gives 20 units. The side comes from a draw of
    // its own.
    const float distance = static_cast<float>(vxNextRandom()) * DropSpread / 4294967296.f;
    const float x = left ? p.x - distance : p.x + distance;
    // Half extents of 1 go with the scale of 2 set next; the bricks in Breakable.cpp use the same
    // mesh at scale 1 with half extents of 0.5.
    auto* bomb = new Bomb(0, BoxMesh, 1.f, 1.f, x, p.y + DropHeight, p.z);
    bomb->SetScale(DroppedScale, DroppedScale, DroppedScale);
    bomb->Show();
    world->AddEntity(bomb, ET_GENERAL);
    if (teRigidBody* body = vxBodyOf(bomb))
    {
        body->state[TE_STATE_PX] = 0.f;
        // The state slot takes momentum, hence speed times mass: a mass of 24 gets -720 and falls
        // at 30.
        body->state[TE_STATE_PY] = -DropSpeed * body->mass;
        body->asleep = false;
    }
    return bomb;
}

// --- teNuke -------------------------------------------------------------------------------------

teNuke::teNuke() = default;

void teNuke::Build(Entity* player)
{
    teWorld* world = teWorld::GetActive();
    if (!player || !world)
        return;
    m_playerId = static_cast<int>(player->GetId());
    m_playerPosition = *player->GetPosition();
    SetPosition(m_playerPosition.x, m_playerPosition.y + NukeLift, m_playerPosition.z);
    auto* circle = static_cast<teShapeSphere*>(vxCircleShape(1.f));
    m_circle = circle;
    vxBodySpec spec;
    spec.density = NukeDensity;
    spec.group = 19;
    spec.mask = vxGroupBit(2) | vxGroupBit(3) | vxGroupBit(31);
    spec.position = D3DXVECTOR3(m_playerPosition.x, m_playerPosition.y + NukeLift, m_playerPosition.z);
    if (teRigidBody* body = vxAddBody(this, circle, spec))
    {
        body->inertia = 0.f;
        body->invInertia = 0.f;
    }
    else
    {
        m_circle = nullptr;
    }
    world->AddEntity(this, ET_GENERAL);
}

void teNuke::Update(float dt)
{
    UpdateWorldMatrix();
    // Only the centre of the push follows the player; when the player is no longer found, the last
    // place stays in use.
    if (teWorld* world = teWorld::GetActive())
        if (Entity* player = m_playerId >= 0 ? world->FindEntity(m_playerId) : nullptr)
            m_playerPosition = *player->GetPosition();
    m_timer -= dt;
    m_radius += NukeGrowth * dt;
    teRigidBody* body = vxBodyOf(this);
    if (body && m_circle)
    {
        // Scale first, then Finalize, which works out the mass from the new size. Starting from 1,
        // the radius reaches about 26 when the 0.5 s are over.
        m_circle->SetScale(m_radius);
        body->Finalize();
    }
    if (m_timer <= 0.f && !m_removed)
    {
        m_removed = 1;
        RemoveFromWorld(this);
    }
    Entity::Update(dt);
}

void teNuke::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID == 0 || !info.other)
        return;
    teRigidBody* other = vxBodyOf(info.other);
    if (!other || other->isStatic || other->ghost)
        return;
    const D3DXVECTOR3& at = *info.other->GetPosition();
    const D3DXVECTOR2 d(at.x - m_playerPosition.x, at.y - m_playerPosition.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Straight up from the player's own place; and never closer than MinDistance, so the push
    // stays finite however close the body is.
    const D3DXVECTOR2 direction = length > 0.f ? D3DXVECTOR2(d.x / length, d.y / length) : D3DXVECTOR2(0.f, 1.f);
    const float distance = std::max(length, MinDistance);
    // With inverse mass 0.5 at distance 5 this is 1000 * 0.5 / 25 = 20; at distance 0.2 the clamp
    // to 1 makes it 500.
    const float size = NukePush * other->invMass / (distance * distance);
    other->ApplyForceAtPoint(direction * size, other->GetPosition());
    TakeLife(info.other, NukeDamage);
}

void vxMakeShockWave(Entity* player)
{
    // Tested before the allocation: Build returns early in these cases without handing the object
    // to the world, so nobody would own it.
    if (!player || !teWorld::GetActive())
        return;
    auto* nuke = new teNuke();
    nuke->Build(player);
}
