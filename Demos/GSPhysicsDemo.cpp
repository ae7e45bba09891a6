/*
 * Builds a small water level that the game's own controller and HUD operate, and tears it down
 * again. Load fills a new active world and resets the status, Resume lends the camera to the
 * shared controller, and Pause takes it back. In each frame HandleInput lets the controller act
 * before a crate may be dropped, and Update copies player values to the HUD. The world owns the
 * camera and the crates, so Unload detaches the camera from the controller before the world goes.
 */
#include "Demos/GSPhysicsDemo.h"

#include "Demos/DemoCommon.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/MainMenu.h"

namespace
{
// Dividing a random 32-bit value by this gives a fraction from 0 to 1: 0x80000000 becomes 0.5. The
// largest values round up to 2^32 as floats, so 1 itself can occur.
constexpr float kTwoTo32 = 4294967296.f;

void ClearFrameReset()
{
    GameCore* core = teGetGameCore();
    if (teFrameTimer* clock = core ? core->GetFrameTimer() : nullptr)
        clock->ClearResetRequest();
}

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}
} // namespace

// The push comes first because GetActive below must return the new world. The zero gravity passed
// here is replaced at the end of the method.
void vxGSPhysicsDemo::Load()
{
    // Unlike the engine's demonstrations, this one is played with the game's HUD.
    tePhysicsWorld* physics = teDemoPushWorld(true, 0.f, 0.f, true);
    m_player = nullptr;
    m_spare = 0;
    m_ownCamera = CreateLevelCamera();
    if (m_ownCamera)
        m_ownCamera->SetPosition(0.f, 2.f, 20.f);
    teWorld* world = teWorld::GetActive();
    if (world)
    {
        auto* sky = new teSkybox;
        sky->LoadCubeTexture(L"Resources\\Skyboxes\\LostValley\\lostValley.dds");
        world->AddSkybox(sky);
        auto* water = new teWater(0.34f, 0.18f, 0.25f, 0.4f, 1.06f, 0xFF466CAEu);
        water->SetScale(50.f, 50.f, 50.f);
        // The matrix is rebuilt after SetScale so that it includes the new scale.
        water->UpdateWorldMatrix();
        world->AddEntity(water, ET_GENERAL);
        auto* sun = new teDirectionalLight;
        sun->SetPosition(0.f, 200.f, 100.f);
        sun->SetAim(0.f, 0.f, 0.f);
        sun->SetColor(1.f, 1.f, 1.f);
        world->AddEntity(sun, ET_LIGHT);
    }
    ResetHUDForLevel(120.f);
    // Any value but 4 keeps Update from leaving. It is set on every Load because the same object
    // serves every visit.
    m_status = 2;
    if (physics)
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.00015f;
        physics->EnableWater(kWaterLevel, kWaterDensity);
    }
}

void vxGSPhysicsDemo::Init()
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (!resources || !audio)
        return;
    audio->PlayMusic(resources->GetSound(L"Resources/Sound/Music/bloodyTears.mp3", true, 0));
    // Restarting after PlayMusic makes the track begin at its start even if it was already
    // playing.
    audio->RestartMusic();
}

void vxGSPhysicsDemo::Resume()
{
    ClearFrameReset();
    StateResumeCamera(m_ownCamera);
    if (teRenderer* renderer = teGetRenderer())
        renderer->EnableDeferredShading();
    if (teScreenViewport* viewport = Viewport())
        viewport->DisableMotionBlur();
    if (vxHUD* hud = vxGetHUD())
        hud->Unfreeze();
    vxGameplayController& controller = vxGameplayController::GetInstance();
    // The controller is shared and outlives this state, so it is given this state's pointers only
    // here and loses them in Pause. The player is null, which leaves the camera as the thing to
    // steer.
    controller.SetPlayer(m_player);
    controller.SetCamera(m_ownCamera);
    controller.SetFreeCamera(true);
}

void vxGSPhysicsDemo::Pause()
{
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetCamera(nullptr);
    controller.SetPlayer(nullptr);
    if (vxHUD* hud = vxGetHUD())
        hud->Freeze();
    ClearFrameReset();
    if (teScreenViewport* viewport = Viewport())
        viewport->DisableMotionBlur();
}

void vxGSPhysicsDemo::HandleInput()
{
    vxGameplayController::GetInstance().HandleInput();
    // Pressed is true only in the frame the key goes down, so holding the key drops one crate.
    if (teDemoPressed(TEK_1))
        DropCrate();
}

void vxGSPhysicsDemo::DropCrate()
{
    teWorld* world = teWorld::GetActive();
    teMesh* crate = vxLoadMesh(L"Resources\\Meshes\\Crate\\tarmac.xml");
    // The mesh is loaded before the world is tested, so without a world it must be freed here.
    // Deleting null is harmless when the load failed.
    if (!world || !crate)
    {
        delete crate;
        return;
    }
    // Each axis gets its own scale from 1 to 2; a fraction of 0.5 gives 1.5.
    const float sx = 1.f + static_cast<float>(vxNextRandom()) / kTwoTo32;
    const float sy = 1.f + static_cast<float>(vxNextRandom()) / kTwoTo32;
    const float sz = 1.f + static_cast<float>(vxNextRandom()) / kTwoTo32;
    crate->SetScale(sx, sy, sz);
    vxBodySpec spec;
    spec.density = 10.f;
    // The literal is unsigned because bit 31 is the sign bit of an int.
    spec.mask = 1u << 31;
    // x lies between -5 and 5, and the crate starts 10 above the water level.
    spec.position = D3DXVECTOR3(-5.f + 10.f * static_cast<float>(vxNextRandom()) / kTwoTo32, 10.f, 0.f);
    spec.restitution = 0.2f;
    spec.group = 31;
    spec.friction = 0.6f;
    // The shape takes half the mesh scale, 0.75 for a scale of 1.5, so body and picture grow
    // together. sz is left out because the physics is two-dimensional.
    vxAddBody(crate, vxBoxShape(sx / 2.f, sy / 2.f), spec);
    world->AddEntity(crate, ET_GENERAL);
}

void vxGSPhysicsDemo::Update(float)
{
    if (m_status == 4)
        if (GameStateManager* states = teGetGameStateManager())
            states->ChangeState(&vxGSMainMenu::Get());
    if (!m_player)
        return;
    vxHUD* hud = vxGetHUD();
    // The static cast relies on CT_LIFE being used only for life components; a null result stays
    // null and is tested below.
    auto* life = static_cast<teLifeComponent*>(m_player->GetComponent(CT_LIFE));
    // Gives null for an entity that is not a tePlayer; health is then still shown, but no score.
    auto* player = dynamic_cast<tePlayer*>(m_player);
    if (hud && life)
        hud->SetHealth(life->GetHealth());
    if (hud && player)
        hud->SetScore(tePlayer::GetStats().GetScore());
}

void vxGSPhysicsDemo::Unload()
{
    vxGameplayController& controller = vxGameplayController::GetInstance();
    // The controller is cleared only if it still holds this camera, so a camera set by another
    // state is kept. This must precede StateUnloadWorld, which would leave the controller with a
    // dangling pointer.
    if (controller.GetCamera() == m_ownCamera)
        controller.SetCamera(nullptr);
    m_ownCamera = nullptr;
    StateUnloadWorld();
}
