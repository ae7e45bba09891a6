// The physics scene of one game world. It owns the bodies and joints, keeps its own solver
// settings (read from engine.ini when it is built) and advances at a fixed step: each step
// integrates the awake bodies, finds contacts, solves them with the joints, puts resting bodies
// to sleep and reports the contacts to the entities that own the bodies. Bodies added or deleted
// from a report (an enemy spawned by a trigger, a box that breaks) join or leave when the step
// ends, so the contact walk never sees the body list change under it.
//
// The world knows entities only by id. Its scene registers a tePhysicsEntityHooks that finds an
// entity by id and hands it a collision; the game registers one tePhysicsGameHooks for the two
// questions the contact filter asks about its classes (the player's form, breakable boxes).
// Without hooks nothing is reported and every contact responds.
//
// Water (EnableWater) lifts polygon bodies below a water line; CreateLineSegmentsFromFile loads
// a level outline as static segments; DebugDraw shows contacts and outlines while the debug flag
// is on. The first world of the process also registers the tweak bars "Physics Settings" and
// "Object Spawner".
#pragma once

#include <memory>
#include <vector>

#include "Engine/Physics/Broadphase.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Contact.h"
#include "Engine/Physics/IntrusiveList.h"
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Physics/PhysicsSettings.h"
#include "Platform/D3DX9/Math.h"

class Entity;
class teBuoyancy;
class teRigidBody;
class teBaseConstraint;
class teJoint;

/// What an entity receives with a collision. Lives on the stack for the call; the contact stays
/// valid until the next step.
struct teCollisionInfo
{
    teContact* contact;    ///< borrowed
    Entity* other;         ///< the other body's entity, null when it has none
    int otherCollisionID;  ///< the other body's CollisionID
};

/// The scene side of a physics world (the teWorld that owns it).
class tePhysicsEntityHooks
{
public:
    virtual ~tePhysicsEntityHooks() = default;
    /// The entity with that id, or null.
    virtual Entity* FindEntity(int entityId) = 0;
    /// Entity::OnCollision on the entity.
    virtual void OnCollision(Entity* entity, const teCollisionInfo& info) = 0;
};

/// The game's answers to the contact filter, registered once for every world.
class tePhysicsGameHooks
{
public:
    virtual ~tePhysicsGameHooks() = default;
    /// The player's current form when the entity is the player, otherwise -1.
    virtual int GetPlayerMorph(Entity* entity) = 0;
    /// True when the entity is a breakable box.
    virtual bool IsBreakable(Entity* entity) = 0;
};

class tePhysicsWorld
{
public:
    /// Tunables of the step.
    static constexpr float MaxAngularSpeed = 62.831856f; ///< rad/s
    static constexpr float MaxSpeed = 400.0f;            ///< m/s
    /// Above this speed the player in form 1 passes through breakable boxes (m/s).
    static constexpr float BreakThroughSpeed = 20.0f;

    float extents[3];                  ///< stored, not used by the physics
    D3DXVECTOR2 gravity{0.0f, 0.0f};   ///< m/s^2 for every awake body without noGravity
    D3DXVECTOR2 worldForce{0.0f, 0.0f};///< N on every awake body at its position
    float drag = 0.0f;                 ///< quadratic air drag coefficient
    float accumulator = 0.0f;          ///< seconds not yet stepped
    bool stepping = false;             ///< true inside Step
    bool paused = false;               ///< Update does nothing while set
    bool water = false;                ///< every step applies buoyancy while set (EnableWater)
    tePhysicsSettings settings;        ///< this world's; read from engine.ini at construction
    teCollisionDispatch dispatch;
    teContactManager contactManager;
    teBroadphase broadphase;
    teIntrusiveList<teRigidBody> bodies; ///< owned; the order of every per-body pass
    std::vector<teBaseConstraint*> constraints; ///< owned, in creation order
    std::unique_ptr<teBuoyancy> buoyancy;  ///< owned; the water's level and density
    tePhysicsDebugDraw debugDraw;          ///< the last debug picture

    /// Reads the settings from "Resources\Config\engine.ini" (defaults without the file).
    tePhysicsWorld(float extentX, float extentY, float extentZ);
    /// Deletes every joint and body, the buoyancy and the debug picture.
    virtual ~tePhysicsWorld();
    tePhysicsWorld(const tePhysicsWorld&) = delete;
    tePhysicsWorld& operator=(const tePhysicsWorld&) = delete;

    /// Borrowed, must outlive the world (or be cleared first); null: no reports.
    void SetEntityHooks(tePhysicsEntityHooks* hooks) { m_entityHooks = hooks; }
    tePhysicsEntityHooks* GetEntityHooks() const { return m_entityHooks; }
    /// Process-wide; borrowed. Null: the filter never lets a contact through.
    static void SetGameHooks(tePhysicsGameHooks* hooks);

