/*
 * Builds the city level on a loader thread while the main thread goes on drawing, then runs it as
 * a game state. Load pushes an empty world, resets the shared members and starts Loader, whose
 * Fill takes numbered steps and asks before each whether it has been cancelled. While loading
 * lasts, Resume, HandleInput and Update keep away from what the loader writes. Afterwards Update
 * moves the light show and watches m_status, which the win trigger was given by address. Pause and
 * Unload both stop the loader first, because it adds to the world that Unload takes down.
 */
#include "Vexil/States/LevelCity.h"

#include <cmath>
#include <exception>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Timer.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/CollisionPolygonFile.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelBlueSphere.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/StateOperations.h"
#include "Vexil/States/TestLevelSlots.h"

namespace
{
constexpr float kPi = 3.14159265f;

// Where the player starts: the left end of the street, a little above the ground.
constexpr float kStartX = -2450.f;
// Used twice in step 1, for creating the player and for placing its body, so that both start from
// the same point.
constexpr float kStartY = 10.f;
// The boss platform and the goal on its summit (the platform's outline tops out at y 400).
constexpr float kBossX = 2300.f;
const D3DXVECTOR2 kGoal(kBossX, 415.f);
// With these half extents the goal covers x 2280 to 2320 and y 395 to 435. It therefore reaches 5
// below the outline's top at 400, and a player standing there is inside it. Raising kGoal by more
// than 5 would open a gap above the floor.
const D3DXVECTOR2 kGoalHalfSize(20.f, 20.f);

const char* const kStreetOutline = "Resources\\Levels\\city_2\\part_02.csd";
const wchar_t* const kMap = L"Resources\\Levels\\city_2\\main.xml";
const wchar_t* const kLightPost = L"Resources\\Levels\\city\\light_post.xml";
const wchar_t* const kBackdrop = L"Resources\\Meshes\\Buildings\\background.xml";
const wchar_t* const kBuilding02 = L"Resources\\Meshes\\Buildings\\building_02.xml";
const wchar_t* const kBuilding03 = L"Resources\\Meshes\\Buildings\\building_03.xml";
const wchar_t* const kBossBuilding = L"Resources\\Levels\\city\\boss_platform_building.xml";
const wchar_t* const kBossFloor = L"Resources\\Levels\\city\\boss_platform_floor.xml";
const wchar_t* const kBossOutline = L"Resources\\Levels\\city\\boss_platform.csd";
const wchar_t* const kMarkerDirectory = L"Resources\\Meshes\\Tools\\Orient\\";
const wchar_t* const kMarkerFile = L"orient.x";
const wchar_t* const kFlare = L"Resources\\Textures\\flare.tga";
const wchar_t* const kParticleEffect = L"Resources\\Shaders\\Effects\\GeneralParticle.fx";

// The light show: three colour columns indexed by the light's number in its group, and per
// group its intensity, which column gives red, green and blue, and its orbit.
constexpr float kColumns[3][10] = {
    {0.f, 1.f, 0.6f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.8f},     // U
    {0.f, 0.f, 1.f, 1.f, 1.f, 0.f, 1.f, 0.4f, 0.4f, 0.8f},    // V
    {0.6f, 0.f, 0.6f, 1.f, 0.5f, 1.f, 0.f, 0.4f, 0.4f, 1.f}, // W
};
// These values are row indices into kColumns, so their order has to follow the order of its rows.
enum Column
{
    U = 0,
    V = 1,
    W = 2
};
// The colour fields choose a row of kColumns and the light's number in the group chooses the
// entry. Light 2 of group 0 has V, W, U and so gets red 1, green 0.6 and blue 0.6.
struct ShowGroup
{
    float intensity;
    int red, green, blue;  ///< columns
    float rx, px;          ///< orbit in x: radius, phase speed
    float ry, py;          ///< orbit in y
    float z;
};
// The first three groups have equal phase speeds in x and y, so their lights keep to a fixed
// ellipse (a circle of radius 40 for group 0). In the other four the speeds differ, so the figure
// the ten lights form keeps changing shape.
constexpr ShowGroup kShow[vxGSLevelCity::kGroups] = {
    {6.f, V, W, U, 40.f, 0.5f, 40.f, 0.5f, -2.f},   {4.f, V, W, U, 200.f, 0.2f, 100.f, 0.2f, -1.f},
    {5.f, V, W, U, 300.f, 0.1f, 50.f, 0.1f, -2.f},  {4.f, U, W, V, 250.f, 0.6f, 60.f, 0.4f, 0.f},
    {6.f, V, U, U, 400.f, 0.4f, 70.f, -0.2f, -2.f}, {8.f, V, U, W, 350.f, 0.4f, 70.f, -0.6f, -3.f},
    {2.f, W, V, U, 75.f, 0.4f, 200.f, -0.9f, -1.f},
};
constexpr float kShowSpacing = 0.6283184f; ///< 2 pi / 10
constexpr float kShowSpeed = 0.685398f;    ///< show clock per second
constexpr float kShowCentreX = -2300.f;

// Without a generator the low end is returned, so the level can still be built, only without
// variation: every show light then has radius 6.
float Uniform(teRandom* random, float low, float high)
{
    return random ? random->RandFloat(low, high) : low;
}

teMesh* NewMesh(const wchar_t* description)
{
    auto* mesh = new teMesh();
    mesh->LoadMesh(description);
    return mesh;
}

// The world owns the light from here. The returned pointer is only borrowed and must be dropped
// when the world goes, as Unload does with m_lights.
tePointLight* AddPointLight(teWorld* world, float x, float y, float z, float intensity, float radius,
                            const D3DXVECTOR3& colour)
{
    auto* light = new tePointLight();
    light->SetPosition(x, y, z);
    light->SetIntensity(intensity);
    light->SetRadius(radius);
    light->SetColor(colour.x, colour.y, colour.z);
    world->AddEntity(light, ET_LIGHT);
    return light;
}
} // namespace

