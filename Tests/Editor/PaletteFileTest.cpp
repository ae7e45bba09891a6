// The palette files: each file's items as a table of good and malformed texts, every case read
// with LF and with CR LF line ends; and the loaders (missing file, wrong header, the flag, a
// second load appending again).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Editor/Palettes.h"
#include "Engine/Core/ConsoleLog.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/TempDir.h"

namespace
{
// Feeds palette texts to teParsePaletteText and compares the category and entry pairs that come
// back, in order. The table from Cases drives the main test: each text is parsed once as written
// and once through WithCrLf, and both runs must give the same entries and agree on whether
// anything was printed. Two more tests pin how counts in octal and hexadecimal are read. The
// loader tests work on real files in a temporary directory; they share global palettes that every
// load appends to, so the fixture empties these before and after each test.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // The input must have bare LF ends: "a\nb" becomes "a\r\nb", but a text that already had
        // CR LF would get a second CR.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// One entry as the parser should return it. Values the text does not give are expected as 0 for
// density, restitution and friction and as (1, 1, 1) for the scale.
struct Expected
{
    // Follows the group header, not the kind of file: a static file yields 12 for its static group
    // and 15 for its pickables; physics entries are 13 and shatter entries 14.
    int category;
    std::string name;
    float density, restitution, friction;
    float scale[3];
};

struct PaletteCase
{
    const char* what;
    tePaletteFile file;
    std::string text; ///< LF; each case also runs with CR LF
    // In file order; empty where the whole text is refused.
    std::vector<Expected> entries;
    // Tells only whether something is printed, not how many lines or which words.
    bool warns;
};

// Ends with a pickables group of count 0, so a test can append a further group behind it and still
// have a well-formed file.
const std::string kStatic = "*EDOBJECTS*\n--STATIC OBJECTS--\n1\nMesh = Resources\\Meshes\\Props\\rock\n"
                            "Restitution = 0.5\nFriction = 0.6\nScale = \"2\"\"2\"\"2\"\n--PICKABLES--\n0\n";

// Entries are read line by line in a fixed order. In the case with a Density line in a static
// entry, Restitution is due after Mesh, so the Density line does not match: restitution and
// friction stay 0, the scale stays (1, 1, 1), and the lines left over cause a warning.
std::vector<PaletteCase> Cases()
{
    // Counts follow C number prefixes: 010 is 8, so two entries load and the early end warns.
    // 0142120 is 50256, far more than the bytes that follow, and is refused with no entries. A
    // count of 5 before the nine bytes of "Mesh = m\n" passes that check, so the one entry there
    // is kept with a warning.
    return {
        {"the static file's two groups", tePaletteFile::Static, kStatic,
         {{12, "Resources\\Meshes\\Props\\rock", 0.f, 0.5f, 0.6f, {2.f, 2.f, 2.f}}}, false},
        {"a pickables group fills its own palette", tePaletteFile::Static,
         "*EDOBJECTS*\n--PICKABLES--\n1\nMesh = gem\nRestitution = 1\nFriction = 2\nScale = \"1\"\"1\"\"1\"\n",
         {{15, "gem", 0.f, 1.f, 2.f, {1.f, 1.f, 1.f}}}, false},
        {"physics entry", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n1\nMesh = Resources\\Meshes\\Crate\\crate\nDensity = 20\n"
         "Restitution = 0.2\nFriction = 0.6\nScale = \"1\"\"1.5\"\"1\"\n",
         {{13, "Resources\\Meshes\\Crate\\crate", 20.f, 0.2f, 0.6f, {1.f, 1.5f, 1.f}}}, false},
        {"shatter entry", tePaletteFile::Shatter,
         "*EDOBJECTS*\n--SHATTERABLE OBJECTS--\n1\nPathname = pane.txt\nDensity = 5\nRestitution = 0.1\n"
         "Friction = 0.3\nScale = \"1\"\"1\"\"1\"\n",
         {{14, "pane.txt", 5.f, 0.1f, 0.3f, {1.f, 1.f, 1.f}}}, false},
        {"count 010 is octal 8 (the file holds 2)", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n010\nMesh = a\nDensity = 1\nRestitution = 0\nFriction = 0\n"
         "Scale = \"1\"\"1\"\"1\"\nMesh = b\nDensity = 2\nRestitution = 0\nFriction = 0\nScale = \"1\"\"1\"\"1\"\n",
         {{13, "a", 1.f, 0.f, 0.f, {1.f, 1.f, 1.f}}, {13, "b", 2.f, 0.f, 0.f, {1.f, 1.f, 1.f}}}, true},
        {"blanks after the equals sign are skipped, blanks after the name kept", tePaletteFile::Static,
         "*EDOBJECTS*\n--STATIC OBJECTS--\n1\nMesh =    crate \nRestitution = 1\nFriction = 1\n"
         "Scale = \"1\"\"1\"\"1\"\n",
         {{12, "crate ", 0.f, 1.f, 1.f, {1.f, 1.f, 1.f}}}, false},
        {"a Density line in a static entry leaves the rest unmatched", tePaletteFile::Static,
         "*EDOBJECTS*\n--STATIC OBJECTS--\n1\nMesh = m\nDensity = 3\nRestitution = 1\nFriction = 1\n"
         "Scale = \"1\"\"1\"\"1\"\n",
         {{12, "m", 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}}}, true},
        {"a Scale that does not read is (1, 1, 1)", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n1\nMesh = m\nDensity = 1\nRestitution = 1\nFriction = 1\n"
         "Scale = 2, 2, 2\n",
         {{13, "m", 1.f, 1.f, 1.f, {1.f, 1.f, 1.f}}}, false},
        {"an unknown category skips its entries, the next group still loads", tePaletteFile::Static,
         "*EDOBJECTS*\n--STATIC OBJECTS-- \n1\nMesh = lost\nRestitution = 1\nFriction = 1\n"
         "Scale = \"1\"\"1\"\"1\"\n--STATIC OBJECTS--\n1\nMesh = kept\nRestitution = 1\nFriction = 1\n"
         "Scale = \"1\"\"1\"\"1\"\n",
         {{12, "kept", 0.f, 1.f, 1.f, {1.f, 1.f, 1.f}}}, true},
        {"a group of count 0 is never looked up", tePaletteFile::Static,
         "*EDOBJECTS*\nanything\n0\n--STATIC OBJECTS--\n1\nMesh = m\nRestitution = 1\nFriction = 1\n"
         "Scale = \"1\"\"1\"\"1\"\n",
         {{12, "m", 0.f, 1.f, 1.f, {1.f, 1.f, 1.f}}}, false},
        {"the physics file reads one group only", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n1\nMesh = a\nDensity = 1\nRestitution = 0\nFriction = 0\n"
         "Scale = \"1\"\"1\"\"1\"\n--PHYSICS OBJECTS--\n1\nMesh = b\n",
         {{13, "a", 1.f, 0.f, 0.f, {1.f, 1.f, 1.f}}}, false},
        {"a header that continues after *EDOBJECTS* is accepted", tePaletteFile::Shatter,
         "*EDOBJECTS*v2\n--SHATTERABLE OBJECTS--\n1\nPathname = p\nDensity = 1\nRestitution = 0\nFriction = 0\n"
         "Scale = \"1\"\"1\"\"1\"\n",
         {{14, "p", 1.f, 0.f, 0.f, {1.f, 1.f, 1.f}}}, false},
        {"a short header is refused", tePaletteFile::Static, "*EDOBJ*\n--STATIC OBJECTS--\n1\nMesh = m\n", {}, true},
        {"a wrong header is refused", tePaletteFile::Physics, "*EDBUTTONS*\n--PHYSICS OBJECTS--\n1\nMesh = m\n", {},
         true},
        {"an empty file", tePaletteFile::Static, "", {}, true},
        {"a count larger than the allowed is refused", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n0x7fffffff\nMesh = m\n", {}, true},
        {"a count the rest of the file cannot hold is refused", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n0142120\nMesh = m\nDensity = 1\n", {}, true},
        {"a count one entry per byte could still hold is read to the end", tePaletteFile::Static,
         "*EDOBJECTS*\n--STATIC OBJECTS--\n5\nMesh = m\n",
         {{12, "m", 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}}}, true},
        {"a missing count stops reading", tePaletteFile::Physics, "*EDOBJECTS*\n--PHYSICS OBJECTS--\nMesh = m\n", {},
         true},
        {"NaN and infinity read as not given", tePaletteFile::Physics,
         "*EDOBJECTS*\n--PHYSICS OBJECTS--\n1\nMesh = m\nDensity = nan\nRestitution = inf\nFriction = 0.5\n"
         "Scale = \"nan\"\"1\"\"1\"\n",
         {{13, "m", 0.f, 0.f, 0.5f, {1.f, 1.f, 1.f}}}, false},
    };
}
} // namespace

