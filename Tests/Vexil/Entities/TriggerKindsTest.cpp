#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "Engine/Core/InputCodes.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Scene/Registries.h"
#include "Tests/Vexil/Entities/TriggerWorld.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/DirectiveTrigger.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/PostProcessorTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/HUD.h"

namespace
{

/// Places, sizes and adds a trigger as the level builders do (in an updated category: the exit
/// of the enter/exit kinds is found by their Update).
template <typename T> T* Place(teWorld& world, T* trigger, float x, float y, float w, float h)
{
    trigger->SetPosition(x, y, 0.f);
    trigger->BuildSensor(w, h);
    world.AddEntity(trigger, ET_GENERAL);
    return trigger;
}

using TriggerKindsTest = TriggerWorld;

TEST_F(TriggerKindsTest, TheSensorIsAGhostBoxInGroup30ThatOnlyBodiesWithBit30Meet)
{
    auto* checkpoint = new teCheckpointTrigger();
    checkpoint->SetRotation(0.f, 0.f, 0.5f);
    Place(*world, checkpoint, 10.f, 4.f, 6.f, 2.f);
    teRigidBody* sensor = checkpoint->GetSensorBody();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->CollisionID, 30);
    EXPECT_EQ(sensor->CollisionFlags, 0u);
    EXPECT_TRUE(sensor->ghost);
    EXPECT_TRUE(sensor->isStatic);
    EXPECT_FLOAT_EQ(sensor->state[TE_STATE_ANGLE], 0.5f);
    EXPECT_EQ(sensor->GetPosition(), D3DXVECTOR2(10.f, 4.f));
    EXPECT_NEAR(sensor->radius, std::sqrt(3.f * 3.f + 1.f * 1.f), 1e-4f); // half extents (3, 1)
    EXPECT_FLOAT_EQ(checkpoint->GetWidth(), 6.f);
    EXPECT_FLOAT_EQ(checkpoint->GetHeight(), 2.f);

    // A crate without bit 30 in its mask passes through unnoticed; the player is reported.
    teActor* crate = MakeActor(5, 1u << 31, D3DXVECTOR2(10.f, 4.f), 0.5f);
    world->AddEntity(crate, ET_GENERAL);
    Body(crate)->noGravity = true;
    Frames(2);
    EXPECT_FALSE(checkpoint->IsTriggered());
    MovePlayer(10.f, 4.f);
    Frames(2);
    EXPECT_TRUE(checkpoint->IsTriggered());
    ASSERT_EQ(respawnsSet.size(), 1u);
    EXPECT_EQ(respawnsSet[0], player);
}

TEST_F(TriggerKindsTest, OnceOnlyKindsActOnTheFirstContactAndStay)
{
    bool flag = true;
    teFlagTrigger flagTrigger(&flag);
    Touch(flagTrigger, player, 0);
    Touch(flagTrigger, player, 0);
    EXPECT_FALSE(flag); // inverted once: true became false and stays so

    teCheckpointTrigger checkpoint;
    teActor enemy;
    Touch(checkpoint, &enemy, 2); // any toucher counts
    Touch(checkpoint, player, 0);
    ASSERT_EQ(respawnsSet.size(), 1u);
    EXPECT_EQ(respawnsSet[0], &enemy);

    // The paths are the trigger's own copies: the creator's strings may be gone by the contact.
    std::unique_ptr<teSoundTrigger> sound;
    std::unique_ptr<teIBCreateAndShowTrigger> card;
    {
        std::wstring soundPath = L"Resources\\Sound\\SoundEffects\\lookout.ogg";
        std::wstring cardPath = L"Resources\\Textures\\Brannok\\jump.png";
        sound.reset(new teSoundTrigger(soundPath));
        card.reset(new teIBCreateAndShowTrigger(cardPath, 10.f, 20.f, 300.f, 200.f, 4.f));
        soundPath.assign(40, L'x');
        cardPath.assign(40, L'y');
    }
    for (int i = 0; i < 3; ++i)
    {
        Touch(*sound, player, 0);
        Touch(*card, player, 0);
    }
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"Resources\\Sound\\SoundEffects\\lookout.ogg"});
    EXPECT_EQ(cards, std::vector<std::wstring>{L"Resources\\Textures\\Brannok\\jump.png"});
    EXPECT_TRUE(sound->HasPlayed());
    EXPECT_TRUE(sound->IsTriggered());
    EXPECT_TRUE(card->IsTriggered());
}

