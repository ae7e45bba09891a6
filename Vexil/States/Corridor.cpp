/*
 * Builds and moves an endless-looking corridor out of three floor segments, each with a row of
 * lights. Build puts the segments, camera, backdrop, letterbox bars, runner and cover into the
 * active world. As the camera advances, Recycle moves segments from behind it to the front, and
 * Loop returns camera and segments to the start once x passes 900. Both change a segment's x first
 * and then call Place, which carries it over to the floor and lights.
 */
#include "Vexil/States/Corridor.h"

#include <cmath>

#include "Engine/Frame/GameCore.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"

namespace
{
const wchar_t* const kFloor = L"Resources\\Levels\\introLevel\\floorPiece.xml";
const wchar_t* const kBlacky = L"Resources\\Textures\\blacky.png";
const wchar_t* const kBlank = L"Resources\\Shaders\\Effects\\blank.fx";

// World categories.
constexpr int kGeneral = 1;
constexpr int kLight = 4;
constexpr int kPlayer = 9;
constexpr int kParticles = 13;
constexpr int kForwardPP = 15;

// Gives null when there is no resource manager, as Effect does; callers pass the result straight
// on.
Resource* Texture2D(const wchar_t* path, int tag)
{
    ResourceManager* manager = teGetResourceManager();
    return manager ? manager->GetTexture2D(path, tag) : nullptr;
}

teEffect* Effect(const wchar_t* path, int tag)
{
    ResourceManager* manager = teGetResourceManager();
    return manager ? manager->GetEffect(path, tag) : nullptr;
}
} // namespace

// Falls back to 1280 by 720 when there is no drawing device, no link to ask, or an empty
// rectangle, so the caller never gets a zero size.
void vxScreenSize(float* width, float* height)
{
    *width = 1280.f;
    *height = 720.f;
    if (IDirect3DDevice9* device = teDrawDevice())
    {
        const teRendererLinks& links = teGetRendererLinks();
        const RECT screen = links.getScreenRect ? links.getScreenRect(device) : RECT{};
        if (screen.right - screen.left > 0 && screen.bottom - screen.top > 0)
        {
            *width = static_cast<float>(screen.right - screen.left);
            *height = static_cast<float>(screen.bottom - screen.top);
        }
    }
}

// Needs an active world, which is used without a null check. Width and height are in screen pixels
// and place the bars and the cover.
void vxCorridor::Build(float width, float height)
{
    teWorld* world = teWorld::GetActive();
    screenWidth = width;
    screenHeight = height;
    // Neighbouring centres are 600 apart; Recycle and Loop rely on this spacing.
    segments[0].x = -600.f;
    segments[1].x = 0.f;
    segments[2].x = 600.f;

    camera = new teBasicCamera(CT_BASIC);
    camera->SetAspectRatio(CAR_16_TO_9, 0.f);
    camera->SetFarPlane(600.f);
    camera->SetNearPlane(0.1f);
    camera->SetPositionX(-600.f, true);
    // Turned 45 degrees about y and 18 degrees about x, given in radians.
    camera->SetRotationY(0.7853982f, false);
    camera->SetRotationX(0.31415927f, false);
    camera->SetPosition(-600.f, 7.f, 7.f);
    world->AddCamera(camera);

    auto buildSegment = [&](vxCorridorSegment& segment) {
        segment.floor = new teMesh();
        segment.floor->LoadMesh(kFloor);
        segment.floor->SetPositionX(segment.x, true);
        world->AddEntity(segment.floor, kGeneral);
    };
    auto buildLights = [&](vxCorridorSegment& segment) {
        for (int i = 0; i < kLights; ++i)
        {
            auto* light = new tePointLight();
            light->SetPosition(segment.x - 300.f + 12.f * static_cast<float>(i), 3.f, -8.f);
            light->SetIntensity(3.5f);
            light->SetRadius(50.f);
            light->SetColor(0.2f, 0.5f, 1.f);
            world->AddEntity(light, kLight);
            segment.lights[i] = light;
        }
    };

    buildSegment(segments[0]);

    // The glowing backdrop behind the floor.
    auto* backdrop = new Quad();
    backdrop->SetScale(5000.f, 20.f, 1.f);
    backdrop->SetPositionY(7.8f, false);
    backdrop->SetPositionZ(-10.f, false);
    if (ResourceManager* manager = teGetResourceManager())
        backdrop->SetTexture(manager->GetTexture(L"Resources\\Textures\\Volume\\NoiseVolume.dds", 2, 1));
    backdrop->SetEffect(Effect(L"Resources\\Shaders\\Effects\\waterfall_bg.fx", 2));
    world->AddEntity(backdrop, kForwardPP);

    buildLights(segments[0]);
    buildSegment(segments[1]);
    buildLights(segments[1]);
    buildSegment(segments[2]);
    buildLights(segments[2]);

    // Letterbox bars.
    auto* top = new teSSQuad(0.f, 0.f, width, 100.f, 17219);
    top->SetTexture(Texture2D(kBlacky, 2));
    world->AddEntity(top, kForwardPP);
    // Starts 100 above the bottom edge, so both bars are 100 high at any screen size: at height
    // 720 it covers 620 to 720.
    auto* bottom = new teSSQuad(0.f, height - 100.f, width, 100.f, 17220);
    bottom->SetTexture(Texture2D(kBlacky, 2));
    world->AddEntity(bottom, kForwardPP);

    // The runner: the player's particle trail with a green light.
    runner = new Entity();
    if (Entity* created = teCreateEntity("ParticleSystemPlayer"))
    {
        world->AddEntity(created, kParticles);
        // An entity of another type stays in the world but is not attached to the runner, which
        // then has only its light.
        if (auto* system = dynamic_cast<ParticleSystem*>(created))
            runner->AddParticleSystem(system);
    }
    auto* glow = new teLightComponent(runner);
    runner->AddComponent(glow);
    if (tePointLight* light = glow->GetLight())
    {
        light->SetRadius(5.f);
        light->SetIntensity(1.5f);
        light->SetColor(0.f, 1.f, 0.5f);
    }
    world->AddEntity(runner, kPlayer);

    // The cover that fades the picture in.
    cover = new teSSQuad(0.f, 0.f, width, height, 17222);
    cover->SetTexture(Texture2D(kBlacky, 1));
    coverEffect = Effect(kBlank, 2);
    // The effect can be null without a resource manager; the cover is then still added, just with
    // no effect and no blanking value.
    if (coverEffect)
    {
        coverEffect->SetFloat("blanking", 1.f);
    }
    cover->SetEffect(coverEffect);
    world->AddEntity(cover, kForwardPP);
}