// A plain pointer that the loader's thread tests and then calls without a lock, so it is to be
// changed only while no loader runs.
vxGSLevelCity::StepHook vxGSLevelCity::s_stepHook = nullptr;

void vxGSLevelCity::SetStepHook(StepHook hook)
{
    s_stepHook = hook;
}

void vxGSLevelCity::Load()
{
    m_world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    m_world->CreatePhysicsWorld();
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
        physics->drag = 0.00015f;
    }
    // Everything from here to the loop over the lights must be reset before StartLoading. The
    // loader writes several of the same members from its own thread, and a later reset could wipe
    // out what it had already made.
    m_status = VX_LEVEL_PLAYING;
    m_showClock = 0.f;
    m_player = nullptr;
    m_camera = nullptr;
    m_secondCamera = nullptr;
    m_winTrigger = nullptr;
    m_loadComplete = false;
    m_sky = false;
    for (tePointLight*& light : m_lights)
        light = nullptr;
    StartLoading(&vxGSLevelCity::Loader);
}

// The thread procedure. Whatever escapes the steps is reported and ends the load; the level then
// plays with what was made.
DWORD vxGSLevelCity::Loader(LPVOID)
{
    vxGSLevelCity& city = Get();
    try
    {
        // Assigned only when Fill returns. If a step throws, the flag keeps the false from Load,
        // which is how a failed load is told from a complete one.
        city.m_loadComplete = city.Fill();
    }
    catch (const std::exception& error)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} the city could not be loaded: %S\n", error.what());
    }
    catch (...)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} the city could not be loaded\n");
    }
    return 0;
}

// The hook is called before the cancel check on purpose: a hook that waits for cancellation
// returns into that check, and the step it was told of does not run. Steps already done are not
// undone; their entities stay in the world until it is unloaded.
bool vxGSLevelCity::Fill()
{
    for (int step = 1; step <= kLoaderSteps; ++step)
    {
        if (s_stepHook)
            s_stepHook(step);
        if (IsLoadingCancelled() || !Step(step))
            return false;
    }
    return true;
}

