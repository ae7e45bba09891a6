/*
 * Launches shots, settles what they hit and spawns their effects. teFireProjectile passes a new
 * shot to its Fire: false means it never entered the world and is deleted, true leaves it with the
 * world. Ball-shaped shots get a physics body and act later in OnCollision, while beams settle
 * their hit by a ray cast during the launch. Player shots and enemy balls need an aim callback
 * before Fire, but the balls only check that it is there and take their direction from teLeadAim.
 * m_removed lets each of these ball-shaped shots act on one hit only.
 */
#include "Vexil/Entities/Projectile.h"

#include <cmath>

#include "Engine/Frame/GameCore.h"
#include "Engine/Core/Random.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{

// Values compared with a body's CollisionID. GroupLevel also serves as a bit position in
// CollisionFlags, so it has to stay below 32.
constexpr int GroupPlayer = 0;
constexpr int GroupEnemy = 2;
constexpr int GroupEnemyShot = 3;
constexpr int GroupPlayerShot = 1;
constexpr int GroupBlackHole = 21;
constexpr int GroupPickUp = 29;
constexpr int GroupLevel = 31;
constexpr float DegreesToRadians = 0.017453292f;

// Null comes back for a null entity, a missing component and a component without a body, so
// callers need a single test. The cast is unchecked: whatever sits under CT_PHYSICS must be a
// tePhysicsComponent.
teRigidBody* BodyOf(const Entity* entity)
{
    if (!entity)
        return nullptr;
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

/// The generator the game's shots draw their spread from.
teRandom& SharedRandom()
{
    if (teRandom* random = teGetFirstRandom())
        return *random;
    // Static, so successive shots continue one sequence; a new generator per call would give each
    // shot the same spread.
    static teRandom fallback(5489u);
    return fallback;
}

/// A light component on the entity with the colour, radius and intensity; added to its list.
void AddLight(Entity* entity, float r, float g, float b, float radius, float intensity)
{
    auto* light = new teLightComponent(entity);
    if (tePointLight* point = light->GetLight())
    {
        point->SetColor(r, g, b);
        point->SetRadius(radius);
        point->SetIntensity(intensity);
    }
    // A non-zero result means the entity did not take the component, so it still belongs to this
    // function and is freed here. AddLifetime and AddPhysics follow the same rule.
    if (entity->AddComponent(light) != 0)
        delete light;
}

/// A life component that removes the entity after the seconds.
void AddLifetime(Entity* entity, float seconds)
{
    auto* life = new teLifeComponent(entity);
    life->SetLifetime(seconds, 0.f, LCAO_LESSTHAN);
    if (entity->AddComponent(life) != 0)
        delete life;
}

/// A circle body of the radius at the point, turned to angle, added to the physics world.
teRigidBody* AddBallBody(tePhysicsWorld* physics, const D3DXVECTOR3& at, float angle, float radius,
                         float restitution, float friction, int group)
{
    teRigidBody* body = physics->CreateBody();
    auto* circle = static_cast<teShapeSphere*>(teCreateShape(TE_SHAPE_CIRCLE));
    if (!circle)
    {
        delete body;
        return nullptr;
    }
    circle->radius = circle->baseRadius = radius;
    body->SetShape(circle);
    body->SetPosition(D3DXVECTOR2(at.x, at.y));
    // SetPosition receives only x and y. Assigning the whole vector carries z along, which the
    // collision handlers later read to place the blast.
    body->position = at;
    body->state[TE_STATE_ANGLE] = angle;
    // Callers multiply body->mass by a velocity once this returns, so the shape and density have
    // to be in place first.
    body->SetDensity(10.f);
    body->restitution = restitution;
    body->friction = friction;
    body->CollisionID = group;
    // The shift must be unsigned: bit 31 is the sign bit of a 32-bit int.
    body->CollisionFlags |= 1u << GroupLevel;
    body->noGravity = true;
    physics->AddBody(body);
    return body;
}

/// Binds the body to the entity through a new physics component.
void AddPhysics(Entity* entity, teRigidBody* body, tePhysicsWorld* physics)
{
    auto* component = new tePhysicsComponent(entity);
    component->SetBody(body, physics);
    if (entity->AddComponent(component) != 0)
        delete component;
}

tePhysicsWorld* ActivePhysics()
{
    teWorld* world = teWorld::GetActive();
    return world ? world->GetPhysicsWorld() : nullptr;
}

} // namespace

