/*
 * Runs a world of rigid bodies: each step moves the bodies, finds their contacts, solves contact
 * and joint impulses, puts quiet bodies to sleep and reports the contacts to the entities. While
 * the stepping flag is set, AddBody and DeleteBody only queue their work, because the contacts
 * hold plain body pointers; the queues are emptied once the step is over. The world owns its
 * bodies and constraints and deletes both. Update cuts frame time into steps, and the game and
 * entity hooks are the only way out to the rest of the game.
 */
#include "Engine/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Physics/Buoyancy.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsMath.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

using namespace tePhysicsMath;

namespace
{
tePhysicsGameHooks* g_gameHooks = nullptr;
} // namespace

void tePhysicsWorld::SetGameHooks(tePhysicsGameHooks* hooks)
{
    g_gameHooks = hooks;
}

tePhysicsWorld::tePhysicsWorld(float extentX, float extentY, float extentZ)
    : extents{extentX, extentY, extentZ}, broadphase(&dispatch, &contactManager)
{
    settings = tePhysicsSettings::ReadEngineIni();
    buoyancy.reset(new teBuoyancy(&contactManager, this));
    static bool tweakBarsCreated = false;
    if (!tweakBarsCreated)
    {
        tweakBarsCreated = true;
        CreateTweakBars();
    }
}

void tePhysicsWorld::EnableWater(float level, float density)
{
    water = true;
    buoyancy->waterLevel = level;
    buoyancy->waterDensity = density;
}

tePhysicsWorld::~tePhysicsWorld()
{
    // Constraints go first, while the bodies they refer to still exist.
    for (teBaseConstraint* constraint : constraints)
        delete constraint;
    constraints.clear();
    // The head is read again on each pass, and a body is unlinked before it is deleted, so no link
    // is followed through freed memory.
    while (teRigidBody* body = bodies.head)
    {
        bodies.erase(body);
        delete body;
    }
    // Bodies waiting for deletion are still in the list and went with it.
    m_pendingDeletes.clear();
    // Queued bodies never entered the list, so the loop above did not reach them.
    for (teRigidBody* body : m_pendingAdds)
        delete body;
    m_pendingAdds.clear();
}

teRigidBody* tePhysicsWorld::CreateBody()
{
    return new teRigidBody();
}

void tePhysicsWorld::AddBody(teRigidBody* body)
{
    if (!body)
        return;
    // Finalize runs before the stepping test, so a queued body already has its mass properties
    // when the caller goes on to set momenta.
    body->Finalize();
    if (stepping)
    {
        // A body made from a collision report joins the list and the broadphase after the
        // step, so the contact walk of this step stays as it is.
        if (std::find(m_pendingAdds.begin(), m_pendingAdds.end(), body) == m_pendingAdds.end())
            m_pendingAdds.push_back(body);
        return;
    }
    InsertBody(body);
}

void tePhysicsWorld::InsertBody(teRigidBody* body)
{
    bodies.push_back(body);
    broadphase.AddBody(body);
    ++m_bodyCount;
}

void tePhysicsWorld::DeleteBody(teRigidBody* body)
{
    teAssert(body, "Trying to delete null body!");
    if (!body)
        return;
    // The add queue is searched before the stepping test, so a body both created and deleted
    // within one step is freed at once and never inserted.
    const auto waiting = std::find(m_pendingAdds.begin(), m_pendingAdds.end(), body);
    if (waiting != m_pendingAdds.end())
    {
        // Never in the list or the broadphase, so no contact points at it.
        m_pendingAdds.erase(waiting);
        delete body;
        return;
    }
    // A body may be deleted twice in one step, for example by two collision reports. The search
    // keeps it in the queue once, as a second DestroyBody would receive a freed pointer.
    if (stepping)
    {
        // Contacts of this step still point at the body: it goes at the end of the step.
        if (std::find(m_pendingDeletes.begin(), m_pendingDeletes.end(), body) == m_pendingDeletes.end())
            m_pendingDeletes.push_back(body);
        return;
    }
    DestroyBody(body);
}

void tePhysicsWorld::DestroyBody(teRigidBody* body)
{
    // A body of another world (or none) is reported by the list and left alone.
    if (!bodies.erase(body))
        return;
    // Joints that hold the body go with it, so none keeps a dangling pointer.
    constraints.erase(std::remove_if(constraints.begin(), constraints.end(),
                                     [body](teBaseConstraint* constraint) {
                                         // remove_if asks once per element, so a joint deleted
                                         // here is not looked at again; returning true drops its
                                         // pointer from the vector.
                                         if (!constraint->Uses(body))
                                             return false;
                                         delete constraint;
                                         return true;
                                     }),
                      constraints.end());
    // Waking the neighbours and leaving the broadphase both take the body itself, so they come
    // before the delete.
    WakeBodiesTouching(body);
    broadphase.RemoveBody(body);
    delete body;
    --m_bodyCount;
}

