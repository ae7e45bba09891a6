// The level objects with the real player, its shots and the game's registrations, as a level
// holds them: kills by the player's shot and by its beam, a marble changing the real player's
// form, and a level left in the middle of the action (run under the address sanitizer, a freed
// object touched or a leak fails it).
#include <memory>

#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Tests/Vexil/Entities/EntityFixture.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/Projectile.h"

namespace
{

// Ignores both entities and answers with a fixed unit vector along +x, so shots fired with it stay
// on the line where the tests place their enemies, independent of mouse or target.
void AimRight(D3DXVECTOR3* direction, Entity*, Entity*, int* code)
{
    *direction = D3DXVECTOR3(1.f, 0.f, 0.f);
    *code = teAimFire;
}

class ObjectsInPlayTest : public EntityFixture
{
protected:
    /// The player from its description with 150 of 150 life, in the first form.
    tePlayer* MakePlayer(float x, float y)
    {
        auto* player = dynamic_cast<tePlayer*>(teLoadEntityFile("Resources\\Entities\\Player.xml"));
        EXPECT_NE(player, nullptr);
        if (!player)
            return nullptr;
        BodyOf(player)->SetPosition(D3DXVECTOR2(x, y));
        // Without gravity the player stays at the height it was given, in line with the enemies
        // and marbles. The level-leaving test turns gravity back on for its player.
        BodyOf(player)->noGravity = true;
        auto* life = new teLifeComponent(player);
        life->SetHealth(150.f, 150.f, 0.f, 0);
        player->AddComponent(life);
        player->MorphToLightSphere();
        m_world->AddEntity(player, ET_PLAYER);
        return player;
    }

    /// An ice enemy from its description, as the spawner loads it, with 10 of 10 life.
    teEnemy* MakeEnemy(float x, float y)
    {
        // Kept as a plain Entity* so that an entity of the wrong type can still be deleted after
        // the failed cast.
        Entity* loaded = teLoadEntityFile("Resources\\Entities\\IceEnemy.xml");
        auto* enemy = dynamic_cast<teEnemy*>(loaded);
        EXPECT_NE(enemy, nullptr) << "the description's type is the registry's Enemy";
        if (!enemy)
        {
            delete loaded;
            return nullptr;
        }
        teRigidBody* body = BodyOf(enemy);
        EXPECT_NE(body, nullptr);
        if (body)
        {
            // The place is written to the body through SetPosition, to the body's own position
            // vector and, below, to the entity, so the three agree before the first step runs.
            body->SetPosition(D3DXVECTOR2(x, y));
            body->position = D3DXVECTOR3(x, y, 0.f);
            body->noGravity = true;
        }
        enemy->SetPosition(x, y, 0.f);
        auto* life = new teLifeComponent(enemy);
        // Both the player's shot and the beam take 10 life from an enemy, so 10 of 10 means that a
        // single hit kills.
        life->SetHealth(10.f, 10.f, 0.f, 0);
        enemy->AddComponent(life);
        m_world->AddEntity(enemy, ET_ENEMY);
        return enemy;
    }

    // Counts the ring items of kind 0 that are in the world now. Rings of another kind add
    // nothing.
    size_t Souls() const
    {
        size_t souls = 0;
        // Walks every id handed out so far. Ids of removed entities find nothing, and the cast of
        // a null pointer stays null, so gaps are skipped.
        for (unsigned id = 0; id < Entity::GetNextId(); ++id)
            if (auto* ring = dynamic_cast<RingItem*>(m_world->FindEntity(static_cast<int>(id))))
                souls += ring->GetRingKind() == 0 ? 1 : 0;
        return souls;
    }

    // The body's state holds momentum, not velocity, so each component is multiplied by the mass:
    // 15 units/s on a mass of 2 is stored as 30. The body is woken too, as a sleeping one would
    // not move. The entity must have a body.
    static void SetVelocityOf(Entity* entity, float vx, float vy)
    {
        teRigidBody* body = BodyOf(entity);
        body->state[TE_STATE_PX] = vx * body->mass;
        body->state[TE_STATE_PY] = vy * body->mass;
        body->asleep = false;
    }

