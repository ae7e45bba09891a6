// The sphere grid's section file, quadrants and level numbers: the reader on a table of file
// texts, the quadrants' spheres and counts in a world, Clear and Rebuild, and the four quadrant
// formulas, read from test files in a fresh folder and from the game's own section file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/TempDir.h"
#include "Vexil/BlueSphere/BlueSphereLevel.h"
#include "Vexil/BlueSphere/BlueSphereSection.h"
#include "Vexil/BlueSphere/PlayerSphere.h"
#include "Vexil/BlueSphere/Sphere.h"

namespace
{

/// A grid row of the given cells, one every second character.
std::string Row(const std::string& cells, const char* end = "\n")
{
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // The space goes before every cell but the first, so 16 cells give 31 characters with the
        // cells at even positions and no space before the line end.
        if (i)
            row += ' ';
        row += cells[i];
    }
    return row + end;
}

/// A whole section: header, counts and 16 rows (the first rows as given, the rest dots).
std::string Section(int n, int blue, int rings, std::vector<std::string> rows, const char* end = "\n")
{
    std::string text = "Section " + std::to_string(n) + end + "B=" + std::to_string(blue) + end + "O=" +
                       std::to_string(rings) + end;
    // Pads with dotted rows up to 16 and cuts anything beyond. A given row that is shorter than 16
    // cells stays short in the text.
    rows.resize(16, "................");
    for (const std::string& row : rows)
        text += Row(row, end);
    return text;
}

// Hands the text to the reader through an unnamed temporary file that disappears on fclose.
// tmpfile opens in binary mode, so the \r\n cases reach the reader unchanged. The rewind is needed
// both to start at the first byte and to switch the stream from writing to reading.
vxSphereSectionData ReadText(const std::string& text, int n)
{
    FILE* file = tmpfile();
    // An ASSERT cannot be used here because it returns without a value, which a function with a
    // result does not allow.
    EXPECT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    vxSphereSectionData data = vxReadSphereSection(file, n);
    std::fclose(file);
    return data;
}

// Prints a row so that it can be compared as one string. A zero cell and a character outside the
// five kinds both become '_', so a test that must tell them apart has to look at the grid itself.
std::string GridRow(const vxSphereSectionData& data, int row)
{
    std::string cells;
    for (int j = 0; j < 16; ++j)
    {
        const char c = data.grid[row][j];
        cells += (c && std::string("*@BOX").find(c) != std::string::npos) ? c : '_';
    }
    return cells;
}

} // namespace

