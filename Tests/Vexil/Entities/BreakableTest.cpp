// Breakables: the box the tank ball bursts, the glass any touch shatters, the brick wall and the
// shatter pieces.
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/Breakable.h"

namespace
{

class BreakableTest : public ObjectFixture
{
protected:
    teBreakables* AddBox(float x, float y, int pieces = 3)
    {
        auto* box = new teBreakables();
        box->SetPosition(x, y, 0.f);
        box->SetScale(2.f, 2.f, 2.f);
        box->Build(L"Resources\\Meshes\\gorb\\gorb.xml", pieces);
        m_world->AddEntity(box, ET_GENERAL);
        return box;
    }
    size_t CountGeneral() const { return m_world->GetCategorySize(ET_GENERAL); }
};

TEST_F(BreakableTest, TheTankBallBurstsABoxFastAndBouncesOffItSlowly)
{
    struct Case
    {
        float speed;
        int form;
        bool breaks;
    };
    // Only the tank ball above the break-through speed keeps its speed through the contact; any
    // slower touch is stopped by the heavy box before it could count.
    for (const Case c : {Case{25.f, 1, true}, Case{12.f, 1, false}, Case{25.f, 0, false}})
    {
        SCOPED_TRACE(testing::Message() << c.speed << " form " << c.form);
        teBreakables* box = AddBox(0.f, 0.f);
        // The ball starts to the left of the box and is sent right, so the contact comes out of
        // the physics step itself. A slow ball has already lost its speed to the box by the time
        // the touch is judged, which a hand-made report could not show.
        teActor* player = AddPlayer(-1.55f, 0.f, c.form);
        SetVelocity(player, c.speed, 0.f);
        Run(3);
        EXPECT_EQ(box->IsBroken(), c.breaks);
        if (c.breaks)
        {
            EXPECT_EQ(box->GetComponent(CT_PHYSICS), nullptr) << "its body went at its update";
            EXPECT_EQ(box->GetPieces().size(), 3u);
            EXPECT_FALSE(box->IsShown());
        }
        // googletest calls SetUp once per test, not once per case, so the level is left and
        // rebuilt by hand. Without this the next case would start with the previous box and player
        // still at the same place.
        LeaveLevel();
        SetUp();
    }
}

TEST_F(BreakableTest, ABoxBreaksOnlyAboveTenAndOnce)
{
    teBreakables* box = AddBox(0.f, 0.f, 2);
    teActor* player = AddPlayer(-30.f, 0.f);
    teActor* enemy = AddBall(-30.f, 5.f, 2);
    // Hands the box a report directly, with no physics step and a null contact, so the toucher's
    // speed is exactly the one given. The velocity has to be set first, because the box judges it
    // inside OnCollision. Both touchers stand 30 units away, out of reach of the box.
    const auto touch = [&](Entity* toucher, int group, float speed) {
        SetVelocity(toucher, speed, 0.f);
        box->OnCollision(teCollisionInfo{nullptr, toucher, group});
    };
    touch(player, 0, 10.f);
    EXPECT_FALSE(box->IsBroken()) << "exactly 10 is not enough";
    touch(enemy, 2, 50.f);
    EXPECT_FALSE(box->IsBroken()) << "only the player breaks it";
    // Together with the refusal at exactly 10, this pins the comparison as strictly greater than.
    touch(player, 0, 10.01f);
    EXPECT_TRUE(box->IsBroken());
    EXPECT_TRUE(Body(box)->disabled) << "inside a report the body is only switched off";
    touch(player, 0, 50.f); // a second report of the same step
    Run(1);
    // Two pieces were asked for in AddBox. If the second report had counted as another break, more
    // would have been made.
    EXPECT_EQ(box->GetPieces().size(), 2u);
    for (int id : box->GetPieces())
    {
        teRigidBody* piece = Body(m_world->FindEntity(id));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->CollisionID, 31);
        EXPECT_FLOAT_EQ(piece->density, 20.f);
    }

