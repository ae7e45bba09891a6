/*
 * Runs a deferred shading scene full of moving point lights under a sky that plays a video. Load
 * creates the world, its meshes and lights and the video, and Resume and Pause switch deferred
 * shading on and off. HandleInput changes the sun angle and the camera, and Update turns that
 * angle and two running clocks into light positions and colours. The world owns the scene objects,
 * but the state owns the video, whose texture the sky uses, so the video must outlive the world.
 */
#include "Demos/GameStateDeferredTest.h"

#include <cmath>

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/Video.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/World.h"
#include "Engine/Script/LuaScript.h"

namespace
{
// Kept for the whole run of the program.
float g_fastClock = 0.f;
float g_ringClock = 0.f;
// These remember what the shoulder buttons last switched on. Turning one on clears the flag of the
// other, so the next press of the other button turns its view on, not off.
bool g_showGBuffer = false;
bool g_showLightBuffer = false;

// Three columns of ten colour values, indexed by a light's place in its ring. A ring names which
// column feeds red, green and blue: the first ring uses P, R, Q, so its light 3 gets (1, 1, 0),
// yellow.
const float kP[10] = {0, 0, 1, 1, 1, 0, 1, 0.4f, 0.4f, 0.8f};
const float kQ[10] = {0, 1, 0.6f, 0, 0, 0, 0, 1, 0, 0.8f};
const float kR[10] = {0.6f, 0, 0.6f, 1, 0.5f, 1, 0, 0.4f, 0.4f, 1};

// With sy equal to sz the lights follow a fixed ellipse. Different speeds make the two phases
// drift apart, so the ring changes shape, and a negative speed runs that phase backwards.
struct Ring
{
    float radius, intensity;
    int colour[3]; // 0 = P, 1 = Q, 2 = R
    float x, ay, az, sy, sz; // x; y = ay cos(phi + sy c); z = az sin(phi + sz c)
};
// One row per ring, radius before intensity. If kRings grows past the rows given, the new rows are
// all zero and their lights have no radius.
const Ring kRingTable[GameStateDeferredTest::kRings] = {
    {12, 6, {0, 2, 1}, 43, 140, 40, 0.5f, 0.5f},   {10, 4, {0, 2, 1}, 42, 400, 200, 0.2f, 0.2f},
    {18, 5, {0, 2, 1}, 42, 300, 500, 0.1f, 0.1f},  {16, 4, {1, 2, 0}, 45, 350, 300, 0.4f, 0.6f},
    {12, 6, {0, 1, 1}, 45, 350, 300, -0.2f, 0.4f}, {20, 8, {0, 1, 2}, 45, 450, 400, -0.6f, 0.4f},
    {14, 2, {2, 0, 1}, 45, 400, 75, -0.9f, 0.4f},
};

float Column(int which, int k)
{
    return which == 0 ? kP[k] : which == 1 ? kQ[k] : kR[k];
}

// Entries 4 to 6 repeat entries 1 to 3, and Load shifts exactly those indices to make a second
// copy of the area. Inserting or reordering names means adjusting that test too.
const wchar_t* const kSceneMeshes[] = {L"background.x", L"area_01_bg.x", L"area_01_floor.x", L"area_01_obj.x",
                                       L"area_01_bg.x", L"area_01_floor.x", L"area_01_obj.x", L"area_03_bg.x",
                                       L"area_03_fc.x", L"area_03_obj.x", L"area_04_bg.x", L"area_05_bg.x",
                                       L"area_05_fc.x", L"area_06_bg.x", L"area_06_fc.x", L"area_07_fc.x",
                                       L"area_08_obj.x", L"area_08_fc.x"};

// The returned pointer is for later changes only; the light belongs to the world, and Unload
// forgets it without deleting it.
tePointLight* AddLight(teWorld* world, const D3DXVECTOR3& at, float intensity, float radius, const D3DXVECTOR3& colour)
{
    auto* light = new tePointLight;
    light->SetPosition(at.x, at.y, at.z);
    light->SetIntensity(intensity);
    light->SetRadius(radius);
    light->SetColor(colour.x, colour.y, colour.z);
    world->AddEntity(light, ET_LIGHT);
    return light;
}

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}
} // namespace

float GameStateDeferredTest::RingClock()
{
    return g_ringClock;
}

