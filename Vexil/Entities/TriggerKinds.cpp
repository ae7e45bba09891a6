/*
 * Gives each trigger kind its reaction to a touch, mostly by calling functions in vxTriggerLinks,
 * each of which may be unset and is tested first. The magnetic, slow-motion and ghost-door kinds
 * also notice when the player leaves. Their OnCollision sets m_touched, and their Update clears it
 * after checking it, so an Update that finds m_inside set but no new touch runs OnExit. This
 * relies on collisions being reported between two updates for as long as contact lasts. Most
 * handlers finish with baseTrigger::OnCollision, and the once-only kinds test m_triggered before
 * they act.
 */
#include "Vexil/Entities/TriggerKinds.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/TriggerLinks.h"

namespace
{
constexpr int kPlayerGroup = 0;
constexpr int kTankBall = 1;
constexpr float kMagneticForceScale = 100000.f;
constexpr float kMagneticLift = 0.05f;
} // namespace

// --- Bombs --------------------------------------------------------------------------------------

void teBombTriggerStart::OnCollision(const teCollisionInfo&)
{
    // There is no group test here or in teBombTriggerEnd, so whatever body is reported starts or
    // stops the bombs.
    const vxTriggerLinks& links = vxGetTriggerLinks();
    if (m_spawner && links.startBombs)
        links.startBombs(m_spawner);
}

void teBombTriggerEnd::OnCollision(const teCollisionInfo&)
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    if (m_spawner && links.stopBombs)
        links.stopBombs(m_spawner);
}

// --- Bounce back --------------------------------------------------------------------------------

void teBounceBackTrigger::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != kPlayerGroup)
        return;
    teRigidBody* body = BodyOf(info.other);
    if (!body)
        return;
    // The state holds momentum, so multiplying by mass gives the same change of velocity to light
    // and heavy bodies. Mass 2 and impulse y 5 add 10 to the momentum, which is 5 units/s. It is
    // added again for each reported contact.
    body->state[TE_STATE_PX] += body->mass * m_impulse.x;
    body->state[TE_STATE_PY] += body->mass * m_impulse.y;
    // Wakes the body so that a player at rest is pushed as well.
    body->asleep = false;
}

// Reads m_position and m_height once, so the trigger must be placed and sized before this call.
void teBounceBackTrigger::AddWallEffect()
{
    Entity* made = teCreateEntity("ParticleSystemWall");
    auto* wall = dynamic_cast<ParticleSystem*>(made);
    if (!wall)
    {
        delete made;
        return;
    }
    wall->SetPosition(m_position.x, m_position.y - m_height, m_position.z);
    // The wall follows the trigger; its emitters stay Height below it.
    wall->SetOffset(0.f, -m_height, 0.f);
    if (teWorld* world = teWorld::GetActive())
        world->AddEntity(wall, ET_PARTICLESYSTEM);
    AddParticleSystem(wall);
    // Zero references means that neither the world nor this trigger kept the wall, so it is freed
    // here.
    if (wall->GetRefCount() == 0)
        delete wall;
}

// --- Once-only kinds ----------------------------------------------------------------------------

void teCheckpointTrigger::OnCollision(const teCollisionInfo& info)
{
    if (m_triggered)
        return;
    const vxTriggerLinks& links = vxGetTriggerLinks();
    if (info.other && links.setRespawnFromEntity)
        links.setRespawnFromEntity(info.other);
    baseTrigger::OnCollision(info);
}

void teFlagTrigger::OnCollision(const teCollisionInfo& info)
{
    if (m_triggered)
        return;
    // The flag is borrowed and is flipped rather than set, so a second trigger sharing it would
    // turn it back. A null flag is allowed.
    if (m_flag)
        *m_flag = !*m_flag;
    baseTrigger::OnCollision(info);
}

teIBCreateAndShowTrigger::teIBCreateAndShowTrigger(const std::wstring& texture, float x, float y, float width,
                                                   float height, float showTime)
    : m_texture(texture), m_x(x), m_y(y), m_cardWidth(width), m_cardHeight(height), m_showTime(showTime)
{
}

