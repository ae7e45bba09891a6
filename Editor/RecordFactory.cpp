/*
 * Builds the entity a level record describes. CreateObjectFromRecord chooses a builder by
 * TypeToPlace; the builder sets up a variant from the record's transform and from Val, ExtraOne
 * and ExtraTwo, whose meaning differs from kind to kind. Except for a light being edited, a
 * successful build here ends in Finish, which hands the entity to the active world and writes its
 * id into the record. While the level editor is active, several builders add a marker mesh.
 * CreateBounceBackWalls stands apart and uses no record.
 */
#include "Editor/RecordFactory.h"

#include <cmath>

#include "Editor/Editor.h"
#include "Editor/EditorObject.h"
#include "Editor/LevelRecord.h"
#include "Editor/PaletteObjects.h"
#include "Editor/Palettes.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/BaseTrigger.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/DirectiveTrigger.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
constexpr float kMarkerAngle = 3.1415927f;
const wchar_t* const kTriggerMarkers = L"Resources\\Meshes\\Editor_Trigger_Types\\";

/// Files the entity in the active world; its id into the record. -1 (and the entity deleted)
/// without a world.
int Finish(Entity* entity, teLevelRecord& record, int category, bool rePlace)
{
    // Takes over the entity: after -1 it is gone and the record is unchanged, so a caller must not
    // touch it again. Deleting a null pointer does nothing, which lets one branch serve both
    // cases.
    teWorld* world = teWorld::GetActive();
    if (!world || !entity)
    {
        delete entity;
        return -1;
    }
    world->AddEntity(entity, category);
    record.EntityId = static_cast<int>(entity->GetId());
    // Passing false does not clear the flag; a record that already has it set keeps it.
    if (rePlace)
        record.rePlace = true;
    return record.EntityId;
}

void Place(Entity* entity, const teLevelRecord& r, bool scale = true)
{
    entity->SetPosition(r.Pos);
    if (scale)
        entity->SetScale(r.Scale);
    entity->SetRotation(r.Rot);
}

// Writes the angle into the body's state first, then calls UpdateTransform so that the body's
// transform follows the new angle. An entity without a body is left alone.
void SetBodyAngle(Entity* entity, float angle)
{
    if (teRigidBody* body = vxBodyOf(entity))
    {
        body->state[TE_STATE_ANGLE] = angle;
        body->UpdateTransform();
    }
}

/// The registry's "BounceBackTrigger", or null when the registry makes none (or another class).
teBounceBackTrigger* CreateBounceBack()
{
    Entity* made = teCreateEntity("BounceBackTrigger");
    auto* bounce = dynamic_cast<teBounceBackTrigger*>(made);
    // The cast gives null both for a null and for an entity of another class; the latter is
    // deleted here, since the caller gets no pointer to it.
    if (!bounce)
        delete made;
    return bounce;
}

// Sizes are fixed here; the record's Scale is not read. An unknown Type returns before anything is
// allocated.
int CreatePickable(teLevelRecord& r)
{
    teItem* item = nullptr;
    switch (r.Type)
    {
    case 0:
    {
        auto* health = new HealthItem;
        health->SetHealAmount(50.f, false);
        health->SetPosition(r.Pos);
        health->SetScale(0.45f, 0.45f, 0.45f);
        health->SetRotation(r.Rot);
        health->SetMesh(L"Resources\\Levels\\zizizid\\health.xml");
        item = health;
        break;
    }
    case 1:
    {
        auto* slowMo = new SlowMoItem;
        slowMo->SetPosition(r.Pos);
        slowMo->SetScale(1.f, 1.f, 1.f);
        slowMo->SetRotation(r.Rot);
        slowMo->SetMesh(L"Resources\\Levels\\zizizid\\bulletTime.xml");
        item = slowMo;
        break;
    }
    case 2:
    case 3:
    {
        // The argument runs against the Type: 2 gives 1, 3 gives 0.
        auto* ring = new RingItem(r.Type == 2 ? 1 : 0);
        ring->SetPosition(r.Pos);
        ring->SetScale(0.45f, 0.45f, 0.45f);
        ring->SetRotation(r.Rot);
        ring->SetMesh(L"Resources\\Meshes\\evil_soul\\evil_soul_01.xml");
        item = ring;
        break;
    }
    default:
        return -1;
    }
    return Finish(item, r, ET_GENERAL, true);
}

