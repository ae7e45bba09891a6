// Enemies: the kill that scores and drops a soul, the contact reactions, the wall gun's sweep,
// the black hole and the respawn point.
#include <cmath>

#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/Registries.h"
#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/GameSetup.h"

namespace
{

class EnemyTest : public ObjectFixture
{
protected:
    /// An enemy with a body (group 2) and a life of health out of 10 (alive while above 0).
    teEnemy* AddEnemy(float x, float y, float health = 10.f)
    {
        // Gravity is off, so an enemy stays where a test puts it, and the mask holds just the two
        // groups that the contact test needs, 31 and 20. Health must stay above 0, so a hit of 10
        // on a health of 10 already kills.
        auto* enemy = new teEnemy();
        enemy->SetPosition(x, y, 0.f);
        vxBodySpec spec;
        spec.density = 1.f;
        spec.group = 2;
        spec.mask = vxGroupBit(31) | vxGroupBit(20);
        spec.position = D3DXVECTOR3(x, y, 0.f);
        spec.noGravity = true;
        vxAddBody(enemy, vxCircleShape(0.5f), spec);
        auto* life = new teLifeComponent(enemy);
        life->SetHealth(health, 10.f, 0.f, LCAO_GREATERTHAN);
        enemy->AddComponent(life);
        m_world->AddEntity(enemy, ET_ENEMY);
        return enemy;
    }