void teIBCreateAndShowTrigger::OnCollision(const teCollisionInfo& info)
{
    if (m_triggered)
        return;
    const vxTriggerLinks& links = vxGetTriggerLinks();
    // Without the link no card is shown and m_board keeps its earlier value.
    if (links.showCard)
        m_board = links.showCard(m_texture, m_x, m_y, m_cardWidth, m_cardHeight, m_showTime);
    baseTrigger::OnCollision(info);
}

void teSoundTrigger::OnCollision(const teCollisionInfo& info)
{
    // Uses its own m_played instead of m_triggered, so the sound starts at most once while the
    // base handler still runs on every contact. The flag is set even when no sound link is
    // installed.
    if (!m_played)
    {
        const vxTriggerLinks& links = vxGetTriggerLinks();
        if (links.playSound)
            links.playSound(m_sound);
        m_played = true;
    }
    baseTrigger::OnCollision(info);
}

// --- Gravity ------------------------------------------------------------------------------------

void teGravityTrigger::OnCollision(const teCollisionInfo& info)
{
    teRigidBody* body = BodyOf(info.other);
    teWorld* world = teWorld::GetActive();
    tePhysicsWorld* physics = world ? world->GetPhysicsWorld() : nullptr;
    if (body && physics)
    {
        const D3DXVECTOR2 g = physics->gravity;
        // Gravity's y is reversed and scaled: gravity (0, -10) with strength 2 gives the force (0,
        // 20). Mass is not factored in, so a lighter body is lifted faster.
        body->ApplyForceAtPoint(D3DXVECTOR2(g.x, -m_strength * g.y), body->GetPosition());
    }
    baseTrigger::OnCollision(info);
}

// --- Magnetic field -----------------------------------------------------------------------------

void teMagneticTrigger::OnCollision(const teCollisionInfo& info)
{
    // Returning before m_touched is set means that a player who changes out of this morph inside
    // the field counts as having left, and the next Update gives gravity back.
    if (info.otherCollisionID != kPlayerGroup || vxTriggerPlayerMorph(info.other) != kTankBall)
        return;
    // m_touched is cleared on each update, so m_inside is what separates a first contact from a
    // continuing one.
    if (!m_touched && !m_inside)
    {
        m_heldBody = BodyOf(info.other);
        if (m_heldBody)
            m_heldBody->noGravity = true;
        OnEnter(info.other);
    }
    m_inside = 1;
    m_touched = 1;
    if (!m_heldBody)
        return;
    // The pull is applied on each contact, not just on entry: an m_force of (0, 0.5) becomes (0,
    // 50000).
    m_heldBody->ApplyForceAtPoint(m_force * kMagneticForceScale, m_heldBody->GetPosition());
    // Steering changes momentum by mass x 0.05, hence velocity by 0.05 per contact whatever the
    // mass. W wins when both keys are down.
    if (vxTriggerKeyDown(TEK_W))
        m_heldBody->state[TE_STATE_PY] += m_heldBody->mass * kMagneticLift;
    else if (vxTriggerKeyDown(TEK_S))
        m_heldBody->state[TE_STATE_PY] += m_heldBody->mass * -kMagneticLift;
}

void teMagneticTrigger::Update(float dt)
{
    if (!m_touched && m_inside && !m_exited)
        OnExit();
    m_touched = 0;
    baseTrigger::Update(dt);
}

// Clears m_inside, so the next contact counts as a fresh entry and switches gravity off again.
void teMagneticTrigger::OnExit()
{
    m_touched = 0;
    m_inside = 0;
    if (m_heldBody)
        m_heldBody->noGravity = false;
}

// --- Death --------------------------------------------------------------------------------------

void teDeathTrigger::OnCollision(const teCollisionInfo& info)
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    // The touching body must match the configured collision id and also be the player; the base
    // handler runs either way.
    if (info.otherCollisionID == m_value && vxTriggerIsPlayer(info.other) && links.moveToRespawn)
        links.moveToRespawn(info.other);
    baseTrigger::OnCollision(info);
}

// --- Slow motion --------------------------------------------------------------------------------