int CreatePlatformPiece(teLevelRecord& r)
{
    switch (r.Type)
    {
    case 0:
    {
        auto* platform = new tePlatform;
        Place(platform, r);
        platform->Build(L"Resources\\Levels\\platforms\\platform_02.xml", D3DXVECTOR3(0.f, 0.f, 0.f));
        new teBezierComponent(platform);
        return Finish(platform, r, ET_GENERAL, false);
    }
    case 1:
    case 2:
    {
        // Type 1 is the corner piece and Type 2 the other tube; the one flag picks both meshes and
        // is passed on to Build.
        const bool corner = r.Type == 1;
        auto* tube = new teTube;
        tube->SetScale(r.Scale);
        tube->SetPosition(r.Pos);
        tube->SetRotation(r.Rot);
        tube->Build(corner ? L"Resources\\Levels\\tube\\corner.xml" : L"Resources\\Levels\\tube\\tube1.xml",
                    corner ? L"Resources\\Levels\\tube\\corner1.xml" : L"Resources\\Levels\\tube\\tube2.xml", corner);
        return Finish(tube, r, ET_GENERAL, false);
    }
    default:
        return -1;
    }
}

int CreateLight(teLevelRecord& r)
{
    auto* light = new tePointLight;
    light->SetPosition(r.Pos.x, r.Pos.y, r.Pos.z);
    light->SetRadius(r.ExtraOne.x);
    light->SetIntensity(r.Val);
    light->SetColor(r.ExtraTwo.x, r.ExtraTwo.y, r.ExtraTwo.z);
    if (!teRecordFactoryEditing())
        return Finish(light, r, ET_LIGHT, false);
    // While editing, the light is put inside an EditorObject and the record gets the wrapper's id,
    // not the light's. Finish is not used on this path, so the world check and the clean-up of the
    // light are done here.
    teWorld* world = teWorld::GetActive();
    if (!world)
    {
        delete light;
        return -1;
    }
    auto* wrapper = new EditorObject<tePointLight>(light);
    wrapper->SetScale(1.f, 1.f, 1.f);
    wrapper->AttachMarker(L"Resources\\Meshes\\Editor\\light.xml");
    wrapper->SetIntensity(r.Val);
    r.EntityId = static_cast<int>(wrapper->GetId());
    return r.EntityId;
}

int CreateMarbleOf(teLevelRecord& r)
{
    // The range must agree with the 5 that GetVariantCount gives for marbles.
    if (r.Type < 0 || r.Type > 4)
        return -1;
    teBaseMarble* marble = teCreateMarble(r.Type);
    if (!marble)
        return -1;
    // A record scale of 1 becomes a marble scale of 4. Scale and rotation are in place before
    // Build; the position follows it.
    marble->SetScale(r.Scale.x * 4.f, r.Scale.y * 4.f, r.Scale.z * 4.f);
    marble->SetRotation(r.Rot);
    marble->Build();
    marble->SetPosition(r.Pos);
    return Finish(marble, r, ET_GENERAL, true);
}

