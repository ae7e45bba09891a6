/*
 * Builds and runs the corridor test levels on a scene record that the calling state passes in.
 * Loading pushes a world and a GUI container, fills the record with the player and two cameras,
 * then sets the HUD and physics values. The first camera follows the player through a component;
 * the second, which the controller is given, copies the first one's position on each playing
 * update. The world must be active before the map, light and physics steps, since they look it up
 * themselves.
 */
#include "Vexil/States/TestLevelSlots.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"

void vxAimPlayerWeapon(Entity* player, bool* padAim)
{
    if (!player)
        return;
    InputManager* input = teGetInputManager();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    *padAim = pad && pad->IsConnected();
    // The aim function is picked from the pad's state at this call, so a pad plugged in later
    // makes no difference here until the next call.
    if (teAction* action = teGetAction(player))
        action->ShootWhat("PlayerProjectile", *padAim ? &teAimWithPad : &teAimAtMouse);
}

void vxPlayPerfectLoop(bool restart)
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    teSound* music = resources ? resources->GetSound(L"Resources\\Sound\\Music\\Perfect.ogg", true, 0) : nullptr;
    if (!music || !audio)
        return;
    // The loop points are in milliseconds and -1 repeats without end: the first 26.48 s play once
    // as a lead-in, then the stretch of 132418 - 26480 = 105938 ms, about 106 s, repeats.
    music->SetLoop(26480, 132418, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    audio->PlayMusic(music);
    if (restart)
        audio->RestartMusic();
}

void TestLevelInitialize(vxTestLevelScene& scene)
{
    vxAimPlayerWeapon(scene.player, &scene.padAim);
    // The track is started here as well: PlayMusic alone would leave it paused for good.
    vxPlayPerfectLoop(true);
}

void TestLevelResume(vxTestLevelScene& scene)
{
    vxResumeScreen(scene.camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK | VX_RESUME_SHOW_HUD);
    vxGameplayController& controller = vxGameplayController::GetInstance();
    controller.SetPlayer(scene.player);
    controller.SetCamera(scene.camera);
    // Order matters: the later call leaves the controller with the second camera, while the
    // renderer was given the first.
    controller.SetCamera(scene.secondCamera);
}

void TestLevelFollowCamera(vxTestLevelScene& scene)
{
    if (vxGameplayController::GetInstance().IsEditorActive() || !scene.camera || !scene.secondCamera)
        return;
    // Only the position is copied. With the editor active this is skipped, as it would overwrite a
    // move made to the second camera.
    scene.secondCamera->SetPosition(*scene.camera->GetPosition());
}

void TestLevelUpdate(vxTestLevelScene& scene, float)
{
    if (scene.status == VX_LEVEL_PLAYING)
        TestLevelFollowCamera(scene);
    // Outside the status test, so the HUD still gets the player's values when the level is not
    // playing.
    vxCopyToHUD(scene.player);
}

void vxTestLevelBeginLoad(vxTestLevelScene& scene, teWorld** world)
{
    *world = new teWorld();
    GameCore* core = teGetGameCore();
    core->PushWorld(*world);
    core->PushGuiContainer();
    (*world)->CreatePhysicsWorld();
    scene.status = VX_LEVEL_PLAYING;
}

void vxTestLevelEndLoad()
{
    ResetHUDForLevel(120.f);
    if (teWorld* world = teWorld::GetActive())
        if (tePhysicsWorld* physics = world->GetPhysicsWorld())
        {
            physics->gravity = D3DXVECTOR2(0.f, -20.f);
            physics->drag = 0.00015f;
        }
}

void vxLoadCorridor()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    world->LoadMap(std::wstring(L"Resources\\Levels\\zizizid\\zizizid.xml"));
    if (tePhysicsWorld* physics = world->GetPhysicsWorld())
        physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);
    // The map's scripts cannot make lights, and the lit frame shows nothing that no light
    // reaches: a pale light from above and in front lets the player see the floor and its posts.
    auto* light = new teDirectionalLight();
    light->SetPosition(0.f, 200.f, 120.f);
    light->SetColor(0.9f, 0.95f, 1.1f);
    world->AddEntity(light, ET_LIGHT);
}

void vxPlacePlayerBody(Entity* player, float x, float y)
{
    auto* physics = player ? static_cast<tePhysicsComponent*>(player->GetComponent(CT_PHYSICS)) : nullptr;
    if (teRigidBody* body = physics ? physics->GetBody() : nullptr)
    {
        body->SetPosition(D3DXVECTOR2(x, y));
        // SetPosition alone is not relied on for this field: both are written so that they agree
        // at once.
        body->position.x = x;
        body->position.y = y;
    }
}

void vxFollowWithCamera(Entity* player, teBasicCamera* camera)
{
    if (!player || !camera)
        return;
    // The component attaches itself to the player, which owns it from here.
    auto* follow = new teCameraComponent(player);
    follow->SetCamera(camera);
}

teBasicCamera* vxCreateSecondCamera(teBasicCamera* camera)
{
    teBasicCamera* second = CreateLevelCamera();
    // Without a first camera the new one stays where CreateLevelCamera put it.
    if (second && camera)
        second->SetPosition(*camera->GetPosition());
    return second;
}

void BuildTestLevel(vxTestLevelScene& scene)
{
    // Nothing has put a player into the fresh world yet: the level makes its own.
    scene.player = GetPlayerEntity();
    if (!scene.player)
        scene.player = CreatePlayer(-2450.f, 10.f);
    // A player made above already starts at this point; the call matters for one found in the
    // world, which may stand elsewhere.
    vxPlacePlayerBody(scene.player, -2450.f, 10.f);
    scene.camera = CreateLevelCamera();
    vxFollowWithCamera(scene.player, scene.camera);
    vxLoadCorridor();
    // Needs scene.camera to be set, and takes its position now instead of waiting for the first
    // update.
    scene.secondCamera = vxCreateSecondCamera(scene.camera);
}