// Every builder adds to the active world, which is the level world from Load until the loader
// has ended (no state change happens while it runs). False when cancelled during a long step.
bool vxGSLevelCity::Step(int step)
{
    // physics may be null, so the steps that need it test it first. The random generator may be
    // missing too, which Uniform and BuildBuildings allow for.
    teWorld* world = m_world;
    tePhysicsWorld* physics = world->GetPhysicsWorld();
    teRandom* random = teGetSecondRandom();
    switch (step)
    {
    case 1:
        // The new world has no player yet: the city makes its own, at the start of the street.
        m_player = CreatePlayer(kStartX, kStartY);
        vxPlacePlayerBody(m_player, kStartX, kStartY);
        m_camera = CreateLevelCamera();
        vxFollowWithCamera(m_player, m_camera);
        break;
    case 2:
        if (physics)
            physics->CreateLineSegmentsFromFile(kStreetOutline, D3DXVECTOR3(0.f, 0.f, 0.f));
        break;
    case 3: world->LoadMap(std::wstring(kMap)); break;
    case 4:
        // Posts stand 31 apart from x -2450 to 31 * 79 - 2450 = -1, so they line the left half of
        // the street only. With eighty meshes to load this is a long step, hence the cancel check
        // for each post.
        for (int i = 0; i < 80; ++i)
        {
            if (IsLoadingCancelled())
                return false;
            const float x = 31.f * static_cast<float>(i) - 2450.f;
            teMesh* post = NewMesh(kLightPost);
            post->SetPositionX(x, true);
            world->AddEntity(post, ET_GENERAL);
            AddPointLight(world, x, 7.f, -7.f, 2.f, 30.f, D3DXVECTOR3(0.7f, 0.85f, 0.4f));
        }
        break;
    case 5:
    {
        teMesh* backdrop = NewMesh(kBackdrop);
        backdrop->SetRotationY(kPi, true);
        backdrop->SetPositionZ(-2.f, true);
        backdrop->SetPositionY(-30.f, true);
        backdrop->SetPositionX(-2600.f, true);
        backdrop->SetScale(1.f, 1.f, 1.f);
        world->AddEntity(backdrop, ET_GENERAL);
        break;
    }
    case 6:
    {
        // A missing sky has been reported: the city goes on without one.
        m_sky = vxAddNightSky(world);
        break;
    }
    case 7:
    {
        auto* moon = new teDirectionalLight();
        moon->SetPosition(0.f, 200.f, 100.f);
        moon->SetColor(0.2f, 0.2f, 0.4f);
        world->AddEntity(moon, ET_LIGHT);
        CreateGroundEmitter();
        break;
    }
    // BuildBuildings returns nothing, even when it breaks off early. The check at the end of Step
    // turns that into false.
    case 8: BuildBuildings(random); break;
    case 9: BuildLightShow(m_lights); break;
    case 10: BuildBossPlatform(); break;
    case 11:
        for (float x : {2200.f, 2000.f})
        {
            auto* marker = new teMesh();
            marker->LoadMesh(kMarkerDirectory, kMarkerFile);
            marker->SetScale(20.f, 20.f, 20.f);
            marker->SetPosition(x, 0.f, 0.f);
            world->AddEntity(marker, ET_FORDWARDPP);
        }
        break;
    default: break;
    }
    // Asked again after the step, so a cancel that arrives during the last one also counts as not
    // complete, even if everything has been made by then.
    return !IsLoadingCancelled();
}