int CreateTriggerOf(teLevelRecord& r)
{
    // Indexed by Type, with one mesh for each case of the switch below; a new case needs an entry
    // here too. An unknown Type returns from the switch before the index is used.
    static const wchar_t* const markers[] = {L"checkpoint.xml",    L"bounce_pad.xml",     L"gravity_trigger.xml",
                                             L"slow_mo_trigger.xml", L"death_trigger.xml",  L"magnet_trigger.xml",
                                             L"magnet_trigger.xml",  L"magnet_trigger.xml", L"magnet_trigger.xml"};
    baseTrigger* trigger = nullptr;
    bool rePlace = false;
    // Position and rotation are set before the sensor is built. The sensor's size is the record's
    // Scale.x by Scale.y; Scale.z plays no part in it.
    const auto positionRotationSensor = [&r](baseTrigger* t) {
        t->SetPosition(r.Pos);
        t->SetRotation(r.Rot);
        t->BuildSensor(r.Scale.x, r.Scale.y);
    };
    switch (r.Type)
    {
    case 0:
        trigger = new teCheckpointTrigger;
        positionRotationSensor(trigger);
        rePlace = true;
        break;
    case 1:
    {
        teBounceBackTrigger* bounce = CreateBounceBack();
        if (!bounce)
            return -1;
        bounce->SetPosition(r.Pos);
        bounce->SetImpulse(D3DXVECTOR2(r.ExtraOne.x, r.ExtraOne.y));
        bounce->AddWallEffect();
        bounce->SetRotation(r.Rot);
        bounce->BuildSensor(r.Scale.x, r.Scale.y);
        trigger = bounce;
        break;
    }
    case 2:
    {
        auto* gravity = new teGravityTrigger;
        gravity->SetPosition(r.Pos);
        gravity->SetStrength(r.Val);
        gravity->SetRotation(r.Rot);
        gravity->BuildSensor(r.Scale.x, r.Scale.y);
        trigger = gravity;
        break;
    }
    case 3:
    {
        auto* slowMo = new teSlowMoTrigger;
        slowMo->SetPosition(r.Pos);
        slowMo->SetTimeScale(r.Val);
        slowMo->SetRotation(r.Rot);
        slowMo->BuildSensor(r.Scale.x, r.Scale.y);
        trigger = slowMo;
        rePlace = true;
        break;
    }
    case 4:
        trigger = new teDeathTrigger;
        positionRotationSensor(trigger);
        break;
    case 5:
    {
        auto* magnet = new teMagneticTrigger;
        positionRotationSensor(magnet);
        magnet->SetForce(D3DXVECTOR2(r.ExtraOne.x, r.ExtraOne.y));
        trigger = magnet;
        break;
    }
    case 6:
    {
        auto* directive = new teDirectiveTrigger;
        positionRotationSensor(directive);
        directive->SetSpeed(r.Val);
        trigger = directive;
        rePlace = true;
        break;
    }
    case 7:
    {
        auto* post = new tePostProcessorTrigger;
        positionRotationSensor(post);
        // z goes before y in both Set calls, and x is also the starting value: ExtraOne = (1, 0.5,
        // 0.2) gives Set(1, 0.2, 0.5) with current at 1.
        post->Brightness().Set(r.ExtraOne.x, r.ExtraOne.z, r.ExtraOne.y);
        post->Brightness().current = r.ExtraOne.x;
        post->Saturation().Set(r.ExtraTwo.x, r.ExtraTwo.z, r.ExtraTwo.y);
        post->Saturation().current = r.ExtraTwo.x;
        trigger = post;
        rePlace = true;
        break;
    }
    case 8:
    {
        auto* ghost = new teGhostDoorTrigger;
        positionRotationSensor(ghost);
        // Unlike the other triggers, this one takes the record's Scale outside the editor as well.
        ghost->SetScale(r.Scale);
        ghost->SetImpulse(D3DXVECTOR2(r.ExtraOne.x, r.ExtraOne.y));
        trigger = ghost;
        rePlace = true;
        break;
    }
    default:
        return -1;
    }
    // A marker mesh that fails to load is left out and the trigger is still filed, with the scale
    // and the half turn applied.
    if (teRecordFactoryEditing())
    {
        teMesh* marker = vxLoadMesh(std::wstring(kTriggerMarkers) + markers[r.Type]);
        trigger->SetScale(r.Scale);
        SetBodyAngle(trigger, kMarkerAngle);
        if (marker)
            trigger->AddModel(marker);
    }
    return Finish(trigger, r, ET_FORDWARDPP, rePlace);
}

int CreateWaterfall(teLevelRecord& r)
{
    auto* waterfall = new teWaterfallObject;
    waterfall->SetPosition(r.Pos);
    waterfall->SetIndexOfRefraction(r.Val);
    waterfall->SetScale(r.Scale);
    waterfall->SetRotation(r.Rot);
    return Finish(waterfall, r, ET_FORDWARDPP, false);
}

