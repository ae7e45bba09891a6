/*
 * Turns a player's touch on a sensor box into batches of enemies. CreateSensorBody puts the box
 * into the physics world, OnCollision picks one of four spawn routines by mode, and each routine
 * passes its own constant Kind to Spawner::Spawn, which does the building. The stack position and
 * remaining budget live in the spawner, so they carry over from one batch to the next. The
 * trigger's Update drags the spawner along, and enemies appear relative to wherever that last put
 * it. Size and position have to be set before CreateSensorBody, which reads them once.
 */
#include "Vexil/Entities/SpawnTrigger.h"

#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/AIComponent.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/TriggerLinks.h"

namespace
{
constexpr int kPlayerGroup = 0;
constexpr int kTriggerGroup = 30;
constexpr float kMaxSpeed = 30.f;
constexpr float kHealth = 10.f;
/// The most enemies one touch makes: a batch size from a damaged level record must not make the
/// game build enemies for minutes (or run the budget past the range of an int).
constexpr uint32_t kMaxBatch = 1024;

// Null when the entity is null, has no physics component, or has a component without a body.
teRigidBody* BodyOf(Entity* entity)
{
    auto* physics = entity ? static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS)) : nullptr;
    return physics ? physics->GetBody() : nullptr;
}
} // namespace

/// What one spawn routine makes.
struct Spawner::Kind
{
    const char* file;
    const char* particles;
    // Registry name of the shot; Spawn only hands it on to the makeEnemyAction link.
    const char* projectile;
    // Also just passed to makeEnemyAction: 0 for the floating line enemies, 1.5 for the other
    // three kinds.
    float fireRate;
    bool lifetime; ///< removed 20 s after it was made
    float lightRadius, lightIntensity;
    D3DXVECTOR3 lightColour;
    bool fixedTurn; ///< inertia 0: the body does not turn
    bool line;      ///< floats upward (no gravity) with the line brain
};

// --- Spawner ------------------------------------------------------------------------------------

Spawner::Spawner() : m_world(teWorld::GetActive()) {}

Spawner::~Spawner() = default;

void Spawner::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void Spawner::Render()
{
    Entity::Render();
}

void Spawner::SpawnFireEnemies(Entity* target)
{
    // Built on the first call and then shared by all spawners, so a Kind must stay constant.
    static const Kind kind{"Resources\\Entities\\FireEnemy.xml", "ParticleSystemFireEnemy", "FlameProjectile", 1.5f,
                           false, 5.f, 1.5f, D3DXVECTOR3(1.f, 0.2f, 0.2f), false, false};
    Spawn(kind, target);
}

void Spawner::SpawnIceEnemies(Entity* target)
{
    static const Kind kind{"Resources\\Entities\\IceEnemy.xml", "ParticleSystemIceEnemy", "BoxyProjectile", 1.5f,
                           true, 8.f, 3.f, D3DXVECTOR3(0.2f, 0.2f, 1.f), false, false};
    Spawn(kind, target);
}

void Spawner::SpawnDarknessEnemies(Entity* target)
{
    static const Kind kind{"Resources\\Entities\\DarknessEnemy.xml", "ParticleSystemDarknessEnemy",
                           "DarknessProjectile", 1.5f, false, 8.f, 2.f, D3DXVECTOR3(0.5f, 0.f, 0.5f), true, false};
    Spawn(kind, target);
}

void Spawner::SpawnLineIceEnemies(Entity* target)
{
    static const Kind kind{"Resources\\Entities\\IceEnemy.xml", "ParticleSystemIceEnemy", "BoxyProjectile", 0.f,
                           false, 8.f, 3.f, D3DXVECTOR3(0.2f, 0.2f, 1.f), false, true};
    Spawn(kind, target);
}