GameStateDeferredTest::~GameStateDeferredTest()
{
    // Covers a video still open when the state object itself is destroyed; after Unload the
    // pointer is null and this does nothing.
    delete m_video;
}

// Indices out of range give null, as does a valid index after Unload.
tePointLight* GameStateDeferredTest::GetRingLight(int ring, int k) const
{
    return (ring >= 0 && ring < kRings && k >= 0 && k < kRingLights) ? m_rings[ring][k] : nullptr;
}

void GameStateDeferredTest::PlaceSun()
{
    // The sun circles the origin at radius 50 in the xy plane, an eighth of a turn behind
    // m_sunAngle. Angle 0 gives about (35.4, -35.4, 0). The marker takes the same point, so it
    // shows where the light stands.
    const float a = m_sunAngle - 0.7853982f;
    const D3DXVECTOR3 at(50.f * std::cos(a), 50.f * std::sin(a), 0.f);
    if (m_sun)
        m_sun->SetPosition(at.x, at.y, at.z);
    if (m_sunMarker)
        m_sunMarker->SetPosition(at.x, at.y, at.z);
}

void GameStateDeferredTest::Load()
{
    tePhysicsWorld* physics = teDemoPushWorld(true);
    teWorld* world = teWorld::GetActive();
    // Counts script runs per visit, and is reset even when there is no world.
    m_scriptRuns = 0;
    if (!world)
        return;
    m_ownCamera = new teBasicCamera(CT_BASIC);
    m_ownCamera->SetAspectRatio(CAR_16_TO_9, 0.f);
    m_ownCamera->SetNearPlane(1.f);
    m_ownCamera->SetFarPlane(600.f);
    m_ownCamera->SetPositionX(-100.f, false);
    m_ownCamera->SetRotationY(1.5707964f, false);
    m_ownCamera->Update(0.f);
    world->AddCamera(m_ownCamera);
    teRenderer* renderer = teGetRenderer();
    if (renderer)
    {
        renderer->SetCamera(m_ownCamera);
        renderer->SetWorld(world);
        renderer->Update(0.f);
    }

    auto* water = new teWater(0.34f, 0.18f, 1.f, 0.3f, 6.08f, 0xFF14C864u);
    water->SetPositionY(-0.2f, false);
    water->SetScale(1000.f, 1000.f, 1000.f);
    water->UpdateWorldMatrix();
    world->AddEntity(water, ET_GENERAL);

    for (size_t i = 0; i < sizeof(kSceneMeshes) / sizeof(kSceneMeshes[0]); ++i)
    {
        auto* mesh = new teMesh;
        mesh->LoadMesh(L"Resources\\Meshes\\Plataform_Test\\", kSceneMeshes[i]);
        // Moves the second copy of the first area 200 along z, clear of the first.
        if (i >= 4 && i <= 6)
            mesh->SetPositionZ(-200.f, false);
        world->AddEntity(mesh, ET_GENERAL);
    }

    // Frees a video left by an earlier Load that no Unload followed.
    delete m_video;
    m_video = new teVideo;
    if (m_video->Open("Resources\\Videos\\drovik.avi", true))
        m_video->Play();
    auto* sky = new teSkybox;
    // The sky is built on the video's own texture, so m_video has to exist first and is not to be
    // replaced while this sky is in use.
    sky->MakeCubeFromTexture(m_video->GetTexture());
    world->AddSkybox(sky);

    m_sunAngle = 0.f;
    m_sun = new teDirectionalLight;
    m_sun->SetColor(1.f, 1.f, 1.f);
    m_sunMarker = new teMesh;
    m_sunMarker->LoadMesh(L"Resources\\Meshes\\Tools\\Orient\\", L"orient.x");
    m_sunMarker->SetScale(20.f, 20.f, 20.f);
    // Called before the two are added, so both enter the world already in place.
    PlaceSun();
    world->AddEntity(m_sun, ET_LIGHT);
    world->AddEntity(m_sunMarker, ET_FORDWARDPP);

    AddLight(world, {-105.f, 19.f, 50.f}, 4.f, 100.f, {1.f, 1.f, 1.f});
    AddLight(world, {-160.f, 13.f, 0.f}, 4.f, 100.f, {0.4f, 0.5f, 0.7f});
    // The eye position is copied; afterwards Update keeps this light at the camera's height and
    // depth.
    const D3DXVECTOR3 eye = *m_ownCamera->GetPosition();
    m_cameraLight = AddLight(world, {-15.f, eye.y, eye.z}, 3.f, 30.f, {0.8f, 0.6f, 0.6f});
    m_pulsingLight = AddLight(world, {-3.f, 2.f, 0.f}, 0.f, 30.f, {0.8f, 0.f, 0.6f});

    for (int ring = 0; ring < kRings; ++ring)
    {
        const Ring& r = kRingTable[ring];
        for (int k = 0; k < kRingLights; ++k)
        {
            const D3DXVECTOR3 colour(Column(r.colour[0], k), Column(r.colour[1], k), Column(r.colour[2], k));
            // All lights of a ring start at one point, and the first Update spreads them out.
            m_rings[ring][k] = AddLight(world, ring == 0 ? D3DXVECTOR3(50.f, 10.f, 0.f) : D3DXVECTOR3(5.f, 10.f, 0.f),
                                        r.intensity, r.radius, colour);
        }
    }
    if (physics)
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
}