// --- Lead aiming ----------------------------------------------------------------------------------

float teLeadAim(Entity* target, Entity* shooter, float speed, float spread)
{
    const teRigidBody* t = BodyOf(target);
    const teRigidBody* s = BodyOf(shooter);
    if (!t || !s)
        return 0.f;
    const D3DXVECTOR2 p = t->GetPosition();
    const D3DXVECTOR2 u = t->GetVelocity();
    const D3DXVECTOR2 q = s->GetPosition();
    // Finds the meeting point by repetition: the flight time to the last guess tells where the
    // target will be, which is the next guess. With the shooter at (0,0), the target at (30,0)
    // moving (0,20) and speed 60, the guesses are (30,0), (30,10), (30,10.5) and settle near
    // (30,10.6), about 19.5 degrees. They settle when the target is slower than the shot; the
    // fixed 16 passes bound the work otherwise. A speed of 0 or less aims at the present position.
    D3DXVECTOR2 r = p;
    if (speed > 0.f)
        for (int i = 0; i < 16; ++i)
        {
            const D3DXVECTOR2 d = r - q;
            const float time = std::sqrt(d.x * d.x + d.y * d.y) / speed;
            r = p + u * time;
        }
    // The spread is in degrees and the result in radians; a spread of 10 turns the shot by up to
    // 10 degrees either way.
    return std::atan2(r.y - q.y, r.x - q.x) + SharedRandom().RandFloat(-spread, spread) * DegreesToRadians;
}

// Takes over the shot in both outcomes, so a caller must not touch the pointer after false. In
// return, an implementation of Fire may return false only while the world does not yet hold the
// shot.
bool teFireProjectile(teProjectile* shot, Entity* owner, Entity* target)
{
    if (!shot)
        return false;
    if (shot->Fire(owner, target))
        return true;
    // Never entered a world and nothing refers to it.
    delete shot;
    return false;
}

// --- teProjectile ---------------------------------------------------------------------------------

teProjectile::teProjectile()
{
    ResetTransform();
}

void teProjectile::SetOwnerAndAim(Entity* owner, teAimCallback aim)
{
    m_owner = owner;
    m_aim = aim;
}

bool teProjectile::Fire(Entity*, Entity*)
{
    return false;
}

void teProjectile::ApplyBaseHit(const teCollisionInfo& info)
{
    if (!info.other)
        return;
    auto* life = static_cast<teLifeComponent*>(info.other->GetComponent(CT_LIFE));
    if (!life)
        return;
    const int group = info.otherCollisionID;
    // The player loses 1 point and other groups lose 10, whatever m_damage says. Black holes and
    // pick-ups lose nothing even when they have a life component.
    if (group == GroupPlayer)
        life->ChangeHealth(-1.f, false);
    else if (group != GroupBlackHole && group != GroupPickUp)
        life->ChangeHealth(-10.f, false);
}

void teProjectile::OnCollision(const teCollisionInfo& info)
{
    ApplyBaseHit(info);
}

void teProjectile::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teProjectile::RemoveSelf()
{
    // Several contacts can ask for removal; the flag lets only the first reach the world.
    if (m_removed)
        return;
    m_removed = 1;
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(GetId()));
}

ParticleSystem* teProjectile::SpawnEffect(const char* name, const D3DXVECTOR3& at, float lifetime)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    // An entity of another type also ends as null here, so callers must test the result before
    // they colour or light the effect.
    auto* system = dynamic_cast<ParticleSystem*>(teCreateEntity(name));
    if (!system)
        return nullptr;
    system->SetPosition(at);
    system->SetLifetime(lifetime);
    world->AddEntity(system, ET_PARTICLESYSTEM);
    return system;
}