TEST(SphereSectionFile, HeadersMatchOnlyAsWholeLines)
{
    // The same counts and rows follow nearly every header, so a difference in the result comes
    // from the header line alone.
    const std::string body = "B=2\nO=1\n" + Row("B.O.............") + Row("...B............");
    struct Case
    {
        const char* name;
        std::string text;
        int wanted;
        bool found;
    };
    // The number is matched by its written form: "Section -1" is found for -1, while "03" and "+3"
    // are not accepted for 3. A header also needs its line end, so a file that stops right after
    // "Section 3" has no such section.
    const Case cases[] = {
        {"exact", "Section 3\n" + body, 3, true},
        {"after other lines", "notes\nSection 1\nB=0\nO=0\nSection 3\n" + body, 3, true},
        {"thirty is not three", "Section 30\n" + body, 3, false},
        {"three is not thirty", "Section 3\n" + body, 30, false},
        {"trailing space", "Section 3 \n" + body, 3, false},
        {"leading space", " Section 3\n" + body, 3, false},
        {"leading zero", "Section 03\n" + body, 3, false},
        {"plus sign", "Section +3\n" + body, 3, false},
        {"lower case", "section 3\n" + body, 3, false},
        {"two spaces", "Section  3\n" + body, 3, false},
        {"crlf", "Section 3\r\nB=2\r\nO=1\r\n" + Row("B.O.............", "\r\n"), 3, true},
        {"last line without end", "Section 3", 3, false},
        {"negative number", "Section -1\n" + body, -1, true},
        {"empty file", "", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vxSphereSectionData data = ReadText(c.text, c.wanted);
        EXPECT_EQ(data.found, c.found);
        if (c.found)
        {
            EXPECT_EQ(data.blueCount, 2);
            EXPECT_EQ(data.ringCount, 1);
            EXPECT_EQ(GridRow(data, 0), "B_O_____________");
        }
        else
        {
            // A header that does not match must leave the data at its defaults, even though valid
            // counts and rows stand right below it.
            EXPECT_EQ(data.blueCount, 0);
            EXPECT_EQ(GridRow(data, 0), "________________");
        }
    }
}

TEST(SphereSectionFile, GridRowsTableOfShapes)
{
    // row0 may be given short and is padded in the loop; row1 and row15 must be written out with
    // all 16 characters.
    struct Case
    {
        const char* name;
        std::string afterCounts; // the lines after "O="
        std::string row0, row1, row15;
    };
    // Fifteen dotted rows after a first special row complete a grid of 16, so those cases do not
    // also test an early end of the file.
    const std::string dots = Row("................");
    std::string fifteenDots;
    for (int i = 0; i < 15; ++i)
        fifteenDots += dots;
    const Case cases[] = {
        {"full rows", Row("*@BOX...........") + Row("...............B") + std::string() + [&] {
             // Adds rows 2 to 14, which makes 13 dotted rows, so that the row after them lands in
             // row 15, the last of the grid.
             std::string rest;
             for (int i = 2; i < 15; ++i)
                 rest += dots;
             return rest + Row("B..............X");
         }(),
         "*@BOX", "_______________B", "B______________X"},
        {"short row leaves the rest empty", "B B\n" + fifteenDots, "BB______________", "________________",
         "________________"},
        {"odd positions only are an empty row", " B B B B\n" + fifteenDots, "________________",
         "________________", "________________"},
        {"empty line is an empty row", "\n" + Row("B...............") + fifteenDots,
         "________________", "B_______________", "________________"},
        {"file ends inside the grid", Row("B...............") + Row(".B.............."), "B_______________",
         "_B______________", "________________"},
        {"file ends inside a row", Row("B...............") + "O O", "B_______________", "OO______________",
         "________________"},
        {"crlf rows", "B B\r\n" + std::string("\r\n") + "O\r\n", "BB______________", "________________",
         "________________"},
        {"unknown characters are empty", Row("bo#xS.1 ........") + fifteenDots, "________________",
         "________________", "________________"},
    };
    // Cells are taken from positions 0, 2, 4 and so on. "B B" therefore fills columns 0 and 1,
    // while " B B B B" has its letters at positions 1, 3, 5 and 7 and yields nothing. The line end
    // stops a short row, and the next line starts the next row.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vxSphereSectionData data = ReadText("Section 7\nB=1\nO=0\n" + c.afterCounts, 7);
        ASSERT_TRUE(data.found);
        std::string row0 = c.row0;
        row0.resize(16, '_');
        EXPECT_EQ(GridRow(data, 0), row0);
        EXPECT_EQ(GridRow(data, 1), c.row1);
        EXPECT_EQ(GridRow(data, 15), c.row15);
    }
}

