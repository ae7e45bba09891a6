/*
 * Gives the levels one shared way to pause, resume, fade out and fill their worlds. The
 * controller, the level kit and parts of the HUD are reached through the function pointers of
 * vxGetRoadLinks, each tested before use, so a level still runs when a link is not set.
 * vxResumeLevel and vxLevelPause are counterparts built on vxResumeScreen and vxPauseScreen, which
 * a level can also use alone. vxStepLevelStatus drives the end of a level from a status, a fade
 * value and a started flag that the caller keeps between frames.
 */
#include "Vexil/States/LevelCommon.h"

#include <algorithm>

#include "Engine/Core/Timer.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/HUD.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
constexpr int kGeneral = 1;

/// Places the body of the entity (integrator position and position copy).
void PlaceBody(Entity* entity, float x, float y)
{
    // Ends up null when the entity, its physics component or the body is missing, and then nothing
    // is placed. The cast is unchecked and relies on CT_PHYSICS being used for tePhysicsComponent
    // alone.
    auto* physics = entity ? static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS)) : nullptr;
    if (teRigidBody* body = physics ? physics->GetBody() : nullptr)
    {
        // Both positions must agree, or readers of the copy would see the old place. The z of the
        // copy is kept.
        body->SetPosition(D3DXVECTOR2(x, y));
        body->position.x = x;
        body->position.y = y;
    }
}
} // namespace

void vxLevelPause()
{
    // The controller lets go before the screen is paused. Hiding the HUD is done here and not in
    // vxPauseScreen, so a level that wants it frozen but visible can call that one alone.
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.controllerSetCamera)
        links.controllerSetCamera(nullptr);
    if (links.controllerSetPlayer)
        links.controllerSetPlayer(nullptr);
    vxPauseScreen();
    if (vxHUD* hud = vxGetHUD())
        hud->Hide();
}

void vxPauseScreen()
{
    if (vxHUD* hud = vxGetHUD())
        hud->Freeze();
    // Withdraws a reset that vxResumeScreen may have asked for and that is still pending.
    if (GameCore* core = teGetGameCore())
        if (teFrameTimer* clock = core->GetFrameTimer())
            clock->ClearResetRequest();
    if (teRenderer* renderer = teGetRenderer())
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->DisableMotionBlur();
}

// On false *health is left unwritten, so callers must test the result before using the value.
bool vxPlayerHealth(Entity* player, float* health)
{
    auto* life = player ? static_cast<teLifeComponent*>(player->GetComponent(CT_LIFE)) : nullptr;
    if (!life)
        return false;
    *health = life->GetHealth();
    return true;
}

// Called on every frame of the won status, so it has to bear repetition: momentum gained since the
// last frame is taken away again.
void vxStopAndHidePlayer(Entity* player)
{
    if (!player)
        return;
    if (auto* physics = static_cast<tePhysicsComponent*>(player->GetComponent(CT_PHYSICS)))
        if (teRigidBody* body = physics->GetBody())
        {
            body->state[TE_STATE_PX] = 0.f;
            body->state[TE_STATE_PY] = 0.f;
            body->asleep = false;
        }
    player->Hide();
}

float vxBrightness()
{
    teRenderer* renderer = teGetRenderer();
    tePostprocessing* post = renderer ? renderer->GetPostprocessing() : nullptr;
    return post ? post->GetBrightness() : 1.f;
}

bool vxStepWinFade(float* fade, bool* started, float dt)
{
    // The first call only takes over the current brightness and does not subtract dt. From
    // brightness 1 with dt 0.5 the calls write 1, 0.75, 0.5, 0.25 and 0, and the fifth returns
    // true. Clamping the start to 1 keeps the fade within 2 s, and a picture that is already black
    // finishes at once. The caller must clear *started before another fade.
    if (!*started)
    {
        *fade = std::min(std::max(vxBrightness(), 0.f), 1.f);
        *started = true;
        // From here the level alone writes the brightness: bullet time cannot hold it up.
        if (vxHUD* hud = vxGetHUD())
            hud->SetLevelFading(true);
    }
    else
        *fade = std::max(*fade - dt * 0.5f, 0.f);
    // Without post-processing only the writing is skipped. The fade still counts down, so the
    // change of level is not held up.
    if (teRenderer* renderer = teGetRenderer())
        if (tePostprocessing* post = renderer->GetPostprocessing())
            post->SetBrightness(*fade);
    return *fade <= 0.f;
}

void vxStepLevelStatus(int* status, Entity* player, float* fade, bool* fadeStarted, float dt, GameState* next)
{
    float health = 0.f;
    // The status is read once per call, so a player who dies is marked lost now and the change to
    // the menu follows on the next call.
    switch (*status)
    {
    case VX_LEVEL_PLAYING:
        // A player without a life component cannot lose, because health is compared only after it
        // has really been read.
        if (vxPlayerHealth(player, &health) && health <= 0.f)
            *status = VX_LEVEL_LOST;
        break;
    case VX_LEVEL_LOST:
        if (vxRoadLinks& links = vxGetRoadLinks(); links.mainMenu)
            teGetGameStateManager()->ChangeState(links.mainMenu());
        break;
    case VX_LEVEL_WON:
        vxStopAndHidePlayer(player);
        if (vxStepWinFade(fade, fadeStarted, dt))
            teGetGameStateManager()->ChangeState(next);
        break;
    default:
        break;
    }
}