// Three rows of buildings, each further back, lower and sparser than the one before, each
// building with four lit windows.
void vxGSLevelCity::BuildBuildings(teRandom* random)
{
    // The rows hold 10, 5 and 2 buildings, spaced 400, 4000 / 5 = 800 and 4000 / 2 = 2000 apart,
    // each row starting from x -2000. Their heights a are -50, -70 and -90, their depths b -100,
    // -250 and -400.
    teWorld* world = m_world;
    int count = 10;
    float a = -50.f, b = -100.f, c = 1.f, d = 400.f;
    for (int row = 0; row < 3; ++row)
    {
        float x = -2000.f;
        for (int i = 0; i < count; ++i)
        {
            if (IsLoadingCancelled())
                return;
            // The order of the random draws (kind, four window heights, scale, shift in x) decides
            // the skyline for a given generator state. Adding or moving a draw changes every
            // building after it.
            const uint32_t kind = random ? random->NextUInt32() % 3 : 0;
            teMesh* building = NewMesh(kind == 2 ? kBuilding03 : kBuilding02);
            if (kind == 0)
                building->SetScale(12.f, 10.f, 1.f);
            else if (kind == 1)
                building->SetScale(6.f, 10.f, 6.f);
            else
                building->SetScale(6.f, 10.f, 7.f);
            for (int w = 0; w < 4; ++w)
                AddPointLight(world, x, a + Uniform(random, 0.f, 10.f), b + 20.f, 2.f, 40.f,
                              D3DXVECTOR3(0.4f, 0.5f, 0.7f));
            const float s = Uniform(random, c - 0.2f, 1.6f);
            building->SetPositionX(x + Uniform(random, -100.f, 100.f), true);
            building->SetPositionY(a, false);
            building->SetPositionZ(b, true);
            building->SetScaleY(s, false);
            world->AddEntity(building, ET_GENERAL);
            x += d;
        }
        // Halved before the spacing is worked out from it. After the last row it is 10 / 8 = 1 in
        // whole numbers, so the division never meets 0; a fifth row would need another rule.
        count /= 2;
        a -= 20.f;
        d = 4000.f / static_cast<float>(count);
        b -= 150.f;
        c += 0.2f + Uniform(random, 0.f, 0.8f);
    }
}

void vxGSLevelCity::BuildBossPlatform()
{
    teWorld* world = m_world;
    for (const wchar_t* part : {kBossBuilding, kBossFloor})
    {
        teMesh* mesh = NewMesh(part);
        mesh->SetPosition(kBossX, 0.f, 0.f);
        world->AddEntity(mesh, ET_GENERAL);
    }

    auto* rain = new PlaneEmitter();
    rain->SetTechnique("Blend");
    rain->SetPosition(D3DXVECTOR3(kBossX, 600.f, 0.f));
    rain->Width = 200.f;
    rain->Height = 100.f;
    rain->SetEmissionDuration(0.f);
    rain->SetDirectionVector(D3DXVECTOR3(-0.05f, -1.f, 0.f));
    rain->SetNormal(0.f, 1.f, 0.f);
    rain->SetAngle(0.f, 0.f, 0.f);
    rain->SetAcceleration(0.f, 0.f, 0.f);
    rain->SetSize(0.3f, 0.4f);
    rain->SetScale(0.5f, 2.f, 1.f);
    rain->SetDuration(5.f, 10.f);
    rain->SetSpeed(50.f, 100.f);
    // The byte value 119 becomes about 0.47 on the scale from 0 to 1, and the same grey fills all
    // four colour slots.
    const D3DXCOLOR grey(119.f / 255.f, 119.f / 255.f, 119.f / 255.f, 1.f);
    rain->SetColors(grey, grey, grey, grey);
    rain->Rate = 4000.f;
    rain->GpuBuffer = 1;
    rain->SetTexture(kFlare);
    rain->SetEffect(kParticleEffect);
    rain->Build();
    rain->StartEmitting();
    world->AddEntity(rain, ET_PARTICLESYSTEM);

    // The outline is loaded only when there is a physics world to take it, since the body becomes
    // its owner. If the file gives no polygon, the platform is drawn but has no collision body.
    if (tePhysicsWorld* physics = world->GetPhysicsWorld())
        if (teShapePolygon* outline = LoadCollisionPolygon(kBossOutline))
            vxAddBossPlatformBody(physics, outline, kBossX);

    // The way on to the blue-sphere level: the goal on the platform's summit.
    m_winTrigger = new WinTrigger(&m_status, kGoal, kGoalHalfSize);
    world->AddEntity(m_winTrigger, ET_GENERAL);
}