int CreateBlackHole(teLevelRecord& r)
{
    auto* enemy = new teBlackEnemy;
    enemy->SetPosition(r.Pos);
    // The radius is fixed and set ahead of BuildBody; the record's Scale, Rot and Type have no
    // effect on this object.
    enemy->SetRadius(55.f);
    enemy->BuildBody();
    if (teRecordFactoryEditing())
    {
        vxAddMeshChild(enemy, L"Resources\\Meshes\\Editor\\black_hole.xml");
        enemy->SetScale(1.f, 1.f, 1.f);
    }
    return Finish(enemy, r, ET_GENERAL, false);
}

int CreateEnemy(teLevelRecord& r)
{
    if (r.Type == 0)
    {
        auto* wall = new teWallEnemy;
        wall->SetPosition(r.Pos);
        wall->SetScale(r.Scale);
        wall->Build(L"Resources\\Meshes\\Enemy\\wall_body.xml", L"Resources\\Meshes\\Enemy\\wall_gun.xml", 0.5f);
        return Finish(wall, r, ET_GENERAL, false);
    }
    // The world is checked before the two objects are allocated, because Finish is handed the
    // trigger alone and its branch for a missing world knows nothing of the spawner.
    if (r.Type != 1 || !teWorld::GetActive())
        return -1;
    auto* spawner = new Spawner;
    spawner->SetBatchSize(2);
    // The conversion drops the fraction: a Val of 3.7 gives a budget of 3. The spawn mode below is
    // taken from ExtraOne.z the same way.
    spawner->SetSpawnBudget(static_cast<int>(r.Val));
    // The spawner stands away from its trigger: Pos (10, 5) with ExtraOne (3, -2) puts it at (13,
    // 3) with z at 0, while the trigger stays at (10, 5).
    spawner->SetPosition(r.Pos.x + r.ExtraOne.x, r.Pos.y + r.ExtraOne.y, 0.f);
    spawner->SetOffset(r.ExtraOne.x, r.ExtraOne.y);
    auto* trigger = new teTrigger(spawner);
    trigger->SetHeight(r.Scale.y);
    trigger->SetWidth(r.Scale.x);
    trigger->SetPosition(r.Pos.x, r.Pos.y);
    trigger->SetSpawnMode(static_cast<int>(r.ExtraOne.z));
    trigger->CreateSensorBody();
    if (teRecordFactoryEditing())
    {
        const std::wstring marker = std::wstring(kTriggerMarkers) + L"magnet_trigger.xml";
        vxAddMeshChild(trigger, marker);
        trigger->SetScale(r.Scale);
        SetBodyAngle(trigger, kMarkerAngle);
        vxAddMeshChild(spawner, marker);
        spawner->SetScale(1.f, 1.f, 1.f);
    }
    return Finish(trigger, r, ET_GENERAL, true);
}

int CreateBreakable(teLevelRecord& r)
{
    switch (r.Type)
    {
    case 0:
    {
        auto* glass = new teBreakableGlass;
        // The body is looked up right after construction, so there is no build step to hand the
        // placement to: position and angle are written into the body directly, and Finalize
        // follows once both are in. The body takes Rot.z alone as its angle; Place then sets the
        // entity's full transform.
        if (teRigidBody* body = vxBodyOf(glass))
        {
            body->SetPosition(D3DXVECTOR2(r.Pos.x, r.Pos.y));
            body->position = r.Pos;
            body->state[TE_STATE_ANGLE] = r.Rot.z;
            body->Finalize();
        }
        Place(glass, r);
        return Finish(glass, r, ET_GENERAL, true);
    }
    case 1:
    {
        auto* box = new teBreakables;
        Place(box, r);
        box->Build(L"Resources\\Meshes\\Editor\\black_hole.xml", 4);
        return Finish(box, r, ET_GENERAL, true);
    }
    case 2:
    {
        auto* wall = new teBreak;
        wall->SetPosition(r.Pos);
        wall->SetRotation(r.Rot);
        wall->BuildWall(r.Pos.x, r.Pos.y, r.Pos.z);
        // Asked once, so that the marker mesh and the entity list chosen below agree. While
        // editing, the wall gets a fixed scale; the record's Scale is not used in either case.
        const bool editing = teRecordFactoryEditing();
        if (editing)
        {
            vxAddMeshChild(wall, L"Resources\\Meshes\\transparent.xml");
            wall->SetScale(8.f, 8.f, 5.f);
        }
        return Finish(wall, r, editing ? ET_FORDWARDPP : ET_GENERAL, true);
    }
    default:
        return -1;
    }
}
} // namespace

