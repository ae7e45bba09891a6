// teSpawnedObjectHooks: the scene and render side of the "Object Spawner" tweak bar's "Spawn"
// button. The physics world makes the body; these hooks find the active world's physics world
// and build the entity around the body: a render polygon of the spawner's sides with
// "Resources\Textures\bricks.jpg", scaled to the body's size, and a physics component bound to
// the body, filed in the active world's general list. Installed by teRegisterRenderClasses.
// Main thread.
#pragma once

#include "Engine/Physics/PhysicsTweakBars.h"

class teSpawnedObjectHooks : public tePhysicsSpawnHooks
{
public:
    /// The one instance the physics tweak bars are given.
    static teSpawnedObjectHooks& Get();

    tePhysicsWorld* GetActivePhysicsWorld() override;
    void OnSpawned(teRigidBody* body, const teObjectSpawner& values) override;
};