TEST_F(TriggerKindsTest, BounceBackChangesOnlyThePlayersVelocityOnEveryContact)
{
    teBounceBackTrigger wall;
    wall.SetImpulse(D3DXVECTOR2(-30.f, 5.f));
    teActor* heavy = MakeActor(0, 1u << 30, D3DXVECTOR2(0.f, 50.f), 2.f);
    world->AddEntity(heavy, ET_GENERAL);
    teActor* shot = MakeActor(3, 1u << 30, D3DXVECTOR2(0.f, 80.f), 0.3f);
    world->AddEntity(shot, ET_GENERAL);

    for (teActor* toucher : {player, heavy})
    {
        Body(toucher)->asleep = true;
        Touch(wall, toucher, 0);
        Touch(wall, toucher, 0);
        // The mass cancels: every body's velocity changes by the impulse, per contact.
        EXPECT_NEAR(Body(toucher)->GetVelocity().x, -60.f, 1e-3f);
        EXPECT_NEAR(Body(toucher)->GetVelocity().y, 10.f, 1e-3f);
        EXPECT_FALSE(Body(toucher)->asleep);
    }
    Touch(wall, shot, 3);
    EXPECT_EQ(Body(shot)->GetMomentum(), D3DXVECTOR2(0.f, 0.f));
    EXPECT_FALSE(wall.IsTriggered());
}

TEST_F(TriggerKindsTest, GravityStrengthOneCancelsGravityOnlyForMassOne)
{
    teGravityTrigger lift;
    lift.SetStrength(1.f);
    Touch(lift, player, 0);
    teRigidBody* body = Body(player);
    // The world's gravity turned upward, as a force: not scaled by the mass.
    EXPECT_EQ(body->force, D3DXVECTOR2(0.f, 20.f));
    EXPECT_TRUE(lift.IsTriggered());

    teGravityTrigger bare;
    Entity nobody;
    Touch(bare, &nobody, 4); // no physics component: only marked
    EXPECT_TRUE(bare.IsTriggered());

    // Over one step, a mass-1 ball held by the field keeps its height; a heavier one falls.
    teActor* unit = MakeActor(5, 1u << 30, D3DXVECTOR2(50.f, 0.f), std::sqrt(1.f / 3.14159265f));
    teActor* heavy = MakeActor(5, 1u << 30, D3DXVECTOR2(80.f, 0.f), 2.f);
    world->AddEntity(unit, ET_GENERAL);
    world->AddEntity(heavy, ET_GENERAL);
    ASSERT_NEAR(Body(unit)->mass, 1.f, 1e-4f);
    Touch(lift, unit, 5);
    Touch(lift, heavy, 5);
    physics->Step(kFrame);
    EXPECT_NEAR(Body(unit)->GetVelocity().y, 0.f, 1e-3f);
    EXPECT_LT(Body(heavy)->GetVelocity().y, -0.3f);
}

TEST_F(TriggerKindsTest, DeathSendsOnlyThePlayerOfTheValuesGroupToTheRespawnPoint)
{
    teDeathTrigger pit;
    pit.SetValue(0);
    teActor enemy;
    Touch(pit, &enemy, 0); // group 0 but not the player
    EXPECT_TRUE(respawnsMoved.empty());
    EXPECT_TRUE(pit.IsTriggered()); // marked all the same
    Touch(pit, player, 3);          // the player, but through another group
    EXPECT_TRUE(respawnsMoved.empty());
    Touch(pit, player, 0);
    Touch(pit, player, 0);
    EXPECT_EQ(respawnsMoved, (std::vector<Entity*>{player, player}));
}

