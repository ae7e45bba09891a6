// The physics tweak bars: "Physics Settings" over the solver settings and "Object Spawner" over
// the values of a body that its "Spawn" button creates. Both are registered once per process, by
// the first physics world, and point only at process-wide values, so they may outlive every
// world. The program never draws the bars, so in practice nothing edits them.
//
// The spawner makes the physics side of the object (a textured regular polygon body); the scene
// makes the rest (the render polygon, the physics component, the entity in the active world)
// through tePhysicsSpawnHooks.
#pragma once

#include "Engine/Physics/PhysicsSettings.h"

class teRigidBody;
class tePhysicsWorld;

/// The values the "Object Spawner" bar edits.
struct teObjectSpawner
{
    int sides = 4;
    float density = 30.0f;        ///< kg/m^2
    float friction = 0.6f;
    float restitution = 0.3f;
    float radius = 1.0f;          ///< m, of the circle through the corners
    float rotation = 0.7853982f;  ///< rad
    float position[3] = {0.0f, 0.0f, 0.0f}; ///< m; z is the display depth
    float w = 0.0f;               ///< angular velocity, rad/s
    float v[3] = {0.0f, 0.0f, 0.0f};        ///< velocity, m/s (z unused)
};

/// The process-wide spawner values.
teObjectSpawner& teGetObjectSpawner();
/// The process-wide settings the "Physics Settings" bar edits: the [Physics] values read by the
/// first physics world. Each world steps with its own copy (tePhysicsWorld::settings).
tePhysicsSettings& teGetTweakPhysicsSettings();

/// The scene side of the spawner, registered by the scene (borrowed).
class tePhysicsSpawnHooks
{
public:
    virtual ~tePhysicsSpawnHooks() = default;
    /// The active world's physics world, or null.
    virtual tePhysicsWorld* GetActivePhysicsWorld() = 0;
    /// Builds the entity around the new body (render polygon with "Resources\Textures\bricks.jpg"
    /// scaled 2 x radius, physics component bound to the body) and adds it to the active world
    /// with category 1.
    virtual void OnSpawned(teRigidBody* body, const teObjectSpawner& values) = 0;
};

/// Null: the "Spawn" button does nothing.
void teSetPhysicsSpawnHooks(tePhysicsSpawnHooks* hooks);

/// The spawner's body in the world: a regular polygon of the given sides and radius, category 31
/// and colliding with it, density, pose, material and momenta from the values; added.
teRigidBody* teSpawnObject(tePhysicsWorld& world, const teObjectSpawner& values);