TEST(SphereSectionFile, CountsAndLongLines)
{
    // Counts read as C integers; a counts line that is not one keeps the value.
    EXPECT_EQ(ReadText("Section 1\nB=010\nO=0x10\n", 1).blueCount, 8);
    // The prefix sets the base: a leading 0 means octal, so 010 is 8, and 0x means hexadecimal, so
    // 0x10 is 16.
    EXPECT_EQ(ReadText("Section 1\nB=010\nO=0x10\n", 1).ringCount, 16);
    // A count no section can hold (below 0, above its 256 cells, beyond an int) keeps the
    // default with a warning; the grid is read all the same.
    {
        teCapturedConsole console;
        // B is out of range in all three texts, which is why the checks look at B alone. The O
        // values differ: too big for an int, one above the limit, and -0, which is an ordinary
        // zero.
        for (const char* counts :
             {"B=-2147483648\nO=99999999999999999999\n", "B=-1\nO=257\n", "B=0x7fffffffffff\nO=-0\n"})
        {
            const vxSphereSectionData refused = ReadText(std::string("Section 1\n") + counts + "*.@\n", 1);
            EXPECT_TRUE(refused.found) << counts;
            // hasBlue is what separates a refused count from a real count of 0, since blueCount is
            // 0 in both cases.
            EXPECT_FALSE(refused.hasBlue) << counts;
            EXPECT_EQ(refused.blueCount, 0) << counts;
            EXPECT_EQ(refused.grid[0][0], '*') << counts;
            const std::vector<std::wstring> lines = console.Take();
            ASSERT_FALSE(lines.empty()) << counts;
            EXPECT_NE(lines[0].find(L"levels_data.txt"), std::wstring::npos);
            EXPECT_NE(lines[0].find(L"B="), std::wstring::npos);
        }
        // 256 is 16 times 16, a blue sphere in every cell, and the largest count that is accepted.
        const vxSphereSectionData most = ReadText("Section 1\nB=256\nO=0\n", 1);
        EXPECT_EQ(most.blueCount, 256);
        EXPECT_TRUE(most.hasRings);
        // Valid counts must not warn. The check relies on the Take calls in the loop having
        // emptied the console, so a new case there needs its own Take.
        EXPECT_TRUE(console.Take().empty());
    }
    const vxSphereSectionData reproducer =
        ReadText(teCorpusFile("sphere_section", "sphere_section-negative-count.txt.in"), 1);
    EXPECT_TRUE(reproducer.found);
    EXPECT_FALSE(reproducer.hasBlue);
    EXPECT_FALSE(reproducer.hasRings);

    // The line after the header is used up as the blue count even when it does not read as one.
    // "blue" is therefore passed over, and "O=2" is still found on the line after it.
    const vxSphereSectionData noCounts = ReadText("Section 1\nblue\nO=2\n", 1);
    EXPECT_TRUE(noCounts.found);
    EXPECT_FALSE(noCounts.hasBlue);
    EXPECT_EQ(noCounts.ringCount, 2);

    // A line longer than one read goes on as the next line: 300 characters of notes before the
    // header still let the header match on its own line, and a long row's tail becomes row 1.
    const std::string longRow = Row("B...............").substr(0, 31) + std::string(223, ' ') + "O O\n";
    // The numbers fix how much one read takes: 31 characters of row and 223 spaces make 254, so
    // the next read begins exactly at "O O". One character more or less would move the two letters
    // to odd positions and row 1 would come out empty. The 300 characters of notes split into 254
    // and 46, and the header after them still starts a read of its own.
    const vxSphereSectionData data = ReadText(std::string(300, '#') + "\nSection 2\nB=1\nO=1\n" + longRow, 2);
    ASSERT_TRUE(data.found);
    EXPECT_EQ(GridRow(data, 0), "B_______________");
    EXPECT_EQ(GridRow(data, 1), "OO______________");
}

// --- Quadrants in a world -------------------------------------------------------------------------

class SphereSectionWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The spheres created by Load need a world to enter and a physics world for their bodies,
        // so both exist before a test makes a section. m_physics is a plain pointer that the
        // fixture does not free.
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_physics = m_world->CreatePhysicsWorld();
        WinSetHeadlessMessageBoxAnswer(IDRETRY); // "Continue": every report is shown
    }
    void TearDown() override
    {
        // The answer is global to the process and would otherwise stay set for later tests. The
        // active world pointer is cleared for the same reason, once the world is gone.
        WinSetHeadlessMessageBoxAnswer(0);
        m_world.reset();
        teWorld::SetActive(nullptr);
    }
    // The loader opens this path relative to the working directory, so a test must also call
    // dir.Enter() for its text to be the one that is read.
    void WriteSections(const std::string& text) { dir.Write("Resources/Levels/Special/levels_data.txt", text); }

    // The cast has no check at run time and relies on a section's list holding nothing but Sphere
    // objects.
    static int CountKind(const BlueSphereSection& section, char cell)
    {
        int count = 0;
        for (Entity* e : section.GetSpheres())
            count += static_cast<Sphere*>(e)->GetCellCharacter() == cell ? 1 : 0;
        return count;
    }

    TempDir dir;
    std::unique_ptr<teWorld> m_world;
    tePhysicsWorld* m_physics = nullptr;
};