TEST_F(TriggerKindsTest, SlowMotionHoldsTheHudAndTheTimeScaleForTheFirstPassageOnly)
{
    auto* slow = Place(*world, new teSlowMoTrigger(), 0.f, 0.f, 10.f, 10.f);
    slow->SetTimeScale(0.3f);

    teActor* crate = MakeActor(6, 1u << 30, D3DXVECTOR2(0.f, 0.f), 0.5f);
    world->AddEntity(crate, ET_GENERAL);
    Body(crate)->noGravity = true;
    Body(crate)->NeverSleeps = true;
    Frames(3);
    EXPECT_TRUE(slow->IsTriggered()); // another group only marks
    EXPECT_EQ(holdToggles, 0);

    MovePlayer(0.f, 0.f);
    Frames(5);
    EXPECT_EQ(holdToggles, 1);
    EXPECT_EQ(timeScales, std::vector<float>{0.3f});
    EXPECT_TRUE(slow->IsSlowing());

    MovePlayer(-100.f, 0.f);
    Frames(3);
    EXPECT_EQ(holdToggles, 2);
    EXPECT_EQ(timeScales, (std::vector<float>{0.3f, 1.f}));
    EXPECT_TRUE(slow->HasExited());

    MovePlayer(0.f, 0.f); // a second passage does nothing
    Frames(3);
    MovePlayer(-100.f, 0.f);
    Frames(3);
    EXPECT_EQ(holdToggles, 2);
    EXPECT_EQ(timeScales.size(), 2u);
    world->RemoveEntity(static_cast<int>(slow->GetId()));
    Frames(1);
    world->CollectGarbage();
    EXPECT_EQ(holdReleases, 0); // left properly: nothing to give back
}

TEST_F(TriggerKindsTest, ALevelLeftInsideASlowMotionTriggerGivesBackTheHudAndTheTimeScale)
{
    auto* slow = Place(*world, new teSlowMoTrigger(), 0.f, 0.f, 10.f, 10.f);
    slow->SetTimeScale(0.25f);
    MovePlayer(0.f, 0.f);
    Frames(3);
    ASSERT_EQ(holdToggles, 1);
    delete world; // the level unloads with the player still inside
    world = nullptr;
    teWorld::SetActive(nullptr);
    EXPECT_EQ(holdToggles, 1);
    EXPECT_EQ(holdReleases, 1);
    EXPECT_EQ(timeScales, (std::vector<float>{0.25f, 1.f}));
}

TEST_F(TriggerKindsTest, MagneticFieldHoldsOnlyTheTankBall)
{
    teMagneticTrigger field;
    field.SetForce(D3DXVECTOR2(0.f, 0.001f));
    teRigidBody* body = Body(player);
    body->noGravity = false;

    for (int form : {0, 2})
    {
        morph = form;
        Touch(field, player, 0);
        EXPECT_FALSE(field.IsInside()) << form;
        EXPECT_EQ(body->force, D3DXVECTOR2(0.f, 0.f)) << form;
    }

    morph = 1;
    keysDown = {TEK_W};
    Touch(field, player, 0);
    EXPECT_TRUE(field.IsInside());
    EXPECT_EQ(field.GetHeldBody(), body);
    EXPECT_TRUE(body->noGravity);
    EXPECT_NEAR(body->force.y, 100.f, 1e-3f); // Force x 100000
    EXPECT_NEAR(body->state[TE_STATE_PY], body->mass * 0.05f, 1e-5f);
    keysDown = {TEK_S};
    Touch(field, player, 0);
    EXPECT_NEAR(body->state[TE_STATE_PY], 0.f, 1e-5f);

    field.Update(kFrame); // touched this frame: still inside
    EXPECT_TRUE(field.IsInside());
    field.Update(kFrame); // no contact since: the ball left
    EXPECT_FALSE(field.IsInside());
    EXPECT_FALSE(body->noGravity);
    EXPECT_FALSE(field.IsTriggered());
}

TEST_F(TriggerKindsTest, GhostDoorClosesWithABounceWallHalfASecondAfterThePlayerLeft)
{
    auto* door = new teGhostDoorTrigger();
    door->SetScale(4.f, 12.f, 1.f);
    door->SetImpulse(D3DXVECTOR2(40.f, 0.f));
    Place(*world, door, 0.f, 0.f, 4.f, 12.f);

    MovePlayer(0.f, 0.f);
    Frames(3);
    EXPECT_TRUE(door->IsInside());
    MovePlayer(-100.f, 0.f);
    Frames(2);
    EXPECT_TRUE(door->HasExited());
    EXPECT_EQ(door->GetDoorId(), -1);
    Frames(27); // about 0.48 s after the exit
    EXPECT_EQ(door->GetDoorId(), -1);
    Frames(3);
    ASSERT_NE(door->GetDoorId(), -1);

    auto* wall = dynamic_cast<teBounceBackTrigger*>(world->FindEntity(door->GetDoorId()));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetImpulse(), D3DXVECTOR2(40.f, 0.f));
    EXPECT_FLOAT_EQ(wall->GetWidth(), 4.f);
    EXPECT_FLOAT_EQ(wall->GetHeight(), 12.f);
    auto* effects = static_cast<tePSystemComponent*>(wall->GetComponent(CT_PARTICLESYSTEM));
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetSystemCount(), 1u);

    // The wall now throws the player back.
    MovePlayer(0.f, 0.f);
    Frames(1);
    EXPECT_GT(Body(player)->GetVelocity().x, 30.f);

    // The ghost door takes its wall with it.
    const int wallId = door->GetDoorId();
    world->RemoveEntity(static_cast<int>(door->GetId()));
    Frames(2);
    world->CollectGarbage();
    EXPECT_EQ(world->FindEntity(wallId), nullptr);
}