teSlowMoTrigger::~teSlowMoTrigger()
{
    // A level left while the player is still inside must not leave time slowed and the HUD held
    // for the rest of the run. The hold is cleared rather than switched, in case the next level
    // has set up the HUD already.
    if (!m_slowing)
        return;
    const vxTriggerLinks& links = vxGetTriggerLinks();
    if (links.releaseHudHold)
        links.releaseHudHold();
    if (links.resetTimeScale)
        links.resetTimeScale();
}

void teSlowMoTrigger::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != kPlayerGroup)
    {
        baseTrigger::OnCollision(info);
        return;
    }
    // The HUD hold is a toggle, so it may be switched only on entry; switching it on each contact
    // would keep turning it on and off.
    if (!m_touched && !m_inside)
    {
        const vxTriggerLinks& links = vxGetTriggerLinks();
        if (links.toggleHudHold)
            links.toggleHudHold();
        if (links.setTimeScale)
            links.setTimeScale(m_timeScale);
        m_slowing = true;
        OnEnter(info.other);
    }
    m_inside = 1;
    m_touched = 1;
    baseTrigger::OnCollision(info);
}

void teSlowMoTrigger::Update(float dt)
{
    if (!m_touched && m_inside && !m_exited)
        OnExit();
    m_touched = 0;
    baseTrigger::Update(dt);
}

// Undoes the entry effects once. Unlike the magnetic trigger it leaves m_inside at 1, and while
// that stands a returning player does not pass the entry test, so time is not slowed a second
// time.
void teSlowMoTrigger::OnExit()
{
    if (m_exited)
        return;
    m_exited = 1;
    // Cleared so that the destructor does not release the hold and the time scale again.
    m_slowing = false;
    const vxTriggerLinks& links = vxGetTriggerLinks();
    if (links.toggleHudHold)
        links.toggleHudHold();
    if (links.resetTimeScale)
        links.resetTimeScale();
}

// --- Ghost door ---------------------------------------------------------------------------------

void teGhostDoorTrigger::DeleteComponents()
{
    // A negative id means no door was placed. Resetting it after the request keeps a second call
    // from asking again.
    if (m_doorId >= 0)
    {
        if (teWorld* world = teWorld::GetActive())
            world->RemoveEntity(m_doorId);
        m_doorId = -1;
    }
    baseTrigger::DeleteComponents();
}

void teGhostDoorTrigger::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID == kPlayerGroup)
    {
        m_inside = 1;
        m_touched = 1;
    }
    baseTrigger::OnCollision(info);
}

void teGhostDoorTrigger::Update(float dt)
{
    if (!m_touched && m_inside && !m_exited)
        OnExit();
    m_touched = 0;
    if (m_exited)
    {
        // The countdown starts in the same update that notices the exit. A delay of 1 with dt 0.25
        // makes the door on the fourth update, and a delay of 0 makes it at once.
        m_delay -= dt;
        if (m_delay <= 0.f && !m_doorMade)
            MakeDoor();
    }
    baseTrigger::Update(dt);
}

void teGhostDoorTrigger::OnExit()
{
    m_exited = 1;
}

void teGhostDoorTrigger::MakeDoor()
{
    // Set before anything can fail, so there is a single attempt; a failed one is not repeated on
    // every later update.
    m_doorMade = true;
    auto* door = dynamic_cast<teBounceBackTrigger*>(teCreateEntity("BounceBackTrigger"));
    teWorld* world = teWorld::GetActive();
    if (!door || !world)
    {
        delete door;
        return;
    }
    door->SetPosition(m_position);
    door->SetImpulse(m_impulse);
    door->SetRotation(m_rotation);
    // The trigger's own scale serves as the door's width and height. The wall effect comes
    // afterwards because it copies the door's position and height when it is made.
    door->BuildSensor(m_scale.x, m_scale.y);
    door->AddWallEffect();
    world->AddEntity(door, ET_GENERAL);
    // Only the id is kept, not a pointer, so that DeleteComponents can ask the world to remove the
    // door along with this trigger.
    m_doorId = static_cast<int>(door->GetId());
}