TEST_F(SphereSectionWorld, EachQuadrantPlacesItsCells)
{
    dir.Enter();
    // Row 0: blue at column 0, bumper at column 15; row 15: yellow at 0, ring at 1, red at 2.
    std::vector<std::string> rows(16, "................");
    rows[0] = "B..............*";
    rows[15] = "@OX.............";
    WriteSections(Section(5, 1, 1, rows));
    struct Case
    {
        int quadrant;
        float blueX, blueY;     // column 0, row 0
        float bumperX, bumperY; // column 15, row 0
        float ringX, ringY;     // column 1, row 15
    };
    // Cells are 5 units apart. Quadrant 0 has x = 5 * column and y = 75 - 5 * row. Quadrants 2 and
    // 3 mirror x to -5 - 5 * column, so column 15 lies at -80; quadrants 1 and 3 mirror y to -80 +
    // 5 * row, so row 15 lies at -5. The shift by 5 keeps mirrored cells off the lines x = 0 and y
    // = 0, which quadrant 0 already uses.
    const Case cases[] = {
        {0, 0.f, 75.f, 75.f, 75.f, 5.f, 0.f},
        {1, 0.f, -80.f, 75.f, -80.f, 5.f, -5.f},
        {2, -5.f, 75.f, -80.f, 75.f, -10.f, 0.f},
        {3, -5.f, -80.f, -80.f, -80.f, -10.f, -5.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quadrant);
        BlueSphereSection section;
        section.Load(5, c.quadrant);
        EXPECT_EQ(section.GetSectionNumber(), 5);
        EXPECT_EQ(section.GetQuadrant(), c.quadrant);
        EXPECT_EQ(section.GetBlueCount(), 1);
        EXPECT_EQ(section.GetBlueLeft(), 1);
        EXPECT_EQ(section.GetRingsLeft(), 1);
        // Five cells hold something: two in row 0 and three in row 15. Dots create no entity.
        ASSERT_EQ(section.GetSpheres().size(), 5u);
        // Creation order is row by row, column by column.
        const char order[] = {'B', '*', '@', 'O', 'X'};
        for (size_t i = 0; i < 5; ++i)
        {
            auto* sphere = static_cast<Sphere*>(section.GetSpheres()[i]);
            EXPECT_EQ(sphere->GetCellCharacter(), order[i]);
            EXPECT_EQ(sphere->GetOwner(), &section);
            ASSERT_NE(sphere->GetPhysics(), nullptr);
            teRigidBody* body = sphere->GetPhysics()->GetBody();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->ghost) << "items are sensors";
            EXPECT_EQ(body->CollisionID, vxSphereCollisionID);
            EXPECT_FLOAT_EQ(body->GetPosition().x, sphere->GetX());
            EXPECT_FLOAT_EQ(body->GetPosition().y, sphere->GetY());
        }
        // Indexes follow the creation order checked above: 0 is the blue sphere, 1 the bumper and
        // 3 the ring.
        auto at = [&](size_t i) { return static_cast<Sphere*>(section.GetSpheres()[i]); };
        EXPECT_FLOAT_EQ(at(0)->GetX(), c.blueX);
        EXPECT_FLOAT_EQ(at(0)->GetY(), c.blueY);
        EXPECT_FLOAT_EQ(at(1)->GetX(), c.bumperX);
        EXPECT_FLOAT_EQ(at(1)->GetY(), c.bumperY);
        EXPECT_FLOAT_EQ(at(3)->GetX(), c.ringX);
        EXPECT_FLOAT_EQ(at(3)->GetY(), c.ringY);

        // Drawn in the scene's x-z plane.
        at(0)->Update(0.f);
        EXPECT_FLOAT_EQ(at(0)->GetPosition()->x, c.blueX);
        EXPECT_FLOAT_EQ(at(0)->GetPosition()->y, 1.1f);
        // The grid's y becomes the scene's negative z: the blue sphere of quadrant 0 has y 75 and
        // is drawn at z -75.
        EXPECT_FLOAT_EQ(at(0)->GetPosition()->z, -c.blueY);
        // All four cases share one world, so the spheres are taken out before the next quadrant is
        // loaded.
        section.Clear();
    }
}

TEST_F(SphereSectionWorld, MissingSectionAndMissingFile)
{
    dir.Enter();
    WriteSections(Section(1, 3, 2, {"BBB", "O.O"}));
    BlueSphereSection section;
    section.Load(1, 0);
    ASSERT_EQ(section.GetSpheres().size(), 5u);

    // A section the file lacks: empty quadrant, counts as they were, the number kept.
    section.Clear();
    section.Load(9, 0);
    EXPECT_TRUE(section.GetSpheres().empty());
    EXPECT_EQ(section.GetSectionNumber(), 9);
    EXPECT_EQ(section.GetBlueCount(), 3);
    EXPECT_EQ(section.GetCell(0, 0), 0);

    // No file: one report per load, the quadrant stays empty.
    std::remove("Resources/Levels/Special/levels_data.txt");
    BlueSphereSection other;
    // The count runs over the whole process, so the test compares with the value before the loads
    // instead of with 2.
    const int before = WinMessageBoxCount();
    other.Load(1, 2);
    other.Load(1, 3);
    EXPECT_EQ(WinMessageBoxCount(), before + 2);
    const std::wstring text = WinLastMessageBox().text;
    EXPECT_NE(text.find(L"Blue sphere sections could not be loaded"), std::wstring::npos);
    EXPECT_NE(text.find(L"BlueSphereSection::Load"), std::wstring::npos);
    EXPECT_NE(text.find(L"Condition: file"), std::wstring::npos);
    EXPECT_TRUE(other.GetSpheres().empty());
    // A file that cannot be opened leaves the number at its initial -1. This differs from a
    // section that the file lacks, where the requested 9 was kept.
    EXPECT_EQ(other.GetSectionNumber(), -1);
    EXPECT_EQ(other.GetBlueCount(), 0);
}