bool teRecordFactoryEditing() { return teLevelEditor::Get().IsActive(); }

int CreateObjectFromRecord(teLevelRecord& record)
{
    // Tested before a builder runs, so nothing is allocated that no world could take.
    if (!teWorld::GetActive())
        return -1;
    switch (record.TypeToPlace)
    {
    case TRK_PICKABLE:
        return CreatePickable(record);
    case TRK_PLATFORM:
        return CreatePlatformPiece(record);
    case TRK_LIGHT:
        return CreateLight(record);
    case TRK_MARBLE:
        return CreateMarbleOf(record);
    case TRK_TRIGGER:
        return CreateTriggerOf(record);
    // The effect kind makes a waterfall and, further down, the particles kind makes a black hole;
    // go by the call, not by the constant's name.
    case TRK_EFFECT:
        return CreateWaterfall(record);
    case TRK_STATIC_OBJECT:
        return CreateStaticObjectFromRecord(record);
    case TRK_PHYSICS_OBJECT:
        return CreatePhysicsObjectFromRecord(record);
    case TRK_SHATTER:
        return CreateShatterObjectFromRecord(record);
    case TRK_PARTICLES:
        return CreateBlackHole(record);
    case TRK_ENEMY:
        return CreateEnemy(record);
    case TRK_BREAKABLE:
        return CreateBreakable(record);
    default:
        return -1;
    }
}

// For the kinds that use Type, it runs from 0 to the result minus 1, so the fixed numbers must
// follow the builders' switches: 9 for triggers means cases 0 to 8. Palette kinds give the current
// palette size, 0 while it is empty. An unknown kind gives 1, although CreateObjectFromRecord
// builds nothing for it.
int GetVariantCount(int kind)
{
    switch (kind)
    {
    case TRK_PICKABLE:
        return 4;
    case TRK_PLATFORM:
        return 3;
    case TRK_MARBLE:
        return 5;
    case TRK_TRIGGER:
        return 9;
    case TRK_STATIC_OBJECT:
        return static_cast<int>(StaticPalette().size());
    case TRK_PHYSICS_OBJECT:
        return static_cast<int>(PhysicsPalette().size());
    case TRK_SHATTER:
        return static_cast<int>(ShatterPalette().size());
    case TRK_ENEMY:
        return 2;
    case TRK_BREAKABLE:
        return 3;
    default:
        return 1; // the kinds whose objects do not use Type
    }
}

void CreateBounceBackWalls(float leftX, float rightX)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    const float xs[2] = {leftX, rightX};
    // The first wall pushes with +20 along x and the second with -20, so with leftX below rightX
    // both push toward the space between them.
    const float pushes[2] = {20.f, -20.f};
    for (int i = 0; i < 2; ++i)
    {
        // Wall and particles are made independently: if the registry makes no wall, the particles
        // on that side are still tried. These walls are filed under ET_TRIGGER, whereas
        // CreateTriggerOf files its bounce trigger under ET_FORDWARDPP.
        if (teBounceBackTrigger* wall = CreateBounceBack())
        {
            wall->SetPosition(xs[i], 0.f, 0.f);
            wall->BuildSensor(10.f, 200.f);
            wall->SetImpulse(D3DXVECTOR2(pushes[i], 0.f));
            world->AddEntity(wall, ET_TRIGGER);
        }
        if (Entity* particles = teCreateEntity("ParticleSystemWall"))
        {
            particles->SetPosition(xs[i], 0.f, 0.f);
            world->AddEntity(particles, ET_PARTICLESYSTEM);
        }
    }
}
