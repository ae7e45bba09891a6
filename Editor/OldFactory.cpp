/*
 * Builds level entities from a kind number and pointer arguments and puts them into the active
 * world. CreateObjectOfKind checks the pointers, then routes the numbered parameters to the
 * builder of that kind. The public builders check their own arguments again, since they can also
 * be called directly. A builder sets up its entity and normally ends in Add, which gives the
 * entity id, or -1 when there is no world. In edit mode many of them also attach a visible mesh.
 * The one state kept between calls is the flag for the instruction board.
 */
#include "Editor/OldFactory.h"

#include <cmath>
#include <string>

#include "Editor/EditorObject.h"
#include "Editor/PaletteObjects.h"
#include "Editor/Palettes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/BaseTrigger.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
// Half a turn in radians, the angle given to the editor meshes of triggers and spawners.
constexpr float kMarkerAngle = 3.1415927f;
bool g_boardBuilt = false; ///< the first message trigger of the run built the board

// Takes over the entity: without an active world it is deleted here, so a caller must not use its
// pointer after -1.
int Add(Entity* entity, int category)
{
    teWorld* world = teWorld::GetActive();
    if (!world || !entity)
    {
        delete entity;
        return -1;
    }
    world->AddEntity(entity, category);
    return static_cast<int>(entity->GetId());
}

// Does nothing outside edit mode. Call it after the sensor is built, because the half turn is
// applied only when vxBodyOf finds a body. The scale stretches the marker mesh to the sensor's
// size.
void MarkSensor(baseTrigger* trigger, float width, float height, float depth, const wchar_t* mesh)
{
    if (!IsEditModeSet())
        return;
    vxAddMeshChild(trigger, mesh);
    trigger->SetScale(width, height, depth);
    if (teRigidBody* body = vxBodyOf(trigger))
    {
        body->state[TE_STATE_ANGLE] = kMarkerAngle;
        body->UpdateTransform();
    }
}

// Without a window manager the size stays 0 by 0.
void ScreenSize(int& width, int& height)
{
    width = height = 0;
    if (WindowManager* windows = teGetWindowManager())
    {
        const RECT rect = windows->GetScreenRect();
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    }
}

// The pointers are not checked here: CreateObjectOfKind, the one caller, has done so.
int CreateBrickWall(float* x, float* y, float* z)
{
    auto* wall = new teBreak;
    wall->BuildWall(*x, *y, *z);
    // The wall is built from the record's point, but the entity is placed 3 further along x and y:
    // a record at (10, 5, 0) puts it at (13, 8, 0).
    wall->SetPosition(*x + 3.f, *y + 3.f, *z);
    if (IsEditModeSet())
    {
        vxAddMeshChild(wall, L"Resources\\Meshes\\transparent.xml");
        wall->SetScale(8.f, 8.f, 5.f);
    }
    return Add(wall, ET_GENERAL);
}

// Must stand first in a caller's condition, so that the short circuit keeps later tests from
// reading through a null pointer.
bool Valid(std::initializer_list<const void*> pointers)
{
    for (const void* p : pointers)
        if (!p)
            return false;
    return true;
}
} // namespace

bool teOldFactoryBoardBuilt() { return g_boardBuilt; }

int CreatePickable(float* x, float* y, float* z, float* amount, float* itemType)
{
    // The finite test comes before the cast, as converting NaN or infinity to int is undefined.
    // The world is not tested here; without one, Add deletes the item and returns -1.
    if (!Valid({x, y, z, amount, itemType}) || !std::isfinite(*itemType))
        return -1;
    // An itemType of 2.9 gives 2, the ring, and -0.5 gives 0, the health item.
    const int type = static_cast<int>(*itemType); // truncated toward zero
    const D3DXVECTOR3 at(*x, *y, *z);
    switch (type)
    {
    case 0:
    {
        auto* health = new HealthItem;
        // The amount matters for this type alone; the other two ignore it.
        health->SetHealAmount(*amount, false);
        health->SetPosition(at);
        health->SetScale(0.45f, 0.45f, 0.45f);
        health->SetMesh(L"Resources\\Levels\\zizizid\\health.xml");
        return Add(health, ET_GENERAL);
    }
    case 1:
    {
        auto* slowMo = new SlowMoItem;
        slowMo->SetPosition(at);
        slowMo->SetScale(1.f, 1.f, 1.f);
        slowMo->SetMesh(L"Resources\\Levels\\zizizid\\bulletTime.xml");
        return Add(slowMo, ET_GENERAL);
    }
    case 2:
    {
        auto* ring = new RingItem(1);
        ring->SetPosition(at);
        ring->SetScale(0.45f, 0.45f, 0.45f);
        ring->SetMesh(L"Resources\\Meshes\\Ring\\ring.xml");
        return Add(ring, ET_GENERAL);
    }
    default:
        return -1;
    }
}

