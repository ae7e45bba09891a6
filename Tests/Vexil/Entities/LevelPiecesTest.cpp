// Tubes, moving platforms, instruction boards and the outline files platforms are made from.
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Scene/BezierComponent.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Vexil/Entities/ObjectFixture.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Levels/CollisionPolygonFile.h"

namespace
{

// Clockwise in the file: the polygon takes the lines last first, counter-clockwise.
const char* const PlatformOutline = "-2 -0.5 0\n-2 0.5 0\n2 0.5 0\n2 -0.5 0\n";

// Runs each test in a temporary directory, so the outline files a test writes are the ones the
// pieces find under their game paths. The pieces are handed to the fixture's world and not deleted
// here; Run then steps them, and the tests read the results from bodies, meshes and captured
// console lines.
class LevelPiecesTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        // Entered before the base set-up, so that the world is made and stepped with the temporary
        // directory already in place.
        dir.Enter();
        ObjectFixture::SetUp();
    }

    // The outline comes from platform_01.csd although the description is platform_02.xml, so a
    // test that wants a body has to write that file before calling this. Build gets the same
    // position as SetPosition, and the world takes the finished platform.
    tePlatform* AddPlatform(float x, float y)
    {
        auto* platform = new tePlatform();
        platform->SetPosition(x, y, 0.f);
        platform->Build(L"Resources\\Levels\\platforms\\platform_02.xml", D3DXVECTOR3(x, y, 0.f));
        m_world->AddEntity(platform, ET_GENERAL);
        return platform;
    }

    // Second half of a pair: the test turns capture on, runs what may warn, then calls this. The
    // lines are taken before capture goes off again, so later tests start with it off.
    static std::vector<std::wstring> Captured()
    {
        std::vector<std::wstring> lines = teConsoleTakeCaptured();
        teConsoleCapture(false);
        return lines;
    }

    TempDir dir;
};

TEST_F(LevelPiecesTest, APlatformFollowsItsPathWhileTheLightSphereRidesIt)
{
    dir.Write("Resources/Levels/platforms/platform_01.csd", PlatformOutline);
    // The balls are made with noGravity, so this pull is there for the platform alone: its height
    // must still be 0 after the ride.
    m_physics->gravity = D3DXVECTOR2(0.f, -20.f);
    tePlatform* platform = AddPlatform(0.f, 0.f);
    teRigidBody* body = Body(platform);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CollisionID, 20);
    // A zero inverse inertia means no contact can turn the platform, however far from the centre
    // the ball sits.
    EXPECT_EQ(body->invInertia, 0.f);
    EXPECT_TRUE(body->noGravity);
    EXPECT_EQ(platform->GetStoredPosition(), D3DXVECTOR3(0.f, 0.f, 0.f));
    // The points lie evenly on y = 0 from x = 0 to 12, so the ride may change x only.
    auto* path = new teBezierComponent(platform);
    for (float x : {0.f, 4.f, 8.f, 12.f})
        path->AddPoint(D3DXVECTOR3(x, 0.f, 0.f));

    Run(10);
    EXPECT_FALSE(path->IsRunning()) << "waits for the player";
    // The outline's top is at 0.5 and the ball's radius is 0.5, so a centre at 0.95 overlaps the
    // platform by 0.05 and they touch from the first step.
    teActor* player = AddPlayer(0.f, 0.95f, 0);
    Run(60);
    EXPECT_TRUE(path->IsRunning());
    const float travelled = body->GetPosition().x;
    EXPECT_GT(travelled, 1.f);
    EXPECT_NEAR(body->GetPosition().y, 0.f, 1e-3f);

    // The tank ball, put back on the platform, stops it at the next contact.
    Forms()[player] = 1;
    // The platform has moved on, so the ball is set at its present x with the same 0.05 overlap,
    // and its velocity is cleared so that it does not leave before the contact is reported.
    Body(player)->SetPosition(D3DXVECTOR2(body->GetPosition().x, 0.95f));
    SetVelocity(player, 0.f, 0.f);
    Run(2);
    EXPECT_FALSE(path->IsRunning());
    const float stopped = body->GetPosition().x;
    // Twenty more frames tell a real stop from a path that merely reports one while the body
    // drifts on.
    Run(20);
    EXPECT_NEAR(body->GetPosition().x, stopped, 1e-3f);
}

TEST_F(LevelPiecesTest, APlatformWithoutItsOutlineGetsNoBodyAndAWarning)
{
    // Capture starts before the platform is built, because the missing outline is reported during
    // the build. No outline was written in this test's directory.
    teConsoleCapture(true);
    tePlatform* platform = AddPlatform(3.f, 4.f);
    const std::vector<std::wstring> lines = Captured();
    EXPECT_EQ(Body(platform), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(L"platform_01.csd"), std::wstring::npos);
    Run(2); // and it runs on
    EXPECT_NE(platform->GetComponent(CT_MODEL), nullptr);
}