TEST_F(TriggerKindsTest, PostProcessingBlendsBrightnessAndSaturationOnce)
{
    tePostprocessing screen;
    vxGetTriggerLinks().postprocessing = [&screen] { return &screen; };

    tePostProcessorTrigger dawn;
    dawn.Brightness().Set(0.f, 1.f, 1.f);
    dawn.Saturation().Set(0.2f, 1.f, 0.5f);
    Touch(dawn, player, 0);
    EXPECT_TRUE(dawn.IsRunning());
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 0.f);

    dawn.Update(0.25f); // applies the values of the previous frame, then advances
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 0.f);
    EXPECT_FLOAT_EQ(dawn.Brightness().current, 0.25f);
    EXPECT_FLOAT_EQ(dawn.Saturation().current, 0.2f + 0.8f * 0.5f);
    dawn.Update(0.25f);
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 0.25f);
    EXPECT_FLOAT_EQ(dawn.Saturation().current, 1.f); // clamped to its duration
    dawn.Update(0.25f);
    dawn.Update(0.3f);
    EXPECT_FALSE(dawn.IsRunning());
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 1.f);

    screen.SetBrightness(0.5f);
    Touch(dawn, player, 0); // once only
    dawn.Update(0.1f);
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 0.5f);
}

TEST_F(TriggerKindsTest, ABlendOfNoDurationJumpsToItsEndValue)
{
    tePostprocessing screen;
    vxGetTriggerLinks().postprocessing = [&screen] { return &screen; };
    for (float duration : {0.f, -2.f})
    {
        SCOPED_TRACE(duration);
        tePostProcessorTrigger flash;
        flash.Brightness().Set(0.f, 2.f, duration);
        flash.Saturation().Set(0.f, 0.5f, duration);
        Touch(flash, player, 0);
        EXPECT_FLOAT_EQ(screen.GetBrightness(), 2.f);
        flash.Update(kFrame);
        EXPECT_FALSE(flash.IsRunning());
        EXPECT_FLOAT_EQ(flash.Brightness().current, 2.f);
        EXPECT_FLOAT_EQ(flash.Saturation().current, 0.5f);
        EXPECT_FALSE(std::isnan(screen.GetBrightness()));
    }
    // One blend without a duration, the other with one: the first is at its end from the start.
    tePostProcessorTrigger mixed;
    mixed.Brightness().Set(0.f, 1.f, 0.f);
    mixed.Saturation().Set(0.f, 1.f, 1.f);
    Touch(mixed, player, 0);
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 1.f);
    mixed.Update(0.5f);
    EXPECT_TRUE(mixed.IsRunning());
    EXPECT_FLOAT_EQ(screen.GetBrightness(), 1.f);
}

// --- Directive trigger --------------------------------------------------------------------------

