/*
 * Checks how a text file with one "x y z" point per line becomes a closed loop of static segment
 * bodies. Each test writes its files into a temporary directory, loads them through the world or
 * through teLineSegmentFile::Read, and compares bodies, points and console warnings. Console
 * output is captured for the length of a test, and taking it empties the store, so each check sees
 * only what was printed since the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/LineSegmentFile.h"
#include "Tests/Engine/Physics/PhysicsFixtures.h"
#include "Tests/Support/TempDir.h"

namespace
{
class LineSegmentFileTest : public ::testing::Test
{
protected:
    TempDir dir;
    tePhysicsWorld world{1000, 1000, 1000};

    void SetUp() override
    {
        // Comes first because the tests name their files by relative path.
        dir.Enter();
        teConsoleCapture(true);
        // Throws away anything already captured, so that a test starts with no lines.
        teConsoleTakeCaptured();
    }
    void TearDown() override { teConsoleCapture(false); }

    /// The console lines printed since the last call.
    std::vector<std::wstring> Printed() { return teConsoleTakeCaptured(); }

    /// The segments of the world in body order, as (a, b) pairs.
    std::vector<std::pair<D3DXVECTOR2, D3DXVECTOR2>> Segments()
    {
        std::vector<std::pair<D3DXVECTOR2, D3DXVECTOR2>> out;
        for (teRigidBody* body = world.bodies.head; body; body = body->next)
        {
            // The cast holds because the bodies in this world come only from segment files.
            const teShapePolygon* p = static_cast<const teShapePolygon*>(body->shape);
            EXPECT_EQ(p->count, 2);
            out.push_back({p->vertices[0], p->vertices[1]});
        }
        return out;
    }
};

bool Same(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    // Exact comparison works here because the coordinates compared, such as -1.5 and 0.5, have
    // exact float values.
    return a.x == b.x && a.y == b.y;
}

TEST_F(LineSegmentFileTest, ThreePointsMakeAClosedLoopOfStaticSegments)
{
    dir.Write("Resources/Levels/test/ramp.csd", "0 0 0\n10 0 0\n10 5 0\n");
    // Engine paths: backslashes and any case.
    EXPECT_EQ(world.CreateLineSegmentsFromFile("Resources\\Levels\\Test\\Ramp.CSD", D3DXVECTOR3(0, 0, 0)), 3);
    EXPECT_TRUE(Printed().empty());
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 3u);
    // The closing segment comes first, from the last point to the first; the others follow in file
    // order. Three points thus give three segments.
    const D3DXVECTOR2 want[3][2] = {{{10, 5}, {0, 0}}, {{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(Same(segments[size_t(i)].first, want[i][0])) << "segment " << i;
        EXPECT_TRUE(Same(segments[size_t(i)].second, want[i][1])) << "segment " << i;
    }
    for (teRigidBody* body = world.bodies.head; body; body = body->next)
    {
        EXPECT_TRUE(body->isStatic);
        EXPECT_FLOAT_EQ(body->friction, 0.6f);
        EXPECT_FLOAT_EQ(body->restitution, 0.4f);
        EXPECT_EQ(body->CollisionID, 31);
        EXPECT_EQ(body->CollisionFlags, 0u);
    }
}

TEST_F(LineSegmentFileTest, LayoutVariantsReadTheSame)
{
    // Windows line ends, tabs, blank lines, signs and exponents, no final line end; z ignored.
    dir.Write("a.csd", "  -1.5\t2e1  7\r\n\r\n+3 .5 -1e3\r\n\n4 4 0");
    const teLineSegmentFile file = teLineSegmentFile::Read("a.csd");
    EXPECT_TRUE(file.IsSound());
    ASSERT_EQ(file.points.size(), 3u);
    EXPECT_TRUE(Same(file.points[0], D3DXVECTOR2(-1.5f, 20.0f)));
    EXPECT_TRUE(Same(file.points[1], D3DXVECTOR2(3.0f, 0.5f)));
    EXPECT_TRUE(Same(file.points[2], D3DXVECTOR2(4.0f, 4.0f)));
}

TEST_F(LineSegmentFileTest, EachBadLineWarnsOnceAndTheGoodLinesStay)
{
    // The line has three fields made of digits only, so neither the field count nor a stray letter
    // marks it as bad.
    const std::string longLine = std::string(300, '1') + " 0 0";
    // The case with a NUL passes its length of 6, because a string built from the bare literal
    // would stop after "1 2".
    const std::string cases[] = {
        "1 2",               // too few numbers
        "1 2 3 4",           // too many
        "1 abc 3",           // not a number
        "1.5x 2 3",          // trailing letters
        "nan 1 2",           // not finite
        "inf 0 0",
        "1e39 0 0",          // beyond float
        "2e6 0 0",           // beyond the coordinate limit
        "0 0 -1e7",
        longLine,            // longer than a line may be
        std::string("1 2\0 3", 6), // a NUL inside
        "\x7f\x45\x4c\x46\x02\x01",
    };
    for (const std::string& bad : cases)
    {
        // Cut to 40 characters to keep the 300-digit line out of failure messages.
        SCOPED_TRACE(bad.substr(0, 40));
        tePhysicsWorld loop(1000, 1000, 1000);
        // The bad line stands between good ones, so reading has to go on after it: the three good
        // points still close a loop of three segments.
        dir.Write("bad.csd", "0 0 0\n" + bad + "\n10 0 0\n10 5 0\n");
        EXPECT_EQ(loop.CreateLineSegmentsFromFile("bad.csd", D3DXVECTOR3(0, 0, 0)), 3);
        const auto printed = Printed();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0], L"Warning: <bad.csd> not found or is corrupt");
        // Read has to stay silent itself. Anything it printed would be picked up by the next
        // round, which expects exactly one line.
        const teLineSegmentFile file = teLineSegmentFile::Read("bad.csd");
        EXPECT_EQ(file.badLines, 1);
        EXPECT_EQ(file.points.size(), 3u);
    }
}

TEST_F(LineSegmentFileTest, MissingForeignOrTooShortFilesMakeNothing)
{
    dir.Write("one.csd", "1 1 1\n");
    dir.Write("empty.csd", "");
    dir.Write("garbage.csd", "this is not\na level outline\n");
    // The list mixes a missing file, paths that lead out of the directory, files with fewer than
    // two good points and an empty name; each must give the same single warning.
    for (const char* path : {"Resources\\Levels\\missing.csd", "../one.csd", "/etc/hostname", "C:\\one.csd",
                             "one.csd", "empty.csd", "garbage.csd", ""})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(world.CreateLineSegmentsFromFile(path, D3DXVECTOR3(0, 0, 0)), 0);
        const auto printed = Printed();
        ASSERT_EQ(printed.size(), 1u);
        // The warning quotes the path as it was passed in, backslashes included. Widening it
        // character by character is enough because these paths are plain ASCII.
        EXPECT_EQ(printed[0], L"Warning: <" + std::wstring(path, path + strlen(path)) + L"> not found or is corrupt");
    }
    EXPECT_EQ(world.GetBodyCount(), 0u);
    // The file one.csd does exist, but not under this path, and opened tells that apart from a
    // file that was read and had too few points.
    EXPECT_FALSE(teLineSegmentFile::Read("../one.csd").opened);
    EXPECT_FALSE(teLineSegmentFile::Read(nullptr).opened);
}

TEST_F(LineSegmentFileTest, TwoPointsMakeOneSegmentAndRepeatsNone)
{
    dir.Write("two.csd", "0 0 0\n4 0 0\n");
    // Closing a loop of two points would only lay a second segment over the first, so one is made.
    EXPECT_EQ(world.CreateLineSegmentsFromFile("two.csd", D3DXVECTOR3(0, 0, 0)), 1);
    // A repeated point and a last point equal to the first give no zero-length segment.
    dir.Write("repeats.csd", "0 0 0\n0 0 0\n4 0 0\n4 4 0\n0 0 0\n");
    // Dropping the repeated start and the final (0, 0) leaves three points, and so three segments.
    EXPECT_EQ(world.CreateLineSegmentsFromFile("repeats.csd", D3DXVECTOR3(0, 0, 0)), 3);
    EXPECT_TRUE(Printed().empty());
    for (const auto& s : Segments())
        EXPECT_FALSE(Same(s.first, s.second));
    // Both files went into the same world: 1 + 3.
    EXPECT_EQ(world.GetBodyCount(), 4u);
}

TEST_F(LineSegmentFileTest, AHugeFileIsCutAtThePointLimit)
{
    std::string text;
    // The longest line, "999 1 0" with its line end, takes 8 characters, so the text never has to
    // grow.
    text.reserve((teLineSegmentFile::MaxPoints + 10) * 8);
    // The remainder keeps x at 999 or less, within the coordinate limit, and makes neighbouring
    // points differ, so only the point limit can cut the list.
    for (size_t i = 0; i < teLineSegmentFile::MaxPoints + 10; ++i)
        text += std::to_string(i % 1000) + " 1 0\n";
    dir.Write("huge.csd", text);
    const teLineSegmentFile file = teLineSegmentFile::Read("huge.csd");
    EXPECT_TRUE(file.truncated);
    EXPECT_EQ(file.points.size(), teLineSegmentFile::MaxPoints);
    // A truncated file does not count as sound even though every line in it is well formed.
    EXPECT_FALSE(file.IsSound());
}
} // namespace