    // Collecting after each step deals with removals before the next one begins. A pointer to an
    // entity that may die in these frames must not be used afterwards; keep its id instead.
    void RunAndCollect(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_world->Update(1.f / 60.f);
            m_world->CollectGarbage();
        }
    }
};

TEST_F(ObjectsInPlayTest, ThePlayersShotKillsAnEnemyForAThousandPointsAndASoul)
{
    tePlayer* player = MakePlayer(0.f, 0.f);
    teEnemy* enemy = MakeEnemy(8.f, 0.f);
    ASSERT_TRUE(player && enemy);
    RunAndCollect(1);
    // The score record is shared by the whole test run, so only the difference from here means
    // anything.
    const int32_t before = tePlayer::GetStats().GetScore();
    auto* shot = static_cast<teProjectile*>(teCreateEntity("PlayerProjectile"));
    ASSERT_NE(shot, nullptr);
    shot->SetOwnerAndAim(player, &AimRight);
    ASSERT_TRUE(teFireProjectile(shot, player, nullptr));
    // Read while the enemy is sure to exist. After the frames below it is looked up by id only.
    const unsigned enemyId = enemy->GetId();
    // Half a second. The shot leaves 0.7 in front of a resting shooter at 40 units/s, so it needs
    // at most (8 - 0.7) / 40 = 0.18 s, about 11 frames, to reach the enemy. The rest leaves time
    // for the removal and the soul.
    RunAndCollect(30);
    EXPECT_EQ(tePlayer::GetStats().GetScore() - before, 1000);
    EXPECT_EQ(Souls(), 1u);
    EXPECT_EQ(m_world->FindEntity(static_cast<int>(enemyId)), nullptr) << "its life component removed it";
}

TEST_F(ObjectsInPlayTest, TheBeamKillsAnEnemyForASoulButNoScore)
{
    tePlayer* player = MakePlayer(0.f, 0.f);
    teEnemy* enemy = MakeEnemy(8.f, 0.f);
    ASSERT_TRUE(player && enemy);
    // Ray casts see the bodies as of the last physics step, so one frame must pass before the beam
    // can find the enemy.
    RunAndCollect(1);
    const int32_t before = tePlayer::GetStats().GetScore();
    auto* beam = static_cast<teProjectile*>(teCreateEntity("BeamProjectile"));
    ASSERT_NE(beam, nullptr);
    beam->SetOwnerAndAim(player, &AimRight);
    ASSERT_TRUE(teFireProjectile(beam, player, nullptr));
    // Asked before any further frame, while the enemy pointer is still valid. The beam does its
    // damage inside teFireProjectile.
    EXPECT_TRUE(enemy->IsKilled()) << "a beam hits at once";
    RunAndCollect(3);
    // The beam names itself, not the player, as the source of its damage, and the kill brings no
    // points.
    EXPECT_EQ(tePlayer::GetStats().GetScore(), before);
    EXPECT_EQ(Souls(), 1u);
}

TEST_F(ObjectsInPlayTest, MarblesChangeTheRealPlayersForm)
{
    tePlayer* player = MakePlayer(0.f, 0.f);
    ASSERT_NE(player, nullptr);
    // Pairs of marble kind and the form expected after it. The player starts in form 0 and goes to
    // 1, 2 and back to 0, so each step is a real change and a marble without effect would be
    // noticed.
    const std::pair<int, int> steps[] = {{1, 1}, {0, 2}, {4, 0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.first);
        teBaseMarble* marble = teCreateMarble(step.first);
        // Put on the player's present x, since earlier marbles may have moved it, so that the two
        // touch within the three frames.
        marble->SetPosition(D3DXVECTOR3(BodyOf(player)->GetPosition().x, 0.f, 0.f));
        marble->Build();
        m_world->AddEntity(marble, ET_GENERAL);
        RunAndCollect(3);
        EXPECT_EQ(player->GetMorph(), step.second);
    }
}