// A body asleep on one that goes away would float: wake every body whose bounds meet its own.
void tePhysicsWorld::WakeBodiesTouching(const teRigidBody* body)
{
    const float x = body->state[TE_STATE_X], y = body->state[TE_STATE_Y];
    for (teRigidBody* other = bodies.head; other; other = other->next)
    {
        if (other == body || other->isStatic || !other->asleep)
            continue;
        const float ox = other->state[TE_STATE_X], oy = other->state[TE_STATE_Y];
        // Bounds are relative to each body's position. With a sleeper at x = 2 and the body at x =
        // 1, both reaching 0.5 either way, 1.5 <= 1.5 holds: bounds that just touch count as
        // meeting, which a resting stack needs.
        if (ox + other->boundsMin.x <= x + body->boundsMax.x && x + body->boundsMin.x <= ox + other->boundsMax.x &&
            oy + other->boundsMin.y <= y + body->boundsMax.y && y + body->boundsMin.y <= oy + other->boundsMax.y)
            other->asleep = false;
    }
}

teRigidBody* tePhysicsWorld::CreateBoxBody(const D3DXVECTOR2& a, const D3DXVECTOR2& b,
                                           float friction, float restitution, float angle,
                                           int collisionId)
{
    // Corners in either order give the same counter-clockwise box.
    const D3DXVECTOR2 low(std::min(a.x, b.x), std::min(a.y, b.y));
    // Corners (3, 0) and (1, 2) give low (1, 0) and high (3, 2), hence the vertices (3, 2), (1,
    // 2), (1, 0), (3, 0).
    const D3DXVECTOR2 high(std::max(a.x, b.x), std::max(a.y, b.y));
    teShapePolygon* polygon = new teShapePolygon();
    polygon->AddVertex(D3DXVECTOR2(high.x, high.y));
    polygon->AddVertex(D3DXVECTOR2(low.x, high.y));
    polygon->AddVertex(D3DXVECTOR2(low.x, low.y));
    polygon->AddVertex(D3DXVECTOR2(high.x, low.y));
    teRigidBody* body = CreateBody();
    body->SetShape(polygon);
    body->density = 0.0f;
    body->friction = friction;
    body->restitution = restitution;
    body->CollisionID = collisionId;
    // The angle is set before AddBody so that finalizing and the broadphase entry already see the
    // turned box.
    body->state[TE_STATE_ANGLE] = angle;
    AddBody(body);
    return body;
}

teRigidBody* tePhysicsWorld::CreateSegmentBody(const D3DXVECTOR2& a, const D3DXVECTOR2& b,
                                               float friction, float restitution, int collisionId)
{
    // A segment is a polygon of just two vertices. They keep the caller's order, so unlike the box
    // its direction depends on the arguments.
    teShapePolygon* polygon = new teShapePolygon();
    polygon->AddVertex(a);
    polygon->AddVertex(b);
    teRigidBody* body = CreateBody();
    body->SetShape(polygon);
    body->density = 0.0f;
    body->friction = friction;
    body->restitution = restitution;
    body->CollisionID = collisionId;
    AddBody(body);
    return body;
}

teJoint* tePhysicsWorld::CreateJoint(teRigidBody* body1, teRigidBody* body2, const D3DXVECTOR2& anchor)
{
    teAssert(body1 && body2, "A joint needs two bodies!");
    if (!body1 || !body2)
        return nullptr;
    teJoint* joint = new teJoint(body1, body2, anchor);
    // From here the world owns the joint: it is deleted with the world or as soon as either of its
    // bodies is destroyed, so a caller's pointer may end earlier than expected.
    constraints.push_back(joint);
    return joint;
}

void tePhysicsWorld::Update(float dt)
{
    // The negated comparison turns away NaN as well as zero and negative times.
    if (paused || !(dt > 0.0f))
        return;
    dt = std::min(dt, settings.MaximumDT);
    const float step = settings.StepTime;
    if (dt > step)
    {
        // Long frames are cut into fixed steps and the rest is carried over. With a step of
        // 0.01667 and an empty accumulator, dt = 0.04 leaves 0.02333 after one step and 0.00667
        // after two, which waits for a later frame.
        accumulator += dt;
        while (accumulator > step)
        {
            accumulator -= step;
            Step(step);
        }
    }
    else
    {
        // A frame no longer than the step is simulated whole with its own dt, and the carried time
        // shrinks by as much, down to zero: 0.00667 carried and dt = 0.01 leave 0.
        accumulator = std::max(accumulator - dt, 0.0f);
        Step(dt);
    }
}