int CreateBlackEnemy(float* x, float* y, float* z)
{
    // With the world checked first, no enemy is made that would have to be thrown away.
    if (!Valid({x, y, z}) || !teWorld::GetActive())
        return -1;
    auto* enemy = new teBlackEnemy;
    enemy->SetPosition(*x, *y, *z);
    enemy->SetRadius(55.f);
    enemy->BuildBody();
    if (IsEditModeSet())
    {
        vxAddMeshChild(enemy, L"Resources\\Meshes\\Editor\\black_hole.xml");
        enemy->SetScale(1.f, 1.f, 1.f);
    }
    return Add(enemy, ET_GENERAL);
}

int CreateMarble(float* x, float* y, float* z, int* colour)
{
    // The colour is held to 0 to 4 before the marble is requested, and a null marble also ends in
    // -1.
    if (!Valid({x, y, z, colour}) || *colour < 0 || *colour > 4 || !teWorld::GetActive())
        return -1;
    teBaseMarble* marble = teCreateMarble(*colour);
    if (!marble)
        return -1;
    marble->SetPosition(*x, *y, *z);
    marble->SetScale(1.f, 1.f, 1.f);
    marble->Build();
    return Add(marble, ET_GENERAL);
}

int CreatePlatform(float* x, float* y, float* z, float* p4, float* p5, float* p6, int* subKind)
{
    // Sub-kind 0 is the one platform there is; other values build nothing.
    if (!Valid({x, y, z, p4, p5, p6, subKind}) || *subKind != 0 || !teWorld::GetActive())
        return -1;
    auto* platform = new tePlatform;
    // The result is not stored: the component is tied to the platform through its constructor
    // argument.
    new teBezierComponent(platform);
    platform->SetPosition(*x, *y, *z);
    platform->SetScale(1.f, 1.f, 1.f);
    platform->Build(L"Resources\\Levels\\platforms\\platform_02.xml", D3DXVECTOR3(*p4, *p5, *p6));
    return Add(platform, ET_GENERAL);
}

int CreateWaterfall(float* x, float* y, float* z, float* p1, float* p2, float* p3, float* p4)
{
    if (!Valid({x, y, z, p1, p2, p3, p4}) || !teWorld::GetActive())
        return -1;
    auto* waterfall = new teWaterfallObject;
    waterfall->SetPosition(*x, *y, *z);
    *p1 = 1.3f;
    // The incoming p1 is not used: the index is fixed at 1.3 and written back for the caller's
    // record.
    waterfall->SetIndexOfRefraction(1.3f);
    // While a file loads, the scale comes from the record. Otherwise 1, 1, 1 is used and also
    // written to the caller's variables, so a p2 of 5 is lost outside loading.
    if (!IsLoadingFlagSet())
        *p2 = *p3 = *p4 = 1.f;
    waterfall->SetScale(*p2, *p3, *p4);
    return Add(waterfall, ET_FORDWARDPP);
}