// --- The player's shot ----------------------------------------------------------------------------

tePlayerProjectile::tePlayerProjectile()
{
    m_damage = 10.f;
}

bool tePlayerProjectile::Fire(Entity* owner, Entity* target)
{
    m_shooter = owner;
    teWorld* world = teWorld::GetActive();
    tePhysicsWorld* physics = ActivePhysics();
    if (!m_aim || !owner || !world || !physics)
        return false;
    D3DXVECTOR3 d(0.f, 0.f, 0.f);
    // Starts as hold, so a callback that leaves the code untouched fires nothing.
    int code = teAimHold;
    m_aim(&d, owner, target, &code);
    if (code == teAimHold)
        return false;
    d.z = 0.f;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A cursor right on the shooter gives no direction: fire to the right.
    d = length > 0.f ? d / length : D3DXVECTOR3(1.f, 0.f, 0.f);

    // An aim of (3,4) has length 5 and direction (0.6,0.8): the shot starts (0.42,0.56) from the
    // owner and gets velocity (24,32). The owner's own velocity is added on top, so a shot fired
    // while moving keeps its aim relative to the shooter.
    const D3DXVECTOR3 start = *owner->GetPosition() + d * 0.7f;
    D3DXVECTOR2 velocity(40.f * d.x, 40.f * d.y);
    if (const teRigidBody* ownerBody = BodyOf(owner))
        velocity += ownerBody->GetVelocity();
    teRigidBody* body = AddBallBody(physics, start, std::atan2(d.y, d.x), 0.7f, 0.2f, 0.5f, GroupPlayerShot);
    if (!body)
        return false;
    // The body state holds momentum, so the velocity is multiplied by the mass.
    body->state[TE_STATE_PX] = body->mass * velocity.x;
    body->state[TE_STATE_PY] = body->mass * velocity.y;
    body->asleep = false;
    SetPosition(start);

    // Every return of false lies above this point; from here on the shot is tied to its body and
    // goes into the world.
    AddPhysics(this, body, physics);
    auto* system = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystemPlayerProjectile"));
    AddParticleSystem(system);
    AddLifetime(this, 3.f);
    AddLight(this, 0.f, 1.f, 0.6f, 8.f, 2.f);
    world->AddEntity(this, ET_GENERAL);
    if (system)
    {
        system->SetPosition(start);
        world->AddEntity(system, ET_PARTICLESYSTEM);
    }
    return true;
}

void tePlayerProjectile::OnCollision(const teCollisionInfo& info)
{
    // Contact with a black hole is ignored entirely, so the shot flies on without an explosion.
    if (m_removed || info.otherCollisionID == GroupBlackHole)
        return;
    // Enemies are hit through Damage, which names the shooter as the source; other groups go
    // through the plain health change.
    if (info.otherCollisionID == GroupEnemy)
    {
        if (info.other)
            info.other->Damage(0, m_shooter, 10.f);
    }
    else
        ApplyBaseHit(info);
    const teRigidBody* body = BodyOf(this);
    const D3DXVECTOR3 at = body ? D3DXVECTOR3(body->position.x, body->position.y, body->position.z) : *GetPosition();
    SpawnEffect("ParticleSystemSpiralExplosion", at, 2.f);
    RemoveSelf();
}

// --- Beams ----------------------------------------------------------------------------------------

teBeamProjectile::teBeamProjectile()
{
    m_damage = 10.f;
}

bool teBeamProjectile::Fire(Entity* owner, Entity* target)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return false;
    // The beam entity joins the world first, so every later exit must return true, even when the
    // aim says hold. With false, teFireProjectile would delete an entity the world still holds.
    // The lifetime clears it away after 3 seconds.
    world->AddEntity(this, ET_GENERAL);
    AddLifetime(this, 3.f);
    if (!m_aim || !owner)
        return true;
    D3DXVECTOR3 d(0.f, 0.f, 0.f);
    int code = teAimHold;
    m_aim(&d, owner, target, &code);
    if (code == teAimHold)
        return true;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    d = length > 0.f ? D3DXVECTOR3(d.x / length, d.y / length, 0.f) : D3DXVECTOR3(1.f, 0.f, 0.f);
    const D3DXVECTOR3& at = *owner->GetPosition();
    // The ray starts 1.2 units ahead of the owner's centre rather than inside it, and reaches 40
    // units from that centre.
    CastBeam(at + d * 1.2f, at + d * 40.f, owner);
    return true;
}

