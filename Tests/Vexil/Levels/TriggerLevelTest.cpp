// The trigger volumes in a level of the running frame shell: the real player, rolled along the
// ground, passes a slow-motion trigger (the game's time scale and the HUD's hold while inside), a
// post-processing trigger that brightens the screen and reaches the goal's win trigger.
#include <gtest/gtest.h>

#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"

namespace
{

class TriggerLevelTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        if (IsSkipped())
            return;
        world = new teWorld;
        core.PushWorld(world);
        physics = world->CreatePhysicsWorld();
        physics->gravity = D3DXVECTOR2(0.f, -22.5f);
        physics->CreateBoxBody(D3DXVECTOR2(-50.f, -2.f), D3DXVECTOR2(400.f, 0.f), 0.6f, 0.f, 0.f, 31);
    }

    template <typename T> T* Place(T* trigger, float x, float y, float width, float height)
    {
        trigger->SetPosition(x, y, 0.f);
        trigger->BuildSensor(width, height);
        world->AddEntity(trigger, ET_GENERAL);
        return trigger;
    }

    teRigidBody* PlayerBody() const
    {
        auto* component = static_cast<tePhysicsComponent*>(player->GetComponent(CT_PHYSICS));
        return component ? component->GetBody() : nullptr;
    }

    /// One frame with the player rolled right at speed.
    void Roll(float speed)
    {
        teRigidBody* body = PlayerBody();
        body->state[TE_STATE_PX] = body->mass * speed;
        body->asleep = false;
        Frame();
    }

    teWorld* world = nullptr; ///< owned by the frame shell's stack
    tePhysicsWorld* physics = nullptr;
    tePlayer* player = nullptr;
};

TEST_F(TriggerLevelTest, ThePlayerSlowsTimeBrightensTheScreenAndWins)
{
    int status = 2;
    auto* slow = Place(new teSlowMoTrigger(), 20.f, 2.f, 8.f, 10.f);
    slow->SetTimeScale(0.3f);
    auto* dawn = Place(new tePostProcessorTrigger(), 45.f, 2.f, 4.f, 10.f);
    dawn->Brightness().Set(0.2f, 1.4f, 0.5f);
    dawn->Saturation().Set(0.f, 1.f, 0.f); // a record's default duration: the end value at once
    world->AddEntity(new WinTrigger(&status, D3DXVECTOR2(70.f, 2.f), D3DXVECTOR2(4.f, 6.f)), ET_GENERAL);
    player = CreatePlayer(0.f, 2.f);
    ASSERT_NE(player, nullptr);
    vxHUD* hud = Hud();
    ASSERT_NE(hud, nullptr);

    bool slowedInside = false, heldInside = false;
    float brightnessAfterDawn = -1.f;
    for (int frame = 0; frame < 600 && status != 4; ++frame)
    {
        Roll(12.f);
        const float x = PlayerBody()->GetPosition().x;
        if (x > 19.f && x < 21.f)
        {
            slowedInside |= core.GetTimeScale() == 0.3f;
            heldInside |= hud->IsHeld();
        }
        if (x > 55.f && brightnessAfterDawn < 0.f)
            brightnessAfterDawn = teGetRenderer()->GetPostprocessing()->GetBrightness();
    }
    EXPECT_TRUE(slowedInside);
    EXPECT_TRUE(heldInside);
    EXPECT_FLOAT_EQ(core.GetTimeScale(), 1.f); // given back on leaving
    EXPECT_FALSE(hud->IsHeld());
    EXPECT_TRUE(dawn->IsTriggered());
    EXPECT_GT(brightnessAfterDawn, 0.2f);
    EXPECT_EQ(status, 4);
}

} // namespace