/// A post-processing trigger with its two blends, built at (x, y) with a sensor of w x h.
tePostProcessorTrigger* vxAddPostProcessorTrigger(float x, float y, float w, float h, float b0, float b1, float bt,
                                                  float s0, float s1, float st)
{
    // Position and blends are set before the sensor is built, as BuildSensor is given only the
    // size. An active world must exist; it owns the trigger from AddEntity on.
    auto* trigger = new tePostProcessorTrigger();
    trigger->SetPosition(x, y, 0.f);
    trigger->Brightness().Set(b0, b1, bt);
    trigger->Saturation().Set(s0, s1, st);
    trigger->BuildSensor(w, h);
    teWorld::GetActive()->AddEntity(trigger, kGeneral);
    return trigger;
}

/// The level's player: the level kit's, with its body placed at (x, y) once more.
Entity* vxCreateLevelPlayer(float x, float y)
{
    vxRoadLinks& links = vxGetRoadLinks();
    // Without the link the player is null, which PlaceBody accepts and the caller has to expect.
    Entity* player = links.createPlayer ? links.createPlayer(x, y) : nullptr;
    PlaceBody(player, x, y);
    return player;
}

/// The level camera, following the player through a camera component.
teBasicCamera* vxCreateFollowCamera(Entity* player)
{
    vxRoadLinks& links = vxGetRoadLinks();
    teBasicCamera* camera = links.createLevelCamera ? links.createLevelCamera() : nullptr;
    if (!camera)
    {
        // Without the level kit the level still gets a camera of the same kind.
        camera = new teBasicCamera(CT_BASIC);
        camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        camera->SetFarPlane(800.f);
        camera->SetNearPlane(0.1f);
        teWorld::GetActive()->AddCamera(camera);
    }
    if (player)
    {
        auto* follow = new teCameraComponent(player);
        follow->SetCamera(camera);
        // Starts the camera at its offset, so the first frame already shows the player: for one at
        // (-2450, 10, 0) it stands at (-2450, 15, 30).
        camera->SetPosition(*player->GetPosition() + D3DXVECTOR3(0.f, 5.f, 30.f));
    }
    return camera;
}

void vxSetPicture(float brightness, float saturation)
{
    if (teRenderer* renderer = teGetRenderer())
        if (tePostprocessing* post = renderer->GetPostprocessing())
        {
            post->SetBrightness(brightness);
            post->SetSaturation(saturation);
        }
}

// The flags are bits and can be combined: the city passes both (3), vxResumeLevel only
// VX_RESUME_SHOW_HUD (2). Unfreezing the HUD depends on neither, so a level that leaves out the
// second bit gets a live HUD whose visibility is unchanged.
void vxResumeScreen(teBasicCamera* camera, teWorld* world, int flags)
{
    if (flags & VX_RESUME_RESET_CLOCK)
        if (GameCore* core = teGetGameCore())
            if (teFrameTimer* clock = core->GetFrameTimer())
                clock->RequestReset();
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->EnableDeferredShading();
        renderer->SetCamera(camera);
        renderer->SetWorld(world);
        if (teScreenViewport* viewport = renderer->GetScreenViewport())
            viewport->EnableMotionBlur();
    }
    if (vxHUD* hud = vxGetHUD())
    {
        hud->Unfreeze();
        if (flags & VX_RESUME_SHOW_HUD)
            hud->Show();
    }
}

void vxResumeLevel(teBasicCamera* camera, teWorld* world, Entity* player)
{
    vxResumeScreen(camera, world, VX_RESUME_SHOW_HUD);
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.controllerSetPlayer)
        links.controllerSetPlayer(player);
    if (links.controllerSetCamera)
        links.controllerSetCamera(camera);
}

bool vxAddNightSky(teWorld* world)
{
    auto* sky = new teSkybox();
    // Loaded before it is added: on failure the world does not know the sky yet, so it can simply
    // be deleted here.
    if (!sky->LoadCubeTexture(L"Resources\\Skyboxes\\Nightsky_1\\nightsky.dds"))
    {
        delete sky;
        return false;
    }
    world->AddSkybox(sky);
    return true;
}

teWater* vxAddSea(teWorld* world, teWater* water)
{
    water->SetPositionY(-0.2f, false);
    water->SetScale(300.f, 300.f, 300.f);
    // Comes after position and scale so that the matrix takes in both.
    water->UpdateWorldMatrix();
    world->AddEntity(water, kGeneral);
    return water;
}

// The outline must not be null or shared with another body, since this body takes it over. Density
// 0 is what makes the platform static, so it carries the player without falling itself.
void vxAddBossPlatformBody(tePhysicsWorld* physics, teShapePolygon* outline, float x)
{
    teRigidBody* platform = physics->CreateBody();
    platform->SetShape(outline);
    platform->density = 0.f;
    platform->friction = 0.8f;
    platform->restitution = 0.2f;
    platform->CollisionID = 31;
    platform->SetPosition(D3DXVECTOR2(x, 0.f));
    platform->position = D3DXVECTOR3(x, 0.f, 0.f);
    physics->AddBody(platform);
}

void vxCopyToHUD(Entity* player)
{
    // Without a player the score is not copied either, although it comes from the run's statistics
    // and not from the entity. A player without a life component still gets the score shown, and
    // the HUD keeps its old health.
    if (!player)
        return;
    vxRoadLinks& links = vxGetRoadLinks();
    float health = 0.f;
    if (links.hudSetHealth && vxPlayerHealth(player, &health))
        links.hudSetHealth(health);
    if (links.hudSetScore)
        links.hudSetScore(tePlayer::GetStats().GetScore());
}