// Makes one batch of the kind. Each enemy is loaded, placed and added to the world first, and then
// fitted with particles, action, life, light and brain.
void Spawner::Spawn(const Kind& kind, Entity* target)
{
    // The budget is tested only here, before a batch, and never inside the loop. With a budget of
    // 5 and a batch of 3 it goes 5, 2, -1: two full batches, six enemies, and then nothing more.
    if (m_budget <= 0)
        return;
    uint32_t batch = m_batchSize;
    if (batch > kMaxBatch)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} a spawner's batch of %u enemies is cut to %u",
                                    static_cast<unsigned>(batch), static_cast<unsigned>(kMaxBatch));
        batch = kMaxBatch;
    }
    // A spawner constructed while no world was active has a null m_world and falls back to the one
    // active now.
    teWorld* world = m_world ? m_world : teWorld::GetActive();
    for (uint32_t i = 0; i < batch; ++i)
    {
        Entity* enemy = teLoadEntityFile(kind.file);
        // A failed load skips the rest of the pass, so it leaves no gap in the stack and is not
        // counted in m_spawned.
        if (!enemy)
            continue; // the file's own message is on the console
        if (teRigidBody* body = BodyOf(enemy))
        {
            const D3DXVECTOR2 at(m_position.x, m_position.y - 3.f * body->radius * m_stackCount);
            // m_stackCount is never reset here, so later batches continue below earlier ones. With
            // the spawner at y 10 and radius 0.5, the enemies start at y 10, 8.5, 7 and so on.
            body->SetPosition(at);
            body->position.x = at.x;
            body->position.y = at.y;
            if (kind.fixedTurn)
            {
                // Both values go to zero together, since the inverse is stored separately and
                // would otherwise still let a torque turn the body.
                body->inertia = 0.f;
                body->invInertia = 0.f;
            }
            if (kind.line)
                body->noGravity = true;
        }
        if (world)
            world->AddEntity(enemy, ET_ENEMY);
        ++m_spawned;

        // The name may be unknown or belong to another type. The cast then gives null and the else
        // branch deletes whatever was made, which does nothing for null.
        Entity* made = teCreateEntity(kind.particles);
        if (auto* particles = dynamic_cast<ParticleSystem*>(made))
        {
            if (teWorld* active = teWorld::GetActive())
                active->AddEntity(particles, ET_PARTICLESYSTEM);
            enemy->AddParticleSystem(particles);
            // A count of zero means that neither the world nor the enemy kept a reference, so the
            // system still belongs to this function.
            if (particles->GetRefCount() == 0)
                delete particles;
        }
        else
            delete made;

        if (auto* actions = static_cast<teActionComponent*>(teCreateComponent(CT_ACTION, enemy)))
        {
            const vxTriggerLinks& links = vxGetTriggerLinks();
            // While the link is not installed the enemy simply gets no shooting action.
            if (links.makeEnemyAction)
                actions->AddAction(links.makeEnemyAction(enemy, kMaxSpeed, kind.projectile, target, kind.fireRate));
        }

        if (auto* life = static_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, enemy)))
        {
            life->SetHealth(kHealth, kHealth, 0.f, 0);
            if (kind.lifetime)
                life->SetLifetime(20.f, 0.f, LCAO_LESSTHAN);
            // A nonzero result means the enemy did not take the component, so it has to be deleted
            // here; the light below follows the same rule.
            if (enemy->AddComponent(life) != 0)
                delete life;
        }

        auto* light = new teLightComponent(enemy);
        if (tePointLight* point = light->GetLight())
        {
            point->SetRadius(kind.lightRadius);
            point->SetIntensity(kind.lightIntensity);
            point->SetColor(kind.lightColour.x, kind.lightColour.y, kind.lightColour.z);
        }
        if (enemy->AddComponent(light) != 0)
            delete light;

        // The brains attach themselves; each takes its target through its own setter.
        if (kind.line)
            (new AIComponentLine(enemy))->SetTarget(target);
        else if (auto* brain = dynamic_cast<teAIComponent*>(teCreateComponent(CT_AI, enemy)))
            brain->SetChaseTarget(target);

        // Reached only for an enemy that loaded, whether or not it has a body.
        m_stackCount += 1.f;
    }
    // The whole batch is charged, including enemies whose file failed to load, so a bad file still
    // uses up the budget. A batch size of 0 makes nothing and leaves the budget as it was.
    m_budget -= static_cast<int32_t>(batch);
}

// --- teTrigger ----------------------------------------------------------------------------------

teTrigger::teTrigger() : m_spawner(new Spawner()), m_ownsSpawner(true)
{
    m_typeId = ETID_TRIGGER;
}

