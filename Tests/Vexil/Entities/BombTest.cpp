// Bombs, the bomb spawner and the shock wave.
#include <cmath>

#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/Bomb.h"

namespace
{

class BombTest : public ObjectFixture
{
protected:
    // The returned pointer is only borrowed: an exploded bomb leaves the world by itself, after
    // which the pointer must not be used.
    Bomb* AddBomb(float x, float y)
    {
        auto* bomb = new Bomb(1, L"Resources\\Meshes\\gorb\\gorb.xml", 1.f, 1.f, x, y, 0.f);
        m_world->AddEntity(bomb, ET_GENERAL);
        return bomb;
    }
};

TEST_F(BombTest, ABombOnThePlayerCostsTenLifeOnceAndExplodesOnce)
{
    // The bomb lands on the player and the ground in the same step: two reports, one explosion.
    teActor* player = AddPlayer(0.f, 0.f);
    AddGround(-5.f, -3.f, 5.f, -0.4f);
    Bomb* bomb = AddBomb(0.f, 1.2f);
    bomb->SetScale(2.f, 2.f, 2.f);
    // At 60 steps a second this is 0.5 a step, so the bomb drops from 1.2 to about 0.7 and then
    // 0.2, unless something stops it sooner.
    SetVelocity(bomb, 0.f, -30.f);
    ASSERT_NE(Body(bomb), nullptr);
    EXPECT_EQ(Body(bomb)->CollisionID, 25);
    const size_t systems = m_world->GetCategorySize(ET_PARTICLESYSTEM);
    Run(1);
    Run(1);
    EXPECT_TRUE(bomb->HasExploded());
    EXPECT_EQ(bomb->GetExplosionCount(), 1);
    EXPECT_EQ(bomb->GetLive(), 0);
    EXPECT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), systems + 1);
    // Life starts at 50, so one hit leaves 40; a second report taken as a hit would leave 30.
    EXPECT_FLOAT_EQ(Health(player), 40.f);
    EXPECT_EQ(bomb->GetComponent(CT_PHYSICS), nullptr) << "the body went at the bomb's update";

    // Removed 0.35 s after the explosion.
    const unsigned id = bomb->GetId();
    // With the two steps already run this makes 17, about 0.28 s, still short of the limit; ten
    // more make 27, or 0.45 s, which is past it.
    Run(15);
    EXPECT_TRUE(InWorld(id));
    Run(10);
    EXPECT_FALSE(InWorld(id));
    EXPECT_FLOAT_EQ(Health(player), 40.f);
}

TEST_F(BombTest, ABombReactsToThePlayerAndGeometryOnly)
{
    Bomb* bomb = AddBomb(0.f, 0.f);
    teActor* enemy = AddBall(0.f, 0.f, 2);
    // Reports are handed in directly, so no physics step is needed and the group number alone
    // varies: 2 and 18 are ignored, 31 sets the bomb off even with no entity attached.
    bomb->OnCollision(teCollisionInfo{nullptr, enemy, 2});
    bomb->OnCollision(teCollisionInfo{nullptr, nullptr, 18});
    EXPECT_FALSE(bomb->HasExploded());
    EXPECT_FLOAT_EQ(Health(enemy), 50.f);

    bomb->OnCollision(teCollisionInfo{nullptr, nullptr, 31});
    EXPECT_TRUE(bomb->HasExploded());
    teActor* player = AddPlayer(10.f, 0.f);
    bomb->OnCollision(teCollisionInfo{nullptr, player, 0});
    EXPECT_FLOAT_EQ(Health(player), 50.f) << "a spent bomb harms nobody";
    EXPECT_EQ(bomb->GetExplosionCount(), 1);
    // No update has run since the explosion, so the body still exists but is already disabled. Its
    // component is removed later, at the bomb's own update.
    EXPECT_TRUE(Body(bomb)->disabled);
}

