// The few steps every level object repeats while it builds itself: a mesh child from a mesh
// description, a rigid body bound through a physics component in the active world's physics
// world, orbiting lights, a sound effect and a draw from the game's random generator. Each step
// does nothing (and answers null) where its service is missing, so objects also build in tests
// without a device, audio or world.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/D3DX9/Math.h"

class Entity;
class teMesh;
class tePhysicsComponent;
class tePhysicsWorld;
class teRigidBody;
class teShape;

/// What a body is made with; the rest of the body keeps its defaults.
struct vxBodySpec
{
    float density = 0.f;
    float restitution = 0.5f;
    float friction = 0.5f;
    bool sensor = false;
    bool noGravity = false;
    bool asleep = false;
    bool neverSleeps = false;
    int group = -1;
    unsigned mask = 0;
    D3DXVECTOR3 position{0.f, 0.f, 0.f}; ///< x, y: the body; z: the display depth
    float angle = 0.f;                   ///< radians
};

/// The mask bit of a collision group.
constexpr unsigned vxGroupBit(int group)
{
    return 1u << (group & 31);
}

/// The active world's physics world (created on first use), or null without an active world.
tePhysicsWorld* vxActivePhysicsWorld();
/// A "Mesh" entity from the registry loaded from the description; null when none can be made.
/// Not attached to anything.
teMesh* vxLoadMesh(const std::wstring& description);
/// vxLoadMesh, then handed to the owner as a model child (the owner's model component owns it).
teMesh* vxAddMeshChild(Entity* owner, const std::wstring& description);
/// A body of the shape (taken over; deleted when no body can be made) bound to the owner through
/// a new physics component and added to the active physics world. Null without one.
teRigidBody* vxAddBody(Entity* owner, teShape* shape, const vxBodySpec& spec,
                       tePhysicsComponent** component = nullptr);
/// A box shape of the half extents.
teShape* vxBoxShape(float halfX, float halfY);
/// A circle shape of the radius (also its base radius, which SetScale multiplies).
teShape* vxCircleShape(float radius);
/// The body of the entity's physics component, or null.
teRigidBody* vxBodyOf(Entity* entity);
/// count rotating lights, phases 2 pi k / count, around the owner + offset.
void vxAddOrbitLights(Entity* owner, int count, float orbitRadius, const D3DXVECTOR3& offset,
                      float lightRadius, float speed, const float colour[3], float intensity);
/// One point light at the owner + offset (colour 0..1).
void vxAddLight(Entity* owner, const D3DXVECTOR3& offset, float lightRadius, const float colour[3],
                float intensity);
/// Plays the sound file as a sound effect (nothing without audio or resources).
void vxPlaySoundEffect(const wchar_t* path);
/// The next number of the game's random generator (a fixed-seed one outside the frame).
uint32_t vxNextRandom();
