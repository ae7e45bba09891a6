// The player in the running game: the frame shell with its real managers on the headless device,
// a test level (ground, a step up on the right) and the gameplay controller reading the input
// layer's test devices. Holding D rolls the player right, Space jumps it onto the step, the left
// mouse button fires, E and Q change the form, the right button pounds the ground in the tank
// ball; the level's trace, the player's body and the HUD show each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Support/GameFixture.h"
#include "Tests/Support/BackBuffer.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"

namespace
{

/// A level for the test: flat ground with its top at y 2 and a step 1.5 high from x 8 on; the
/// player starts at the origin, with both further forms unlocked. Its HandleInput runs the
/// gameplay controller and notes what the keys asked for; its Update copies life and score into
/// the HUD, as the playing levels do.
class StepLevel : public GameState
{
public:
    void Load() override
    {
        trace.push_back("Load");
        m_world = new teWorld;
        teGetGameCore()->PushWorld(m_world);
        tePhysicsWorld* physics = m_world->CreatePhysicsWorld();
        physics->gravity = D3DXVECTOR2(0.f, -22.5f);
        physics->CreateBoxBody(D3DXVECTOR2(-50.f, -2.f), D3DXVECTOR2(400.f, 2.f), 0.6f, 0.2f, 0.f, 31);
        physics->CreateBoxBody(D3DXVECTOR2(8.f, 2.f), D3DXVECTOR2(400.f, 3.5f), 0.6f, 0.2f, 0.f, 31);

        // As the level kit makes the player.
        player = dynamic_cast<tePlayer*>(teLoadEntityFile("Resources\\Entities\\player.xml"));
        if (!player)
            return;
        teRigidBody* body = static_cast<tePhysicsComponent*>(player->GetComponent(CT_PHYSICS))->GetBody();
        body->SetPosition(D3DXVECTOR2(0.f, 3.2f));
        auto* life = new teLifeComponent(player);
        life->SetHealth(150.f, 150.f, 0.f, 0);
        player->AddComponent(life);
        auto* actions = new teActionComponent(player);
        auto* action = new teAction(player);
        action->EnableMove();
        action->EnableJump();
        action->SetSound(L"Resources\\Sound\\SoundEffects\\Laser.ogg");
        actions->AddAction(action);
        player->SetWeapon("PlayerProjectile");
        player->MorphToLightSphere();
        player->SetFormUnlocked1(true);
        player->SetFormUnlocked2(true);
        m_world->AddEntity(player, ET_PLAYER);

        // The ground and the step as boxes to see, a light from the camera's side, and a camera
        // that follows the player.
        AddBlock(-50.f, -2.f, 400.f, 2.f);
        AddBlock(8.f, 2.f, 400.f, 3.5f);
        auto* light = new teDirectionalLight();
        light->SetPosition(-10.f, 20.f, -30.f);
        m_world->AddEntity(light, ET_LIGHT);
        m_camera = new teBasicCamera(CT_AIM);
        m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_world->AddCamera(m_camera);
        FollowPlayer();
    }
    void Init() override { trace.push_back("Init"); }
    void Resume() override
    {
        trace.push_back("Resume");
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetCamera(m_camera);
            renderer->SetWorld(m_world);
        }
        vxGameplayController::GetInstance().SetPlayer(player);
        vxGameplayController::GetInstance().SetCamera(m_camera);
        if (vxHUD* hud = vxGetHUD())
        {
            hud->SetMaxHealth(150.f);
            hud->SetHealth(150.f);
            hud->Show();
            hud->Unfreeze();
        }
    }
    void HandleInput() override
    {
        InputManager* input = teGetInputManager();
        teAction* action = player ? teGetAction(player) : nullptr;
        if (!input || !action)
            return;
        const bool wasAirborne = player->IsAirborne();
        const float sinceShot = action->GetSinceShot();
        const int form = player->GetMorph();
        const bool pounding = player->IsGroundPoundArmed();
        vxGameplayController::GetInstance().HandleInput();
        if (input->IsKeyPressed(TEK_SPACE))
            trace.push_back(wasAirborne ? "jump refused" : "jump");
        if (action->GetSinceShot() < sinceShot)
            trace.push_back("shot");
        if (player->GetMorph() != form)
            trace.push_back("form " + std::to_string(player->GetMorph()));
        if (player->IsGroundPoundArmed() && !pounding)
            trace.push_back("pound");
    }
    void Update(float) override
    {
        FollowPlayer();
        if (!player)
            return;
        if (player->GetLandingPause() > 0.f && !m_landed)
        {
            m_landed = true;
            trace.push_back("landed");
        }
        vxHUD* hud = vxGetHUD();
        auto* life = static_cast<teLifeComponent*>(player->GetComponent(CT_LIFE));
        if (hud && life)
        {
            hud->SetHealth(life->GetHealth());
            hud->SetScore(tePlayer::GetStats().GetScore());
        }
    }
    void Draw() override {}
    void Pause() override { trace.push_back("Pause"); }
    void Free() override { trace.push_back("Free"); }
    void Unload() override
    {
        trace.push_back("Unload");
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetWorld(nullptr);
            renderer->SetCamera(nullptr);
        }
        vxGameplayController::GetInstance().SetPlayer(nullptr);
        vxGameplayController::GetInstance().SetCamera(nullptr);
        teGetGameCore()->PopWorld();
        m_world = nullptr;
        player = nullptr;
    }

    teRigidBody* Body() const
    {
        return static_cast<tePhysicsComponent*>(player->GetComponent(CT_PHYSICS))->GetBody();
    }

    std::vector<std::string> trace;
    tePlayer* player = nullptr;

