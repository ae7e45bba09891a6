// Marbles: each colour's reaction to the player, once or on every contact.
#include "Platform/Win32/Debug.h"
#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/Marble.h"

namespace
{

// Puts a marble and a ball in contact, steps the world a few frames and reads the outcome from the
// fixture's form table, the marble's used flag, its presence in the world and the debug output.
// The form table decides who is the player: a ball missing from it has form -1, even in group 0. A
// marble may leave the world during a run, so its id is taken beforehand where that can happen.
class MarbleTest : public ObjectFixture
{
protected:
    // The sub-kind must be 0 to 4: teCreateMarble gives null for 5 and -1, and the result is used
    // unchecked. The world takes the marble, so tests do not delete it.
    teBaseMarble* AddMarble(int subKind, float x, float y)
    {
        teBaseMarble* marble = teCreateMarble(subKind);
        marble->SetPosition(D3DXVECTOR3(x, y, 0.f));
        marble->Build();
        m_world->AddEntity(marble, ET_GENERAL);
        return marble;
    }
};

TEST_F(MarbleTest, EachColourMorphsThePlayerOnceAndGoesOrStays)
{
    struct Case
    {
        int subKind;
        int formBefore;
        int formAfter;
        bool stays;
    };
    const Case cases[] = {
        {0, 2, 2, false}, // blue: the blast orb, even when already one
        {0, 0, 2, false},
        {1, 0, 1, false}, // red: the tank ball
        {3, 1, 1, true},  // white: nothing but a line
        {4, 2, 0, false}, // green: the light sphere
    };
    float x = 0.f;
    WinCaptureDebugOutput(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subKind);
        // Each pair gets its own place 20 units from the last, so a marble that stays, like the
        // white one, cannot touch a later case's player.
        x += 20.f;
        teActor* player = AddPlayer(x, 0.f, c.formBefore);
        teBaseMarble* marble = AddMarble(c.subKind, x, 1.f);
        EXPECT_EQ(marble->GetSubKind(), c.subKind);
        ASSERT_NE(marble->GetBody(), nullptr);
        EXPECT_EQ(marble->GetBody()->CollisionID, 18);
        EXPECT_TRUE(marble->GetBody()->ghost);
        const unsigned id = marble->GetId();
        Run(3);
        EXPECT_EQ(Forms()[player], c.formAfter);
        EXPECT_EQ(InWorld(id), c.stays);
        // Three frames of contact must leave a single line. Taking the output also empties it, so
        // the next case sees only its own.
        EXPECT_EQ(WinTakeCapturedDebugOutput(), c.subKind == 3 ? "What to do /b/?\n" : "") << "once";
        if (c.stays)
        {
            EXPECT_TRUE(marble->IsUsed());
        }
        EXPECT_NEAR(Body(player)->GetPosition().x, x, 1e-3f) << "a sensor does not push";
    }
    WinCaptureDebugOutput(false);
}

TEST_F(MarbleTest, AGroupZeroStrangerUsesUpAMarbleWithoutEffect)
{
    teActor* stranger = AddBall(0.f, 0.f, 0); // group 0 but not the player
    teBaseMarble* red = AddMarble(1, 0.f, 0.f);
    teActor* enemy = AddBall(30.f, 0.f, 2);
    teBaseMarble* blue = AddMarble(0, 30.f, 0.f);
    Run(3);
    EXPECT_TRUE(red->IsUsed());
    EXPECT_TRUE(InWorld(red->GetId()));
    EXPECT_FALSE(blue->IsUsed()) << "group 2 does not count";

    // Red would turn this ball into form 1 if it still worked, so a form that stays 0 shows the
    // marble is spent.
    Forms()[stranger] = 0; // now the player: the used-up marble does nothing more
    Run(3);
    EXPECT_EQ(Forms()[stranger], 0);
    EXPECT_TRUE(InWorld(red->GetId()));
    (void)enemy;
}

TEST_F(MarbleTest, AYellowMarblePushesOnEveryStep)
{
    teActor* player = AddPlayer(0.f, 0.f);
    teBaseMarble* yellow = AddMarble(2, 0.f, 0.f);
    Run(2); // the push of a contact report moves the body in the next step
    // World gravity is 0 and the ball has noGravity, so upward speed can only come from the
    // marble.
    const float first = Body(player)->GetVelocity().y;
    EXPECT_GT(first, 0.f);
    Run(1);
    EXPECT_GT(Body(player)->GetVelocity().y, first) << "pushed again while inside";
    EXPECT_FALSE(yellow->IsUsed());
    EXPECT_TRUE(InWorld(yellow->GetId()));
}

TEST_F(MarbleTest, MovingABuiltMarbleMovesItsBodyAndAnUnbuiltOneOnlyItself)
{
    teBaseMarble* marble = AddMarble(3, 0.f, 0.f);
    marble->SetPosition(D3DXVECTOR3(5.f, 6.f, 0.f));
    EXPECT_EQ(marble->GetBody()->GetPosition(), D3DXVECTOR2(5.f, 6.f));
    EXPECT_EQ(*marble->GetPosition(), D3DXVECTOR3(5.f, 6.f, 0.f));

    // Never added to a world, so the test owns this one and must free it itself.
    std::unique_ptr<teBaseMarble> unbuilt(teCreateMarble(4));
    unbuilt->SetPosition(D3DXVECTOR3(1.f, 2.f, 3.f));
    EXPECT_EQ(*unbuilt->GetPosition(), D3DXVECTOR3(1.f, 2.f, 3.f));
    EXPECT_EQ(teCreateMarble(5), nullptr);
    EXPECT_EQ(teCreateMarble(-1), nullptr);
}

} // namespace
