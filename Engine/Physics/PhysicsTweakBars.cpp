/*
 * Exposes the solver settings and a body spawner as tweak bars. The bars hold raw pointers to
 * function-local statics, so those values keep their addresses for the whole process. Pressing the
 * button reads the spawner values, builds a body in the active physics world and hands it to the
 * registered hooks, which add the scene side.
 */
#include "Engine/Physics/PhysicsTweakBars.h"

#include "Engine/Core/TWBarManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"

namespace
{
tePhysicsSpawnHooks* g_spawnHooks = nullptr;
} // namespace

teObjectSpawner& teGetObjectSpawner()
{
    static teObjectSpawner values;
    return values;
}

tePhysicsSettings& teGetTweakPhysicsSettings()
{
    static tePhysicsSettings settings;
    return settings;
}

void teSetPhysicsSpawnHooks(tePhysicsSpawnHooks* hooks)
{
    g_spawnHooks = hooks;
}

void tePhysicsWorld::CreateTweakBars()
{
    // The bars outlive every world; the process-wide manager deletes them at exit.
    teTweakBarManager& manager = teGetTweakBarManager();
    tePhysicsSettings& s = teGetTweakPhysicsSettings();
    // The values are assigned into the existing object, never swapped for another one, because the
    // bar variables below keep the addresses of its fields.
    s = tePhysicsSettings::ReadEngineIni();

    teTweakBar* settingsBar = manager.GetBar("Physics Settings");
    settingsBar->AddVar("Slop", TW_TYPE_FLOAT, &s.Slop, false)->SetStepSize(0.001);
    settingsBar->AddVar("Velocity Threshold", TW_TYPE_FLOAT, &s.VelocityThreshold, false)->SetStepSize(0.01);
    settingsBar->AddVar("Velocity Bias", TW_TYPE_FLOAT, &s.VelocityBias, false)->SetStepSize(0.01);
    settingsBar->AddVar("Maximum dt", TW_TYPE_FLOAT, &s.MaximumDT, false);
    settingsBar->AddVar("Step Time", TW_TYPE_FLOAT, &s.StepTime, false);
    // The bar's range is narrower than the file's: engine.ini may give 1 to 1000 iterations, while
    // the bar edits between 5 and 20.
    settingsBar->AddVar("Iterations", TW_TYPE_UINT32, &s.Iterations, false)->SetMinMax(5, 20);
    teTweakable* sleepSpeed = settingsBar->AddVar("Sleep Speed", TW_TYPE_FLOAT, &s.SleepSpeed, false);
    sleepSpeed->SetMinMax(0, 1);
    sleepSpeed->SetStepSize(0.001);
    teTweakable* sleepSpin = settingsBar->AddVar("Sleep Angular Velocity", TW_TYPE_FLOAT, &s.SleepAngularVelocity, false);
    sleepSpin->SetMinMax(0, 1);
    sleepSpin->SetStepSize(0.001);

    teObjectSpawner& o = teGetObjectSpawner();
    teTweakBar* spawner = manager.GetBar("Object Spawner");
    spawner->AddVarInGroup("Sides", "Attributes", TW_TYPE_INT32, &o.sides, false)->SetMinMax(3, 16);
    struct Ranged
    {
        const char* name;
        float* value;
        double minimum, maximum, step;
    };
    // This table is gone when the function returns. The bar keeps only a.value and the name, which
    // point to the static spawner and to string literals.
    const Ranged attributes[] = {
        {"Density", &o.density, 0, 1000, 0.2},
        {"Friction", &o.friction, 0, 5, 0.01},
        {"Restitution", &o.restitution, 0, 1, 0.01},
        {"Radius", &o.radius, 0, 100, 0.1},
    };
    for (const Ranged& a : attributes)
    {
        teTweakable* var = spawner->AddVarInGroup(a.name, "Attributes", TW_TYPE_FLOAT, a.value, false);
        var->SetMinMax(a.minimum, a.maximum);
        var->SetStepSize(a.step);
    }
    teTweakable* rotation = spawner->AddVarInGroup("Rotation", "Orientation", TW_TYPE_FLOAT, &o.rotation, false);
    rotation->SetPrecision(8);
    rotation->SetStepSize(0.0981747704);
    spawner->AddVarInGroup("Pos X", "Orientation", TW_TYPE_FLOAT, &o.position[0], false);
    spawner->AddVarInGroup("Pos Y", "Orientation", TW_TYPE_FLOAT, &o.position[1], false);
    spawner->AddVarInGroup("Pos Z", "Orientation", TW_TYPE_FLOAT, &o.position[2], false);
    teTweakable* w = spawner->AddVarInGroup("w", "Velocity", TW_TYPE_FLOAT, &o.w, false);
    w->SetStepSize(0.1);
    w->SetLabel("Angular Velocity");
    spawner->AddVarInGroup("v", "Velocity", TW_TYPE_DIR3F, o.v, false)->SetLabel("Velocity");
    // The callback is a static member with null client data, so it is tied to no world and looks
    // up the active one at each press.
    spawner->AddButton("Spawn", &tePhysicsWorld::OnSpawnButton, nullptr, "Create");
}

void tePhysicsWorld::OnSpawnButton(void* /*clientData*/)
{
    tePhysicsWorld* world = g_spawnHooks ? g_spawnHooks->GetActivePhysicsWorld() : nullptr;
    // A null world also covers missing hooks, so g_spawnHooks is known to be set at the OnSpawned
    // call below.
    if (!world)
        return;
    const teObjectSpawner& values = teGetObjectSpawner();
    teRigidBody* body = teSpawnObject(*world, values);
    g_spawnHooks->OnSpawned(body, values);
}

teRigidBody* teSpawnObject(tePhysicsWorld& world, const teObjectSpawner& values)
{
    teRigidBody* body = world.CreateBody();
    teShapePolygon* polygon = new teShapePolygon();
    polygon->SetAsRegular(values.sides, values.radius);
    // Bit 31 of the flags matches the CollisionID of 31, so spawned bodies accept each other. The
    // literal must be unsigned, as bit 31 is the sign bit of an int.
    body->CollisionFlags |= 1u << 31;
    body->CollisionID = 31;
    body->SetDensity(values.density);
    body->position = D3DXVECTOR3(values.position[0], values.position[1], values.position[2]);
    body->SetPosition(D3DXVECTOR2(values.position[0], values.position[1]));
    body->state[TE_STATE_ANGLE] = values.rotation;
    body->restitution = values.restitution;
    body->friction = values.friction;
    body->asleep = false;
    // The shape, density and pose must be in place before AddBody, which finalizes the body and
    // derives its mass properties from them.
    body->SetShape(polygon);
    // AddBody finalizes even when the world is in the middle of a step and only queues the body,
    // so mass and inertia can be read below in both cases.
    world.AddBody(body);
    // Momenta from the mass properties AddBody has just computed.
    body->state[TE_STATE_PX] = body->mass * values.v[0];
    body->state[TE_STATE_PY] = body->mass * values.v[1];
    // The state holds momenta rather than velocities: a mass of 60 with v[0] = 2 gives PX = 120,
    // and an inertia of 10 with w = 0.5 gives L = 5.
    body->state[TE_STATE_L] = body->inertia * values.w;
    return body;
}