private:
    void FollowPlayer()
    {
        if (!player || !m_camera)
            return;
        const D3DXVECTOR3& at = *player->GetPosition();
        m_camera->SetPosition(at.x, at.y + 3.f, at.z - 18.f);
        m_camera->SetAim(at.x, at.y, at.z);
    }
    /// A box mesh over the rectangle, in front of nothing (the level's look only).
    void AddBlock(float x0, float y0, float x1, float y1)
    {
        auto* block = new teMesh();
        block->LoadMesh(L"Resources\\Meshes\\Test\\", L"crate.x");
        block->SetPosition((x0 + x1) / 2.f, (y0 + y1) / 2.f, 0.f);
        block->SetScale(x1 - x0, y1 - y0, 4.f);
        m_world->AddEntity(block, ET_STATIC_PROP);
    }

    teWorld* m_world = nullptr;
    teBasicCamera* m_camera = nullptr;
    bool m_landed = false;
};

/// With TE_PLAYER_SNAPSHOT set to a folder, the frame is written there as name.png.
void Snapshot(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, const char* name)
{
    const char* folder = std::getenv("TE_PLAYER_SNAPSHOT");
    if (!folder || pixels.empty())
        return;
    teWritePng(std::string(folder) + "/" + name + ".png", pixels, width, height);
}

class PlayerRunTest : public GameFixture
{
protected:
    /// One frame with the key held (or released) from its start.
    void FrameWithKey(int key, bool down)
    {
        InputTestSetKey(key, down);
        Frame();
    }
    /// A fresh press: down for one frame, then up.
    void Press(int key)
    {
        FrameWithKey(key, true);
        FrameWithKey(key, false);
    }

    StepLevel level; // outlives the frame shell's teardown, which unloads it
};