// Height comes before width in the parameters, while BuildSensor takes the width first. p4 and p5
// depend on the sub-kind: a direction for 1, p4 alone as strength for 2 or time scale for 3, and
// unused for 0 and 4.
int CreateTrigger(float* x, float* y, float* z, float* height, float* width, float* p4, float* p5, int* subKind)
{
    if (!Valid({x, y, z, height, width, p4, p5, subKind}) || !teWorld::GetActive())
        return -1;
    // Indexed by sub-kind, so the order must follow the switch below, and a new case needs its
    // mesh at the same place.
    static const wchar_t* const markers[] = {
        L"Resources\\Meshes\\Editor_Trigger_Types\\checkpoint.xml",
        L"Resources\\Meshes\\Editor_Trigger_Types\\bounce_pad.xml",
        L"Resources\\Meshes\\Editor_Trigger_Types\\gravity_trigger.xml",
        L"Resources\\Meshes\\Editor_Trigger_Types\\slow_mo_trigger.xml",
        L"Resources\\Meshes\\Editor_Trigger_Types\\death_trigger.xml"};
    const D3DXVECTOR3 at(*x, *y, *z);
    baseTrigger* trigger = nullptr;
    switch (*subKind)
    {
    case 0:
        trigger = new teCheckpointTrigger;
        trigger->SetPosition(at);
        break;
    case 1:
    {
        Entity* made = teCreateEntity("BounceBackTrigger");
        // The entity is created by name, so its type is checked. On a mismatch the base pointer is
        // deleted; if made is null, the cast gives null and the delete does nothing.
        auto* bounce = dynamic_cast<teBounceBackTrigger*>(made);
        if (!bounce)
        {
            delete made;
            return -1;
        }
        // The angle is measured from the y axis: (p4, p5) = (0, 1) gives 0 and (1, 0) gives minus
        // a quarter turn.
        bounce->SetRotationZ(-std::atan2(*p4, *p5), true);
        bounce->SetPosition(at);
        bounce->SetImpulse(D3DXVECTOR2(40.f, 0.f));
        bounce->AddWallEffect();
        trigger = bounce;
        break;
    }
    case 2:
    {
        auto* gravity = new teGravityTrigger;
        gravity->SetPosition(at);
        gravity->SetStrength(*p4);
        trigger = gravity;
        break;
    }
    case 3:
    {
        auto* slowMo = new teSlowMoTrigger;
        slowMo->SetPosition(at);
        slowMo->SetTimeScale(*p4);
        trigger = slowMo;
        break;
    }
    case 4:
        trigger = new teDeathTrigger;
        trigger->SetPosition(at);
        break;
    // Returning here, before anything is allocated, also keeps the marker index below within 0 to
    // 4.
    default:
        return -1;
    }
    trigger->BuildSensor(*width, *height);
    MarkSensor(trigger, *width, *height, 0.5f, markers[*subKind]);
    return Add(trigger, ET_GENERAL);
}

// Makes two entities: a spawner at (spawnX, spawnY) and the trigger at (x, y) that is given it.
// The trigger alone goes through Add, and the returned id is the trigger's.
int CreateSpawnerTrigger(float* x, float* y, float* height, float* width, float* spawnX, float* spawnY,
                         int* enemyKind)
{
    if (!Valid({x, y, height, width, spawnX, spawnY, enemyKind}) || !teWorld::GetActive())
        return -1;
    auto* spawner = new Spawner;
    spawner->SetBatchSize(2);
    spawner->SetSpawnBudget(8);
    spawner->SetPosition(*spawnX, *spawnY, 0.f);
    auto* trigger = new teTrigger(spawner);
    trigger->SetHeight(*height);
    trigger->SetWidth(*width);
    trigger->SetPosition(*x, *y);
    // Sub-kind 0 ice enemies (mode 1), 1 fire enemies (mode 0); any other the first mode, 0.
    trigger->SetSpawnMode(*enemyKind == 0 ? 1 : 0);
    // This call takes no size, so width, height and position are set on the trigger beforehand.
    trigger->CreateSensorBody();
    if (IsEditModeSet())
    {
        const wchar_t* const marker = L"Resources\\Meshes\\Triggers\\trigger_white.xml";
        vxAddMeshChild(spawner, marker);
        spawner->SetScale(1.f, 1.f, 1.f);
        spawner->SetRotation(0.f, 0.f, kMarkerAngle);
        vxAddMeshChild(trigger, marker);
        trigger->SetScale(*width, *height, 1.f);
        // The same half turn that MarkSensor applies; without a body the mesh stays unturned.
        if (teRigidBody* body = vxBodyOf(trigger))
        {
            body->state[TE_STATE_ANGLE] = kMarkerAngle;
            body->UpdateTransform();
        }
    }
    return Add(trigger, ET_GENERAL);
}

