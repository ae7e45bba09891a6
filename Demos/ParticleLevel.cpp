/*
 * Sets up a level around one particle system whose behaviour is read from a state-machine file,
 * and lets the user fly round it and reload the scripts. Load builds the world, the GUI container,
 * the camera and the gizmo before the particle system, so the scene still stands if that system
 * cannot be made. The machine and camera pointers are borrowed from objects in the world.
 */
#include "Demos/ParticleLevel.h"

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Engine/Script/StateMachine.h"
#include "Engine/Script/StateMachineComponent.h"

void ParticleLevel::Load()
{
    GameCore* core = teGetGameCore();
    m_machine = nullptr;
    m_ownCamera = nullptr;
    if (!core)
        return;
    auto* world = new teWorld;
    core->PushWorld(world);
    world->CreatePhysicsWorld();
    core->PushGuiContainer();

    m_ownCamera = teDemoCommonCamera();
    if (m_ownCamera)
    {
        m_ownCamera->SetPositionY(100.f, false);
        m_ownCamera->SetRotationX(-1.5707964f, true);
        // A zero-length update lets the camera take in its new position and angle before the
        // renderer is given it.
        m_ownCamera->Update(0.f);
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetCamera(m_ownCamera);
            renderer->SetWorld(world);
            renderer->Update(0.f);
        }
    }
    auto* gizmo = new teMesh;
    gizmo->LoadMesh(L"Resources\\Meshes\\Tools\\Orient\\", L"orient.x");
    gizmo->SetScale(6.f, 6.f, 6.f);
    world->AddEntity(gizmo, ET_GENERAL);

    // The cast gives null both when nothing was created and when the entity is of another type;
    // the level then runs without a machine.
    auto* system = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystem"));
    if (!system)
        return;
    auto* machines = new teStateMachineComponent(system);
    m_machine = machines->AddStateMachine("Resources\\LUAScript\\Particles_data.tsd");
    // A general entity: the world updates it, and with it the machine, every frame.
    world->AddEntity(system, ET_GENERAL);
}

void ParticleLevel::HandleInput()
{
    if (teDemoPressed(TEK_K))
        teReloadStateMachineScripts();
    if (teDemoHeld(TEK_ESCAPE))
        teDemoPop();
    teDemoFlyKeys(m_ownCamera, 50.f);
    teDemoMouseLook(m_ownCamera, 0.f);
}

void ParticleLevel::Unload()
{
    m_machine = nullptr;
    m_ownCamera = nullptr;
    // Both pops mirror the two pushes in Load, which are likewise skipped when there is no core.
    if (GameCore* core = teGetGameCore())
    {
        core->PopWorld();
        core->PopGuiContainer();
    }
}
