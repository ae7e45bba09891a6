// The tagged text file: exact bytes written, values read back, appending, the loaders' reading
// quirks, and malformed files that must end in one of the format's thrown texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"

namespace
{

// Binary mode keeps CR LF and lone LF exactly as given, which the byte comparisons and the
// line-end cases depend on. An existing file is replaced, so leftovers of an earlier run do not
// matter.
void WriteFile(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::string& name)
{
    // Binary again, so line ends are compared as stored. A file that cannot be opened reads as an
    // empty string, which then fails the comparison with the expected text.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Runs action and gives back the text it threw, or "" when it threw nothing.
std::string ThrownBy(const std::function<void()>& action)
{
    // Only a thrown const char* is turned into text. An exception of another type passes through
    // and fails the test in GoogleTest instead of looking like an expected throw.
    try
    {
        action();
    }
    catch (const char* text)
    {
        return text;
    }
    return std::string();
}

// Every value kind, in a group, a second group and at root level, as the format lays it out.
const char* const kGolden =
    "<VivoVuruzoSave>\r\n"
    "\t<Entity>\r\n"
    "\t\t<Id>7</Id>\r\n"
    "\t\t<Flags>4000000000</Flags>\r\n"
    "\t\t<Offset>-42</Offset>\r\n"
    "\t\t<Visible>1</Visible>\r\n"
    "\t\t<Hidden>0</Hidden>\r\n"
    "\t\t<Half>0.5</Half>\r\n"
    "\t\t<Hundred>100</Hundred>\r\n"
    "\t\t<Big>1e+006</Big>\r\n"
    "\t\t<Small>1.5e-007</Small>\r\n"
    "\t\t<Third>0.333333</Third>\r\n"
    "\t\t<Name>Player One</Name>\r\n"
    "\t\t<Key>k</Key>\r\n"
    "\t\t<Scale>(1.5, -2)</Scale>\r\n"
    "\t\t<Position>(1.5, -2, 0)</Position>\r\n"
    "\t\t<Rect>(4, 1, 3, 2)</Rect>\r\n"
    "\t\t<Bounds>[(0, 0), (0, 46), (393, 0), (393, 46)]</Bounds>\r\n"
    "\t</Entity>\r\n"
    "\t<Mesh>\r\n"
    "\t\t<Filename>box.x</Filename>\r\n"
    "\t</Mesh>\r\n"
    "\t\t<Root>5</Root>\r\n"
    "</VivoVuruzoSave>\r\n";

// Makes the calls that must produce kGolden byte for byte, so a value added or moved here has to
// be added or moved there too. Both the golden write test and the golden append test start from
// this file.
void WriteGolden(const char* name)
{
    teFileIO file;
    file.Create(name);
    file.BeginGroup("Entity");
    file.AddData("Id", 7u);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the line comes out right
    // only if the value stays unsigned all the way.
    file.AddData("Flags", 4000000000ul);
    file.AddData("Offset", -42);
    file.AddData("Visible", true);
    file.AddData("Hidden", false);
    file.AddData("Half", 0.5f);
    file.AddData("Hundred", 100.0f);
    file.AddData("Big", 1e6f);
    file.AddData("Small", 1.5e-7f);
    // Six significant digits are written, so this becomes 0.333333 and does not read back as the
    // same float.
    file.AddData("Third", 1.0f / 3.0f);
    file.AddData("Name", std::string("Player One"));
    file.AddData("Key", static_cast<unsigned char>('k'));
    file.AddData("Scale", D3DXVECTOR2(1.5f, -2.0f));
    file.AddData("Position", D3DXVECTOR3(1.5f, -2.0f, 0.0f));
    // The members are left 1, top 2, right 3, bottom 4, but the file has (4, 1, 3, 2): bottom,
    // left, right, top. Reader and writer must keep this same odd order.
    file.AddData("Rect", RECT{1, 2, 3, 4});
    // The file order differs from the array order: elements 1 and 2 change places, so (393, 0) is
    // written third and (0, 46) second. The reader swaps them back, as the golden read test
    // checks.
    const D3DXVECTOR2 bounds[4] = {{0, 0}, {393, 0}, {0, 46}, {393, 46}};
    file.AddData("Bounds", bounds);
    // Entity is still open here. Beginning a group ends the one before it, which is why </Entity>
    // stands in front of <Mesh> in the golden text without a call of its own.
    file.BeginGroup("Mesh");
    file.AddData("Filename", "box.x");
    // The entity save's way to reach root level: end the file, then continue in front of its end.
    file.EndWrite();
    file.BeginWrite();
    // No group is open now, yet the line keeps the two tabs of a group member, as the golden text
    // shows for Root.
    file.AddData("Root", 5);
    file.EndWrite();
    EXPECT_FALSE(file.WriteFailed());
}

} // namespace

TEST(FileIOWrite, NewFileHoldsOnlyTheRootLine)
{
    teFileIO file;
    file.Create("fresh.xml");
    // The file object is still in use at this point, so the root line must already have reached
    // the disk when Create returns, not only at EndWrite.
    EXPECT_EQ(ReadFile("fresh.xml"), "<VivoVuruzoSave>\r\n");
    file.BeginGroup("A");
    file.AddData("X", 1u);
    file.EndWrite();
    EXPECT_EQ(ReadFile("fresh.xml"),
              "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<X>1</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n");
}

TEST(FileIOWrite, EveryValueKindMatchesTheGoldenBytes)
{
    WriteGolden("golden.xml");
    EXPECT_EQ(ReadFile("golden.xml"), kGolden);
}

TEST(FileIORead, GoldenFileReadsBackEveryValue)
{
    // The input is the literal text, not the output of WriteGolden, so a mistake made alike in
    // writer and reader cannot cancel itself out here.
    WriteFile("golden_in.xml", kGolden);
    teFileIO file;
    file.Open("golden_in.xml");
    ASSERT_TRUE(file.FindGroup("Entity"));

    unsigned int id = 0;
    unsigned long flags = 0;
    int offset = 0;
    // The two start values are the opposite of what the file holds, so both results must really
    // come from the file.
    bool visible = false, hidden = true;
    float half = 0, big = 0, small = 0, third = 0;
    std::string name;
    unsigned char key = 0;
    D3DXVECTOR2 scale;
    D3DXVECTOR3 position;
    RECT rect{};
    D3DXVECTOR2 bounds[4];
    // Read in another order than written: every read starts again at the group.
    file.GetData("Bounds", bounds);
    file.GetData("Rect", rect);
    file.GetData("Position", position);
    file.GetData("Scale", scale);
    file.GetData("Key", key);
    file.GetData("Name", name);
    file.GetData("Third", third);
    file.GetData("Small", small);
    file.GetData("Big", big);
    file.GetData("Half", half);
    file.GetData("Hidden", hidden);
    file.GetData("Visible", visible);
    file.GetData("Offset", offset);
    file.GetData("Flags", flags);
    file.GetData("Id", id);

    EXPECT_EQ(id, 7u);
    EXPECT_EQ(flags, 4000000000ul);
    EXPECT_EQ(offset, -42);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(half, 0.5f);
    EXPECT_EQ(big, 1e6f);
    // This is the one float compared with a tolerance: its decimal text need not parse to exactly
    // the same bits as the literal. The others are compared exactly.
    EXPECT_FLOAT_EQ(small, 1.5e-7f);
    EXPECT_EQ(third, 0.333333f); // six digits are kept
    EXPECT_EQ(name, "Player One");
    EXPECT_EQ(key, 'k');
    EXPECT_EQ(scale, D3DXVECTOR2(1.5f, -2.0f));
    EXPECT_EQ(position, D3DXVECTOR3(1.5f, -2.0f, 0.0f));
    // The text was (4, 1, 3, 2); these four checks prove that the bottom-first order is undone on
    // reading.
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(bounds[0], D3DXVECTOR2(0, 0));
    EXPECT_EQ(bounds[1], D3DXVECTOR2(393, 0));
    EXPECT_EQ(bounds[2], D3DXVECTOR2(0, 46));
    EXPECT_EQ(bounds[3], D3DXVECTOR2(393, 46));

    // Not in this group: the group's end tag stops the search.
    EXPECT_EQ(ThrownBy([&] { file.GetData("Filename", name); }), "BAD_ID_PASSED");
    file.Close();
}

TEST(FileIORead, LineFeedOnlyFileReadsTheSame)
{
    std::string lf = kGolden;
    // Each pass removes only the CR of the first pair left, so the loop ends when no CR LF remains
    // and every LF is kept.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    WriteFile("golden_lf.xml", lf);
    teFileIO file;
    file.Open("golden_lf.xml");
    ASSERT_TRUE(file.FindGroup("Entity"));
    std::string name;
    D3DXVECTOR3 position;
    file.GetData("Name", name);
    file.GetData("Position", position);
    EXPECT_EQ(name, "Player One");
    EXPECT_EQ(position, D3DXVECTOR3(1.5f, -2.0f, 0.0f));
}

TEST(FileIORead, WithoutFindGroupTheFirstMatchAnywhereIsFound)
{
    // Filename is in the second group and Root is outside both groups. Without a chosen group no
    // end tag stops the search, so both are reached although </Entity> comes first.
    WriteFile("anywhere.xml", kGolden);
    teFileIO file;
    file.Open("anywhere.xml");
    std::string name;
    int root = 0;
    file.GetData("Filename", name);
    file.GetData("Root", root);
    EXPECT_EQ(name, "box.x");
    EXPECT_EQ(root, 5);
}

TEST(FileIORead, SecondFindGroupRewindsAndLaterReadsSearchFromTheStart)
{
    // Loaders rely on this: the second search answers false, yet the second group's values are
    // still found, searching from the file start up to that group's end tag.
    WriteFile("two_groups.xml",
              "<VivoVuruzoSave>\r\n\t<Entity>\r\n\t\t<Type>Box</Type>\r\n\t</Entity>\r\n"
              "\t<Physics>\r\n\t\t<Mass>2.5</Mass>\r\n\t</Physics>\r\n</VivoVuruzoSave>\r\n");
    teFileIO file;
    file.Open("two_groups.xml");
    ASSERT_TRUE(file.FindGroup("Entity"));
    std::string type;
    file.GetData("Type", type);
    EXPECT_EQ(type, "Box");

    // Entity is still the current group and no Rewind came before this call. The false answer
    // therefore does not mean that Physics is absent, and a caller must not treat it so.
    EXPECT_FALSE(file.FindGroup("Physics"));
    float mass = 0;
    file.GetData("Mass", mass);
    EXPECT_EQ(mass, 2.5f);
    // Cleared so that the Box expected below has to be read again and is not left over from the
    // first read.
    type.clear();
    file.GetData("Type", type); // the earlier group lies before the stop as well
    EXPECT_EQ(type, "Box");
}

TEST(FileIORead, FindGroupSkipsOtherGroupsFromTheStart)
{
    WriteFile("skip.xml",
              "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<X>1</X>\r\n\t</A>\r\n\t<B>\r\n\t\t<X>2</X>\r\n\t</B>\r\n"
              "</VivoVuruzoSave>\r\n");
    teFileIO file;
    file.Open("skip.xml");
    ASSERT_TRUE(file.FindGroup("B"));
    int x = 0;
    file.GetData("X", x);
    // X is 1 in group A and 2 in group B, so 2 shows that the read began at B and not at the start
    // of the file.
    EXPECT_EQ(x, 2);
    // A second search without a rewind can answer false even for a group that exists, as the test
    // above shows. After the rewind, false means that C is not there.
    file.Rewind();
    EXPECT_FALSE(file.FindGroup("C"));
}

TEST(FileIORead, ReaderCallingBeginWriteReadsOnAndNeverWrites)
{
    // The entity loader ends its group with EndWrite/BeginWrite and then reads root-level lines.
    const std::string saved =
        "<VivoVuruzoSave>\r\n\t<Entity>\r\n\t\t<Scale>(1, 2, 3)</Scale>\r\n\t</Entity>\r\n"
        "\t\t<Color>(0.5, 0.25, 1)</Color>\r\n</VivoVuruzoSave>\r\n";
    WriteFile("entity.xml", saved);
    struct stat before;
    ASSERT_EQ(stat("entity.xml", &before), 0);
    chmod("entity.xml", 0444); // any attempt to open it for writing fails loudly
    {
        // The inner block destroys the reader before the bytes are compared, so a write made by
        // its destructor would show up as well.
        teFileIO file;
        file.Open("entity.xml");
        ASSERT_TRUE(file.FindGroup("Entity"));
        D3DXVECTOR3 scale;
        file.GetData("Scale", scale);
        EXPECT_EQ(scale, D3DXVECTOR3(1, 2, 3));
        // In a file that was opened for reading this pair writes nothing; it only lifts the
        // group's limit, so that Color, which stands behind </Entity>, can be found.
        file.EndWrite();
        file.BeginWrite();
        D3DXVECTOR3 color;
        file.GetData("Color", color);
        EXPECT_EQ(color, D3DXVECTOR3(0.5f, 0.25f, 1));
        EXPECT_FALSE(file.WriteFailed());
    }
    // Write permission comes back so that WriteFile can replace the file on the next run;
    // WriteFile itself does not report a failed open.
    chmod("entity.xml", 0644);
    EXPECT_EQ(ReadFile("entity.xml"), saved);

    // A file that does not begin with the root tag is not emptied by a reader either.
    WriteFile("notroot.xml", "hello there\r\n");
    teFileIO other;
    other.Open("notroot.xml");
    other.BeginWrite();
    other.EndWrite();
    EXPECT_EQ(ReadFile("notroot.xml"), "hello there\r\n");
}

TEST(FileIOAppend, BeginWriteOnAFinishedFileReplacesItsRealClosingTag)
{
    const std::string body = "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<X>1</X>\r\n\t</A>\r\n";
    const std::string appended = "\t<B>\r\n\t\t<Y>2</Y>\r\n\t</B>\r\n</VivoVuruzoSave>\r\n";
    struct Case
    {
        const char* what;
        std::string before;
        std::string after;
    };
    // What stands before the closing tag keeps its own line ends, while the new lines end in CR
    // LF, so the LF case gives a mixed file. Blank lines after the tag go away with it. With no
    // closing tag nothing is removed, and a last line without an end first gets its CR LF, so that
    // <B> does not land on the line of </A>.
    const Case cases[] = {
        {"CR LF end", body + "</VivoVuruzoSave>\r\n", body + appended},
        {"LF end", "<VivoVuruzoSave>\n\t<A>\n\t\t<X>1</X>\n\t</A>\n</VivoVuruzoSave>\n",
         "<VivoVuruzoSave>\n\t<A>\n\t\t<X>1</X>\n\t</A>\n" + appended},
        {"no final line end", body + "</VivoVuruzoSave>", body + appended},
        {"blank lines after", body + "</VivoVuruzoSave>\r\n\r\n\r\n", body + appended},
        {"closing tag missing", body, body + appended},
        {"last line not ended", "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<X>1</X>\r\n\t</A>",
         body + appended},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile("append.xml", c.before);
        teFileIO file;
        // The name is set with SetFileName and not with Open: after Open, BeginWrite leaves the
        // file as it is, as the reader test above shows.
        file.SetFileName("append.xml");
        file.BeginWrite();
        file.BeginGroup("B");
        file.AddData("Y", 2);
        file.EndWrite();
        EXPECT_EQ(ReadFile("append.xml"), c.after);

        // The bytes matched already; this shows that a reader finds both the old and the new
        // group, for the mixed line ends too.
        teFileIO reader;
        reader.Open("append.xml");
        int x = 0, y = 0;
        ASSERT_TRUE(reader.FindGroup("A"));
        reader.GetData("X", x);
        reader.Close(); // back to the file start for the next group search
        reader.Rewind();
        ASSERT_TRUE(reader.FindGroup("B"));
        reader.GetData("Y", y);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
    }
}

TEST(FileIOAppend, GoldenFileGetsAnotherGroup)
{
    WriteGolden("golden_append.xml");
    teFileIO file;
    file.SetFileName("golden_append.xml");
    file.BeginWrite();
    file.BeginGroup("Extra");
    file.AddData("Z", 3.25f);
    file.EndWrite();
    std::string expected = kGolden;
    // Takes off the last 19 bytes, the closing tag with its CR LF, which is the part that
    // BeginWrite replaces. Everything before them must survive unchanged.
    expected.erase(expected.size() - std::strlen("</VivoVuruzoSave>\r\n"));
    expected += "\t<Extra>\r\n\t\t<Z>3.25</Z>\r\n\t</Extra>\r\n</VivoVuruzoSave>\r\n";
    EXPECT_EQ(ReadFile("golden_append.xml"), expected);

    // A group search skips a root-level value line as if it opened a group that never ends, so
    // the group behind "Root" is found only by a search of the whole file.
    teFileIO reader;
    reader.Open("golden_append.xml");
    EXPECT_FALSE(reader.FindGroup("Extra"));
    reader.Close();
    reader.Rewind();
    float z = 0;
    reader.GetData("Z", z);
    EXPECT_EQ(z, 3.25f);
}

TEST(FileIONames, BadNamesThrowTheirTexts)
{
    teFileIO file;
    EXPECT_EQ(ThrownBy([&] { file.Open("a.xm"); }), "NO_FILE_NAME");
    EXPECT_EQ(ThrownBy([&] { file.Open(""); }), "NO_FILE_NAME");
    EXPECT_EQ(ThrownBy([&] { file.Open(nullptr); }), "NO_FILE_NAME");
    EXPECT_EQ(ThrownBy([&] { file.Create("a.xm"); }), "NO_FILE_NAME");
    EXPECT_EQ(ThrownBy([&] { file.Open("missing.xml"); }), "FILE_NOT_FOUND");
    // Create does not make missing directories, and its failure gives the same text as opening a
    // file that does not exist.
    EXPECT_EQ(ThrownBy([&] { file.Create("no_such_dir/x.xml"); }), "FILE_NOT_FOUND");
}

TEST(FileIONames, EnginePathsResolveBackslashesAndCase)
{
    // The result is not checked, because the directory may be left from an earlier run. WriteFile
    // needs it to exist.
    mkdir("Saves", 0755);
    WriteFile("Saves/Level.xml", "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<X>9</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n");
    teFileIO file;
    // Differs from the stored name in the slash and in the case of both parts. On a case-sensitive
    // file system only the engine's own path lookup can turn this into Saves/Level.xml.
    file.Open("saves\\LEVEL.XML");
    ASSERT_TRUE(file.FindGroup("A"));
    int x = 0;
    file.GetData("X", x);
    EXPECT_EQ(x, 9);
}

TEST(FileIOValues, FloatsUseThreeDigitExponents)
{
    // The rows sit around the points where the form changes. 123456 fits in six digits and stays
    // plain, while 1234567 is rounded to 1.23457e+006. On the small side 0.0001 is plain and 1e-5
    // becomes 1e-005. The exponent has at least three digits, whatever the platform's own
    // formatting does.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},           {100.0f, "100"},          {0.0f, "0"},
        {-2.0f, "-2"},           {1e6f, "1e+006"},         {1234567.0f, "1.23457e+006"},
        {1e-5f, "1e-005"},       {123456.0f, "123456"},    {3.40282347e38f, "3.40282e+038"},
        {0.0001f, "0.0001"},     {-1.5e-10f, "-1.5e-010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(teFormatFloat(c.value), c.text) << c.value;
}

TEST(FileIOValues, FloatReadsAcceptBothExponentForms)
{
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"1e+006", 1e6f}, {"1e+06", 1e6f}, {"1.5e-007", 1.5e-7f}, {"1.5e-07", 1.5e-7f},
        {" 0.5", 0.5f},   {"-2", -2.0f},   {"+3", 3.0f},          {"1E+006", 1e6f},
    };
    for (const auto& c : cases)
    {
        std::istringstream in(c.text);
        float read = 0;
        teReadFloat(in, read);
        // The stream must stay good, because a failed stream also makes the reads after it fail.
        EXPECT_FALSE(in.fail()) << c.text;
        EXPECT_FLOAT_EQ(read, c.value) << c.text;
    }
    // Values gone wrong at run time still come back as what they were.
    for (float special : {INFINITY, -INFINITY, NAN})
    {
        std::istringstream in(teFormatFloat(special));
        float read = 0;
        teReadFloat(in, read);
        EXPECT_FALSE(in.fail()) << in.str();
        EXPECT_EQ(std::isnan(read), std::isnan(special)) << in.str();
        // NaN is unequal to itself, so an equality check would fail on a correct result. For NaN
        // the isnan comparison above is the whole check.
        if (!std::isnan(special))
        {
            EXPECT_EQ(read, special);
        }
    }
    for (const char* bad : {"", "x", "1.5.5", "--1", "e"})
    {
        std::istringstream in(bad);
        // The 7 shows that a refused text leaves the caller's value alone, where a plain stream
        // read would store 0. 1.5.5 is refused as a whole and not read as 1.5 with a rest.
        float read = 7;
        teReadFloat(in, read);
        EXPECT_TRUE(in.fail()) << bad;
        EXPECT_EQ(read, 7) << bad;
    }
}

