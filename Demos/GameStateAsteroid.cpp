/*
 * Sets up a map with three cameras and one moving light, then lets the keys and mouse add arrows
 * and lights to it. Load builds everything in a new active world, and Resume points the renderer
 * at the free camera. HandleInput moves that camera and creates the extra objects, while Update
 * only places the swinging light. The member pointers refer to objects the world owns, so they are
 * null outside a visit and the methods test for that.
 */
#include "Demos/GameStateAsteroid.h"

#include <cmath>

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/VectorArrow.h"
#include "Engine/Scene/World.h"
#include "Engine/Script/StateMachine.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{
const wchar_t* const kRing = L"Resources\\Sound\\Music\\ring.wav";
constexpr float kTwoTo32 = 4294967296.f;
// Dividing a random 32-bit value by this gives 0 to 2, twice the range of kTwoTo32.
constexpr float kTwoTo31 = 2147483648.f;

void RingSound()
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (resources && audio)
        audio->PlaySoundEffect(resources->GetSound(kRing, false, 0));
}
} // namespace

void GameStateAsteroid::Load()
{
    tePhysicsWorld* physics = teDemoPushWorld(true);
    teWorld* world = teWorld::GetActive();
    teRenderer* renderer = teGetRenderer();

    m_topCamera = teDemoCommonCamera();
    if (m_topCamera)
    {
        m_topCamera->SetPositionY(200.f, false);
        // A quarter turn down from a height of 200 makes this camera look straight at the ground.
        m_topCamera->SetRotationX(-1.5707964f, true);
        m_topCamera->Update(0.f);
        if (renderer)
        {
            renderer->SetCamera(m_topCamera);
            renderer->SetWorld(world);
            // One update with zero time runs while the top camera is set, before the other cameras
            // replace it.
            renderer->Update(0.f);
        }
    }
    m_sideCamera = teDemoCommonCamera();
    if (m_sideCamera)
    {
        m_sideCamera->SetRotationY(-1.5707964f, true);
        m_sideCamera->Update(0.f);
        if (renderer)
            renderer->SetCamera(m_sideCamera);
    }
    if (world)
    {
        m_freeCamera = new teBasicCamera(CT_BASIC);
        m_freeCamera->SetAspectRatio(CAR_16_TO_10, 0.f);
        // A thousand times the far plane of the common camera.
        m_freeCamera->SetFarPlane(600000.f);
        m_freeCamera->SetNearPlane(0.001f);
        m_freeCamera->Update(0.f);
        if (renderer)
            renderer->SetCamera(m_freeCamera);
        world->AddCamera(m_freeCamera);

        m_skybox = new teSkybox;
        m_skybox->LoadCubeTexture(L"Resources\\Skyboxes\\LostValley\\lostValley.dds");
        world->AddSkybox(m_skybox);
    }
    // The result is dropped: this requests the sound with the same arguments as RingSound, ahead
    // of the first key press.
    if (ResourceManager* resources = teGetResourceManager())
        resources->GetSound(kRing, false, 0);
    if (physics)
        physics->gravity = D3DXVECTOR2(0.f, -20.f);
    if (!world)
        return;
    world->LoadMap(std::string("Resources\\Levels\\orveks_test\\orveks_test.xml"));
    // No position is given here, as the first Update sets it. Without a world the pointer stays
    // null and Update does nothing.
    m_swingingLight = new tePointLight;
    m_swingingLight->SetColorBytes(255, 0, 0);
    m_swingingLight->SetRadius(2.6f);
    m_swingingLight->SetIntensity(2.f);
    world->AddEntity(m_swingingLight, ET_LIGHT);
}

void GameStateAsteroid::Resume()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    renderer->SetCamera(m_topCamera);
    // The last camera set is the one in use, so the free camera must follow the top camera.
    renderer->SetCamera(m_freeCamera);
    renderer->SetWorld(teWorld::GetActive());
}

