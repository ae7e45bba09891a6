/*
 * Connects the scene code to the renderer's classes by handing it creators and callbacks. Entities
 * are registered by string and components by numeric id. The world then gets two callbacks, one
 * supplying the picking camera and one resetting cached device state, and the physics code gets
 * its spawn hooks. Both callbacks fetch the renderer when they run, so it need not exist yet at
 * registration time.
 */
#include "Engine/Render/RenderRegistries.h"

#include <new>

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/SnowComponent.h"
#include "Engine/Render/SpawnedObject.h"
#include "Engine/Render/SpriteComponent.h"
#include "Engine/Scene/World.h"
#include "Engine/Scene/Registries.h"

namespace
{
// The pooled operator new throws when the pool is exhausted; creators answer null instead.
template <typename T> Component* CreateComponentOf(Entity* owner)
{
    // Each T needs a constructor taking an Entity*, which is why RenderComponent has one although
    // it ignores the owner. Only bad_alloc becomes null; any other exception from a constructor
    // passes through to the caller.
    try
    {
        return new T(owner);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace

void teRegisterRenderClasses()
{
    teEntityRegistry& registry = teEntityRegistry::Get();
    registry.Register("Mesh", &teCreateEntityOf<teMesh>);
    registry.Register("SphereEmitter", &teCreateEntityOf<SphereEmitter>);
    // The string is the lookup key and is independent of the class name: this one creates a
    // ParticleEmitterVolumetric. Renaming a class leaves its key alone, while changing a key
    // breaks whatever asks for the old one.
    registry.Register("VolumetricEmitter", &teCreateEntityOf<ParticleEmitterVolumetric>);
    registry.Register("ParametricEmitter", &teCreateEntityOf<teParametricEmitter>);
    registry.Register("PlaneEmitter", &teCreateEntityOf<PlaneEmitter>);
    registry.Register("CircleEmitter", &teCreateEntityOf<CircleEmitter>);
    registry.Register("ParticleSystem", &teCreateEntityOf<ParticleSystem>);
    registry.Register("ParticleSystemPlayer", &teCreateEntityOf<ParticleSystemPlayer>);
    registry.Register("ParticleSystemPlayerProjectile", &teCreateEntityOf<ParticleSystemPlayerProjectile>);
    registry.Register("ParticleSystemFireEnemy", &teCreateEntityOf<ParticleSystemFireEnemy>);
    registry.Register("ParticleSystemIceEnemy", &teCreateEntityOf<ParticleSystemIceEnemy>);
    registry.Register("ParticleSystemExplosion", &teCreateEntityOf<ParticleSystemExplosion>);
    registry.Register("ParticleSystemSpiralExplosion", &teCreateEntityOf<ParticleSystemSpiralExplosion>);
    registry.Register("ParticleSystemIceExplosion", &teCreateEntityOf<ParticleSystemIceExplosion>);
    registry.Register("ParticleSystemFireBall", &teCreateEntityOf<ParticleSystemFireBall>);
    registry.Register("ParticleSystemIceBall", &teCreateEntityOf<ParticleSystemIceBall>);
    registry.Register("ParticleSystemWall", &teCreateEntityOf<ParticleSystemWall>);
    registry.Register("ParticleSystemMetalSparks", &teCreateEntityOf<ParticleSystemMetalSparks>);
    registry.Register("ParticleSystemBeam", &teCreateEntityOf<ParticleSystemBeam>);
    registry.Register("ParticleSystemWindow", &teCreateEntityOf<ParticleSystemWindow>);
    registry.Register("ParticleSystemSplash", &teCreateEntityOf<ParticleSystemSplash>);
    registry.Register("ParticleSystemDarknessEnemy", &teCreateEntityOf<ParticleSystemDarknessEnemy>);

    teComponentRegistry& components = teComponentRegistry::Get();
    components.Register(CT_PARTICLESYSTEM, &CreateComponentOf<tePSystemComponent>);
    components.Register(CT_LIGHT, &CreateComponentOf<teLightComponent>);
    components.Register(CT_SNOW, &CreateComponentOf<teSnowComponent>);
    // RenderComponent's constructor sets this same CT_RENDER as its type id, so the two places
    // must agree.
    components.Register(CT_RENDER, &CreateComponentOf<RenderComponent>);
    components.Register(CT_SPRITE, &CreateComponentOf<teSpriteComponent>);

    // Picking looks through the screen viewport's camera; the sky pass resets the state cache.
    teWorldRenderLinks links;
    // The four outputs are written only once a camera has been found, so after a false return the
    // caller must not rely on them. The matrices are copied out, and the size is the rectangle's
    // extent: left 100 and right 1380 give a width of 1280.
    links.pickCamera = [](D3DXMATRIX* projection, D3DXMATRIX* view, float* width, float* height) {
        teRenderer* renderer = teGetRenderer();
        teScreenViewport* screen = renderer ? renderer->GetScreenViewport() : nullptr;
        teBasicCamera* camera = screen ? screen->GetCamera() : nullptr;
        if (!camera)
            return false;
        // The current resolution: the window manager's screen rectangle in the program.
        const RECT rect = teGetRendererLinks().getScreenRect(renderer->GetDevice());
        *width = static_cast<float>(rect.right - rect.left);
        *height = static_cast<float>(rect.bottom - rect.top);
        *projection = *camera->GetProjectionMatrix();
        *view = *camera->GetViewMatrix();
        return true;
    };
    links.invalidateStateCache = [] {
        if (teRenderer* renderer = teGetRenderer())
            renderer->InvalidateStateCache();
    };
    teWorld::SetRenderLinks(links);

    // The "Spawn" button of the physics tweak bars builds its entity here.
    teSetPhysicsSpawnHooks(&teSpawnedObjectHooks::Get());
}