TEST_F(LevelPiecesTest, OutlinesAreReadLastLineFirstAndCutAtSixteenPoints)
{
    struct Case
    {
        const char* name;
        std::string text;
        int vertices;
        bool warned;
        // Expected vertices[0], which is the last line kept from the file; not compared when no
        // vertices are expected.
        D3DXVECTOR2 first;
    };
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += std::to_string(i) + " " + std::to_string(-i) + " 7\n";
    const Case cases[] = {
        {"four points", PlatformOutline, 4, false, D3DXVECTOR2(2.f, -0.5f)},
        {"twenty points", twenty, 16, true, D3DXVECTOR2(15.f, -15.f)},
        {"a bad line ends it", "1 1 0\n2 2 0\nthree 3 0\n4 4 0\n", 2, false, D3DXVECTOR2(2.f, 2.f)},
        {"an empty file", "", 0, false, D3DXVECTOR2(0.f, 0.f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dir.Write("outline.csd", c.text);
        teConsoleCapture(true);
        // The caller owns the returned polygon. An empty file still yields one, with a count of 0,
        // so null is a failure in each case here.
        std::unique_ptr<teShapePolygon> polygon(LoadCollisionPolygon(L"outline.csd"));
        const std::vector<std::wstring> lines = Captured();
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->count, c.vertices);
        EXPECT_EQ(!lines.empty(), c.warned);
        if (c.vertices > 0)
        {
            EXPECT_EQ(polygon->vertices[0], c.first);
        }
    }
    teConsoleCapture(true);
    teShapePolygon missing;
    EXPECT_FALSE(teReadCollisionPolygon(L"none.csd", missing));
    EXPECT_FALSE(teReadCollisionPolygon(L"..\\outside.csd", missing)) << "paths stay in the game folder";
    // Each refused read logs one line, hence two for the two calls, and leaves the polygon's count
    // at 0.
    EXPECT_EQ(Captured().size(), 2u);
    EXPECT_EQ(missing.count, 0);
}

// The front mesh follows the contact reports frame by frame: another group's ball leaves it shown,
// the player's contact hides it within one frame, and it stays hidden only while contacts keep
// coming.
TEST_F(LevelPiecesTest, ATubesFrontHidesWhileThePlayerIsInsideAndReturnsTheFrameAfter)
{
    auto* tube = new teTube();
    tube->SetPosition(0.f, 0.f, 0.f);
    tube->SetScale(2.f, 2.f, 1.f);
    tube->Build(L"Resources\\Levels\\tube\\tube1.xml", L"Resources\\Levels\\tube\\tube2.xml", false);
    m_world->AddEntity(tube, ET_GENERAL);
    ASSERT_NE(Body(tube), nullptr);
    EXPECT_TRUE(Body(tube)->ghost);
    EXPECT_EQ(Body(tube)->CollisionID, 20);
    teMesh* front = tube->GetFrontMesh();
    ASSERT_NE(front, nullptr);

    teActor* enemy = AddBall(0.f, 0.f, 2);
    Run(2);
    EXPECT_TRUE(front->IsShown()) << "only the player opens it";
    (void)enemy;

    teActor* player = AddPlayer(0.f, 0.f);
    Body(player)->NeverSleeps = true; // a rolling ball; a resting one would sleep and go unreported
    Run(1);
    EXPECT_TRUE(tube->IsInside());
    EXPECT_FALSE(front->IsShown());
    Run(5);
    EXPECT_FALSE(front->IsShown());
    // The body is set 30 units away at once, so the very next step has no contact to report.
    Body(player)->SetPosition(D3DXVECTOR2(30.f, 0.f));
    Run(1);
    EXPECT_TRUE(front->IsShown()) << "back in the first frame without a contact";
    EXPECT_FALSE(tube->IsInside());
}

// The last argument of Build selects the corner. Its outline is corner.csd, filled here with the
// platform's four lines, so a count of 4 shows that this file was read.
TEST_F(LevelPiecesTest, ACornerTubeTakesTheCornerOutline)
{
    dir.Write("Resources/Levels/tube/corner.csd", PlatformOutline);
    auto* tube = new teTube();
    tube->Build(L"Resources\\Levels\\tube\\corner.xml", L"Resources\\Levels\\tube\\corner1.xml", true);
    m_world->AddEntity(tube, ET_GENERAL);
    ASSERT_NE(Body(tube), nullptr);
    // Has to stop the test on a mismatch, since the cast below is valid only for a polygon.
    ASSERT_EQ(Body(tube)->shape->type, TE_SHAPE_POLYGON);
    EXPECT_EQ(static_cast<teShapePolygon*>(Body(tube)->shape)->count, 4);
}

TEST_F(LevelPiecesTest, ABoardStaysUntilStartedAndThenForItsShowTime)
{
    auto* still = new teInstructionBoard(L"Resources\\Textures\\Brannok\\jump.png", 10.f, 20.f, 300.f, 100.f);
    auto* flash = new teInstructionBoard(L"Resources\\Textures\\Brannok\\shoot.png", 10.f, 20.f, 300.f, 100.f);
    auto* timed = new teInstructionBoard(L"Resources\\Textures\\Brannok\\morph.png", 10.f, 20.f, 300.f, 100.f);
    for (Entity* board : {static_cast<Entity*>(still), static_cast<Entity*>(flash), static_cast<Entity*>(timed)})
        m_world->AddEntity(board, ET_FORDWARDPP);
    ASSERT_NE(still->GetQuad(), nullptr);
    // Left edge 10 plus width 300, less half a pixel: 309.5.
    EXPECT_FLOAT_EQ(still->GetQuad()->GetVertices()[3].x, 309.5f);
    flash->SetShowTime(0.f);
    flash->Start();
    timed->SetShowTime(0.5f);
    timed->Start();
    // The ids are taken before the first update, because a board that has ended may be deleted and
    // its pointer must not be used again.
    const unsigned flashId = flash->GetId();
    const unsigned timedId = timed->GetId();
    // Boards have no components: the world holding them is the test.
    const auto held = [&](unsigned id) { return m_world->FindEntity(static_cast<int>(id)) != nullptr; };
    Run(1);
    EXPECT_FALSE(held(flashId)) << "a show time of 0 ends at the next update";
    EXPECT_TRUE(held(timedId));
    // Half a second is 30 frames of 1/60 s; with the frame already run, 41 have passed.
    Run(40);
    EXPECT_FALSE(held(timedId));
    Run(100);
    EXPECT_TRUE(held(still->GetId())) << "never started: stays";
    EXPECT_TRUE(still->GetQuad()->IsShown());
}

} // namespace
