/*
 * Sets up and runs one playable level. Load pushes a fresh world, resets the status and the win
 * fade, lets Build place the player, win trigger, ground, water, lights and props, then sets
 * gravity and drag. The win trigger gets the address of m_status, and Update hands that same word
 * with the fade values to vxStepLevelStatus, so reaching the goal is reported through shared
 * memory and not through a call. The title card belongs to the state and is deleted in Free, while
 * Unload only forgets its pointers to the world's entities before popping the world.
 */
#include "Vexil/States/LevelDarkness.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/Random.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LevelIntroTransition.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Skybox.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/HUD.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
const float kPi = 3.14159265358979f;
// Group numbers for AddEntity: the win trigger, the water and the ruins go in as kGeneral, the row
// of point lights as kLight.
constexpr int kGeneral = 1;
constexpr int kLight = 4;
} // namespace

void vxGSLevelDarkness::Load()
{
    GameCore* core = teGetGameCore();
    m_world = new teWorld();
    core->PushWorld(m_world);
    core->PushGuiContainer();
    // Has to come before Build, which uses GetPhysicsWorld() without a null check to lay the
    // ground and the water body.
    m_world->CreatePhysicsWorld();

    // The same object can be loaded again, so the result of an earlier run is cleared before a new
    // win trigger gets the status address.
    m_status = VX_LEVEL_PLAYING;
    m_winFade = 1.f;
    m_winFadeStarted = false;
    vxRoadLinks& links = vxGetRoadLinks();
    // The road links may be unset. Each one is tested before its call, and the level simply goes
    // without that part when it is null.
    if (links.resetHUDForLevel)
        links.resetHUDForLevel(120.f);
    Build();
    if (links.quickLoad)
        links.quickLoad(L"Resources\\Levels\\DARKNESS\\data\\v35", true);
    if (tePhysicsWorld* physics = m_world->GetPhysicsWorld())
    {
        physics->gravity = D3DXVECTOR2(0.f, -22.5f);
        physics->drag = 0.00015f;
    }
    // A card left from an earlier load is freed first; deleting null does nothing.
    delete m_titleCard;
    m_titleCard = new teLevelIntroTransition(2, 1, 2, 5.f, 100.f, 0.5f, 0.1f);
}