void teBeamProjectile::CastBeam(const D3DXVECTOR3& start, const D3DXVECTOR3& end, Entity* holder)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    // If the ray meets nothing, the end point stays and the beam is drawn at full length without
    // an explosion.
    D3DXVECTOR3 hit = end;
    if (tePhysicsWorld* physics = world->GetPhysicsWorld())
    {
        const teRaySegment segment{start.x, start.y, end.x, end.y};
        D3DXVECTOR2 point;
        if (teRigidBody* body = physics->RayCast(segment, &point, nullptr))
        {
            hit = D3DXVECTOR3(point.x, point.y, 0.f);
            SpawnEffect("ParticleSystemSpiralExplosion", hit, 2.f);
            // The player and pick-ups still stop the beam and show the explosion, but take no
            // damage. The victim is looked up by the body's entity id, so a body with no entity in
            // the world is only a stopping point.
            if (body->CollisionID != GroupPlayer && body->CollisionID != GroupPickUp)
                if (Entity* victim = world->FindEntity(body->entityId))
                    victim->Damage(0, this, m_damage);
        }
    }
    auto* beam = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystemBeam"));
    if (!beam)
        return;
    world->AddEntity(beam, ET_PARTICLESYSTEM);
    beam->SetPosition(start);
    beam->BuildBeam(start, hit, 7.5f);
    beam->SetLifetime(2.f);
    if (ParticleEmitter* emitter = beam->GetEmitter(0))
        emitter->KeepOrientation = true;
    // The visible beam is attached to the holder, not to this projectile, which serves as the
    // damage source.
    if (holder)
        holder->AddParticleSystem(beam);
}

bool teBeamProjectile_2::FireFrom(Entity* gun)
{
    teWorld* world = teWorld::GetActive();
    if (!world || !gun)
        return false;
    world->AddEntity(this, ET_GENERAL);
    AddLifetime(this, 3.f);
    const float theta = gun->GetRotation()->z;
    const D3DXVECTOR3 axis(std::cos(theta), std::sin(theta), 0.f);
    const D3DXVECTOR3& at = *gun->GetPosition();
    // The beam runs against the axis given by the gun's rotation. With rotation 0 and the gun at
    // (5,2), it goes from (3.7,2) to (-35,2).
    CastBeam(at - axis * 1.3f, at - axis * 40.f, gun);
    return true;
}

// --- The enemies' balls ---------------------------------------------------------------------------

teBallProjectile::teBallProjectile(Kind kind) : m_kind(kind)
{
    m_damage = 2.f;
}