TEST(FileIOValues, UnreadableValuesAreRefusedOnWrite)
{
    // With capture on, the messages about refused values go into a list that the test can count
    // and search.
    teConsoleCapture(true);
    teFileIO file;
    file.Create("refused.xml");
    file.BeginGroup("A");
    file.AddData("Lt", std::string("a<b"));
    // One character over the limit, so 64 against the 63 named in the message. Fits below has
    // exactly the limit and must be written.
    file.AddData("Long", std::string(teFileIOMaxString + 1, 'x'));
    file.AddData("Space", static_cast<unsigned char>(' '));
    file.AddData("Bad ID", 1);
    file.AddData("Fits", std::string(teFileIOMaxString, 'y'));
    file.AddData("After", 3);
    file.EndWrite();
    const std::vector<std::wstring> printed = teConsoleTakeCaptured();
    teConsoleCapture(false);

    // The failure stays set even though Fits and After were written after the refused values, so
    // one check at the end of a save is enough.
    EXPECT_TRUE(file.WriteFailed());
    // One message for each refused call, in call order: Lt, Long, Space, Bad ID.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_NE(printed[0].find(L"\"Lt\" holds \"<\""), std::wstring::npos);
    EXPECT_NE(printed[1].find(L"\"Long\" is longer than 63"), std::wstring::npos);
    EXPECT_EQ(ReadFile("refused.xml"),
              "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<Fits>" + std::string(teFileIOMaxString, 'y') +
                  "</Fits>\r\n\t\t<After>3</After>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n");

    teFileIO reader;
    reader.Open("refused.xml");
    ASSERT_TRUE(reader.FindGroup("A"));
    std::string fits;
    int after = 0;
    reader.GetData("Fits", fits);
    reader.GetData("After", after);
    EXPECT_EQ(fits, std::string(teFileIOMaxString, 'y'));
    EXPECT_EQ(after, 3);
    // A refused value leaves no line at all, not an empty one, so the reader finds no such ID.
    EXPECT_EQ(ThrownBy([&] { reader.GetData("Lt", fits); }), "BAD_ID_PASSED");
}

