// The player in the running game: the frame shell with its real managers on the headless device,
// a test level (ground, a step up on the right) and a minimal controller reading the input layer's
// test devices. Holding D rolls the player right, Space jumps it onto the step, the left mouse
// button fires, E and Q change the form; the level's trace and the player's body show each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"

namespace
{

/// A level for the test: flat ground with its top at y 2 and a step 1.5 high from x 8 on; the
/// player starts at the origin. Its HandleInput is the smallest controller that plays it.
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
        m_world->AddEntity(player, ET_PLAYER);

        m_camera = new teBasicCamera(CT_AIM);
        m_camera->SetPosition(6.f, 6.f, -30.f);
        m_camera->SetAim(6.f, 3.f, 0.f);
        m_world->AddCamera(m_camera);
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
    }
    void HandleInput() override
    {
        InputManager* input = teGetInputManager();
        teAction* action = player ? teGetAction(player) : nullptr;
        if (!input || !action)
            return;
        if (input->IsKeyDown(TEK_D))
            action->Move(false);
        if (input->IsKeyDown(TEK_A))
            action->Move(true);
        if (input->IsKeyPressed(TEK_SPACE))
        {
            const bool wasAirborne = player->IsAirborne();
            action->Jump();
            trace.push_back(wasAirborne ? "jump refused" : "jump");
        }
        if (input->IsMouseButtonDown(0))
        {
            const float before = action->GetSinceShot();
            action->Shoot();
            if (action->GetSinceShot() < before)
                trace.push_back("shot");
        }
        const int form = player->GetMorph();
        int wanted = form;
        if (input->IsKeyPressed(TEK_E))
            wanted = std::min(form + 1, 2);
        if (input->IsKeyPressed(TEK_Q))
            wanted = std::max(form - 1, 0);
        if (wanted != form)
        {
            if (wanted == 0)
                player->MorphToLightSphere();
            else if (wanted == 1)
                player->MorphToTankBall();
            else
                player->MorphToBlastOrb();
            trace.push_back("form " + std::to_string(player->GetMorph()));
        }
    }
    void Update(float) override {}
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
    teWorld* m_world = nullptr;
    teBasicCamera* m_camera = nullptr;
};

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

TEST_F(PlayerRunTest, TheControlledPlayerRollsJumpsOntoTheStepShootsAndChangesForm)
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

    // Fire: a player shot enters the world.
    const size_t general = teWorld::GetActive()->GetCategorySize(ET_GENERAL);
    InputTestSetMouseButton(0, true);
    Frame();
    InputTestSetMouseButton(0, false);
    Frame();
    EXPECT_GT(teWorld::GetActive()->GetCategorySize(ET_GENERAL), general);

    // Change form up twice and back once.
    Press(TEK_E);
    EXPECT_EQ(level.player->GetMorph(), 1);
    EXPECT_FLOAT_EQ(body->density, 750.f);
    Press(TEK_E);
    EXPECT_EQ(level.player->GetMorph(), 2);
    EXPECT_TRUE(level.player->AreGunsShown());
    Press(TEK_Q);
    EXPECT_EQ(level.player->GetMorph(), 1);
    for (int i = 0; i < 10; ++i)
        Frame();

    const std::vector<std::string> expected = {"Load",  "Init",         "Resume", "jump",   "jump",
                                               "jump refused", "shot", "form 1", "form 2", "form 1"};
    EXPECT_EQ(level.trace, expected);
}

} // namespace