void GameStateDeferredTest::Resume()
{
    StateResumeCamera(m_ownCamera);
    if (teRenderer* renderer = teGetRenderer())
        renderer->EnableDeferredShading();
}

void GameStateDeferredTest::Pause()
{
    // Undoes Resume, so deferred shading does not stay on for whatever runs next.
    if (teRenderer* renderer = teGetRenderer())
        renderer->DisableDeferredShading();
}

void GameStateDeferredTest::Update(float dt)
{
    // Ten radians per second, so the pulse repeats about every 0.63 seconds.
    g_fastClock += 10.f * dt;
    // A quarter of pi per second: a speed factor of 1 in the ring table means one turn in 8
    // seconds, 0.5 one in 16.
    g_ringClock += 0.785398f * dt;
    PlaceSun();
    if (m_sun)
    {
        m_sun->SetAim(0.f, 0.f, 0.f);
        const float b = 1.f - m_sunAngle;
        // The absolute values keep the colour from going negative. At angle 0, b is 1 and the
        // colour is about (0.84, 0.54, 0.42).
        m_sun->SetColor(std::fabs(std::sin(b)), std::fabs(std::cos(b)), 0.5f * std::fabs(std::sin(b)));
    }
    if (m_pulsingLight)
        m_pulsingLight->SetColor(0.8f + 0.2f * std::sin(g_fastClock), 0.f, 0.6f + 0.2f * std::cos(g_fastClock));
    teRenderer* renderer = teGetRenderer();
    if (m_cameraLight && renderer && renderer->GetCurrentCamera())
    {
        // Taken from the renderer's camera and not m_ownCamera, so the light follows whichever
        // camera is in use.
        const D3DXVECTOR3 eye = *renderer->GetCurrentCamera()->GetPosition();
        m_cameraLight->SetPosition(8.f, eye.y, eye.z);
    }
    const float c = g_ringClock;
    for (int ring = 0; ring < kRings; ++ring)
    {
        const Ring& r = kRingTable[ring];
        for (int k = 0; k < kRingLights; ++k)
            if (tePointLight* light = m_rings[ring][k])
            {
                // The lights stand 36 degrees apart. In the first ring at clock 0, light 0 is at
                // (43, 140, 0) and light 5 opposite it at about (43, -140, 0).
                const float phi = 0.6283184f * k;
                light->SetPosition(r.x, r.ay * std::cos(phi + r.sy * c), r.az * std::sin(phi + r.sz * c));
            }
    }
    if (m_video)
        m_video->Update();
}

void GameStateDeferredTest::AddFountain()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    auto* fountain = new SphereEmitter;
    fountain->SetTexture(L"flare.tga");
    fountain->GpuBuffer = 1;
    fountain->SetEffect(L"Resources\\Shaders\\Effects\\Particles.fx");
    fountain->SetColors(D3DXCOLOR(0, 1, 1, 1), D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 1, 0, 0), D3DXCOLOR(0, 0, 1, 0));
    fountain->SetPosition(0.f, 7.5f, 0.f);
    fountain->Rate = 4.f;
    fountain->SetDuration(3.f, 3.5f);
    fountain->SetEmissionDuration(0.f);
    fountain->MaxNumber = 64;
    fountain->SetParticlesLeft(64);
    fountain->SetDirection(1.f, 0.f, 0.f);
    fountain->SetSpeed(10.f, 30.f);
    fountain->SetAngle(3.1415927f, 3.1415927f, 3.1415927f);
    fountain->SetAcceleration(0.f, 0.f, 0.f);
    fountain->SetSize(3.f, 4.f);
    fountain->LightMode = true;
    // Build comes after all the settings and before StartEmitting, so the emitter is set up from
    // the final values. Each call makes a separate fountain.
    fountain->Build();
    fountain->StartEmitting();
    world->AddEntity(fountain, ET_PARTICLESYSTEM);
}

