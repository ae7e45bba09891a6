/*
 * Gives level objects the shared steps for building themselves from the active world, the entity
 * registry and the game's services. vxAddBody is the centre: it takes a shape from vxBoxShape or
 * vxCircleShape, fills a new body from the spec, binds it to the owner through a physics component
 * and only then enters it in the physics world. Whatever an owner refuses is deleted here, so
 * callers have nothing to free after a failure.
 */
#include "Vexil/Entities/ObjectKit.h"

#include <cmath>

#include "Engine/Core/Random.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

tePhysicsWorld* vxActivePhysicsWorld()
{
    teWorld* world = teWorld::GetActive();
    return world ? world->CreatePhysicsWorld() : nullptr;
}

teMesh* vxLoadMesh(const std::wstring& description)
{
    auto* mesh = dynamic_cast<teMesh*>(teCreateEntity("Mesh"));
    if (mesh)
        mesh->LoadMesh(description.c_str());
    return mesh;
}

teMesh* vxAddMeshChild(Entity* owner, const std::wstring& description)
{
    teMesh* mesh = vxLoadMesh(description);
    if (mesh)
        owner->AddModel(mesh);
    return mesh;
}

teRigidBody* vxAddBody(Entity* owner, teShape* shape, const vxBodySpec& spec, tePhysicsComponent** component)
{
    // Cleared first, so that each early return leaves the caller with null and not an old pointer.
    if (component)
        *component = nullptr;
    tePhysicsWorld* physics = vxActivePhysicsWorld();
    if (!physics || !shape || !owner)
    {
        // The shape was handed over with the call, so it has to be freed here when no body can
        // hold it.
        delete shape;
        return nullptr;
    }
    teRigidBody* body = physics->CreateBody();
    if (!body)
    {
        delete shape;
        return nullptr;
    }
    body->SetShape(shape);
    body->SetDensity(spec.density);
    body->restitution = spec.restitution;
    body->friction = spec.friction;
    body->ghost = spec.sensor;
    body->noGravity = spec.noGravity;
    body->asleep = spec.asleep;
    body->NeverSleeps = spec.neverSleeps;
    body->CollisionID = spec.group;
    // The mask is added to the flags a new body already has; it does not replace them.
    body->CollisionFlags |= spec.mask;
    body->SetPosition(D3DXVECTOR2(spec.position.x, spec.position.y));
    // SetPosition takes x and y only. The separate position also keeps z, the display depth.
    body->position = spec.position;
    body->state[TE_STATE_ANGLE] = spec.angle;

    auto* physicsComponent = new tePhysicsComponent(owner);
    physicsComponent->SetBody(body, physics);
    if (owner->AddComponent(physicsComponent) != 0)
    {
        delete physicsComponent; // deletes the body from the physics world it was never added to
        return nullptr;
    }
    // Last on purpose: a body whose component the owner refused has not entered the simulation and
    // needs no removal.
    physics->AddBody(body);
    if (component)
        *component = physicsComponent;
    return body;
}

teShape* vxBoxShape(float halfX, float halfY)
{
    auto* box = new teShapePolygon();
    box->SetAsBox(D3DXVECTOR2(halfX, halfY));
    return box;
}

teShape* vxCircleShape(float radius)
{
    auto* circle = new teShapeSphere();
    // Both are set, since a later scaling starts from baseRadius and would otherwise lose the size
    // asked for.
    circle->radius = radius;
    circle->baseRadius = radius;
    return circle;
}

teRigidBody* vxBodyOf(Entity* entity)
{
    if (!entity)
        return nullptr;
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

void vxAddOrbitLights(Entity* owner, int count, float orbitRadius, const D3DXVECTOR3& offset, float lightRadius,
                      float speed, const float colour[3], float intensity)
{
    if (!teWorld::GetActive())
        return;
    for (int k = 0; k < count; ++k)
    {
        auto* light = new teRotatingLightComponent(owner);
        light->SetRadius(orbitRadius);
        light->SetSpeed(speed);
        // Spreads the lights evenly: a count of 4 gives 0, a quarter, a half and three quarters of
        // a turn. With a count of 0 the loop does not run, so nothing is divided by zero.
        light->SetPhase(6.2831855f * static_cast<float>(k) / static_cast<float>(count));
        light->SetOffset(offset.x, offset.y, offset.z);
        if (tePointLight* point = light->GetLight())
        {
            point->SetRadius(lightRadius);
            point->SetColor(colour[0], colour[1], colour[2]);
            point->SetIntensity(intensity);
        }
        // A non-zero answer means the owner did not take the light, so it is still ours to delete.
        if (owner->AddComponent(light) != 0)
            delete light;
    }
}

void vxAddLight(Entity* owner, const D3DXVECTOR3& offset, float lightRadius, const float colour[3], float intensity)
{
    if (!teWorld::GetActive())
        return;
    auto* light = new teLightComponent(owner);
    light->SetOffset(offset.x, offset.y, offset.z);
    if (tePointLight* point = light->GetLight())
    {
        point->SetRadius(lightRadius);
        point->SetColor(colour[0], colour[1], colour[2]);
        point->SetIntensity(intensity);
    }
    if (owner->AddComponent(light) != 0)
        delete light;
}

void vxPlaySoundEffect(const wchar_t* path)
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (!resources || !audio || !path)
        return;
    audio->PlaySoundEffect(resources->GetSound(path, false, 0));
}

uint32_t vxNextRandom()
{
    if (teRandom* random = teGetFirstRandom())
        return random->NextUInt32();
    // Static, so successive calls move along one sequence; a generator made anew on each call
    // would repeat its first number.
    static teRandom fallback(5489u);
    return fallback.NextUInt32();
}