TEST(FileIOValues, WritingAfterTheEndIsReported)
{
    teConsoleCapture(true);
    teFileIO file;
    file.Create("closed.xml");
    file.EndWrite();
    // EndWrite has already written the closing tag. This line must not get behind it, and the
    // caller learns of the loss through WriteFailed.
    file.AddData("Late", 1);
    teConsoleTakeCaptured();
    teConsoleCapture(false);
    EXPECT_TRUE(file.WriteFailed());
    EXPECT_EQ(ReadFile("closed.xml"), "<VivoVuruzoSave>\r\n</VivoVuruzoSave>\r\n");
}

TEST(FileIOValues, ValueThatDoesNotParseFailsTheFollowingReads)
{
    WriteFile("parse.xml",
              "<VivoVuruzoSave>\r\n\t<A>\r\n\t\t<Flag>2</Flag>\r\n\t\t<N>4</N>\r\n\t</A>\r\n"
              "</VivoVuruzoSave>\r\n");
    teFileIO file;
    file.Open("parse.xml");
    ASSERT_TRUE(file.FindGroup("A"));
    bool flag = false;
    file.GetData("Flag", flag); // only 0 and 1 are booleans
    // A plain stream read of 2 into a bool fails but still stores true. False here means that the
    // caller's variable is left alone when the value does not parse.
    EXPECT_FALSE(flag);
    int n = 0;
    // N is present and well formed. The throw comes from the failure that Flag left behind, so
    // this text does not always mean that the ID is missing.
    EXPECT_EQ(ThrownBy([&] { file.GetData("N", n); }), "BAD_ID_PASSED");
    file.Rewind(); // clears the failure; the group position is still the group's
    file.GetData("N", n);
    EXPECT_EQ(n, 4);
}