// m_ownsSpawner stays false on this path, so the destructor leaves the spawner alone and
// DeleteComponents asks the world to remove it instead.
teTrigger::teTrigger(Spawner* spawner) : m_spawner(spawner)
{
    m_typeId = ETID_TRIGGER;
    if (teWorld* world = teWorld::GetActive())
        if (m_spawner)
            world->AddEntity(m_spawner, ET_GENERAL);
}

teTrigger::~teTrigger()
{
    if (m_ownsSpawner)
        delete m_spawner;
}

void teTrigger::DeleteComponents()
{
    // The spawner lives in the world; it goes with the trigger.
    if (!m_ownsSpawner && m_spawner && !m_spawnerReleased)
    {
        // Set before the request, so that a second call does not ask for the same id again.
        m_spawnerReleased = true;
        if (teWorld* world = teWorld::GetActive())
            world->RemoveEntity(static_cast<int>(m_spawner->GetId()));
    }
    Entity::DeleteComponents();
}

void teTrigger::SetPosition(float x, float y)
{
    Entity::SetPosition(x, y, 0.f);
    // Kept apart from m_position because CreateSensorBody places the body from these two values.
    m_centreX = x;
    m_centreY = y;
    MarkDirty();
}

// Does nothing without an active world. Later calls to SetWidth or SetHeight do not resize a
// sensor that is already built.
void teTrigger::CreateSensorBody()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    tePhysicsWorld* physics = world->CreatePhysicsWorld();
    auto* component = static_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, this));
    auto* shape = static_cast<teShapePolygon*>(teCreateShape(1));
    // Checked before a body is created, so a failure leaves nothing half built in the physics
    // world. Deleting whichever pointer is null has no effect.
    if (!component || !shape)
    {
        delete component;
        delete shape;
        return;
    }
    teRigidBody* body = physics->CreateBody();
    component->SetBody(body, physics);
    AddComponent(component);
    body->SetPosition(D3DXVECTOR2(m_centreX, m_centreY));
    body->position = D3DXVECTOR3(m_centreX, m_centreY, 0.f);
    // SetAsBox takes half extents: a 10 x 4 trigger passes (5, 2).
    shape->SetAsBox(D3DXVECTOR2(m_width * 0.5f, m_height * 0.5f));
    body->SetShape(shape);
    body->CollisionID = kTriggerGroup;
    body->SetDensity(0.f);
    body->ghost = true;
    // The body is added last, once its shape, group and ghost flag are in place.
    physics->AddBody(body);
}

int teTrigger::SetSpawnBudget(int budget)
{
    // Without a spawner the requested budget is returned, though nothing stores it.
    return m_spawner ? m_spawner->SetSpawnBudget(budget) : budget;
}

void teTrigger::SetBatchSize(unsigned size)
{
    if (m_spawner)
        m_spawner->SetBatchSize(size);
}

void teTrigger::OnCollision(const teCollisionInfo& info)
{
    // The test is on the other body's group, so enemies that drift into the box do not set off
    // more spawning. The entity that touched becomes the target of the whole batch.
    if (info.otherCollisionID != kPlayerGroup || !m_spawner)
        return;
    switch (m_spawnMode)
    {
    case VX_SPAWN_FIRE: m_spawner->SpawnFireEnemies(info.other); break;
    case VX_SPAWN_ICE: m_spawner->SpawnIceEnemies(info.other); break;
    case VX_SPAWN_DARKNESS: m_spawner->SpawnDarknessEnemies(info.other); break;
    case VX_SPAWN_LINE_ICE: m_spawner->SpawnLineIceEnemies(info.other); break;
    default: break;
    }
}

void teTrigger::Update(float dt)
{
    Entity::Update(dt);
    // Repeated on each update, so a position set directly on the spawner does not last; use its
    // offset instead. A trigger at (10, 5) with offset (0, 8) holds the spawner at (10, 13). A
    // batch made before the first update stacks from the spawner's earlier position.
    if (m_spawner)
        m_spawner->SetPosition(m_position.x + m_spawner->GetOffsetX(), m_position.y + m_spawner->GetOffsetY(),
                               m_position.z);
    UpdateWorldMatrix();
}