// Positions move first, from the momenta the previous step left; the impulses found here act
// on the next step's integration.
void tePhysicsWorld::Step(float dt)
{
    // The stepping test refuses a nested call, such as one from a collision report, which would
    // clear the contacts still being walked.
    if (!(dt > 0.0f) || stepping)
        return;
    stepping = true;
    ++m_stepCount;
    // Contacts and per-body contact counts start from zero together; SleepPass later reads the
    // counts to decide whether a body is supported.
    contactManager.Clear();
    for (teRigidBody* body = bodies.head; body; body = body->next)
        body->contactCount = 0;
    if (water)
        buoyancy->Apply(bodies);
    IntegrateForces(dt);
    // The broadphase runs after integration, so the contacts belong to the positions the bodies
    // have now.
    broadphase.Update();

    const float inverseDt = 1.0f / dt;
    contactManager.PreStep(inverseDt, *this);
    // The count is taken once, so each joint given an impulse below has had its PreStep in this
    // same step.
    const size_t jointCount = constraints.size();
    for (size_t j = 0; j < jointCount; ++j)
        constraints[j]->PreStep(inverseDt);
    if (jointCount == 0)
    {
        // The iterations overlapped: a later one starts on the bodies an earlier one is done
        // with.
        contactManager.ApplyImpulses(settings.Iterations);
    }
    else
        for (unsigned it = 0; it < settings.Iterations; ++it)
        {
            // With joints present, contacts and joints take turns within each iteration, so each
            // group works on the velocities the other has just changed.
            contactManager.ApplyImpulses();
            for (size_t j = 0; j < jointCount; ++j)
                constraints[j]->ApplyImpulse();
        }
    contactManager.StoreImpulses();
    SleepPass();
    // Reports go out while stepping is still set, so entities may add or delete bodies from inside
    // them without disturbing the contact lists being walked.
    NotifyContacts();
    stepping = false;

    // The queues are swapped into locals, leaving the members empty for new requests while these
    // are worked through. Deletions come first, then the new bodies.
    std::vector<teRigidBody*> pending;
    pending.swap(m_pendingDeletes);
    for (teRigidBody* body : pending)
        DestroyBody(body);
    std::vector<teRigidBody*> added;
    added.swap(m_pendingAdds);
    for (teRigidBody* body : added)
        InsertBody(body);
}

void tePhysicsWorld::IntegrateForces(float dt)
{
    for (teRigidBody* body = bodies.head; body; body = body->next)
    {
        if (body->isStatic || body->asleep)
            continue;
        const D3DXVECTOR2 v = body->GetVelocity();
        D3DXVECTOR2 direction;
        D3DXVec2Normalize(&direction, &v);
        // Drag opposes the motion and grows with the square of the speed: drag 0.5 and v = (3, 4)
        // give the direction (0.6, 0.8), a squared speed of 25 and a force change of (-7.5, -10).
        // A body at rest gets none.
        body->force -= direction * (drag * LengthSq(v));
        // Angular damping with coefficient 1: the torque loses the angular velocity. For a body
        // whose inertia is below the step time this overshoots (the spin flips sign each step,
        // bounded by the angular speed cap); such bodies are far smaller than the game's.
        body->torque -= body->state[TE_STATE_L] * body->invInertia;
        body->asleep = false;
        body->ApplyForceAtPoint(worldForce, body->GetPosition());
        // Gravity is set as an acceleration rather than added as a force, so it does not depend on
        // mass.
        body->acceleration = body->noGravity ? D3DXVECTOR2(0.0f, 0.0f) : gravity;
        // This limits the momenta going into the integration. What the step itself and its
        // impulses add is limited again in SleepPass.
        ClampVelocity(body);
        body->Integrate(dt);
    }
}

void tePhysicsWorld::ClampVelocity(teRigidBody* body)
{
    // Speeds are derived from momenta, so the cap is written back as a momentum. An inverse
    // inertia of 0 gives omega 0 and leaves L alone.
    const float omega = body->invInertia * body->state[TE_STATE_L];
    if (omega > MaxAngularSpeed)
        body->state[TE_STATE_L] = body->inertia * MaxAngularSpeed;
    else if (omega < -MaxAngularSpeed)
        body->state[TE_STATE_L] = body->inertia * -MaxAngularSpeed;

    const D3DXVECTOR2 v = body->GetVelocity();
    if (Length(v) >= MaxSpeed)
    {
        D3DXVECTOR2 direction;
        D3DXVec2Normalize(&direction, &v);
        // The direction is kept and only the length is cut: mass 2 and direction (0.6, 0.8) give
        // (1.2, 1.6) times MaxSpeed.
        const D3DXVECTOR2 p = direction * (body->mass * MaxSpeed);
        body->state[TE_STATE_PX] = p.x;
        body->state[TE_STATE_PY] = p.y;
        body->asleep = false;
    }
}