TEST(FileIOMalformed, BrokenFilesGiveTheFormatsThrowsNeverACrash)
{
    std::string junk;
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition, and the top byte of each step is used.
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        junk.push_back(static_cast<char>(seed >> 24));
    }
    const std::string head = "<VivoVuruzoSave>\r\n\t<A>\r\n";
    const std::string longLine = "\t\t<Long>" + std::string(100 * 1024, 'z') + "</Long>\r\n";
    struct Case
    {
        const char* what;
        std::string content;
        const char* id;      ///< read as an int after FindGroup("A")
        const char* thrown;  ///< "" when the read goes through
        int value;           ///< the int afterwards (starts at -1)
    };
    // In "truncated after a tag" the ID is found, so nothing is thrown, but no number follows and
    // value stays -1. "Truncated in a value" still gives 12, since the digits are complete at the
    // end of the file. In "ID missing from the group" an X does exist, but behind </A>, where the
    // search has stopped. The NUL row passes its length, 15, because a string built from the bare
    // literal would end at the first zero byte.
    const Case cases[] = {
        {"empty file", "", "X", "BAD_FILE", -1},
        {"missing root", "\t<A>\r\n\t\t<X>1</X>\r\n\t</A>\r\n", "X", "BAD_FILE", -1},
        {"binary junk", junk, "X", "BAD_FILE", -1},
        {"root then junk", "<VivoVuruzoSave>\r\n" + junk, "X", "BAD_ID_PASSED", -1},
        {"truncated in a tag", head + "\t\t<X", "X", "BAD_ID_PASSED", -1},
        {"truncated after a tag", head + "\t\t<X>", "X", "", -1},
        {"truncated in a value", head + "\t\t<X>12", "X", "", 12},
        {"missing end tags", head + "\t\t<Y>1</Y>\r\n", "X", "BAD_ID_PASSED", -1},
        {"ID missing from the group", head + "\t\t<Y>1</Y>\r\n\t</A>\r\n\t\t<X>1</X>\r\n", "X",
         "BAD_ID_PASSED", -1},
        {"empty ID", head + "\t\t<X>1</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n", "", "BLANK_ID_PASSED",
         -1},
        {"100 KB line before the ID", head + longLine + "\t\t<X>5</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n",
         "X", "", 5},
        {"value with <", head + "\t\t<Name>a<b</Name>\r\n\t\t<X>6</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n",
         "X", "", 6},
        {"NUL bytes", head + std::string("\t\t<X>7</X>\0\0\0\r\n", 15) + "\t</A>\r\n", "X", "", 7},
        {"unterminated junk tag", head + "<<<<<<<<" + junk, "X", "BAD_ID_PASSED", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile("malformed.xml", c.content);
        teFileIO file;
        int value = -1;
        // All three calls run inside the lambda, since the text may come from any of them. Opening
        // notroot.xml above threw nothing, so a wrong first line is reported by a later call. The
        // answer of FindGroup is ignored on purpose: the read that follows has to cope with a
        // group that was not found.
        const std::string thrown = ThrownBy([&] {
            file.Open("malformed.xml");
            file.FindGroup("A");
            file.GetData(c.id, value);
        });
        EXPECT_EQ(thrown, c.thrown);
        // Checked after throws as well: a read that throws must leave the -1 in place.
        EXPECT_EQ(value, c.value);
    }
}