TEST_F(BombTest, TheSpawnerDropsAboveItsTargetAndKeepsItsCountdownWhenStopped)
{
    teActor* player = AddPlayer(100.f, 10.f);
    teBombSpawner spawner;
    spawner.SetFollowed(player);
    spawner.SetInterval(0.5f);
    spawner.Update(0.3f);
    EXPECT_FLOAT_EQ(spawner.GetCountdown(), 0.5f) << "off: nothing";
    spawner.Start();
    // 0.5 - 0.3 = 0.2 remains. Stop freezes that value, the 5 s that follow do not touch it, and
    // the next Start resumes from it without refilling the interval.
    spawner.Update(0.3f);
    spawner.Stop();
    spawner.Update(5.f);
    EXPECT_FLOAT_EQ(spawner.GetCountdown(), 0.2f);
    spawner.Start();
    const size_t before = m_world->GetCategorySize(ET_GENERAL);
    spawner.Update(0.3f); // 0.2 -> -0.1
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before);
    // The drop comes on the update that finds the countdown already run out, not on the one that
    // takes it below zero. The restart is a full 0.5; the overshoot of -0.1 is not carried over.
    spawner.Update(0.01f); // counted out: a bomb, and the countdown starts again
    EXPECT_FLOAT_EQ(spawner.GetCountdown(), 0.5f);
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before + 1);

    // Repeated because x only has to lie within 40 of the target, while the height is fixed at 10
    // + 20 = 30.
    for (int i = 0; i < 20; ++i)
    {
        Bomb* bomb = spawner.DropBomb();
        ASSERT_NE(bomb, nullptr);
        const teRigidBody* body = Body(bomb);
        EXPECT_FLOAT_EQ(body->GetPosition().y, 30.f);
        EXPECT_LE(std::fabs(body->GetPosition().x - 100.f), 40.f);
        EXPECT_FLOAT_EQ(body->GetVelocity().y, -30.f);
        EXPECT_EQ(bomb->GetLive(), 0);
        EXPECT_EQ(*bomb->GetScale(), D3DXVECTOR3(2.f, 2.f, 2.f));
    }
    teBombSpawner lost;
    lost.SetFollowed(nullptr);
    EXPECT_EQ(lost.DropBomb(), nullptr);
}

TEST_F(BombTest, TheShockWaveGrowsPushesByInverseMassAndStaysFiniteAtDistanceZero)
{
    teActor* player = AddPlayer(0.f, 0.f);
    auto* nuke = new teNuke();
    nuke->Build(player);
    ASSERT_NE(Body(nuke), nullptr);
    EXPECT_EQ(Body(nuke)->CollisionID, 19);
    EXPECT_FLOAT_EQ(Body(nuke)->GetPosition().y, 0.2f);

    teActor* light = AddBall(3.f, 0.f, 2, 0.5f, 1.f);
    teActor* heavy = AddBall(0.f, 3.f, 2, 0.5f, 1000.f);
    teActor* onTop = AddBall(0.f, 0.f, 2); // exactly at the player
    for (teActor* ball : {light, heavy, onTop})
    {
        // Cleared so that the force read afterwards is the wave's push alone.
        Body(ball)->ClearForces();
        nuke->OnCollision(teCollisionInfo{nullptr, ball, 2});
    }
    EXPECT_GT(Body(light)->force.x, 0.f);
    // The push points away from the player at y = 0, not from the wave's body at 0.2, which would
    // give this ball a vertical part.
    EXPECT_NEAR(Body(light)->force.y, 0.f, 1e-4f);
    EXPECT_GT(Body(heavy)->force.y, 0.f);
    // Both balls are 3 away from the player, so distance cancels out and the mass ratio of 1000 to
    // 1 is left.
    EXPECT_NEAR(Body(light)->force.x / Body(heavy)->force.y, 1000.f, 1.f) << "scaled by the inverse mass";
    // At distance zero there is no direction to normalise; a plain division by the length would
    // give NaN and spoil the body's motion.
    EXPECT_TRUE(std::isfinite(Body(onTop)->force.x));
    EXPECT_TRUE(std::isfinite(Body(onTop)->force.y));
    EXPECT_GT(Body(onTop)->force.y, 0.f) << "straight up from the player";
    light->Update(0.f);
    EXPECT_FLOAT_EQ(Health(light), 40.f);

    // The player, static and sensor bodies are left alone.
    Body(player)->ClearForces();
    nuke->OnCollision(teCollisionInfo{nullptr, player, 0});
    EXPECT_EQ(Body(player)->force, D3DXVECTOR2(0.f, 0.f));
    EXPECT_FLOAT_EQ(Health(player), 50.f);

    const unsigned id = nuke->GetId();
    Run(15);
    // 15 steps are 0.25 s, so the radius has grown from 1 by 12.5 to 13.5.
    EXPECT_NEAR(nuke->GetRadius(), 1.f + 50.f * 15.f / 60.f, 0.01f);
    // 31 steps in all are about 0.517 s, just past the wave's lifetime.
    Run(16);
    EXPECT_FALSE(InWorld(id)) << "half a second";
}

TEST_F(BombTest, TheShockWaveMakerNeedsAPlayerAndAWorld)
{
    teActor* player = AddPlayer(0.f, 0.f);
    const size_t before = m_world->GetCategorySize(ET_GENERAL);
    vxMakeShockWave(nullptr);
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before);
    vxMakeShockWave(player);
    EXPECT_EQ(m_world->GetCategorySize(ET_GENERAL), before + 1);
}

} // namespace