void tePhysicsWorld::SleepPass()
{
    for (teRigidBody* body = bodies.head; body; body = body->next)
    {
        if (body->isStatic)
        {
            body->asleep = true;
            continue;
        }
        if (body->asleep)
            continue;
        ClampVelocity(body);
        if (body->NeverSleeps)
            continue;
        const bool circle = body->shape && body->shape->type == TE_SHAPE_CIRCLE;
        // A polygon needs two contacts to rest, since on one corner it should still tip over; a
        // circle rests on a single point.
        if (body->contactCount < (circle ? 1 : 2))
            continue;
        // A slowly rolling circle has its spin removed below twice the sleep limit. At the default
        // limit of about 0.035 rad/s, a spin of 0.05 becomes 0 and then passes the test below,
        // where it would otherwise have failed.
        if (circle && std::fabs(body->GetAngularVelocity()) < 2.0f * settings.SleepAngularVelocity)
            body->state[TE_STATE_L] = 0.0f;
        if (Length(body->GetVelocity()) < settings.SleepSpeed &&
            std::fabs(body->GetAngularVelocity()) < settings.SleepAngularVelocity)
        {
            // Leftover momenta and forces are cleared so that the body starts from rest when
            // something wakes it.
            body->state[TE_STATE_PX] = body->state[TE_STATE_PY] = 0.0f;
            body->state[TE_STATE_L] = 0.0f;
            body->ClearForces();
            body->asleep = true;
        }
    }
}

void tePhysicsWorld::NotifyContacts()
{
    for (unsigned l = 0; l < contactManager.count; ++l)
    {
        teContactList& list = contactManager.lists[l];
        for (unsigned j = 0; j < list.count; ++j)
        {
            const teContact& c = list.contacts[j];
            // A pair with several contacts in a row is reported once, through its last one: for
            // the pairs AB, AB, AC the entries 1 and 2 are reported. This relies on contacts of
            // one pair being neighbours in the list.
            if (j + 1 < list.count && list.contacts[j + 1].bodyA == c.bodyA &&
                list.contacts[j + 1].bodyB == c.bodyB)
                continue;
            OnContact(&list.contacts[j]);
        }
    }
}

Entity* tePhysicsWorld::FindEntity(int entityId) const
{
    if (!m_entityHooks || entityId < 0)
        return nullptr;
    return m_entityHooks->FindEntity(entityId);
}

void tePhysicsWorld::OnContact(teContact* contact)
{
    if (!m_entityHooks)
        return;
    Entity* a = FindEntity(contact->bodyA->entityId);
    Entity* b = FindEntity(contact->bodyB->entityId);
    // The other entity is null when its body has none, so receivers must allow for that and can
    // fall back on the CollisionID passed along.
    if (a)
        m_entityHooks->OnCollision(a, teCollisionInfo{contact, b, contact->bodyB->CollisionID});
    if (b)
        m_entityHooks->OnCollision(b, teCollisionInfo{contact, a, contact->bodyA->CollisionID});
}

bool tePhysicsWorld::ShouldRespond(const teContact* contact) const
{
    const teRigidBody* a = contact->bodyA;
    const teRigidBody* b = contact->bodyB;
    if (a->ghost || b->ghost)
        return false;
    const teRigidBody* playerBody;
    const teRigidBody* otherBody;
    // CollisionID 0 marks the player's body. When both bodies have it, bodyA is taken as the
    // player.
    if (a->CollisionID == 0)
    {
        playerBody = a;
        otherBody = b;
    }
    else if (b->CollisionID == 0)
    {
        playerBody = b;
        otherBody = a;
    }
    else
        return true;
    if (!g_gameHooks)
        return true;
    Entity* player = FindEntity(playerBody->entityId);
    // A player body without an entity gets -1 and so responds normally, as does any negative morph
    // from the hook.
    const int morph = player ? g_gameHooks->GetPlayerMorph(player) : -1;
    if (morph < 0)
        return true;
    Entity* other = FindEntity(otherBody->entityId);
    // An object that is not breakable, or has no entity, is given speed 0, so only breakable ones
    // can be passed through, and only at morph 1 above BreakThroughSpeed.
    const float speed = other && g_gameHooks->IsBreakable(other) ? Length(playerBody->GetVelocity()) : 0.0f;
    return !(speed > BreakThroughSpeed && morph == 1);
}

teRigidBody* tePhysicsWorld::RayCast(const teRaySegment& segment, D3DXVECTOR2* hitPoint,
                                     D3DXVECTOR2* normal) const
{
    // During a step, bodies queued for adding cannot be hit yet, while those queued for deletion
    // are still in the broadphase.
    return broadphase.RayCast(segment, hitPoint, normal);
}