bool teBallProjectile::Fire(Entity* owner, Entity* target)
{
    teWorld* world = teWorld::GetActive();
    tePhysicsWorld* physics = ActivePhysics();
    const teRigidBody* ownerBody = BodyOf(owner);
    // The lead aim needs both bodies: a target or a shooter without one gets no shot.
    if (!m_aim || !world || !physics || !ownerBody || !BodyOf(target))
        return false;
    // The speed given to the lead aim must equal the 60 used for the momentum below, or the ball
    // would arrive before or after the target.
    const float angle = teLeadAim(target, owner, 60.f, 10.f);
    const D3DXVECTOR3 start(ownerBody->position.x, ownerBody->position.y, ownerBody->position.z);
    teRigidBody* body = AddBallBody(physics, start, angle, 0.25f, 1.f, 0.f, GroupEnemyShot);
    if (!body)
        return false;
    body->state[TE_STATE_PX] = body->mass * 60.f * std::cos(angle);
    body->state[TE_STATE_PY] = body->mass * 60.f * std::sin(angle);
    body->asleep = false;
    SetPosition(start);

    auto* system = dynamic_cast<ParticleSystem*>(
        teCreateEntity(m_kind == KindIce ? "ParticleSystemIceBall" : "ParticleSystemFireBall"));
    // A failed creation gives a null system and skips the styling; the ball still flies and hits
    // without its particles.
    if (ParticleEmitter* emitter = system ? system->GetEmitter(0) : nullptr)
    {
        if (m_kind == KindIce)
        {
            // SetSpeed is called on the sphere emitter type, so an emitter of another shape keeps
            // its own speed.
            if (auto* sphere = dynamic_cast<SphereEmitter*>(emitter))
                sphere->SetSpeed(6.f, 6.5f);
        }
        else if (m_kind == KindDarkness)
        {
            const D3DXCOLOR start(0.5f, 0.f, 0.5f, 1.f), end(0.2f, 0.f, 0.2f, 0.5f);
            emitter->SetColors(start, start, end, end);
        }
    }
    AddPhysics(this, body, physics);
    AddLifetime(this, 6.f);
    if (m_kind == KindIce)
        AddLight(this, 0.7f, 0.7f, 1.f, 4.f, 1.5f);
    else
        AddLight(this, 0.5f, 0.f, 0.5f, 4.f, 1.5f);
    AddParticleSystem(system);
    world->AddEntity(this, ET_GENERAL);
    if (system)
    {
        system->SetPosition(start);
        world->AddEntity(system, ET_PARTICLESYSTEM);
    }
    return true;
}

void teBallProjectile::OnCollision(const teCollisionInfo& info)
{
    if (m_removed)
        return;
    ApplyBaseHit(info);
    const teRigidBody* body = BodyOf(this);
    // The hit point is copied before RemoveSelf, so the blast does not depend on the ball's body
    // afterwards.
    const D3DXVECTOR3 at = body ? D3DXVECTOR3(body->position.x, body->position.y, body->position.z) : *GetPosition();
    RemoveSelf();
    if (m_kind == KindFire)
    {
        if (ParticleSystem* blast = SpawnEffect("ParticleSystemExplosion", at, 0.7f))
            AddLight(blast, 1.f, 0.2f, 0.2f, 5.f, 3.f);
        return;
    }
    // Ice and darkness share this explosion; darkness recolours its first emitter to purple and
    // uses a weaker light, 2.5 against 5.5.
    ParticleSystem* blast = SpawnEffect("ParticleSystemIceExplosion", at, 0.5f);
    if (!blast)
        return;
    if (m_kind == KindIce)
        AddLight(blast, 0.75f, 0.75f, 1.f, 5.f, 5.5f);
    else
    {
        if (ParticleEmitter* emitter = blast->GetEmitter(0))
        {
            const D3DXCOLOR start(0.5f, 0.f, 0.5f, 1.f), end(0.2f, 0.f, 0.2f, 0.5f);
            emitter->SetColors(start, start, end, end);
        }
        AddLight(blast, 0.5f, 0.f, 0.5f, 5.f, 2.5f);
    }
}

// --- Registration ---------------------------------------------------------------------------------

void vxRegisterProjectileEntities()
{
    // Each string is the key by which a shot is created, so renaming one means changing every
    // place that asks for it, such as the player's weapon names.
    teEntityRegistry& registry = teEntityRegistry::Get();
    registry.Register("Projectile", &teCreateEntityOf<teProjectile>);
    registry.Register("PlayerProjectile", &teCreateEntityOf<tePlayerProjectile>);
    registry.Register("BeamProjectile", &teCreateEntityOf<teBeamProjectile>);
    registry.Register("BoxyProjectile", &teCreateEntityOf<teBoxyProjectile>);
    registry.Register("FlameProjectile", &teCreateEntityOf<teFlameProjectile>);
    registry.Register("DarknessProjectile", &teCreateEntityOf<teDarknessProjectile>);
}
