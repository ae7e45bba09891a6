/*
 * Supplies the parts that levels share: the HUD reset, the camera, the player, particle planes,
 * light rows and temple props. The creators look up the active world when called, set up their
 * object and file it with that world; without one they make nothing, so a level's world must be
 * active first. Pointers they return serve further set-up, not ownership. The HUD reset works on
 * the process's HUD and time scale instead, and shares its health constant with the player's life
 * component so that the two start equal.
 */
#include "Vexil/Levels/LevelKit.h"

#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/HUD.h"

namespace
{
// The HUD of a level.
constexpr float kLevelHealth = 150.f;
constexpr float kBulletTimeBudget = 4.f;  ///< seconds
constexpr float kBulletTimeRegen = 0.25f; ///< seconds per second

// The level camera.
constexpr float kCameraFar = 800.f;
constexpr float kCameraNear = 0.1f;

// The player.
const char* const kPlayerFile = "Resources\\Entities\\player.xml";
const wchar_t* const kShotSound = L"Resources\\Sound\\SoundEffects\\Laser.ogg";
constexpr float kPlayerAcceleration = 15.f;
constexpr float kPlayerMaxSpeed = 50.f;
constexpr float kPlayerJump = 15.f;
constexpr float kPlayerFireRate = 2.f;     ///< shots per second
constexpr float kPlayerStartFall = -10.f;  ///< vertical velocity at creation

// Particle planes.
const wchar_t* const kFlareTexture = L"Resources\\Textures\\flare.tga";
const wchar_t* const kParticleEffect = L"Resources\\Shaders\\Effects\\GeneralParticle.fx";

// The temple props' rotating lights.
constexpr float kPi = 3.14159265f;
constexpr float kPropLightHeight = 30.f;
constexpr float kPropLightRadius = 130.f;
const D3DXVECTOR3 kPropLightColor(0.3f, 0.3f, 1.0f);

// One kind of prop: its mesh and the lights circling it. With lights at 0 the remaining fields,
// the scale included, go unused.
struct TempleProp
{
    const wchar_t* description;
    int lights;
    float orbit;     ///< radius of light 0
    float orbitStep; ///< added per light
    float speed;     ///< radians per second
    float phaseStep; ///< radians per light
    float intensity;
    D3DXVECTOR3 scale;
};
// The row index is the kind that CreateTempleProp takes, so inserting or moving a row changes the
// meaning of existing kinds; new rows belong at the end. In the lit rows, lights times phaseStep
// makes a full turn (4 * pi/2, 6 * pi/3), which spaces the lights evenly in angle.
const TempleProp kTempleProps[] = {
    {L"Resources\\Levels\\zizizid\\pyramid_1.xml", 4, 80.f, 0.f, 0.5f, kPi / 2.f, 2.f, {15.f, 15.f, 15.f}},
    {L"Resources\\Levels\\zizizid\\pyramid_2.xml", 6, 80.f, 20.f, 0.5f, kPi / 3.f, 1.f, {14.f, 14.f, 14.f}},
    {L"Resources\\Levels\\zizizid\\pyramid_3.xml", 6, 80.f, 5.f, 1.0f, kPi / 3.f, 2.f, {18.f, 18.f, 18.f}},
    {L"Resources\\Levels\\zizizid\\pyramid_4.xml", 6, 80.f, 15.f, 0.4f, kPi / 3.f, 1.3f, {12.f, 12.f, 10.f}},
    {L"Resources\\Levels\\zizizid\\temple_prop.xml", 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
    {L"Resources\\Levels\\zizizid\\temple_prop_2.xml", 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
    {L"Resources\\Levels\\zizizid\\temple_prop_3.xml", 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
    {L"Resources\\Levels\\zizizid\\temple_prop_4.xml", 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
    {L"Resources\\Levels\\zizizid\\temple_prop_5.xml", 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
};
constexpr int kTemplePropKinds = static_cast<int>(sizeof kTempleProps / sizeof kTempleProps[0]);

teRigidBody* BodyOf(Entity* entity)
{
    // The cast is unchecked: it relies on CT_PHYSICS being the slot of a tePhysicsComponent. An
    // entity without one gives null, which callers must test for.
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

/// What every particle plane of the kit shares: blended flares, device buffers, for ever.
void ConfigurePlane(PlaneEmitter* emitter, const D3DXVECTOR3& position)
{
    emitter->SetTechnique("Blend");
    emitter->SetPosition(position);
    emitter->SetTexture(kFlareTexture);
    emitter->GpuBuffer = 1;
    emitter->SetEffect(kParticleEffect);
    emitter->SetEmissionDuration(0.f);
}

/// Builds and starts the emitter and files it with the world's particle systems.
void StartPlane(PlaneEmitter* emitter, teWorld* world)
{
    // Called last by both creators, once the emitter's properties are set, so that Build works
    // from the finished settings.
    emitter->Build();
    emitter->StartEmitting();
    world->AddEntity(emitter, ET_PARTICLESYSTEM);
}

PlaneEmitter* NewPlaneEmitter()
{
    Entity* made = teCreateEntity("PlaneEmitter");
    auto* emitter = dynamic_cast<PlaneEmitter*>(made);
    // The factory may have made another kind of entity, which nothing else holds at this point;
    // when it made nothing, deleting null is harmless.
    if (!emitter)
        delete made;
    return emitter;
}
} // namespace

void ResetHUDForLevel(float seconds)
{
    // Done before the HUD is looked up, so it happens without a HUD too. It can't be left to the
    // HUD: frozen below, its Update returns early and would keep the slow motion of the level
    // before.
    if (GameCore* core = teGetGameCore())
        core->ResetTimeScale();
    vxHUD* hud = vxGetHUD();
    if (!hud)
        return;
    // The maximum must come first, because SetHealth clamps to it: on a new HUD, whose maximum is
    // 1, the reverse order would leave the health at 1 instead of 150.
    hud->SetMaxHealth(kLevelHealth);
    hud->SetHealth(kLevelHealth);
    // Filling also overcomes an exhaustion carried over from the last level: 4 s is above the 1.4
    // s threshold, so requests pass at once and the next bullet-time update clears the flag.
    hud->SetBulletTimeMax(kBulletTimeBudget, true);
    hud->SetRegenRate(kBulletTimeRegen);
    hud->SetTimeLeft(seconds);
    hud->ReleaseHold();
    hud->SetLevelFading(false);
    // The clock and the energy now stand still until someone calls Unfreeze, so time spent
    // preparing the level costs the player nothing.
    hud->Freeze();
}

teBasicCamera* CreateLevelCamera()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    auto* camera = new teBasicCamera(CT_BASIC);
    camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    camera->SetFarPlane(kCameraFar);
    camera->SetNearPlane(kCameraNear);
    world->AddCamera(camera);
    return camera;
}

// CreatePlayer: the description makes the player with its body (already in the active world's
// physics world); then its action, weapon and life; gravity on, awake, falling at 10; filed with
// the players; placed (integrator state and display copy); first form.
tePlayer* CreatePlayer(float x, float y)
{
    // Checked before loading, since the description puts the body straight into the active world's
    // physics world.
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    Entity* loaded = teLoadEntityFile(kPlayerFile);
    auto* player = dynamic_cast<tePlayer*>(loaded);
    if (!player)
    {
        // Covers both failures: an entity of another kind is freed, and a null from a failed load
        // is ignored.
        delete loaded;
        WindowManager::ConsolePrint(L"CreatePlayer: %S does not describe a player\n", kPlayerFile);
        return nullptr;
    }

    auto* actions = dynamic_cast<teActionComponent*>(teCreateComponent(CT_ACTION, player));
    if (actions)
    {
        auto* action = new teAction(player);
        action->SetAcceleration(kPlayerAcceleration);
        action->SetMaxSpeed(kPlayerMaxSpeed);
        action->EnableMove();
        action->EnableJump();
        action->SetJumpImpulse(kPlayerJump);
        action->SetSpareFlag(1);
        action->SetFireRate(kPlayerFireRate);
        action->SetSound(kShotSound);
        actions->AddAction(action);
    }
    player->SetWeapon("PlayerProjectile");

    if (auto* life = dynamic_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, player)))
    {
        // The same 150 that ResetHUDForLevel gives the HUD; change them together or the life bar
        // no longer matches the player.
        life->SetHealth(kLevelHealth, kLevelHealth, 0.f, 0);
        player->AddComponent(life);
        life->SetRemoveOwner(false);
    }

    teRigidBody* body = BodyOf(player);
    if (body)
    {
        body->noGravity = false;
        body->asleep = false;
        body->state[TE_STATE_PX] = 0.f;
        // The state holds momentum, not velocity, hence the mass: a body of mass 2 gets -20 in
        // order to fall at 10.
        body->state[TE_STATE_PY] = body->mass * kPlayerStartFall;
    }
    world->AddEntity(player, ET_PLAYER);
    if (body)
    {
        // The position member is written as well, so code that reads it before the next physics
        // step already finds the start point.
        body->SetPosition(D3DXVECTOR2(x, y));
        body->position.x = x;
        body->position.y = y;
    }
    player->MorphToLightSphere();
    return player;
}

void CreateGroundEmitter()
{
    CreateGroundEmitter(D3DXVECTOR3(0.f, 1.9f, -500.f));
}

void CreateGroundEmitter(const D3DXVECTOR3& position)
{
    teWorld* world = teWorld::GetActive();
    PlaneEmitter* emitter = world ? NewPlaneEmitter() : nullptr;
    if (!emitter)
        return;
    ConfigurePlane(emitter, position);
    // Particles start opaque black; their end colours range from opaque black to fully transparent
    // white.
    emitter->SetColors(D3DXCOLOR(0.f, 0.f, 0.f, 1.f), D3DXCOLOR(0.f, 0.f, 0.f, 1.f), D3DXCOLOR(0.f, 0.f, 0.f, 1.f),
                       D3DXCOLOR(1.f, 1.f, 1.f, 0.f));
    // 1000 particles a second living 0.6 s make about 600 alive at once, which fits the 1024
    // below. Raising the rate or the lifetime calls for checking that product again.
    emitter->Rate = 1000.f;
    emitter->SetDuration(0.6f, 0.6f);
    // The emitter is not limited, so no count of particles left is given: it emits for ever.
    emitter->MaxNumber = 1024;
    emitter->SetNormal(0.f, 0.f, 1.f);
    emitter->SetDirection(-1.f, 1.f, 0.f);
    emitter->Width = 5000.f;
    emitter->Height = 500.f;
    // With no speed and no acceleration the particles stay where they appear, whatever direction
    // is set above.
    emitter->SetSpeed(0.f, 0.f);
    emitter->SetAcceleration(0.f, 0.f, 0.f);
    emitter->SetAngle(0.4f, 0.9f, 0.f);
    emitter->SetSize(30.f, 0.f);
    StartPlane(emitter, world);
}

PlaneEmitter* CreatePlaneEmitter(const D3DXVECTOR3& position, const D3DXCOLOR& startMin, const D3DXCOLOR& startMax,
                                 const D3DXCOLOR& endMin, const D3DXCOLOR& endMax, float rate, float lifetimeMin,
                                 float lifetimeMax, float maxNumber, const D3DXVECTOR3& normal,
                                 const D3DXVECTOR3& direction, const D3DXVECTOR2& planeSize,
                                 const D3DXVECTOR2& speedRange, const D3DXVECTOR2& sizeRange)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    auto* emitter = new PlaneEmitter;
    ConfigurePlane(emitter, position);
    emitter->SetColors(startMin, startMax, endMin, endMax);
    emitter->Rate = rate;
    emitter->SetDuration(lifetimeMin, lifetimeMax);
    // The fraction is dropped. Rate times the longest lifetime bounds the particles alive at once:
    // the corridor's front plane reaches 2048 * 4.5 = 9216, within its 10000.
    emitter->MaxNumber = static_cast<int32_t>(maxNumber);
    emitter->SetNormal(normal.x, normal.y, normal.z);
    emitter->SetDirectionVector(direction);
    emitter->Width = planeSize.x;
    emitter->Height = planeSize.y;
    emitter->SetSpeed(speedRange.x, speedRange.y);
    emitter->SetAcceleration(0.f, 0.f, 0.f);
    emitter->SetAngle(0.f, 0.f, 0.f);
    emitter->SetSize(sizeRange.x, sizeRange.y);
    StartPlane(emitter, world);
    return emitter;
}

void CreateLightRow(const D3DXVECTOR3& start, int count, float length, const D3DXVECTOR3& color, float radius,
                    float intensity, tePointLight** made)
{
    teWorld* world = teWorld::GetActive();
    // Rejecting a count of 0 also keeps the division below valid. On this path the caller's array
    // is left unwritten.
    if (!world || count <= 0)
        return;
    // Divided by count, not count - 1, so the last light stops one spacing short of the end:
    // length 100 with 4 lights gives 0, 25, 50 and 75. Rows laid end to end therefore don't double
    // a light at the joint.
    const float spacing = length / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
    {
        auto* light = new tePointLight;
        light->SetPosition(start.x + static_cast<float>(i) * spacing, start.y, start.z);
        light->SetIntensity(intensity);
        light->SetRadius(radius);
        light->SetColor(color.x, color.y, color.z);
        world->AddEntity(light, ET_LIGHT);
        // The array needs room for count pointers; the lights themselves stay filed with the
        // world.
        if (made)
            made[i] = light;
    }
}

teMesh* CreateTempleProp(int kind, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation)
{
    teWorld* world = teWorld::GetActive();
    if (!world || kind < 0 || kind >= kTemplePropKinds)
        return nullptr;
    const TempleProp& prop = kTempleProps[kind];
    auto* mesh = new teMesh;
    mesh->LoadMesh(prop.description);
    if (prop.lights > 0)
    {
        for (int i = 0; i < prop.lights; ++i)
        {
            auto* orbiting = new teRotatingLightComponent(mesh);
            orbiting->SetOffset(0.f, kPropLightHeight, 0.f);
            // For kind 1 the radii grow from 80 by 20 a light to 180 for the sixth, while the
            // phases advance by pi/3, so the lights form a spiral rather than a ring.
            orbiting->SetRadius(prop.orbit + prop.orbitStep * static_cast<float>(i));
            orbiting->SetSpeed(prop.speed);
            orbiting->SetPhase(prop.phaseStep * static_cast<float>(i));
            if (tePointLight* light = orbiting->GetLight())
            {
                light->SetRadius(kPropLightRadius);
                light->SetColor(kPropLightColor.x, kPropLightColor.y, kPropLightColor.z);
                light->SetIntensity(prop.intensity);
            }
            mesh->AddComponent(orbiting);
        }
        // Applied to lit props only; the others keep the scale they have after loading.
        mesh->SetScale(prop.scale);
    }
    mesh->SetPosition(position);
    mesh->Rotate(rotation);
    world->AddEntity(mesh, ET_GENERAL);
    return mesh;
}

tePlayer* GetPlayerEntity()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    // Searches anew on each call and returns the first match, so the result is null until
    // CreatePlayer has filed a player in the active world. Entities of other types in the category
    // are passed over.
    for (Entity* entity : world->GetCategoryEntities(ET_PLAYER))
        if (auto* player = dynamic_cast<tePlayer*>(entity))
            return player;
    return nullptr;
}