TEST(DirectivePathTest, PointsAreLinedUpIntoHorizontalAndVerticalLegs)
{
    teDirectiveTrigger path;
    path.AddPoint(D3DXVECTOR3(1.5f, 2.5f, 3.f)); // the first as given
    path.AddPoint(D3DXVECTOR3(10.f, 4.f, 0.f));  // |dx| > |dy|: horizontal
    path.AddPoint(D3DXVECTOR3(12.f, 20.f, 0.f)); // vertical
    path.AddPoint(D3DXVECTOR3(13.f, 23.f, 0.f)); // equal differences: vertical
    ASSERT_EQ(path.GetPoints().size(), 4u);
    EXPECT_EQ(path.GetPoints()[0], D3DXVECTOR3(1.5f, 2.5f, 3.f));
    EXPECT_EQ(path.GetPoints()[1], D3DXVECTOR3(10.f, 2.5f, 0.f));
    EXPECT_EQ(path.GetPoints()[2], D3DXVECTOR3(10.f, 20.f, 0.f));
    EXPECT_EQ(path.GetPoints()[3], D3DXVECTOR3(10.f, 23.f, 0.f));

    // The path goes through the level editor's text and back.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    static_cast<Entity&>(path).WriteText(file);
    std::rewind(file);
    teDirectiveTrigger copy;
    static_cast<Entity&>(copy).ReadText(file);
    std::fclose(file);
    ASSERT_EQ(copy.GetPoints().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(copy.GetPoints()[i], path.GetPoints()[i]) << i;
}

using DirectiveTriggerTest = TriggerWorld;

TEST_F(DirectiveTriggerTest, CarriesTheLightSphereAlongItsLegsAndLetsGo)
{
    teDirectiveTrigger lift;
    lift.AddPoint(D3DXVECTOR3(0.f, 0.f, 0.f));
    lift.AddPoint(D3DXVECTOR3(0.f, 3.f, 0.f));
    lift.AddPoint(D3DXVECTOR3(6.f, 3.f, 0.f));
    lift.SetSpeed(1.f);
    teRigidBody* body = Body(player);
    body->noGravity = false;
    body->state[TE_STATE_PX] = 7.f;

    Touch(lift, player, 0);
    EXPECT_TRUE(lift.IsMoving());
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(0.f, 0.f));
    EXPECT_TRUE(body->noGravity);
    EXPECT_EQ(body->GetMomentum(), D3DXVECTOR2(0.f, 0.f));
    EXPECT_EQ(lift.GetStep(), D3DXVECTOR3(0.f, 1.f, 0.f)); // Speed units per frame

    // The first leg: one unit a frame until the whole-number parts meet.
    for (int frame = 1; frame <= 3; ++frame)
    {
        Touch(lift, player, 0);
        lift.Update(0.5f);
    }
    EXPECT_NEAR(body->GetPosition().y, 3.f, 1e-5f);
    Touch(lift, player, 0);
    lift.Update(0.5f); // reached: on the point, the next leg at Speed x dt
    EXPECT_EQ(lift.GetPointIndex(), 1u);
    EXPECT_EQ(lift.GetStep(), D3DXVECTOR3(0.5f, 0.f, 0.f));
    int frames = 0;
    while (lift.IsMoving() && frames < 100)
    {
        Touch(lift, player, 0);
        lift.Update(0.5f);
        ++frames;
    }
    EXPECT_FALSE(lift.IsMoving());
    EXPECT_EQ(lift.GetPointIndex(), 0u);
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(6.f, 3.f));
    EXPECT_TRUE(body->noGravity); // still inside
    lift.Update(0.5f);           // no contact: the player left
    EXPECT_FALSE(body->noGravity);
}

TEST_F(DirectiveTriggerTest, ALongStepStopsAtThePointItWouldPass)
{
    teDirectiveTrigger fast;
    fast.AddPoint(D3DXVECTOR3(0.f, 0.f, 0.f));
    fast.AddPoint(D3DXVECTOR3(10.5f, 0.f, 0.f));
    fast.SetSpeed(4.f); // 0, 4, 8, 12: the whole-number parts never meet 10
    Touch(fast, player, 0);
    for (int frame = 0; frame < 10 && fast.IsMoving(); ++frame)
    {
        Touch(fast, player, 0);
        fast.Update(kFrame);
    }
    EXPECT_FALSE(fast.IsMoving());
    EXPECT_EQ(Body(player)->GetPosition(), D3DXVECTOR2(10.5f, 0.f));
}