TEST(FileIOMalformed, OverlongStringValueIsNotTakenAndStopsLaterReads)
{
    const std::string head = "<VivoVuruzoSave>\r\n\t<A>\r\n";
    WriteFile("longvalue.xml", head + "\t\t<Long>" + std::string(100 * 1024, 'z') +
                                   "</Long>\r\n\t\t<X>5</X>\r\n\t</A>\r\n</VivoVuruzoSave>\r\n");
    teFileIO file;
    file.Open("longvalue.xml");
    ASSERT_TRUE(file.FindGroup("A"));
    std::string text = "kept";
    // The same 100 KB line is harmless when a search only passes over it, as in the table above.
    // Asking for it as a string goes past the length limit: the old text stays, nothing is thrown
    // here, and the stream is left failed, so the next read throws although X is there.
    file.GetData("Long", text);
    EXPECT_EQ(text, "kept");
    int x = 0;
    EXPECT_EQ(ThrownBy([&] { file.GetData("X", x); }), "BAD_ID_PASSED");
}

TEST(FileIOStreams, EncodersWorkOnAnyStream)
{
    std::ostringstream out;
    // The encoders return the stream they were given, which allows the separator to be chained on.
    teWriteVector2(out, D3DXVECTOR2(0.25f, 1e6f)) << ' ';
    teWriteVector3(out, D3DXVECTOR3(1.5f, -2.0f, 0.0f)) << ' ';
    // Left -1, top 2, right -3, bottom 4 come out as (4, -1, -3, 2), so the order is the same as
    // in the files.
    teWriteRect(out, RECT{-1, 2, -3, 4});
    EXPECT_EQ(out.str(), "(0.25, 1e+006) (1.5, -2, 0) (4, -1, -3, 2)");

    std::istringstream in("(0.25, 1e+06)");
    D3DXVECTOR2 v2;
    teReadVector2(in, v2);
    EXPECT_EQ(v2, D3DXVECTOR2(0.25f, 1e6f));
    // A caller that reads on from the same stream has to step over this character itself.
    EXPECT_EQ(in.get(), ')'); // the closing parenthesis is left unread

    std::istringstream rectIn("(4, -1, -3, 2)");
    RECT rect{};
    teReadRect(rectIn, rect);
    EXPECT_EQ(rect.left, -1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, -3);
    EXPECT_EQ(rect.bottom, 4);

    std::istringstream shortIn("(1, ");
    D3DXVECTOR3 v3(9, 9, 9);
    teReadVector3(shortIn, v3);
    EXPECT_TRUE(shortIn.fail());
    // The 1 was there to be read before the text ran out, yet x is still 9: the vector is changed
    // only when all three parts have been read.
    EXPECT_EQ(v3, D3DXVECTOR3(9, 9, 9));
}