int CreateMessageTrigger(float* x, float* y, float* height, float* width, float* messageIndex)
{
    if (!Valid({x, y, height, width, messageIndex}) || !teWorld::GetActive())
        return -1;
    static const wchar_t* const cards[] = {L"dodge.png",     L"fight.png",   L"crush.png",
                                           L"bulletTime.png", L"collect.png", L"collectBlueSpheres.png",
                                           L"destroy.png",    L"doubleJump.png", L"jump.png",
                                           L"lookOut.png",    L"morph.png",   L"shoot.png"};
    int w = 0, h = 0;
    ScreenSize(w, h);
    // Centres the 256 wide card: a 1920 by 1080 screen gives left 960 - 128 = 832 and top 540 -
    // 200 = 340.
    const float left = static_cast<float>(w / 2 - 128), top = static_cast<float>(h / 2 - 200);
    // The board is built before the index is checked, so a record whose index has no card still
    // builds it. The flag keeps later message triggers from adding another.
    if (!g_boardBuilt)
    {
        g_boardBuilt = true;
        Add(new teInstructionBoard(L"Resources\\Textures\\Brannok\\alpha.png", left, top, 256.f, 128.f),
            teCategoryOverlay);
    }
    if (!std::isfinite(*messageIndex))
        return -1;
    // Truncating before the range test lets 11.9 through as 11 and -0.5 as 0, while 12 is refused.
    // The cast below therefore stays inside the twelve cards.
    const float index = std::trunc(*messageIndex);
    if (index < 0.f || index > 11.f)
        return -1;
    auto* trigger = new teIBCreateAndShowTrigger(std::wstring(L"Resources\\Textures\\Brannok\\") +
                                                     cards[static_cast<int>(index)],
                                                 left, top, 256.f, 128.f, 3.f);
    trigger->SetPosition(*x, *y, 0.f);
    trigger->BuildSensor(*width, *height);
    MarkSensor(trigger, *width, *height, 0.5f, L"Resources\\Meshes\\Triggers\\trigger_msg.xml");
    return Add(trigger, ET_GENERAL);
}

int CreatePointLight(float* x, float* y, float* z, float* intensity, float* radius, float* r, float* g, float* b)
{
    teWorld* world = teWorld::GetActive();
    if (!Valid({x, y, z, intensity, radius, r, g, b}) || !world)
        return -1;
    auto* light = new tePointLight;
    light->SetPosition(*x, *y, *z);
    light->SetRadius(*radius);
    light->SetIntensity(*intensity);
    light->SetColor(*r, *g, *b);
    // Outside edit mode the light itself enters the world. In edit mode it is handed to a wrapper
    // that carries the marker mesh; Add is not called on that path, and the id returned is the
    // wrapper's.
    if (!IsEditModeSet())
        return Add(light, ET_LIGHT);
    auto* wrapper = new EditorObject<tePointLight>(light);
    wrapper->SetScale(1.f, 1.f, 1.f);
    wrapper->AttachMarker(L"Resources\\Meshes\\Editor\\light.xml");
    wrapper->SetIntensity(*intensity);
    return static_cast<int>(wrapper->GetId());
}

int CreateObjectOfKind(int kind, float* x, float* y, float* z, float* p1, float* p2, float* p3, float* p4, float* p5,
                       float* p6, float* p7, int* subKind)
{
    // Each pointer must be set, even those the chosen kind does not use.
    if (!Valid({x, y, z, p1, p2, p3, p4, p5, p6, p7, subKind}) || !teWorld::GetActive())
        return -1;
    // The same parameter means different things by kind: p3 is the width of a trigger but the
    // radius of a point light. Kinds 4, 6, 9 and 10 have no builder and give -1.
    switch (kind)
    {
    case 0:
        return CreateBrickWall(x, y, z);
    case 1:
        return CreateMarble(x, y, z, subKind);
    case 2:
        return CreateTrigger(x, y, z, p2, p3, p4, p5, subKind);
    case 3:
        return CreatePlatform(x, y, z, p4, p5, p6, subKind);
    case 5:
        return CreateWaterfall(x, y, z, p1, p2, p3, p4);
    case 7:
        return CreateSpawnerTrigger(x, y, p2, p3, p6, p7, subKind);
    case 8:
        return CreateMessageTrigger(x, y, p2, p3, p4);
    case 11:
        return CreatePointLight(x, y, z, p1, p3, p4, p5, p6);
    case 12:
        return CreateStaticObject(x, y, z, subKind);
    case 13:
        return CreatePhysicsObject(x, y, z, subKind);
    case 14:
        return CreateShatterObject(x, y, z, subKind);
    case 15:
        // A pickable takes its item type from p4, not from the sub-kind.
        return CreatePickable(x, y, z, p1, p4);
    case 16:
        return CreateBlackEnemy(x, y, z);
    default:
        return -1;
    }
}