TEST_F(SphereSectionWorld, ClearTakesBodiesAtOnceAndRebuildRestores)
{
    dir.Enter();
    WriteSections(Section(4, 2, 1, {"B.B.O"}));
    BlueSphereSection section;
    section.Load(4, 1);
    ASSERT_EQ(section.GetSpheres().size(), 3u);

    // Collect one blue sphere by hand: it turns red.
    auto* blue = static_cast<Sphere*>(section.GetSpheres()[0]);
    // The third value tells what touched the sphere: 0 is the ball, and the 5 used further down is
    // ignored. The entity pointers may be null in this case.
    teCollisionInfo touch{nullptr, nullptr, 0};
    blue->OnCollision(touch);
    EXPECT_TRUE(blue->IsTouched());
    EXPECT_EQ(section.GetBlueLeft(), 1);
    EXPECT_EQ(CountKind(section, 'B'), 1);
    EXPECT_EQ(CountKind(section, 'X'), 1);
    // A second touch of the same sphere counts nothing.
    blue->OnCollision(touch);
    EXPECT_EQ(section.GetBlueLeft(), 1);
    // Touches by anything but the ball are ignored.
    auto* other = static_cast<Sphere*>(section.GetSpheres()[0]);
    other->OnCollision(teCollisionInfo{nullptr, nullptr, 5});
    EXPECT_EQ(section.GetBlueLeft(), 1);
    m_world->Update(0.f);

    // Rebuild fills the section's list anew, so the old entities are reachable only through this
    // copy. They are looked at before the next world update and must not be used after it.
    std::vector<Entity*> old = section.GetSpheres();
    section.Rebuild();
    for (Entity* e : old)
        EXPECT_EQ(e->GetComponent(CT_PHYSICS), nullptr) << "bodies leave at Clear";
    EXPECT_EQ(section.GetBlueLeft(), 2);
    EXPECT_EQ(section.GetRingsLeft(), 1);
    EXPECT_EQ(CountKind(section, 'B'), 2);
    EXPECT_EQ(CountKind(section, 'O'), 1);
    EXPECT_EQ(CountKind(section, 'X'), 0);
    m_world->Update(0.f);
    // After the update the world must find every new sphere by its id, and find that very object,
    // not an old one.
    for (Entity* e : section.GetSpheres())
        EXPECT_EQ(m_world->FindEntity(static_cast<int>(e->GetId())), e);

    // RemoveSphere takes only the first of the id out, in order.
    const int id = static_cast<int>(section.GetSpheres()[1]->GetId());
    // With three spheres, removing the middle one must move the last from index 2 to index 1.
    Entity* last = section.GetSpheres()[2];
    section.RemoveSphere(id);
    ASSERT_EQ(section.GetSpheres().size(), 2u);
    EXPECT_EQ(section.GetSpheres()[1], last);
}

TEST_F(SphereSectionWorld, BackgroundPlacedOnceWhateverTheLoads)
{
    dir.Enter();
    WriteSections(Section(0, 0, 0, {}));
    BlueSphereSection section;
    if (!section.GetBackground())
        GTEST_SKIP() << "no mesh entity without the game's registry";
    section.Load(0, 3);
    section.Load(0, 3);
    // This is the middle of quadrant 3: its columns run from x -5 to -80, which averages -42.5,
    // and its rows span the same range in y, which is negated for z. If Load added the offset to
    // the current position, the second load would leave -85 and 85.
    EXPECT_FLOAT_EQ(section.GetBackground()->GetPosition()->x, -42.5f);
    EXPECT_FLOAT_EQ(section.GetBackground()->GetPosition()->z, 42.5f);
}