void vxGSLevelDarkness::Build()
{
    m_player = vxCreateLevelPlayer(-2490.f, 10.f);

    // The box is centred on x 195, which is 2685 units to the right of the player's start at
    // -2490.
    m_winTrigger = new WinTrigger(&m_status, D3DXVECTOR2(195.f, 80.f), D3DXVECTOR2(100.f, 20.f));
    m_world->AddEntity(m_winTrigger, kGeneral);

    // The values set here and in the three triggers form a chain: the first goes 0, 1, 1, 0 and
    // the second 0.2, 0.2, 1, 1. Each trigger starts from what the one before it ended with, so a
    // change to one end needs the same change in its neighbour.
    vxSetPicture(0.f, 0.2f);
    vxAddPostProcessorTrigger(-2490.f, 0.f, 20.f, 300.f, 0.f, 1.f, 4.f, 0.2f, 0.2f, 1.f);
    vxAddPostProcessorTrigger(-2340.f, 0.f, 20.f, 300.f, 1.f, 1.f, 1.f, 0.2f, 1.f, 3.f);
    vxAddPostProcessorTrigger(195.f, 110.f, 40.f, 100.f, 1.f, 0.f, 2.f, 1.f, 1.f, 1.f);

    m_camera = vxCreateFollowCamera(m_player);

    tePhysicsWorld* physics = m_world->GetPhysicsWorld();
    // The ground's top edge lies at y 2, the height also used for the water below.
    physics->CreateBoxBody(D3DXVECTOR2(-2500.f, -20.f), D3DXVECTOR2(2500.f, 2.f), 0.5f, 0.6f, 0.f, 31);

    // The water's surface: a sensor the player notes it is in.
    auto* surface = new teShapePolygon();
    surface->SetAsBox(D3DXVECTOR2(2500.f, 0.1f));
    teRigidBody* waterBody = physics->CreateBody();
    waterBody->SetShape(surface);
    waterBody->density = 0.f;
    waterBody->ghost = true;
    waterBody->CollisionID = 10;
    // Sets the lowest bit and keeps whatever other flags the new body came with.
    waterBody->CollisionFlags |= 1u;
    // The height is given to the body twice and to the visible water once more below; all three
    // must stay at y 2 for the sensor to match the picture.
    waterBody->SetPosition(D3DXVECTOR2(0.f, 2.f));
    waterBody->position = D3DXVECTOR3(0.f, 2.f, 0.f);
    physics->AddBody(waterBody);

    auto* water = new teWater(0.34f, 0.18f, 0.25f, 0.3f, 1.08f, 0xFF9632AEu);
    water->SetPositionY(2.f, false);
    water->SetScale(27.f, 27.f, 27.f);
    water->UpdateWorldMatrix();
    m_world->AddEntity(water, kGeneral);

    auto* sky = new teSkybox();
    sky->LoadCubeTexture(L"Resources\\Skyboxes\\Nightsky_1\\nightsky.dds");
    m_world->AddSkybox(sky);

    vxRoadLinks& links = vxGetRoadLinks();
    if (links.createGroundEmitter)
        links.createGroundEmitter();
    if (links.createBounceBackWalls)
        links.createBounceBackWalls(-2495.f, 2495.f);

    // The lights stand 20 units apart from x -2450 (i = 0) to x -70 (i = 119). With a radius of 40
    // neighbouring lights overlap.
    for (int i = 0; i < 120; ++i)
    {
        auto* light = new tePointLight();
        light->SetPosition(20.f * static_cast<float>(i) - 2450.f, 4.f, 7.f);
        light->SetIntensity(5.f);
        light->SetRadius(40.f);
        light->SetColor(0.7f, 0.1f, 0.5f);
        m_world->AddEntity(light, kLight);
    }

    for (int i = 0; i < 30; ++i)
    {
        auto* ruin = new teMesh();
        ruin->LoadMesh(L"Resources\\Levels\\DARKNESS\\ruin_01.xml");
        // The ruins run from x -1850 in steps of 133 to x 2007 for i = 29, set back at z -120.
        ruin->SetPositionX(133.f * static_cast<float>(i) - 1850.f, true);
        ruin->SetPositionZ(-120.f, true);
        // The angle is in radians, so ruin 3 is turned by about 172 degrees and neighbours show
        // different sides of the one mesh.
        ruin->SetRotationY(static_cast<float>(i), false);
        ruin->SetScale(20.f, 20.f, 20.f);
        m_world->AddEntity(ruin, kGeneral);
        for (int j = 0; j < 4; ++j)
        {
            auto* orbit = new teRotatingLightComponent(ruin);
            orbit->SetOffset(0.f, 10.f, 0.f);
            orbit->SetRadius(40.f);
            orbit->SetSpeed(1.2f);
            // Quarter-turn phases of 0, 90, 180 and 270 degrees keep the four lights evenly
            // spread, as they share one speed and radius.
            orbit->SetPhase(static_cast<float>(j) * kPi / 2.f);
            if (tePointLight* light = orbit->GetLight())
            {
                light->SetRadius(40.f);
                light->SetIntensity(1.f);
                light->SetColor(0.3f, 0.3f, 1.f);
            }
            ruin->AddComponent(orbit);
        }
    }

    teRandom* random = teGetSecondRandom();
    for (int i = 0; i < 20 && random; ++i)
    {
        // The remainder is 0 to 6. Values 1 to 4 pick prop 0 to 3, so a draw of 3 places prop 2,
        // while 0, 5 and 6 leave a gap at that place.
        const uint32_t r = random->NextUInt32() % 7;
        if (r >= 1 && r <= 4 && links.createTempleProp)
            links.createTempleProp(static_cast<int>(r) - 1, 200.f * static_cast<float>(i) - 1850.f, -2.f, -300.f,
                                   0.f, 2.f * static_cast<float>(i) * 0.31415927f, static_cast<float>(i) * 0.31415927f);
    }
}

void vxGSLevelDarkness::Resume()
{
    vxResumeLevel(m_camera, m_world, m_player);
    // The intro's track plays on; only its loop is set again.
    if (ResourceManager* manager = teGetResourceManager())
        if (teSound* music = manager->GetSound(L"Resources\\Sound\\Music\\Perfect.ogg", true, 0))
            music->SetLoop(26480, 132418, -1, FMOD_TIMEUNIT_MS, FMOD_TIMEUNIT_MS);
    // Load only makes the card; its closing starts here, once the level is resumed.
    if (m_titleCard)
        m_titleCard->StartClosing();
}

void vxGSLevelDarkness::HandleInput()
{
    vxRoadLinks& links = vxGetRoadLinks();
    if (links.controllerHandleInput)
        links.controllerHandleInput();
    InputManager* input = teGetInputManager();
    if (input && m_overlay && input->IsKeyPressed(TEK_K))
        m_overlay->IsShown() ? m_overlay->Hide() : m_overlay->Show();
}

void vxGSLevelDarkness::Update(float dt)
{
    if (m_titleCard)
        m_titleCard->Update(dt);
    // Status and fade go in by address, so the helper can change them and carry the fade from
    // frame to frame. The city state is the one passed as the next state.
    vxStepLevelStatus(&m_status, m_player, &m_winFade, &m_winFadeStarted, dt, &vxGSCityF::Get());
    vxCopyToHUD(m_player);
}

void vxGSLevelDarkness::Draw()
{
    if (m_titleCard)
        m_titleCard->Draw();
}

void vxGSLevelDarkness::Pause()
{
    vxLevelPause();
}

void vxGSLevelDarkness::Free()
{
    delete m_titleCard;
    m_titleCard = nullptr;
}

void vxGSLevelDarkness::Unload()
{
    // The world owns these objects, so the pointers are dropped and not deleted.
    m_player = nullptr;
    m_winTrigger = nullptr;
    m_camera = nullptr;
    GameCore* core = teGetGameCore();
    core->PopGuiContainer();
    core->PopWorld();
    m_world = nullptr;
}