    /// The souls in the general list.
    std::vector<RingItem*> Souls() const
    {
        // Every id handed out so far is tried. The cast accepts a ring of any kind, so a test that
        // places its own rings cannot use this to count souls.
        std::vector<RingItem*> souls;
        for (unsigned id = 0; id < Entity::GetNextId(); ++id)
            if (auto* ring = dynamic_cast<RingItem*>(m_world->FindEntity(static_cast<int>(id))))
                souls.push_back(ring);
        return souls;
    }
};

TEST_F(EnemyTest, AKillByThePlayersShotScoresAndDropsOneSoulWhereTheEnemyStands)
{
    // The player stands far from the enemy and matters here just as the source named in the
    // damage.
    teActor* player = AddPlayer(-20.f, 0.f);
    teEnemy* enemy = AddEnemy(3.f, 4.f);
    Run(1);

    // The kill is decided inside this call: the score and the soul are checked before another step
    // runs. The enemy itself stays in the world until the steps further down, which is why its id
    // is copied before them.
    enemy->Damage(0, player, 10.f);
    EXPECT_TRUE(enemy->IsKilled());
    EXPECT_EQ(Score(), 1000);
    const std::vector<RingItem*> souls = Souls();
    ASSERT_EQ(souls.size(), 1u);
    EXPECT_EQ(souls[0]->GetRingKind(), 0);
    EXPECT_FLOAT_EQ(souls[0]->GetPosition()->x, 3.f);
    EXPECT_FLOAT_EQ(souls[0]->GetPosition()->y, 4.f);
    EXPECT_FLOAT_EQ(souls[0]->GetScale()->x, 0.45f);
    ASSERT_NE(Body(souls[0]), nullptr);
    EXPECT_EQ(Body(souls[0])->CollisionID, 27);

    const unsigned id = enemy->GetId();
    Run(2);
    EXPECT_FALSE(InWorld(id)) << "the life component removes the dead enemy";
}

TEST_F(EnemyTest, ABeamKillDropsASoulButScoresNothing)
{
    // A plain entity that is not the player stands in as the source. The soul depends on the kill
    // alone, while the score also depends on who caused it.
    Entity beam;
    teEnemy* enemy = AddEnemy(0.f, 0.f);
    Run(1);
    enemy->Damage(0, &beam, 10.f);
    EXPECT_TRUE(enemy->IsKilled());
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(Souls().size(), 1u);
}

TEST_F(EnemyTest, KillsAreCountedOncePerEnemyAgainstTheHitsOfTheFrame)
{
    teActor* player = AddPlayer(-20.f, 0.f);
    struct Case
    {
        const char* name;
        float health;
        std::vector<std::vector<float>> frames; // the hits of each frame
        bool killed;
        int score;
    };
    // Hits of the same frame are weighed together before the life component has taken them in. Two
    // hits of 5 on 10: the first leaves 5 and kills nothing, the second brings the frame's sum to
    // 10 and kills, once. With a health of 20, the first frame's update lowers it to 10, and the
    // hit of the second frame then kills.
    const Case cases[] = {
        {"one hit of 10 on 10", 10.f, {{10.f}}, true, 1000},
        {"20: 10 then 10 a frame later", 20.f, {{10.f}, {10.f}}, true, 1000},
        {"20: one hit of 10", 20.f, {{10.f}}, false, 0},
        {"two killing hits in one frame", 10.f, {{10.f, 10.f}}, true, 1000},
        {"two hits that only kill together", 10.f, {{5.f, 5.f}}, true, 1000},
        {"a hit after the kill, next frame", 10.f, {{10.f}, {10.f}}, true, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Score() = 0;
        // Score is reset for each case, but the souls of earlier cases may still be in the world,
        // so the increase is compared and not the total.
        const size_t soulsBefore = Souls().size();
        teEnemy* enemy = AddEnemy(0.f, 0.f, c.health);
        Run(1);
        for (const std::vector<float>& hits : c.frames)
        {
            for (float hit : hits)
                enemy->Damage(0, player, hit);
            // The world is not stepped here, because that could remove the dead enemy while its
            // pointer is still needed for the hit after the kill and for the checks below.
            enemy->Update(Frame); // the enemy's own frame: its life component takes the hits in
        }
        EXPECT_EQ(enemy->IsKilled(), c.killed);
        EXPECT_EQ(Score(), c.score);
        EXPECT_EQ(Souls().size() - soulsBefore, c.killed ? 1u : 0u);
    }
}

TEST_F(EnemyTest, AnEnemyWithoutLifeIgnoresDamage)
{
    teActor* player = AddPlayer(-20.f, 0.f);
    auto* enemy = new teEnemy();
    m_world->AddEntity(enemy, ET_ENEMY);
    enemy->Damage(0, player, 100.f);
    EXPECT_FALSE(enemy->IsKilled());
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(Souls().empty());
}

TEST_F(EnemyTest, ASoulFallsWhileAPlacedRingFloats)
{
    m_physics->gravity = D3DXVECTOR2(0.f, -20.f);
    // DropSoul puts the soul into the world itself and gives it a body that gravity acts on. The
    // placed ring gets its position before its mesh, since its body is built from the placement it
    // has at that moment.
    Entity* soul = teEnemy::DropSoul(0.f, 10.f);
    auto* ring = new RingItem(1);
    ring->SetPosition(5.f, 10.f, 0.f);
    ring->SetMesh(L"Resources\\Meshes\\Ring\\ring.xml");
    m_world->AddEntity(ring, ET_GENERAL);
    Run(30);
    EXPECT_LT(Body(soul)->GetPosition().y, 9.f);
    EXPECT_FLOAT_EQ(Body(ring)->GetPosition().y, 10.f);
}

TEST_F(EnemyTest, TouchingATubeOrPlatformRemovesTheEnemyAndTheGroundLandsIt)
{
    // The circle has a radius of 0.5, so with its centre at 0.4 it reaches 0.1 into the ground,
    // whose top is at 0. That gives a contact although gravity is off for this body.
    teEnemy* enemy = AddEnemy(0.f, 0.4f);
    enemy->SetAirborne(true);
    AddGround(-5.f, -1.f, 5.f, 0.f);
    Run(2);
    EXPECT_FALSE(enemy->IsAirborne());
    EXPECT_TRUE(InWorld(enemy->GetId()));

    teEnemy* other = AddEnemy(20.f, 0.f);
    const unsigned id = other->GetId();
    // The last argument is the collision group, 20. The box reaches up to 0.2 and the enemy down
    // to -0.5, so they overlap from the start.
    m_physics->CreateBoxBody(D3DXVECTOR2(19.f, -1.f), D3DXVECTOR2(21.f, 0.2f), 0.5f, 0.f, 0.f, 20);
    Run(3);
    EXPECT_FALSE(InWorld(id));
}

TEST_F(EnemyTest, TheWallGunSweepsFiresAtItsRateAndHolds)
{
    int shots = 0;
    // The lambda captures nothing and reaches the local count through this static pointer, which
    // is set again on each run of the test and is good only while shots exists.
    static int* counter = nullptr;
    counter = &shots;
    // The current links are copied, one is changed and the whole set is put back, so the other
    // links keep their values.
    vxObjectLinks links = vxGetObjectLinks();
    links.fireWallBeam = [](Entity*) { ++*counter; };
    vxSetObjectLinks(links);

    auto* wall = new teWallEnemy();
    wall->SetPosition(4.f, 5.f, 0.f);
    wall->SetScale(2.f, 2.f, 2.f);
    wall->Build(L"Resources\\Meshes\\Enemy\\wall_body.xml", L"Resources\\Meshes\\Enemy\\wall_gun.xml", 0.5f);
    m_world->AddEntity(wall, ET_ENEMY);
    teWallEnemy::teWallGun* gun = wall->GetGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->GetRotation()->y, 1.5707964f);
    EXPECT_EQ(*gun->GetScale(), D3DXVECTOR3(2.f, 2.f, 2.f));

    // Held for the first second, then 2 s of sweeping (the clock must pass 1 / 0.5) per shot.
    Run(60, 1.f / 60.f);
    EXPECT_FLOAT_EQ(gun->GetRotation()->z, 0.f);
    EXPECT_EQ(shots, 0);
    Run(130, 1.f / 60.f);
    EXPECT_EQ(shots, 1);
    // Of the 130 frames, about 121 turn the gun: 120 frames make the 2 s, and the clock has to
    // pass that mark, not just reach it. The remaining frames already belong to the hold. Five
    // steps of tolerance allow for rounding in the summed clock.
    EXPECT_NEAR(gun->GetRotation()->z, 121 * 0.0031415878f, 5 * 0.0031415878f);
    const float turned = gun->GetRotation()->z;
    Run(30, 1.f / 60.f); // holding after the shot
    EXPECT_FLOAT_EQ(gun->GetRotation()->z, turned);
    EXPECT_EQ(*gun->GetPosition(), *wall->GetPosition());
}

TEST_F(EnemyTest, TheBlackHoleDriftsFollowsAndRespawnsOnlyAPlayerItHasMet)
{
    teRespawnPoint::Set(D3DXVECTOR3(-30.f, 7.f, 0.f));
    auto* hole = new teBlackEnemy();
    hole->SetPosition(0.f, 0.f, 0.f);
    hole->SetRadius(3.f);
    hole->BuildBody();
    m_world->AddEntity(hole, ET_GENERAL);
    ASSERT_NE(hole->GetBody(), nullptr);
    EXPECT_EQ(hole->GetBody()->CollisionID, 21);
    EXPECT_TRUE(hole->GetBody()->ghost);

    // A player behind the hole (smaller x) that it never touched is left alone.
    teActor* player = AddPlayer(-10.f, 2.f);
    // At 2 units a second, 30 frames of 1/60 s carry the hole from 0 to 1. The player at -10 stays
    // outside the radius of 3 all that time, so being behind the hole is not enough to be sent
    // back.
    Run(30);
    EXPECT_EQ(hole->GetPlayer(), nullptr);
    EXPECT_NEAR(Body(player)->GetPosition().x, -10.f, 1e-4f);
    EXPECT_NEAR(hole->GetBody()->GetPosition().x, 1.f, 0.05f) << "2 units a second";

    // Touched: the hole now follows its height and, being past it, sends it to the respawn point
    // with its velocity kept.
    Body(player)->SetPosition(D3DXVECTOR2(hole->GetBody()->GetPosition().x - 0.5f, 1.f));
    // The player now lies 0.5 behind the hole's centre, within its radius, so it is both touched
    // and passed. The upward 3 is there to show that the jump to the respawn point leaves the
    // velocity alone.
    SetVelocity(player, 0.f, 3.f);
    Run(3);
    EXPECT_EQ(hole->GetPlayer(), player);
    EXPECT_NEAR(Body(player)->GetPosition().x, -30.f, 0.2f);
    EXPECT_NEAR(Body(player)->GetVelocity().y, 3.f, 1e-3f);
}

TEST_F(EnemyTest, TheBlackHolePullsBodiesAheadOnlyAndFinitelyWhenClose)
{
    auto* hole = new teBlackEnemy();
    hole->SetRadius(55.f);
    hole->BuildBody();
    m_world->AddEntity(hole, ET_GENERAL);
    const float holeX = hole->GetBody()->GetPosition().x;

    struct Case
    {
        float dx;
        bool pulled;
    };
    // The tiny distance guards against overflow: a pull that grew with the inverse square of 1e-30
    // would be 1e60, far beyond what a float holds. The case needs the hole at x = 0, because
    // 1e-30 added to a number of ordinary size would vanish.
    for (const Case c : {Case{0.f, false}, Case{-2.f, false}, Case{1e-30f, true}, Case{5.f, true}})
    {
        SCOPED_TRACE(c.dx);
        teActor* ball = AddBall(holeX + c.dx, 0.f, 2);
        teCollisionInfo info{nullptr, ball, 2};
        // Forces are cleared first and the report is handed over without a step, so the force read
        // afterwards comes from this one OnCollision call.
        Body(ball)->ClearForces();
        hole->OnCollision(info);
        const D3DXVECTOR2 force = Body(ball)->force;
        EXPECT_TRUE(std::isfinite(force.x));
        if (c.pulled)
            EXPECT_LT(force.x, 0.f);
        else
            EXPECT_EQ(force.x, 0.f);
        EXPECT_EQ(force.y, 0.f);
    }
}

TEST_F(EnemyTest, TheRespawnPointMovesABodyAndKeepsItsMomentum)
{
    teActor* player = AddPlayer(1.f, 1.f);
    Entity checkpoint;
    checkpoint.SetPosition(12.f, -3.f, 0.5f);
    teRespawnPoint::SetFromEntity(&checkpoint);
    EXPECT_EQ(teRespawnPoint::Get(), D3DXVECTOR3(12.f, -3.f, 0.5f));
    SetVelocity(player, 4.f, -1.f);
    teRespawnPoint::MoveEntity(player);
    // The body keeps a 2D position and a 3D one that also holds the depth. Both have to move
    // together, or they would disagree about where the body is.
    EXPECT_EQ(Body(player)->GetPosition(), D3DXVECTOR2(12.f, -3.f));
    EXPECT_EQ(Body(player)->position, D3DXVECTOR3(12.f, -3.f, 0.5f));
    EXPECT_FLOAT_EQ(Body(player)->GetVelocity().x, 4.f);
    Entity bodiless;
    teRespawnPoint::MoveEntity(&bodiless); // nothing to move
    teRespawnPoint::MoveEntity(nullptr);
    // The respawn point is static and shared, so it is put back to the origin for whatever runs
    // next.
    teRespawnPoint::Set(D3DXVECTOR3(0.f, 0.f, 0.f));
}

TEST_F(EnemyTest, TheGameRegistersItsObjectNames)
{
    vxRegisterGame();
    for (const char* name : {"Enemy", "Item", "BreakableGlass"})
    {
        SCOPED_TRACE(name);
        // Create hands over a new entity that is in no world, so the caller has to delete it.
        Entity* made = teEntityRegistry::Get().Create(name);
        ASSERT_NE(made, nullptr);
        delete made;
    }
    std::unique_ptr<Entity> enemy(teEntityRegistry::Get().Create("Enemy"));
    EXPECT_NE(dynamic_cast<teEnemy*>(enemy.get()), nullptr);
    std::unique_ptr<Entity> item(teEntityRegistry::Get().Create("Item"));
    EXPECT_EQ(static_cast<teItem*>(item.get())->GetRecord().Type, IT_UNDEFINED);
}

} // namespace