TEST_F(PlayerRunTest, TheControlledPlayerRollsJumpsOntoTheStepShootsChangesFormAndPounds)
{
    teGetGameStateManager()->ChangeState(&level);
    ASSERT_NE(level.player, nullptr) << "player.xml made no player";
    for (int i = 0; i < 30; ++i)
        Frame(); // drops onto the ground
    teRigidBody* body = level.Body();
    EXPECT_NEAR(body->GetPosition().y, 3.f, 0.15f) << "resting on the ground";
    EXPECT_FALSE(level.player->IsAirborne()) << "the landing cleared the airborne flag";
    const float startX = body->GetPosition().x;

    // Roll right; jump once when close to the step, and keep rolling until on top of it.
    bool jumped = false;
    InputTestSetKey(TEK_D, true);
    for (int i = 0; i < 240 && body->GetPosition().x < 9.f; ++i)
    {
        if (!jumped && body->GetPosition().x > 4.f)
        {
            FrameWithKey(TEK_SPACE, true);
            InputTestSetKey(TEK_SPACE, false);
            jumped = true;
            continue;
        }
        Frame();
    }
    InputTestSetKey(TEK_D, false);
    ASSERT_TRUE(jumped) << "never reached the step";
    EXPECT_GT(body->GetPosition().x, startX + 8.f) << "it rolled right";
    // Down on the step (the flight of a full jump lasts about 1.3 s).
    for (int i = 0; i < 240 && level.player->IsAirborne(); ++i)
        Frame();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(level.player->IsAirborne());
    EXPECT_GT(body->GetPosition().x, 8.f + 1.f);
    // Resting at 4.5 on the step, give or take the bumps of a fast roll; the ground is at 3.
    EXPECT_GT(body->GetPosition().y, 4.2f) << "on top of the step";
    EXPECT_LT(body->GetPosition().y, 5.5f);

    // A jump from the step; another straight after it, in the air, is refused.
    Press(TEK_SPACE);
    EXPECT_GT(body->GetVelocity().y, 10.f);
    Press(TEK_SPACE);

    // Fire: a player shot enters the world, and each held frame scores a point.
    for (int i = 0; i < 240 && level.player->IsAirborne(); ++i)
        Frame();
    const int32_t score = tePlayer::GetStats().GetScore();
    const size_t general = teWorld::GetActive()->GetCategorySize(ET_GENERAL);
    InputTestSetMouseButton(0, true);
    Frame();
    InputTestSetMouseButton(0, false);
    Frame();
    EXPECT_GT(teWorld::GetActive()->GetCategorySize(ET_GENERAL), general);
    EXPECT_EQ(tePlayer::GetStats().GetScore(), score + 1);
    EXPECT_EQ(Hud()->GetScore(), score + 1) << "the level copies the score into the HUD";

    // E: the blast orb with its guns; Q: the tank ball.
    Press(TEK_E);
    EXPECT_EQ(level.player->GetMorph(), 2);
    EXPECT_TRUE(level.player->AreGunsShown());
    EXPECT_FLOAT_EQ(body->density, 100.f);
    for (int i = 0; i < 5; ++i)
        Frame();
    if (std::getenv("TE_PLAYER_SNAPSHOT"))
    {
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> orb = teReadBackBuffer(&w, &h);
        Snapshot(orb, w, h, "blast_orb");
    }
    Press(TEK_Q);
    EXPECT_EQ(level.player->GetMorph(), 1);
    EXPECT_FLOAT_EQ(body->density, 750.f);

    // The right button pounds the ground: up, then down onto the step with a shock wave and a
    // landing pause in which the tank ball stands still.
    InputTestSetMouseButton(1, true);
    Frame();
    InputTestSetMouseButton(1, false);
    EXPECT_TRUE(level.player->IsGroundPoundArmed());
    for (int i = 0; i < 240 && level.player->IsGroundPoundArmed(); ++i)
        Frame();
    EXPECT_FALSE(level.player->IsGroundPoundArmed()) << "the pound never landed";
    EXPECT_GT(level.player->GetLandingPause(), 0.f);
    const float poundX = body->GetPosition().x;
    InputTestSetKey(TEK_D, true);
    for (int i = 0; i < 20; ++i)
        Frame();
    InputTestSetKey(TEK_D, false);
    // Each frame's push is stepped before the pause stops it again: a creep, where rolling free
    // for the same third of a second covers more than a unit.
    EXPECT_NEAR(body->GetPosition().x, poundX, 0.3f) << "no rolling during the landing pause";

    // Damage reaches the HUD through the level's copy of the life.
    level.player->Damage(0, nullptr, 50.f);
    Frame(); // the life component takes the damage
    Frame(); // and the level shows it
    EXPECT_FLOAT_EQ(Hud()->GetHealth(), 100.f);

    // The frame shows the level: not one flat colour.
    unsigned width = 0, height = 0;
    const std::vector<uint32_t> frame = teReadBackBuffer(&width, &height);
    Snapshot(frame, width, height, "tank_ball_on_step");
    std::set<uint32_t> colours(frame.begin(), frame.end());
    EXPECT_GT(colours.size(), 8u) << "the picture is flat";

    const std::vector<std::string> expected = {"Load", "Init",   "Resume", "jump",  "jump",  "jump refused",
                                               "shot", "form 2", "form 1", "pound", "landed"};
    EXPECT_EQ(level.trace, expected);
}

} // namespace
