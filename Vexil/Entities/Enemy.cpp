/*
 * Runs damage, contacts and per-frame behaviour for three kinds of enemy and keeps one respawn
 * position shared by all callers. Hits collect in a sum that the kill test weighs against the last
 * updated health, and the enemy's update clears that sum. The wall enemy updates and draws its gun
 * itself, because no world does. The black hole learns its player from a contact, keeps the id,
 * and looks the entity up again at each update before following or respawning it.
 */
#include "Vexil/Entities/Enemy.h"

#include <algorithm>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/ObjectLinks.h"

namespace
{

const wchar_t* const SoulMesh = L"Resources\\Meshes\\evil_soul\\evil_soul_01.xml";
const wchar_t* const HitSound = L"Resources\\Sound\\SoundEffects\\laserhit.ogg";

constexpr int32_t KillScore = 1000;
constexpr float SoulScale = 0.45f;
/// sin(0.0031415929552167654): the wall gun's turn per frame of sweeping (radians).
constexpr float GunSweepPerFrame = 0.0031415878f;
constexpr float GunHoldSeconds = 1.f;
constexpr float HalfPi = 1.5707964f;

constexpr float BlackHoleDensity = 1e7f;
constexpr float BlackHoleDriftSpeed = 2.f;
/// 25 x 1.5: the black hole's pull per unit of radius and mass.
constexpr float BlackHolePull = 37.5f;

// Holds a copied position rather than an entity, so it stays valid after the entity that set it is
// gone.
D3DXVECTOR3 RespawnPoint(0.f, 0.f, 0.f);

} // namespace

// --- teEnemy ------------------------------------------------------------------------------------

teEnemy::teEnemy() = default;

void teEnemy::Damage(int32_t, Entity* source, float amount)
{
    auto* life = static_cast<teLifeComponent*>(GetComponent(CT_LIFE));
    if (!life)
        return;
    life->ChangeHealth(-amount, false);
    // GetHealth is the value of the last per-frame update; the hits since then count against it,
    // so two hits of one frame are one kill, and hits that only kill together still kill.
    m_frameDamage += amount;
    // With health 10 at the last update, a hit of 6 leaves 4 and returns; a second hit of 6 in the
    // same frame gives -2 and kills. A third finds m_killed set and earns no second score or soul.
    if (m_killed || life->GetHealth() - m_frameDamage > 0.f)
        return;
    m_killed = 1;
    if (vxIsPlayer(source))
        vxGetObjectLinks().addScore(KillScore, 1);
    DropSoul(GetPosition()->x, GetPosition()->y);
}

Entity* teEnemy::DropSoul(float x, float y)
{
    teWorld* world = teWorld::GetActive();
    // Checked before the item is created, so nothing is left without an owner when no world is
    // active.
    if (!world)
        return nullptr;
    auto* soul = new RingItem(0);
    soul->SetPosition(x, y, 0.f);
    soul->SetScale(SoulScale, SoulScale, SoulScale);
    soul->SetRotation(0.f, 0.f, 0.f);
    soul->SetMesh(SoulMesh);
    world->AddEntity(soul, ET_GENERAL);
    return soul;
}

void teEnemy::OnCollision(const teCollisionInfo& info)
{
    switch (info.otherCollisionID)
    {
    case 31:
        SetAirborne(false);
        break;
    case 1:
        vxPlaySoundEffect(HitSound);
        break;
    case 20:
        if (teWorld* world = teWorld::GetActive())
            world->RemoveEntity(static_cast<int>(GetId()));
        break;
    default:
        break;
    }
}

void teEnemy::Update(float dt)
{
    teActor::Update(dt);
    // Cleared after the actor's update, when the health already includes these hits; keeping the
    // sum would count them twice.
    m_frameDamage = 0.f;
}

// --- teWallEnemy --------------------------------------------------------------------------------

teWallEnemy::teWallEnemy() = default;

teWallEnemy::~teWallEnemy()
{
    delete m_gun;
}

void teWallEnemy::OnCollision(const teCollisionInfo& info)
{
    // Calls Entity's version directly, past teEnemy's switch, so groups 1, 20 and 31 cause no
    // sound, removal or landing here.
    Entity::OnCollision(info);
}

void teWallEnemy::Update(float dt)
{
    UpdateWorldMatrix();
    if (m_gun)
    {
        // The gun is not a child of the enemy, so its position is copied each update. Scale and
        // rotation are set only in Build.
        m_gun->SetPosition(*GetPosition());
        m_gun->Update(dt);
    }
    teEnemy::Update(dt);
}

void teWallEnemy::Render()
{
    if (m_gun)
        m_gun->Render();
    Entity::Render();
}

void teWallEnemy::Build(const std::wstring& bodyMesh, const std::wstring& gunMesh, float fireRate)
{
    vxAddMeshChild(this, bodyMesh);
    // A repeated Build replaces the gun; on the first call the pointer is null and the delete does
    // nothing.
    delete m_gun;
    m_gun = new teWallGun(gunMesh);
    m_gun->SetPosition(*GetPosition());
    m_gun->SetScale(*GetScale());
    m_gun->SetRotation(0.f, HalfPi, 0.f);
    m_gun->SetFireRate(fireRate);
}

teWallEnemy::teWallGun::teWallGun(const std::wstring& meshDescription)
{
    m_mesh = vxAddMeshChild(this, meshDescription);
}