    // The pieces (and the box) go in the eleventh frame after the break.
    const std::vector<int> pieces = box->GetPieces();
    // The ids are copied out while the box still exists; its pointer must not be used once the
    // steps below have removed it.
    const unsigned id = box->GetId();
    // With the single step above, 11 steps have run when the box is found still present, and 13
    // when it is found gone.
    Run(10);
    EXPECT_TRUE(InWorld(id));
    Run(2);
    EXPECT_FALSE(InWorld(id));
    for (int piece : pieces)
        EXPECT_EQ(m_world->FindEntity(piece), nullptr);
}

TEST_F(BreakableTest, GlassShattersOnceTowardTheImpactsSide)
{
    for (float direction : {1.f, -1.f})
    {
        SCOPED_TRACE(direction);
        // The glass needs no build call: its body is there as soon as it has been added to the
        // world.
        auto* glass = new teBreakableGlass();
        glass->SetScale(1.f, 1.f, 2.f);
        m_world->AddEntity(glass, ET_GENERAL);
        ASSERT_NE(Body(glass), nullptr);
        EXPECT_TRUE(Body(glass)->ghost);
        // Counted afresh for each direction and compared as an increase, because the effect of the
        // first pass may still be alive.
        const size_t systems = m_world->GetCategorySize(ET_PARTICLESYSTEM);

        teContact contact;
        contact.normal = D3DXVECTOR2(1.f, 0.f);
        // The effect's speed is half the part of the velocity that lies along the normal: 8 / 2 =
        // 4. The 3 across the normal must not count, as half the full length would be about 4.27.
        // The sign of that part picks the side the pieces fly to.
        contact.relativeVelocity = D3DXVECTOR2(8.f * direction, 3.f);
        glass->OnCollision(teCollisionInfo{&contact, nullptr, 7}); // any group
        glass->OnCollision(teCollisionInfo{&contact, nullptr, 0});
        ASSERT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), systems + 1) << "one effect";
        EXPECT_TRUE(glass->IsBroken());
        ParticleSystem* effect = nullptr;
        // The effect is looked up by walking through the ids handed out so far. The last match
        // wins, so the newest effect is taken even if the one from the first pass still lives.
        for (unsigned id = 0; id < Entity::GetNextId(); ++id)
            if (auto* system = dynamic_cast<ParticleSystem*>(m_world->FindEntity(static_cast<int>(id))))
                effect = system;
        ASSERT_NE(effect, nullptr);
        auto* plane = dynamic_cast<PlaneEmitter*>(effect->GetEmitter(0));
        ASSERT_NE(plane, nullptr);
        EXPECT_FLOAT_EQ(plane->Width, 5.f);
        EXPECT_FLOAT_EQ(plane->Height, 10.f);
        EXPECT_EQ(plane->GetDirection()->x, direction);
        EXPECT_FLOAT_EQ(plane->GetSpeedMin(), 4.f);
        EXPECT_FLOAT_EQ(plane->GetSpeedMax(), 4.f);
        const unsigned id = glass->GetId();
        Run(1);
        EXPECT_FALSE(InWorld(id));
    }
}

TEST_F(BreakableTest, GlassBuiltWithoutAPhysicsWorldHasNoBody)
{
    LeaveLevel();
    // A bare world takes the place of the fixture's level. CreatePhysicsWorld is not called on it,
    // which is the condition this test needs.
    m_world = std::make_unique<teWorld>();
    teWorld::SetActive(m_world.get());
    auto* glass = new teBreakableGlass();
    m_world->AddEntity(glass, ET_GENERAL);
    EXPECT_EQ(Body(glass), nullptr);
    EXPECT_EQ(m_world->GetPhysicsWorld(), nullptr);
}

