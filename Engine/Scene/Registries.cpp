#include "Engine/Scene/Registries.h"

#include <new>

#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/AIComponent.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/PhysicsComponent.h"

namespace
{

// The pooled operator new throws when the pool is exhausted; creators answer null instead.
template <typename T> Entity* CreateEntityOf()
{
    try
    {
        return new T();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

template <typename T> teShape* CreateShapeOf()
{
    try
    {
        return new T();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

template <typename T> Component* CreateComponentOf(Entity* owner)
{
    try
    {
        return new T(owner);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

/// Not part of this program yet: the name or id is held, creating it gives null.
constexpr teEntityCreator NoEntityClass = nullptr;
constexpr teComponentCreator NoComponentClass = nullptr;
/// A class of the renderer, which sits above the scene: the name or id is held here and
/// teRegisterRenderClasses (Engine/Render/RenderRegistries.cpp) gives it its creator.
constexpr teEntityCreator RenderClass = nullptr;
constexpr teComponentCreator RenderComponentClass = nullptr;

struct EntityEntry
{
    const char* name;
    teEntityCreator creator;
};

// In registration order. "ParticleSystemPlayer" and "PlaneEmitter" stand twice; the second
// registration keeps the first. The RenderClass rows name the renderer's class they stand for.
const EntityEntry EntityTable[] = {
    {"Entity", &CreateEntityOf<Entity>},
    {"Mesh", RenderClass},                        // teMesh
    {"Actor", NoEntityClass},                // teActor
    {"Item", NoEntityClass},                 // teItem
    {"Player", NoEntityClass},               // tePlayer
    {"SphereEmitter", RenderClass},               // SphereEmitter
    {"VolumetricEmitter", RenderClass},           // ParticleEmitterVolumetric
    {"ParametricEmitter", RenderClass},           // teParametricEmitter
    {"PlaneEmitter", RenderClass},                // PlaneEmitter
    {"CircleEmitter", RenderClass},               // CircleEmitter
    {"ParticleSystem", RenderClass},              // ParticleSystem
    {"ParticleSystemPlayer", RenderClass},        // ParticleSystemPlayer
    {"ParticleSystemPlayerProjectile", RenderClass}, // ParticleSystemPlayerProjectile
    {"Projectile", NoEntityClass},           // teProjectile
    {"Spawner", NoEntityClass},              // Spawner
    {"ParticleSystemPlayer", RenderClass},        // ParticleSystemPlayer
    {"ParticleSystemFireEnemy", RenderClass},     // ParticleSystemFireEnemy
    {"ParticleSystemIceEnemy", RenderClass},      // ParticleSystemIceEnemy
    {"ParticleSystemExplosion", RenderClass},     // ParticleSystemExplosion
    {"ParticleSystemSpiralExplosion", RenderClass}, // ParticleSystemSpiralExplosion
    {"ParticleSystemIceExplosion", RenderClass},  // ParticleSystemIceExplosion
    {"ParticleSystemFireBall", RenderClass},      // ParticleSystemFireBall
    {"ParticleSystemIceBall", RenderClass},       // ParticleSystemIceBall
    {"ParticleSystemWall", RenderClass},          // ParticleSystemWall
    {"Enemy", NoEntityClass},                // teEnemy
    {"Trigger", NoEntityClass},              // teTrigger
    {"BoxyProjectile", NoEntityClass},       // teBoxyProjectile
    {"FlameProjectile", NoEntityClass},      // teFlameProjectile
    {"PlayerProjectile", NoEntityClass},     // tePlayerProjectile
    {"BounceBackTrigger", NoEntityClass},    // teBounceBackTrigger
    {"PlaneEmitter", RenderClass},                // PlaneEmitter
    {"ParticleSystemMetalSparks", RenderClass},   // ParticleSystemMetalSparks
    {"ParticleSystemBeam", RenderClass},          // ParticleSystemBeam
    {"BeamProjectile", NoEntityClass},       // teBeamProjectile
    {"ParticleSystemWindow", RenderClass},        // ParticleSystemWindow
    {"BreakableGlass", NoEntityClass},       // teBreakableGlass
    {"ParticleSystemSplash", RenderClass},        // ParticleSystemSplash
    {"ParticleSystemDarknessEnemy", RenderClass}, // ParticleSystemDarknessEnemy
    {"DarknessProjectile", NoEntityClass},   // teDarknessProjectile
};

struct ComponentEntry
{
    int id;
    teComponentCreator creator;
};

// In registration order. CT_AUDIO, CT_SCRIPT, CT_ROTATINGLIGHT, CT_MESHTRIGGERTYPES and CT_BLINKY
// have no entry (the state-machine component is built by its users).
const ComponentEntry ComponentTable[] = {
    {CT_RENDER, RenderComponentClass},               // RenderComponent (Engine/Render)
    {CT_PHYSICS, &CreateComponentOf<tePhysicsComponent>},
    {CT_PARTICLESYSTEM, RenderComponentClass},       // tePSystemComponent (Engine/Render)
    {CT_LIFE, &CreateComponentOf<teLifeComponent>},
    {CT_MODEL, &CreateComponentOf<teModelComponent>},
    {CT_SPRITE, RenderComponentClass},               // teSpriteComponent (Engine/Render)
    {CT_ACTION, &CreateComponentOf<teActionComponent>},
    {CT_AI, &CreateComponentOf<teAIComponent>},
    {CT_LIGHT, RenderComponentClass},                // teLightComponent (Engine/Render)
    {CT_CAMERA, &CreateComponentOf<teCameraComponent>},
    {CT_KOLMCAMERA, &CreateComponentOf<teKolmCameraComponent>},
    {CT_SNOW, RenderComponentClass},                 // teSnowComponent (Engine/Render)
    {CT_BEZIER, &CreateComponentOf<teBezierComponent>},
};

} // namespace

// --- Entity registry ----------------------------------------------------------------------------

teEntityRegistry& teEntityRegistry::Get()
{
    static teEntityRegistry* registry = [] {
        static teEntityRegistry built;
        for (const EntityEntry& entry : EntityTable)
            built.Register(entry.name, entry.creator);
        return &built;
    }();
    return *registry;
}

bool teEntityRegistry::Register(const std::string& name, teEntityCreator creator)
{
    // A name reserved without a creator takes the first real one (the game fills its names in
    // at start-up); a name with a creator keeps it.
    const auto found = m_creators.find(name);
    if (found != m_creators.end())
    {
        if (found->second || !creator)
            return false;
        found->second = creator;
        return true;
    }
    return m_creators.emplace(name, creator).second;
}

Entity* teEntityRegistry::Create(const std::string& name) const
{
    const teEntityCreator creator = GetCreator(name);
    return creator ? creator() : nullptr;
}

teEntityCreator teEntityRegistry::GetCreator(const std::string& name) const
{
    const auto found = m_creators.find(name);
    return found == m_creators.end() ? nullptr : found->second;
}

std::vector<std::string> teEntityRegistry::GetNames() const
{
    std::vector<std::string> names;
    for (const auto& pair : m_creators)
        names.push_back(pair.first);
    return names;
}

// --- Shape registry -----------------------------------------------------------------------------

teShapeRegistry& teShapeRegistry::Get()
{
    static teShapeRegistry* registry = [] {
        static teShapeRegistry built;
        built.Register(TE_SHAPE_CIRCLE, &CreateShapeOf<teShapeSphere>);
        built.Register(TE_SHAPE_POLYGON, &CreateShapeOf<teShapePolygon>);
        return &built;
    }();
    return *registry;
}

bool teShapeRegistry::Register(int id, teShapeCreator creator)
{
    return m_creators.emplace(id, creator).second;
}

teShape* teShapeRegistry::Create(int id) const
{
    const auto found = m_creators.find(id);
    return found == m_creators.end() || !found->second ? nullptr : found->second();
}

std::vector<int> teShapeRegistry::GetIds() const
{
    std::vector<int> ids;
    for (const auto& pair : m_creators)
        ids.push_back(pair.first);
    return ids;
}

// --- Component registry -------------------------------------------------------------------------

teComponentRegistry& teComponentRegistry::Get()
{
    static teComponentRegistry* registry = [] {
        static teComponentRegistry built;
        for (const ComponentEntry& entry : ComponentTable)
            built.Register(entry.id, entry.creator);
        return &built;
    }();
    return *registry;
}

bool teComponentRegistry::Register(int id, teComponentCreator creator)
{
    // As for entities: a reserved id takes the first real creator.
    const auto found = m_creators.find(id);
    if (found != m_creators.end())
    {
        if (found->second || !creator)
            return false;
        found->second = creator;
        return true;
    }
    return m_creators.emplace(id, creator).second;
}

Component* teComponentRegistry::Create(int id, Entity* owner) const
{
    const auto found = m_creators.find(id);
    return found == m_creators.end() || !found->second ? nullptr : found->second(owner);
}

std::vector<int> teComponentRegistry::GetIds() const
{
    std::vector<int> ids;
    for (const auto& pair : m_creators)
        ids.push_back(pair.first);
    return ids;
}

// --- Front ends ---------------------------------------------------------------------------------

Entity* teCreateEntity(const std::string& type)
{
    return teEntityRegistry::Get().Create(type);
}

Entity* CreateEntity(const char* type)
{
    return type ? teCreateEntity(std::string(type)) : nullptr;
}

teShape* teCreateShape(int id)
{
    return teShapeRegistry::Get().Create(id);
}

Component* teCreateComponent(int id, Entity* owner)
{
    return teComponentRegistry::Get().Create(id, owner);
}

namespace
{
// Builds the three registries in their order before the entry function runs, so no thread ever
// fills them.
struct BuildRegistries
{
    BuildRegistries()
    {
        teEntityRegistry::Get();
        teShapeRegistry::Get();
        teComponentRegistry::Get();
    }
} buildRegistries;
} // namespace