// Overwrites the members with those of a fresh corridor, so no old pointers are kept once their
// world is gone. Build must run again before the corridor is used.
void vxCorridor::Clear()
{
    *this = vxCorridor();
}

// Brings the floor and lights to segment.x; changing x alone moves nothing on screen. With x 600,
// light 0 goes to 300 and light 24 to 600. Missing parts are skipped.
void vxCorridor::Place(vxCorridorSegment& segment)
{
    if (segment.floor)
        segment.floor->SetPositionX(segment.x, true);
    for (int i = 0; i < kLights; ++i)
        if (segment.lights[i])
            segment.lights[i]->SetPosition(segment.x - 300.f + 12.5f * static_cast<float>(i), 3.f, -8.f);
}

// Once the camera is 200 past a segment's centre, the segment behind that one moves to the front.
// From -600, 0, 600: past x 200 the first goes to 1200, and past 800 the second goes to 1800.
// Until the next threshold the same test stays true and writes the same x again, which is
// harmless. The checks use the x values as already changed above them, so their order counts.
void vxCorridor::Recycle()
{
    if (!camera)
        return;
    const float cx = camera->GetPosition()->x;
    vxCorridorSegment& s1 = segments[0];
    vxCorridorSegment& s2 = segments[1];
    vxCorridorSegment& s3 = segments[2];
    if (cx > s1.x + 200.f)
    {
        s3.x = s2.x + 600.f;
        Place(s3);
    }
    if (cx > s2.x + 200.f)
    {
        s1.x = s3.x + 600.f;
        Place(s1);
    }
    if (cx > s3.x + 200.f)
    {
        s2.x = s1.x + 600.f;
        Place(s2);
    }
}

void vxCorridor::Loop(float cameraSpeed, float dt)
{
    if (!camera)
        return;
    const float cx = camera->GetPosition()->x;
    if (cx <= 900.f)
        return;
    // A passing position for the Update(0) below: -600, plus the overshoot past 900, less one
    // step. At cx 903, speed 100 and dt 0.05 it is 3 - 605 = -602. The camera then ends at exactly
    // -600, so the overshoot is not carried over.
    camera->SetPositionX((cx - 900.f) - (cameraSpeed * dt + 600.f), true);
    camera->Update(0.f);
    camera->SetPositionX(-600.f, true);
    // Undoes the moves made by Recycle, restoring the layout from Build so that its thresholds fit
    // the returned camera.
    segments[0].x = -600.f;
    segments[1].x = 0.f;
    segments[2].x = 600.f;
    for (vxCorridorSegment& segment : segments)
        Place(segment);
}

// The caller keeps the angle, which falls by 20 per second (1 for a dt of 0.05) even when there is
// no runner to turn.
void vxCorridor::Spin(float* spin, float dt)
{
    *spin -= 20.f * dt;
    if (runner)
        runner->SetRotationZ(*spin, true);
}