void teWallEnemy::teWallGun::Update(float dt)
{
    UpdateWorldMatrix();
    // The cooldown starts at 1, so the gun first waits about a second. At fire rate 0.5 it then
    // sweeps until the clock passes 1 / 0.5 = 2 seconds, fires, and holds for another second,
    // which makes roughly one shot every 3 seconds.
    if (m_cooldown < 0.f)
    {
        SetRotationZ(GunSweepPerFrame, false);
        m_shotClock += dt;
    }
    m_cooldown -= dt;
    // Keeps a zero or negative rate out of the division below. Such a gun still sweeps, but
    // returns before its components are updated.
    if (m_fireRate <= 0.f)
        return;
    if (m_shotClock > 1.f / m_fireRate)
    {
        m_shotClock = 0.f;
        Fire();
        m_cooldown = GunHoldSeconds;
    }
    Entity::Update(dt);
}

void teWallEnemy::teWallGun::Fire()
{
    vxGetObjectLinks().fireWallBeam(this);
}

// --- teBlackEnemy -------------------------------------------------------------------------------

teBlackEnemy::teBlackEnemy() = default;

void teBlackEnemy::BuildBody()
{
    vxBodySpec spec;
    spec.density = BlackHoleDensity;
    spec.group = 21;
    spec.mask = vxGroupBit(0) | vxGroupBit(1) | vxGroupBit(2) | vxGroupBit(3) | vxGroupBit(20) | vxGroupBit(24);
    spec.sensor = true;
    spec.noGravity = true;
    spec.position = *GetPosition();
    m_body = vxAddBody(this, vxCircleShape(m_radius), spec);
    if (m_body)
    {
        // With zero inverse inertia, forces and contacts cannot spin the body.
        m_body->inertia = 0.f;
        m_body->invInertia = 0.f;
    }
    if (teWorld* world = teWorld::GetActive())
    {
        auto* system = new ParticleSystemBlacky();
        world->AddEntity(system, ET_PARTICLESYSTEM);
        AddParticleSystem(system);
    }
}

void teBlackEnemy::FollowPlayerHeight()
{
    if (!m_player || !m_body)
        return;
    // The body keeps its position twice, in the state and in a copy with depth, so both are
    // written to keep them in agreement.
    m_body->state[TE_STATE_Y] = m_player->GetPosition()->y;
    m_body->position.y = m_player->GetPosition()->y;
    m_body->position.z = 0.f;
}

void teBlackEnemy::Drift()
{
    if (!m_body)
        return;
    // The state holds momentum, not velocity, hence the factor of mass. Writing it at each update
    // stops outside pushes from changing the drift for long.
    m_body->state[TE_STATE_PX] = m_body->mass * BlackHoleDriftSpeed;
    m_body->state[TE_STATE_PY] = 0.f;
    m_body->asleep = false;
}

void teBlackEnemy::Update(float dt)
{
    // The player is known by id: an entity that has left the world is never reached through it.
    teWorld* world = teWorld::GetActive();
    // The id stays -1 until a group 0 contact. The lookup must come before the calls below, which
    // use m_player.
    m_player = (world && m_playerId >= 0) ? world->FindEntity(m_playerId) : nullptr;
    FollowPlayerHeight();
    Drift();
    teRigidBody* playerBody = vxBodyOf(m_player);
    // Compares the two body positions only; the radius plays no part in catching the player.
    if (m_body && playerBody && m_body->GetPosition().x >= playerBody->GetPosition().x)
        teRespawnPoint::MoveEntity(m_player);
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void teBlackEnemy::OnCollision(const teCollisionInfo& info)
{
    if (!info.other)
        return;
    if (info.otherCollisionID == 0)
    {
        m_player = info.other;
        m_playerId = static_cast<int>(info.other->GetId());
    }
    teRigidBody* other = vxBodyOf(info.other);
    if (!other || other->isStatic || !m_body)
        return;
    // Bodies level with the hole or behind it are not pulled.
    const float dx = other->GetPosition().x - m_body->GetPosition().x;
    if (dx <= 0.f)
        return;
    // Close bodies are pulled hardest; the distance is held at a minimum so the force stays finite.
    const float distance = std::max(dx, MinPullDistance);
    // With radius 55, mass 2 and dx 100 the force is -37.5 x 55 x 2 / 100 = -41.25. At dx 0.5 the
    // distance counts as 1, giving -4125. The mass factor makes light and heavy bodies accelerate
    // alike.
    const D3DXVECTOR2 force(-BlackHolePull * m_radius * other->mass / distance, 0.f);
    other->ApplyForceAtPoint(force, other->GetPosition());
}

// --- teRespawnPoint -----------------------------------------------------------------------------

void teRespawnPoint::SetFromEntity(Entity* entity)
{
    if (entity)
        RespawnPoint = *entity->GetPosition();
}

void teRespawnPoint::MoveEntity(Entity* entity)
{
    teRigidBody* body = vxBodyOf(entity);
    if (!body)
        return;
    body->SetPosition(D3DXVECTOR2(RespawnPoint.x, RespawnPoint.y));
    body->position = RespawnPoint;
}

D3DXVECTOR3 teRespawnPoint::Get()
{
    return RespawnPoint;
}

void teRespawnPoint::Set(const D3DXVECTOR3& p)
{
    RespawnPoint = p;
}