void GameStateAsteroid::Update(float)
{
    if (!m_swingingLight)
        return;
    const double t = teDemoRunTime();
    // z swings between -14 and 2, once in about 9 seconds (2 pi / 0.7). The position follows from
    // the run time and not from summed frame times, so it does not depend on the frame rate.
    m_swingingLight->SetPosition(-5.f, 2.f, static_cast<float>(std::sin(0.7 * t) * 8.0 - 6.0));
}

void GameStateAsteroid::FanArrows()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    for (int i = 0; i < kArrowsPerFan; ++i)
    {
        // The four draws are separate statements because C++ leaves the evaluation order of
        // function arguments open; this way each value always comes from the same place in the
        // random sequence.
        const uint32_t a = vxNextRandom();
        const uint32_t b = vxNextRandom();
        const uint32_t c = vxNextRandom();
        const uint32_t d = vxNextRandom();
        // The end point has x from 90 to 110 and z from -10 to 10.
        const D3DXVECTOR3 end(90.f + static_cast<float>(d) * 20.f / kTwoTo32, 0.f,
                              -10.f + static_cast<float>(c) * 20.f / kTwoTo32);
        // The remainders keep the last two arguments in the ranges 1 to 8 and 2 to 16.
        auto* arrow = new teVectorArrow(0.3f, D3DXVECTOR3(0.f, 0.f, 0.f), end, static_cast<float>(b % 8 + 1),
                                        static_cast<int>(a % 15 + 2));
        // Steps of pi / 20, or 9 degrees, spread the arrows over a half turn: the first at -90
        // degrees, the eleventh at 0, the last at 81.
        arrow->SetRotationX(i * 0.15707964f - 1.5707964f, false);
        world->AddEntity(arrow, ET_GENERAL);
    }
}

void GameStateAsteroid::DropLight()
{
    teWorld* world = teWorld::GetActive();
    if (!world || !m_freeCamera)
        return;
    auto* light = new tePointLight;
    const uint32_t u1 = vxNextRandom();
    const uint32_t u2 = vxNextRandom();
    const uint32_t u3 = vxNextRandom();
    light->SetColorBytes(static_cast<int>(u3 % 256), static_cast<int>(u2 % 256), static_cast<int>(u1 % 256));
    // Radius and intensity each lie between 1 and 3.
    light->SetRadius(1.f + static_cast<float>(vxNextRandom()) / kTwoTo31);
    light->SetIntensity(1.f + static_cast<float>(vxNextRandom()) / kTwoTo31);
    // The position is copied, so the light stays where it was dropped when the camera moves on.
    const D3DXVECTOR3 at = *m_freeCamera->GetPosition();
    light->SetPosition(at.x, at.y, at.z);
    world->AddEntity(light, ET_LIGHT);
}

void GameStateAsteroid::HandleInput()
{
    // K reloads the scripts of the live state machines (this demo runs none of its own).
    if (teDemoPressed(TEK_K))
        teReloadStateMachineScripts();
    if (teDemoHeld(TEK_ESCAPE))
        teDemoPop();
    teDemoFlyKeys(m_freeCamera, 3.f);
    // Each key is tested by itself, so two going down in the same frame ring twice.
    for (int key : {TEK_DOWN, TEK_RIGHT, TEK_LEFT})
        if (teDemoPressed(key))
            RingSound();
    if (teDemoPressed(TEK_SPACE))
        FanArrows();
    if (teDemoMousePressed(0))
        DropLight();
    teDemoMouseLook(m_freeCamera, teDemoDeadZone);
}

void GameStateAsteroid::Unload()
{
    // Nothing is deleted here: the world frees these objects, and the null pointers keep later
    // calls from touching them.
    m_skybox = nullptr;
    m_topCamera = m_sideCamera = m_freeCamera = nullptr;
    m_swingingLight = nullptr;
    StateUnloadWorld();
}