TEST_F(BreakableTest, AWallIsRelaidHalfAUnitApartWhenItMoves)
{
    auto* wall = new teBreak();
    wall->BuildWall(10.f, 0.f, 1.f);
    m_world->AddEntity(wall, ET_GENERAL);
    ASSERT_EQ(wall->GetBricks().size(), 49u);
    // The 49 bricks form a grid of 7 by 7, so index 8 (7 + 1) is one row and one column past brick
    // 0. From a start of (10, 0) with a spacing of 1 that gives (11, 1).
    EXPECT_EQ(Body(m_world->FindEntity(wall->GetBricks()[8]))->GetPosition(), D3DXVECTOR2(11.f, 1.f));
    Run(1);
    EXPECT_FALSE(wall->IsShown()) << "the marker shows only in the editor";

    wall->SetPosition(0.f, 0.f, 2.f);
    Run(1);
    const teRigidBody* first = Body(m_world->FindEntity(wall->GetBricks()[0]));
    const teRigidBody* ninth = Body(m_world->FindEntity(wall->GetBricks()[8]));
    // The move replaces the spacing of 1 given to BuildWall by 0.5. Brick 0 lies three and a half
    // steps before the wall's position, 0 - 3.5 * 0.5 = -1.75, and brick 8 one step further on, at
    // -1.25.
    EXPECT_NEAR(first->GetPosition().x, -1.75f, 1e-3f);
    EXPECT_NEAR(first->GetPosition().y, -1.75f, 1e-3f);
    EXPECT_NEAR(ninth->GetPosition().x, -1.25f, 1e-3f);
    EXPECT_NEAR(ninth->GetPosition().y, -1.25f, 1e-3f);
    EXPECT_FLOAT_EQ(ninth->position.z, 2.f);

    teBreak::SetEditorQuery([] { return true; });
    Run(1);
    EXPECT_TRUE(wall->IsShown());
    // The query is static and outlives this wall, so it is cleared again. Left in place, it would
    // make walls in later tests show their marker too.
    teBreak::SetEditorQuery(nullptr);

    const std::vector<int> bricks = wall->GetBricks();
    m_world->RemoveEntity(static_cast<int>(wall->GetId()));
    Run(2);
    for (int brick : bricks)
        EXPECT_EQ(m_world->FindEntity(brick), nullptr) << "the bricks go with the wall";
}

TEST_F(BreakableTest, AShatterObjectsPiecesTakeItsTransformAndScaledOutline)
{
    auto* shatter = new teShatter();
    shatter->SetPosition(3.f, 4.f, 0.f);
    shatter->SetScale(2.f, 3.f, 1.f);
    shatter->SetRotation(0.f, 0.f, 0.25f);
    m_world->AddEntity(shatter, ET_GENERAL);
    teShapePolygon triangle;
    triangle.AddVertex(D3DXVECTOR2(0.f, 0.f));
    triangle.AddVertex(D3DXVECTOR2(1.f, 0.f));
    triangle.AddVertex(D3DXVECTOR2(0.f, 1.f));
    shatter->AddPiece(L"Resources\\Meshes\\gorb\\gorb.xml", 2.f, 0.3f, 0.4f, triangle);
    // The same triangle is passed twice on purpose. Scaling it in place instead of in a copy would
    // change the caller's shape between the two calls.
    shatter->AddPiece(L"Resources\\Meshes\\gorb\\gorb.xml", 2.f, 0.3f, 0.4f, triangle);
    ASSERT_EQ(shatter->GetPieces().size(), 2u);
    teRigidBody* piece = Body(m_world->FindEntity(shatter->GetPieces()[0]));
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->asleep);
    EXPECT_EQ(piece->CollisionID, 31);
    EXPECT_FLOAT_EQ(piece->GetAngle(), 0.25f);
    const auto* outline = static_cast<const teShapePolygon*>(piece->shape);
    // Each corner is multiplied by the object's scale (2, 3): (1, 0) becomes (2, 0) and (0, 1)
    // becomes (0, 3). The rotation of 0.25 is not worked into the corners; it stays in the body's
    // angle.
    EXPECT_EQ(outline->scaledVertices[1], D3DXVECTOR2(2.f, 0.f));
    EXPECT_EQ(outline->scaledVertices[2], D3DXVECTOR2(0.f, 3.f));
    EXPECT_EQ(triangle.scaledVertices[2], D3DXVECTOR2(0.f, 1.f)) << "the given shape is copied";

    const std::vector<int> pieces = shatter->GetPieces();
    m_world->RemoveEntity(static_cast<int>(shatter->GetId()));
    Run(2);
    for (int id : pieces)
        EXPECT_EQ(m_world->FindEntity(id), nullptr);
}

} // namespace