    /// A new body from the pool with the default values; not added.
    teRigidBody* CreateBody();
    /// Finalize, then the body list and the broadphase. The world owns the body from now on.
    /// Inside a step (from a collision report) the body is finalized at once but joins the list
    /// and the broadphase at the end of the step.
    void AddBody(teRigidBody* body);
    /// Removes and destroys the body, and deletes every joint that uses it; bodies resting on it
    /// are woken. Inside a step (from a collision report) it happens at the end of the step. A
    /// body still waiting to join (added inside the step) is destroyed at once.
    void DeleteBody(teRigidBody* body);
    /// A static box with opposite corners a and b (lower left and upper right, in either order)
    /// in world space, turned by angle (rad) about its centre; added.
    teRigidBody* CreateBoxBody(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float friction,
                               float restitution, float angle, int collisionId);
    /// A static segment from a to b; added.
    teRigidBody* CreateSegmentBody(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float friction,
                                   float restitution, int collisionId);
    /// A pin joint at the world anchor between two added bodies; owned by the world, deleted
    /// with either body.
    teJoint* CreateJoint(teRigidBody* body1, teRigidBody* body2, const D3DXVECTOR2& anchor);

    /// The per-frame entry, dt in seconds: cut to MaximumDT, then whole fixed steps from the
    /// accumulator, or one step of dt when dt is not above StepTime. Nothing happens while
    /// paused or for a dt that is not positive.
    void Update(float dt);
    /// One step of dt seconds.
    void Step(float dt);
    /// Drag, damping, world force, gravity, speed limits and integration of every awake body.
    void IntegrateForces(float dt);
    /// Caps the angular speed at MaxAngularSpeed and the speed at MaxSpeed.
    void ClampVelocity(teRigidBody* body);
    /// Reports the step's contacts: one report per run of contacts of the same pair.
    void NotifyContacts();
    /// Reports one contact to both bodies' entities.
    void OnContact(teContact* contact);
    /// The contact filter: false for ghosts and for the player in form 1 faster than
    /// BreakThroughSpeed against a breakable box.
    bool ShouldRespond(const teContact* contact) const;
    /// Turns water on (it stays on): below y = level (m), density (kg/m^2).
    void EnableWater(float level, float density);
    /// Loads a line-segment file (see LineSegmentFile.h) as a closed loop of static segments,
    /// friction 0.6, restitution 0.4, CollisionID 31: last point to first, then point 0 to 1, 1
    /// to 2 and so on (two points make one segment; zero-length segments are left out). A path
    /// outside the game folder, a missing file or any bad line prints the warning; the good
    /// lines are still used. The points are used as read: offset is not applied. Returns the
    /// number of bodies made.
    int CreateLineSegmentsFromFile(const char* path, const D3DXVECTOR3& offset);
    /// While the debug flag is on: rebuilds the picture from this step's contacts and every
    /// body's outline, then draws it through the device (borrowed; null: built only) with the
    /// device's view and projection.
    void DebugDraw(IDirect3DDevice9* device);
    /// DebugDraw through the renderer's device (teGetRenderer; none: built only), after which the
    /// renderer forgets its cached stream source, which the drawing unsets. The renderer, which
    /// sits above physics, installs that drawing with SetDebugDrawTarget when it is made; without
    /// it the picture is built only.
    void DebugDraw();
    using DebugDrawTarget = void (*)(tePhysicsWorld& world);
    static void SetDebugDrawTarget(DebugDrawTarget target);

    /// Registers both tweak bars on the process-wide tweak-bar manager. Run once per process
    /// (the first world's constructor does).
    static void CreateTweakBars();
    /// The "Spawn" button: a body from the spawner's values in the active physics world (see
    /// tePhysicsSpawnHooks); nothing without one. clientData is not read.
    static void OnSpawnButton(void* clientData);

    /// The nearest body the segment hits; see teBroadphase::RayCast.
    teRigidBody* RayCast(const teRaySegment& segment, D3DXVECTOR2* hitPoint, D3DXVECTOR2* normal) const;

    unsigned GetBodyCount() const { return m_bodyCount; }
    /// Steps taken since construction.
    unsigned GetStepCount() const { return m_stepCount; }
    unsigned GetJointCount() const { return unsigned(constraints.size()); }

private:
    void SleepPass();
    void DestroyBody(teRigidBody* body);
    /// The body list and the broadphase.
    void InsertBody(teRigidBody* body);
    void WakeBodiesTouching(const teRigidBody* body);
    Entity* FindEntity(int entityId) const;

    tePhysicsEntityHooks* m_entityHooks = nullptr;
    std::vector<teRigidBody*> m_pendingDeletes; ///< bodies deleted during a step
    std::vector<teRigidBody*> m_pendingAdds;    ///< owned; bodies added during a step
    unsigned m_bodyCount = 0;
    unsigned m_stepCount = 0;
};