void GameStateDeferredTest::HandleInput()
{
    // This method gets no time argument, so the rates below are scaled by the frame's own time.
    const float dt = teDemoFrameTime();
    if (teDemoHeld(TEK_N))
    {
        // One host per frame, closed as soon as its script has run: what the script makes belongs
        // to the world, the host to nobody once the frame is over.
        teLuaScript script;
        script.LoadAndRun("Resources\\LUAScript\\lightData.lua");
        script.Close();
        // Counts every attempt, since the result of LoadAndRun is not looked at. Holding N adds
        // one per frame.
        ++m_scriptRuns;
    }
    // Half a turn per second, about 3 degrees a frame at 60 frames per second. The same two arrow
    // keys also move the sun further down.
    if (m_ownCamera && teDemoHeld(TEK_RIGHT))
        m_ownCamera->SetRotationZ(-3.1415927f * dt, false);
    if (m_ownCamera && teDemoHeld(TEK_LEFT))
        m_ownCamera->SetRotationZ(3.1415927f * dt, false);
    if (teDemoHeld(TEK_ESCAPE))
        teDemoPop();
    InputManager* input = teGetInputManager();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    if (pad && pad->IsConnected() && m_ownCamera)
    {
        const D3DXVECTOR3 left = *pad->GetLeftStick();
        m_ownCamera->StrafeRight(75.f * left.x * dt);
        m_ownCamera->MoveForward(75.f * left.y * dt);
        const D3DXVECTOR3 right = *pad->GetRightStick();
        m_ownCamera->SetRotationY(2.5f * right.x * dt, false);
        m_ownCamera->SetRotationX(-2.5f * right.y * dt, false);
        // Swings the eye along a quarter circle of radius 100. A released trigger (0) gives 3 pi /
        // 2 and no offset; a value of 1 gives 2 pi and the offset (100, 0, 100).
        const float e = 1.5707964f * pad->GetRightTrigger() + 4.712389f;
        m_ownCamera->SetEyeOffset((std::sin(e) + 1.f) * 100.f, 0.f, 100.f * std::cos(e));
        if (pad->IsButtonPressed(TEX_A))
            pad->Vibrate(0.5f, 50.f, 50.f);
        teScreenViewport* viewport = Viewport();
        if (viewport && pad->IsButtonPressed(TEX_LEFT_SHOULDER))
        {
            g_showGBuffer = !g_showGBuffer;
            viewport->SetShowGBuffer(g_showGBuffer);
            // Only the flag of the other view is cleared; the viewport gets no second call from
            // here.
            if (g_showGBuffer)
                g_showLightBuffer = false;
        }
        if (viewport && pad->IsButtonPressed(TEX_RIGHT_SHOULDER))
        {
            g_showLightBuffer = !g_showLightBuffer;
            viewport->SetShowLightBuffer(g_showLightBuffer);
            if (g_showLightBuffer)
                g_showGBuffer = false;
        }
    }
    teDemoFlyKeys(m_ownCamera, 75.f);
    if (teDemoHeld(TEK_LEFT))
        m_sunAngle -= 0.35f * dt;
    if (teDemoHeld(TEK_RIGHT))
        m_sunAngle += 0.35f * dt;
    if (teDemoPressed(TEK_P))
        AddFountain();
    m_mouseDX = teDemoMouseDX();
    m_mouseDY = teDemoMouseDY();
    teDemoMouseLook(m_ownCamera, teDemoDeadZone);
}

void GameStateDeferredTest::Unload()
{
    if (m_video)
        m_video->Stop();
    // The world goes while the video still exists, because its sky uses the video's texture; only
    // then is the video deleted.
    StateUnloadWorld();
    delete m_video;
    m_video = nullptr;
    m_ownCamera = nullptr;
    m_sun = nullptr;
    m_sunMarker = nullptr;
    m_cameraLight = m_pulsingLight = nullptr;
    for (auto& ring : m_rings)
        for (tePointLight*& light : ring)
            light = nullptr;
}