// --- Level numbers --------------------------------------------------------------------------------

TEST(SphereLevelNumbers, QuadrantFormulas)
{
    struct Case
    {
        uint32_t level;
        std::array<uint32_t, 4> sections;
    };
    // With n = level - 1 the rows follow n mod 128, (3n + 1) mod 127, (5n + 2) mod 126 and (7n +
    // 3) mod 125. Level 1000 gives 999 mod 128 = 103, 2998 mod 127 = 77, 4997 mod 126 = 83 and
    // 6996 mod 125 = 121. The sums wrap at 32 bits before the remainder is taken, so doing them in
    // 64 bits would change the first and last rows.
    const Case cases[] = {
        {0, {127, 14, 1, 42}}, // unsigned wrap-around
        {1, {0, 1, 2, 3}},
        {2, {1, 4, 7, 10}},
        {129, {0, 4, 12, 24}},
        {1000, {103, 77, 83, 121}},
        {4294967295u, {126, 11, 122, 35}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(BlueSphereLevel::SectionNumbers(c.level), c.sections);
    }
}

TEST_F(SphereSectionWorld, GenerateLevelFromTheGameFile)
{
    char cwd[PATH_MAX];
    // The section file is opened by a relative path, so the test moves to the source tree and goes
    // back at the end. The loop uses EXPECT checks, which do not leave the test, so a failed one
    // still reaches the final chdir.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
    for (uint32_t levelNumber : {1u, 2u, 129u, 1000u})
    {
        SCOPED_TRACE(levelNumber);
        BlueSphereLevel level;
        EXPECT_TRUE(level.IsPaused());
        level.GenerateLevel(levelNumber);
        EXPECT_FALSE(level.IsPaused());
        EXPECT_FALSE(level.IsStarted());
        const auto numbers = BlueSphereLevel::SectionNumbers(levelNumber);
        int blue = 0;
        for (int q = 0; q < 4; ++q)
        {
            BlueSphereSection& section = level.GetSection(q);
            EXPECT_EQ(section.GetSectionNumber(), static_cast<int>(numbers[q]));
            EXPECT_EQ(section.GetQuadrant(), q);
            EXPECT_GT(section.GetBlueCount(), 0) << "the game's file holds section " << numbers[q];
            // Compares the count written in the file with the blue spheres really placed, so a
            // wrong B= line in the game's data shows up here.
            EXPECT_EQ(CountKind(section, 'B'), section.GetBlueCount()) << "B= matches the grid";
            blue += section.GetBlueCount();
        }
        EXPECT_EQ(level.GetBlueLeft(), blue);
        for (int q = 0; q < 4; ++q)
            level.GetSection(q).Clear();
    }

    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(SphereSectionWorld, LevelZeroIsReportedAndGenerated)
{
    dir.Enter();
    // These are the four sections that level 0 wraps around to. The first claims 4 blue spheres
    // over an empty grid, so the 4 expected below shows that the blue left is taken from the B=
    // line and not from placed spheres.
    WriteSections(Section(127, 4, 0, {}) + Section(14, 0, 0, {}) + Section(1, 0, 0, {}) + Section(42, 0, 0, {}));
    BlueSphereLevel zero;
    const int before = WinMessageBoxCount();
    zero.GenerateLevel(0);
    EXPECT_EQ(WinMessageBoxCount(), before + 1);
    EXPECT_NE(WinLastMessageBox().text.find(L"Level number cannot be 0"), std::wstring::npos);
    EXPECT_NE(WinLastMessageBox().text.find(L"BlueSphereLevel::GenerateLevel"), std::wstring::npos);
    EXPECT_NE(WinLastMessageBox().text.find(L"levelNumber > 0"), std::wstring::npos);
    const int expected[4] = {127, 14, 1, 42};
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(zero.GetSection(q).GetSectionNumber(), expected[q]);
    EXPECT_EQ(zero.GetBlueLeft(), 4);
    EXPECT_FALSE(zero.IsPaused());
}

TEST_F(SphereSectionWorld, TouchesOfEachKindAndNoneInTheAir)
{
    dir.Enter();
    // Level 1 uses sections 0, 1, 2 and 3, so the one filled row ends up in quadrant 0 and the
    // other quadrants stay empty.
    WriteSections(Section(0, 2, 1, {"BB*@O"}) + Section(1, 0, 0, {}) + Section(2, 0, 0, {}) + Section(3, 0, 0, {}));
    BlueSphereLevel level;
    level.GenerateLevel(1);
    BlueSphereSection& section = level.GetSection(0);
    PlayerSphere* ball = level.GetPlayer();
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(section.GetSpheres().size(), 5u);
    // Searches the current list on each call and returns the first sphere of the kind, or null.
    // The list changes as spheres are collected, so the result has to be kept if the same sphere
    // is needed again.
    auto sphere = [&](char kind) -> Sphere* {
        for (Entity* e : section.GetSpheres())
            if (static_cast<Sphere*>(e)->GetCellCharacter() == kind)
                return static_cast<Sphere*>(e);
        return nullptr;
    };
    const teCollisionInfo byBall{nullptr, ball, 0};

    // A bumper flips the reversal once; touched again it does nothing.
    Sphere* bumper = sphere('*');
    bumper->OnCollision(byBall);
    EXPECT_TRUE(ball->IsReversed());
    bumper->OnCollision(byBall);
    EXPECT_TRUE(ball->IsReversed());

    // A spring throws the ball up; in the air it passes over everything.
    Sphere* spring = sphere('@');
    spring->OnCollision(byBall);
    EXPECT_TRUE(ball->IsJumping());
    Sphere* blue = sphere('B');
    blue->OnCollision(byBall);
    EXPECT_FALSE(blue->IsTouched());
    EXPECT_EQ(section.GetBlueLeft(), 2);
    Sphere* ring = sphere('O');
    ring->OnCollision(byBall);
    EXPECT_FALSE(ring->IsTouched());

    // Back on the floor: the ring is collected and leaves the list; the blue one turns red.
    ball->SetRunning(true);
    // 600 frames of a sixtieth are ten seconds. The limit turns a ball that never lands into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 600 && ball->IsJumping(); ++i)
        ball->Update(1.f / 60.f);
    ASSERT_FALSE(ball->IsJumping());
    ring->OnCollision(byBall);
    EXPECT_TRUE(ring->IsTouched());
    EXPECT_EQ(sphere('O'), nullptr);
    EXPECT_EQ(section.GetRingsLeft(), 1) << "nothing lowers the rings left";
    blue->OnCollision(byBall);
    EXPECT_EQ(section.GetBlueLeft(), 1);
    EXPECT_EQ(CountKind(section, 'X'), 1);
    // Of the five spheres only the ring has left the list; the blue one that turned red still
    // counts as one entry.
    EXPECT_EQ(section.GetSpheres().size(), 4u);

    // R: every quadrant as the file gave it, the start delay again.
    level.Restart();
    // Sphere pointers taken before Restart belong to the old list, so from here on the checks ask
    // the section again.
    EXPECT_EQ(section.GetBlueLeft(), 2);
    EXPECT_EQ(CountKind(section, 'O'), 1);
    EXPECT_FALSE(level.IsStarted());
    EXPECT_FALSE(level.IsPaused());
}

TEST_F(SphereSectionWorld, ATurnEndsWhenItsTimeIsReachedExactly)
{
    dir.Enter();
    WriteSections("");
    BlueSphereLevel level;
    PlayerSphere* ball = level.GetPlayer();
    ball->SetRunning(true);
    // Frames of a quarter second: the turn time lands on its half second exactly.
    ball->Update(0.25f); // 3.125 units into the first cell
    // The turn is queued between two centres. Another 3.125 units bring the ball to 6.25, past the
    // centre at 5, so the next frame is the one that starts the turn.
    ball->QueueTurn(2);
    ASSERT_EQ(ball->GetQueuedTurn(), 2);
    ball->Update(0.25f); // the cell centre: the turn starts
    EXPECT_EQ(ball->GetDirection(), 2);
    ASSERT_TRUE(ball->IsTurning());
    ball->Update(0.25f);
    ball->Update(0.25f);
    // 0.25 is exact in binary, so two frames add up to 0.5 with no rounding. A test for greater
    // than, in place of reached, would leave the ball turning here.
    EXPECT_FALSE(ball->IsTurning());
    const int column = ball->GetColumn();
    // Four frames at 3.125 units each cover 12.5 units, more than two cells of 5, so a ball that
    // moves again must have changed its column.
    for (int i = 0; i < 4; ++i)
        ball->Update(0.25f);
    EXPECT_GT(ball->GetColumn(), column) << "the ball goes on after the turn";
}