TEST(PaletteFile, ReadsEachFormatWithLfAndCrLfAlike)
{
    // The loop keeps the returned vector alive until it ends, so the references to its cases stay
    // valid.
    for (const PaletteCase& c : Cases())
        for (bool crlf : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (crlf ? " (CR LF)" : " (LF)"));
            // Capture has to be on before parsing, and the lines are taken before it is switched
            // off. Both happen ahead of the first assertion, so a failing case cannot leave the
            // capture running for later tests.
            teConsoleCapture(true);
            const auto entries = teParsePaletteText(crlf ? WithCrLf(c.text) : c.text, c.file, L"test.tup");
            const std::vector<std::wstring> printed = teConsoleTakeCaptured();
            teConsoleCapture(false);
            // Guards the indexing below. A mismatch leaves the whole test, so the cases after it
            // do not run.
            ASSERT_EQ(entries.size(), c.entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const Expected& e = c.entries[i];
                EXPECT_EQ(entries[i].first, e.category);
                EXPECT_EQ(entries[i].second.Name, e.name);
                EXPECT_FLOAT_EQ(entries[i].second.Density, e.density);
                EXPECT_FLOAT_EQ(entries[i].second.Restitution, e.restitution);
                EXPECT_FLOAT_EQ(entries[i].second.Friction, e.friction);
                for (int k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(entries[i].second.Scale[k], e.scale[k]);
            }
            // Both directions count: a good text that prints fails just as a malformed one that
            // stays silent.
            EXPECT_EQ(!printed.empty(), c.warns);
        }
}

