/*
 * Checks a fresh actor's defaults, how damage reaches its health, and that the game's registration
 * lets the class be created by name. The actors here stand alone, outside a world.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/Registries.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/GameSetup.h"

TEST(ActorTest, ANewActorIsShownUntransformedAndOnTheGround)
{
    teActor actor;
    EXPECT_TRUE(actor.IsShown());
    EXPECT_FALSE(actor.IsAirborne());
    EXPECT_EQ(*actor.GetPosition(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(*actor.GetScale(), D3DXVECTOR3(1, 1, 1));
    actor.SetTag(-7);
    EXPECT_EQ(actor.GetTag(), -7);
}

TEST(ActorTest, DamageTakesHealthFromTheLifeComponentOnly)
{
    teActor bare;
    bare.Damage(0, nullptr, 5.0f); // no life component: nothing happens

    teActor actor;
    auto* life = new teLifeComponent(&actor);
    actor.AddComponent(life);
    life->SetHealth(50.0f, 100.0f, 0.0f, 0);
    actor.Damage(0, nullptr, 20.0f);
    // The actor's update reaches its life component; a zero step lets damage settle without time
    // passing: 50 - 20 = 30.
    actor.Update(0.0f);
    EXPECT_FLOAT_EQ(life->GetHealth(), 30.0f);
}

TEST(ActorTest, TheGameRegistersTheActorByName)
{
    vxRegisterGame();
    // A repeated registration must leave the name usable.
    vxRegisterGame();
    std::unique_ptr<Entity> made(teEntityRegistry::Get().Create("Actor"));
    EXPECT_NE(dynamic_cast<teActor*>(made.get()), nullptr);
}