TEST_F(ObjectsInPlayTest, LeavingALevelMidActionFreesEverythingOnce)
{
    m_physics->gravity = D3DXVECTOR2(0.f, -20.f);
    // The ground reaches up to y = -1. Its last argument is group 31, the level geometry a player
    // can land on.
    m_physics->CreateBoxBody(D3DXVECTOR2(-60.f, -3.f), D3DXVECTOR2(60.f, -1.f), 0.5f, 0.f, 0.f, 31);
    tePlayer* player = MakePlayer(0.f, 0.f);
    ASSERT_NE(player, nullptr);
    BodyOf(player)->noGravity = false;

    // Enemies, one about to die and drop its soul; a wall enemy and a black hole.
    for (int i = 0; i < 3; ++i)
        MakeEnemy(6.f + 3.f * i, 2.f);
    auto* wall = new teWallEnemy();
    wall->SetPosition(-20.f, 3.f, 0.f);
    wall->Build(L"Resources\\Meshes\\Enemy\\wall_body.xml", L"Resources\\Meshes\\Enemy\\wall_gun.xml", 4.f);
    m_world->AddEntity(wall, ET_ENEMY);
    auto* hole = new teBlackEnemy();
    hole->SetPosition(-40.f, 0.f, 0.f);
    hole->SetRadius(5.f);
    hole->BuildBody();
    m_world->AddEntity(hole, ET_GENERAL);

    // Bombs falling on the player and the ground, a spawner dropping more.
    std::vector<Bomb*> bombs;
    for (int i = 0; i < 4; ++i)
    {
        auto* bomb = new Bomb(1, L"Resources\\Meshes\\gorb\\gorb.xml", 1.f, 1.f, -3.f + 2.f * i, 3.f, 0.f);
        m_world->AddEntity(bomb, ET_GENERAL);
        // From y = 3 to the ground is 4 units, which 30 units/s covers in 0.133 s, the length of
        // the 8 frames run below. Bombs therefore strike before the level is left; with a much
        // lower speed none might have exploded.
        SetVelocityOf(bomb, 0.f, -30.f);
        bombs.push_back(bomb);
    }
    auto* spawner = new teBombSpawner();
    spawner->SetFollowed(player);
    // Three frames at 1/60 s, so the interval can pass twice within the 8 frames.
    spawner->SetInterval(0.05f);
    spawner->Start();
    m_world->AddEntity(spawner, ET_GENERAL);

    // A box already broken (its pieces in the world), a wall, a shatter object, glass.
    auto* box = new teBreakables();
    box->SetPosition(20.f, 0.f, 0.f);
    box->Build(L"Resources\\Meshes\\gorb\\gorb.xml", 6);
    m_world->AddEntity(box, ET_GENERAL);
    // The collision is reported by hand with no contact, first with the player at rest and then,
    // below, at 15 units/s, so the same box gets a slow and a fast hit before the world has
    // stepped.
    box->OnCollision(teCollisionInfo{nullptr, player, 0});
    SetVelocityOf(player, 15.f, 0.f);
    box->OnCollision(teCollisionInfo{nullptr, player, 0});
    auto* bricks = new teBreak();
    bricks->BuildWall(30.f, -1.f, 0.f);
    m_world->AddEntity(bricks, ET_GENERAL);
    auto* shatter = new teShatter();
    shatter->SetPosition(-10.f, 5.f, 0.f);
    m_world->AddEntity(shatter, ET_GENERAL);
    teShapePolygon square;
    square.SetAsBox(D3DXVECTOR2(0.5f, 0.5f));
    for (int i = 0; i < 4; ++i)
        shatter->AddPiece(L"Resources\\Meshes\\gorb\\gorb.xml", 1.f, 0.2f, 0.5f, square);
    auto* glass = new teBreakableGlass();
    m_world->AddEntity(glass, ET_GENERAL);

    // Pick-ups, marbles, a tube, a moving platform and a board.
    auto* health = new HealthItem();
    health->SetPosition(1.f, 0.f, 0.f);
    health->SetMesh(L"Resources\\Levels\\zizizid\\health.xml");
    m_world->AddEntity(health, ET_GENERAL);
    teEnemy::DropSoul(2.f, 3.f);
    teBaseMarble* yellow = teCreateMarble(2);
    yellow->SetPosition(D3DXVECTOR3(-5.f, 0.f, 0.f));
    yellow->Build();
    m_world->AddEntity(yellow, ET_GENERAL);
    auto* tube = new teTube();
    tube->SetPosition(12.f, 0.f, 0.f);
    tube->Build(L"Resources\\Levels\\tube\\corner.xml", L"Resources\\Levels\\tube\\corner1.xml", true);
    m_world->AddEntity(tube, ET_GENERAL);
    auto* platform = new tePlatform();
    platform->SetPosition(-15.f, 0.f, 0.f);
    platform->Build(L"Resources\\Levels\\platforms\\platform_02.xml", D3DXVECTOR3(-15.f, 0.f, 0.f));
    auto* path = new teBezierComponent(platform);
    // The first point is the platform's own starting place; the others follow at 5 units along the
    // x axis.
    for (float x : {-15.f, -10.f, -5.f, 0.f})
        path->AddPoint(D3DXVECTOR3(x, 0.f, 0.f));
    path->Start();
    m_world->AddEntity(platform, ET_GENERAL);
    auto* board = new teInstructionBoard(L"Resources\\Textures\\Brannok\\lookOut.png", 0.f, 0.f, 512.f, 128.f);
    board->SetShowTime(5.f);
    board->Start();
    m_world->AddEntity(board, ET_FORDWARDPP);

    // Shots in flight both ways, and the ground pound's shock wave.
    for (int i = 0; i < 3; ++i)
    {
        auto* shot = static_cast<teProjectile*>(teCreateEntity("PlayerProjectile"));
        shot->SetOwnerAndAim(player, &AimRight);
        teFireProjectile(shot, player, nullptr);
    }
    vxMakeShockWave(player);

    for (int frame = 0; frame < 8; ++frame)
    {
        m_world->Update(1.f / 60.f);
        m_world->CollectGarbage();
        // The first shock wave was made before any step. This one is only three frames old when
        // the world goes, so teardown meets an old and a young one.
        if (frame == 4)
            vxMakeShockWave(player);
    }
    // Mid-action: bombs exploded but not gone, the box's pieces lying about, shots in flight.
    int exploded = 0;
    // The bombs are read through plain pointers after garbage was collected, which holds only
    // while an exploded bomb stays in the world for a time. Running more frames above could leave
    // these pointers dangling.
    for (Bomb* bomb : bombs)
        exploded += bomb->HasExploded() ? 1 : 0;
    EXPECT_GT(exploded, 0);
    // Six pieces were asked for in Build, and the second collision must not have made another set.
    EXPECT_EQ(box->GetPieces().size(), 6u);
    EXPECT_GT(m_world->GetCategorySize(ET_GENERAL), 60u);
    int shots = 0;
    // A shot lives three seconds and only 0.13 s have passed, so one that met nothing is still in
    // the world.
    for (unsigned id = 0; id < Entity::GetNextId(); ++id)
        shots += dynamic_cast<teProjectile*>(m_world->FindEntity(static_cast<int>(id))) ? 1 : 0;
    EXPECT_GT(shots, 0);
    // Destroying the world here, not in the fixture's teardown, makes the test itself free the
    // crowded scene. The active world is cleared right after, as it would otherwise point to a
    // destroyed object.
    m_world.reset();
    teWorld::SetActive(nullptr);
}

} // namespace