// An 87-byte file whose octal count (50,256) once cost a loop over every claimed entry and a
// warning for each: refused at once with one warning.
TEST(PaletteFile, TheCountBeyondTheFileOnRecordIsRefusedWithOneWarning)
{
    // Without this flag an unopened file could pass for an empty text, which also yields no
    // entries.
    bool opened = false;
    const std::string text = teCorpusFile("palette_file", "octal-count-beyond-the-file.tup", &opened);
    ASSERT_TRUE(opened);
    teCapturedConsole console;
    const auto entries = teParsePaletteText(text, tePaletteFile::Static, L"slow.tup");
    const std::vector<std::wstring> printed = console.Take();
    EXPECT_TRUE(entries.empty());
    // Must hold before the first line is indexed; it also catches a return to one warning for each
    // claimed entry.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find(L"claims 50256 entries"), std::wstring::npos);
}

// Exactly sixteen entries follow the count 0x10. Read as decimal, the number would stop at the x
// and give 0, so the size shows that the prefix is understood.
TEST(PaletteFile, HexadecimalCountReadsSixteenEntries)
{
    std::string text = "*EDOBJECTS*\n--STATIC OBJECTS--\n0x10\n";
    for (int i = 0; i < 16; ++i)
        text += "Mesh = m" + std::to_string(i) + "\nRestitution = 0\nFriction = 0\nScale = \"1\"\"1\"\"1\"\n";
    const auto entries = teParsePaletteText(text, tePaletteFile::Static, L"hex.tup");
    ASSERT_EQ(entries.size(), 16u);
    // The last name shows that no entry was lost or reordered on the way.
    EXPECT_EQ(entries[15].second.Name, "m15");
}

// Runs the loaders, which take no path, against files written below a temporary directory.
class PaletteLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palettes and the loaded flag outlive a test, so leftovers from an earlier one would
        // spoil the sizes and the first flag check.
        teResetPalettes();
        dir.Enter();
    }
    void TearDown() override { teResetPalettes(); }
    TempDir dir;
};

TEST_F(PaletteLoaders, MissingFilesAndWrongHeadersAddNothingButCountAsLoaded)
{
    // Only the physics file exists, with a wrong header; the static and shatter files are missing.
    // One test thus covers both ways of failing.
    dir.Write("EditorFiles/PhysicsObjects.tup", "*EDBUTTONS*\n--PHYSICS OBJECTS--\n1\nMesh = m\n");
    EXPECT_FALSE(ArePalettesLoaded());
    LoadStaticPalette();
    // Checked after the static load alone: one loader is enough to set the flag, even when its
    // file is not there.
    EXPECT_TRUE(ArePalettesLoaded());
    LoadPhysicsPalette();
    LoadShatterPalette();
    EXPECT_TRUE(StaticPalette().empty());
    EXPECT_TRUE(PhysicsPalette().empty());
    EXPECT_TRUE(ShatterPalette().empty());
}

TEST_F(PaletteLoaders, EachLoadAppendsBehindTheEarlierEntries)
{
    // The file now holds three groups: one static entry, an empty pickables group and a pickables
    // group with one entry. The empty group must not end the reading.
    dir.Write("EditorFiles/StaticObjects.tup",
              WithCrLf(kStatic + "--PICKABLES--\n1\nMesh = gem\nRestitution = 0\nFriction = 0\n"
                                 "Scale = \"1\"\"1\"\"1\"\n"));
    LoadStaticPalette();
    // One call fills two palettes, since the static file carries both kinds of group.
    ASSERT_EQ(StaticPalette().size(), 1u);
    ASSERT_EQ(PickablePalette().size(), 1u);
    EXPECT_EQ(StaticPalette()[0].Name, "Resources\\Meshes\\Props\\rock");
    // No reset in between, so the same file is appended again and each palette grows from 1 to 2.
    // Code that reloads must call teResetPalettes first if it wants no duplicates.
    LoadStaticPalette();
    ASSERT_EQ(StaticPalette().size(), 2u) << "a second load doubles the palette";
    EXPECT_EQ(StaticPalette()[0].Name, StaticPalette()[1].Name);
    EXPECT_EQ(PickablePalette().size(), 2u);
}

TEST(PaletteFlags, SetAndClear)
{
    // This test has no fixture, so it clears the shared state itself.
    teResetPalettes();
    SetEditModeFlag();
    SetLoadingFlag();
    // Checked only after both are set, which shows that setting one flag leaves the other alone.
    EXPECT_TRUE(IsEditModeSet());
    EXPECT_TRUE(IsLoadingFlagSet());
    ClearEditModeFlag();
    ClearLoadingFlag();
    EXPECT_FALSE(IsEditModeSet());
    EXPECT_FALSE(IsLoadingFlagSet());
}