TEST_F(DirectiveTriggerTest, IgnoresOtherFormsOtherGroupsAndPathsOfOnePoint)
{
    teDirectiveTrigger lift;
    lift.AddPoint(D3DXVECTOR3(5.f, 5.f, 0.f));
    Touch(lift, player, 0); // one point: nowhere to go
    EXPECT_FALSE(lift.IsMoving());
    EXPECT_FALSE(lift.IsInside());
    lift.Update(kFrame);

    lift.AddPoint(D3DXVECTOR3(5.f, 9.f, 0.f));
    for (int form : {1, 2})
    {
        morph = form;
        Touch(lift, player, 0);
        EXPECT_FALSE(lift.IsMoving()) << form;
    }
    morph = 0;
    teActor* other = MakeActor(2, 1u << 30, D3DXVECTOR2(0.f, 0.f), 1.f);
    world->AddEntity(other, ET_ENEMY);
    Touch(lift, other, 2);
    EXPECT_FALSE(lift.IsMoving());
    Touch(lift, player, 0);
    EXPECT_TRUE(lift.IsMoving());
}

TEST_F(TriggerKindsTest, BounceBackTriggerIsMadeByName)
{
    std::unique_ptr<Entity> made(teCreateEntity("BounceBackTrigger"));
    EXPECT_NE(dynamic_cast<teBounceBackTrigger*>(made.get()), nullptr);
}

} // namespace

namespace
{

/// The game's own links: the real HUD, the respawn point and the player class.
class TriggerGameLinksTest : public TriggerWorld
{
protected:
    vxHUD hud;
    vxHUD* savedHud = nullptr;
    void SetUp() override
    {
        TriggerWorld::SetUp();
        vxInstallGameTriggerLinks();
        savedHud = vxGetHUD();
        vxSetHUD(&hud);
    }
    void TearDown() override
    {
        TriggerWorld::TearDown();
        vxSetHUD(savedHud);
        teRespawnPoint::Set(D3DXVECTOR3(0.f, 0.f, 0.f));
    }
};

TEST_F(TriggerGameLinksTest, SlowMotionHoldsTheHudAndCheckpointsMoveTheRespawnPoint)
{
    teSlowMoTrigger slow;
    slow.SetTimeScale(0.5f);
    Touch(slow, player, 0);
    EXPECT_TRUE(hud.IsHeld());
    slow.Update(kFrame);
    slow.Update(kFrame); // left
    EXPECT_FALSE(hud.IsHeld());
    {
        teSlowMoTrigger stayedIn;
        Touch(stayedIn, player, 0);
        EXPECT_TRUE(hud.IsHeld());
    } // the level went with the player inside
    EXPECT_FALSE(hud.IsHeld());

    // The checkpoint stores where the toucher stands; a death trigger sends only a real player
    // back there (the fixture's actor is not one).
    teCheckpointTrigger checkpoint;
    MovePlayer(12.f, 34.f);
    player->Update(0.f); // the entity takes its body's place
    Touch(checkpoint, player, 0);
    EXPECT_EQ(teRespawnPoint::Get(), D3DXVECTOR3(12.f, 34.f, 0.f));
    teDeathTrigger pit;
    MovePlayer(50.f, 50.f);
    Touch(pit, player, 0);
    EXPECT_EQ(Body(player)->GetPosition(), D3DXVECTOR2(50.f, 50.f));
    EXPECT_EQ(vxTriggerPlayerMorph(player), -1);

    // Bomb triggers switch their spawner on every contact, from anyone.
    teBombSpawner bombs;
    teBombTriggerStart start(&bombs);
    teBombTriggerEnd end(&bombs);
    teActor crate;
    Touch(start, &crate, 31);
    EXPECT_TRUE(bombs.IsOn());
    Touch(end, player, 0);
    EXPECT_FALSE(bombs.IsOn());
    Touch(start, player, 0);
    EXPECT_TRUE(bombs.IsOn());
    EXPECT_FALSE(start.IsTriggered());

    // The card trigger shows a started, timed instruction board over the world.
    teIBCreateAndShowTrigger card(L"Resources\\Textures\\Brannok\\jump.png", 10.f, 20.f, 256.f, 128.f, 3.f);
    Touch(card, player, 0);
    auto* board = dynamic_cast<teInstructionBoard*>(card.GetBoard());
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsStarted());
    EXPECT_EQ(world->GetCategorySize(teCategoryOverlay), 1u);
    Touch(card, player, 0);
    EXPECT_EQ(world->GetCategorySize(teCategoryOverlay), 1u);

    std::unique_ptr<Entity> real(teCreateEntity("Player"));
    ASSERT_NE(dynamic_cast<tePlayer*>(real.get()), nullptr);
    EXPECT_EQ(vxTriggerPlayerMorph(real.get()), 0);
}

} // namespace