// Works on the active world rather than m_world because another level calls it too. Light k of
// group g goes to index g * 10 + k, so light 3 of group 2 is number 23; PlaceLightShow relies on
// the same layout. Without a world every entry is set to null instead of being left as it was.
void vxGSLevelCity::BuildLightShow(tePointLight* lights[kShowLights])
{
    teWorld* world = teWorld::GetActive();
    teRandom* random = teGetSecondRandom();
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kGroupLights; ++k)
        {
            lights[g * kGroupLights + k] = nullptr;
            if (!world)
                continue;
            const ShowGroup& group = kShow[g];
            const float radius = 6.f + Uniform(random, 0.f, 24.f);
            lights[g * kGroupLights + k] = AddPointLight(
                world, 50.f, 10.f, 0.f, group.intensity, radius,
                D3DXVECTOR3(kColumns[group.red][k], kColumns[group.green][k], kColumns[group.blue][k]));
        }
}

// Null entries are skipped, so an array filled without a world does no harm. At clock 0 light 0 of
// group 0 stands at (-2300, 40, -2), and light 5, half a turn on, at (-2300, -40, -2). The
// position depends on the clock alone, so no error builds up from frame to frame.
void vxGSLevelCity::PlaceLightShow(tePointLight* const lights[kShowLights], float clock)
{
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kGroupLights; ++k)
            if (tePointLight* light = lights[g * kGroupLights + k])
            {
                const ShowGroup& group = kShow[g];
                const float a = kShowSpacing * static_cast<float>(k);
                light->SetPosition(group.rx * std::sin(a + group.px * clock) + kShowCentreX,
                                   group.ry * std::cos(a + group.py * clock), group.z);
            }
}

void vxGSLevelCity::Resume()
{
    // Player and camera may still be in the making on the other thread. The screen and the
    // controller are therefore set up only by a Resume that comes after loading.
    if (IsLoading())
        return;
    vxResumeScreen(m_camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK | VX_RESUME_SHOW_HUD);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(m_player);
    controller.SetCamera(m_camera);
    controller.SetCamera(m_secondCamera);
}

void vxGSLevelCity::HandleInput()
{
    if (IsLoading())
        return;
    LevelHandleInput();
}

void vxGSLevelCity::Update(float dt)
{
    if (IsLoading())
    {
        // Nothing below may run yet: m_lights is being filled by the loader, and the light show's
        // clock should start with play.
        UpdateLoading(dt);
        return;
    }
    if (m_status == VX_LEVEL_PLAYING)
    {
        // Scaled by dt, so the show keeps its pace at any frame rate. Group 0 turns at 0.5 * 0.685
        // = 0.34 radians a second, about 18 s for a full circle.
        m_showClock += kShowSpeed * dt;
        PlaceLightShow(m_lights, m_showClock);
    }
    else if (m_status == VX_LEVEL_WON)
        teGetGameStateManager()->ChangeState(&vxGSLevelBlueSphere::Get());
}

void vxGSLevelCity::Pause()
{
    // Comes first so that no other thread is making the player or camera while the controller lets
    // go of them.
    StopLoading();
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(nullptr);
    controller.SetPlayer(nullptr);
    if (teFrameTimer* clock = teGetGameCore()->GetFrameTimer())
        clock->ClearResetRequest();
    if (teRenderer* renderer = teGetRenderer())
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->DisableMotionBlur();
}

void vxGSLevelCity::Unload()
{
    // Needed before StateUnloadWorld, which removes the world the loader adds to. The pointers
    // cleared next refer to objects that go with that world.
    StopLoading();
    m_player = nullptr;
    m_winTrigger = nullptr;
    m_camera = nullptr;
    for (tePointLight*& light : m_lights)
        light = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
    FreeLoadingWorld();
}
