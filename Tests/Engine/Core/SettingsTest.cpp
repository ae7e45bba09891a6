/*
 * Checks how paths are split and confined to the game folder, how strings are widened and
 * narrowed, and how ini values are read or replaced by their defaults. The ini tests share a
 * fixture that writes real files into a temporary folder before each test, and Wide turns their
 * paths into the wide form the engine takes. Where a refusal has to be logged, a captured console
 * collects the lines; Take hands them over and empties it, so each check sees only what its own
 * call wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FilePath.h"
#include "Engine/Core/IniReader.h"
#include "Engine/Core/Strings.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TempDir.h"

namespace
{

// Copies each char into one wchar_t without decoding, so it is right only for ASCII paths.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

TEST(FilePath, SplitsDirectoryNameAndExtension)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* fileName;
        const wchar_t* extension;
    };
    // Directories keep their closing separator, and a path without one gives ".\\". A separator or
    // dot at position 0 counts as none, as "/root.txt" and ".hidden" show. The extension starts
    // after the last dot of the whole path, even one in a directory, so "dir.old/file" gives
    // "old/file".
    const Case cases[] = {
        {L"Resources/Meshes/crate.x", L"Resources/Meshes/", L"crate.x", L"x"},
        {L"Resources\\Meshes\\crate.x", L"Resources\\Meshes\\", L"crate.x", L"x"},
        {L"crate", L".\\", L"crate", L""},
        {L"dir.old/file", L"dir.old/", L"file", L"old/file"},
        {L".hidden", L".\\", L".hidden", L""},
        {L"", L".\\", L"", L""},
        {L"/root.txt", L".\\", L"/root.txt", L"txt"},
        {L"a/b.tar.gz", L"a/", L"b.tar.gz", L"gz"},
    };
    for (const Case& c : cases)
    {
        teFilePath path{std::wstring(c.path)};
        EXPECT_STREQ(path.GetDirectoryW(), c.directory) << c.path;
        EXPECT_STREQ(path.GetFileNameW(), c.fileName) << c.path;
        EXPECT_STREQ(path.GetExtensionW(), c.extension) << c.path;
        EXPECT_STREQ(path.GetFullPathW(), c.path);
    }
    teFilePath narrow{std::string("Resources\\Textures\\unknown.png")};
    EXPECT_STREQ(narrow.GetDirectory(), "Resources\\Textures\\");
    EXPECT_STREQ(narrow.GetFileName(), "unknown.png");
    EXPECT_STREQ(narrow.GetExtension(), "png");
}

TEST(StringConversion, BytesWidenBySignExtensionAndNarrowBack)
{
    std::string bytes = "a\xE9z";
    std::wstring wide = teStringToWString(bytes);
    ASSERT_EQ(wide.size(), 3u);
    // As a signed char 0xE9 is -23, which is 0xFFE9 in 16 bits. No code page is involved.
    EXPECT_EQ(static_cast<uint32_t>(wide[1]), 0xFFE9u);
    EXPECT_EQ(teWStringToString(wide), bytes);
    EXPECT_EQ(teStringRefToWString("abc"), L"abc");
    // Narrowing keeps only the low byte: 0x0141 becomes 0x41.
    EXPECT_EQ(teWStringToString(L"\x0141"), std::string("\x41"));
    // The explicit length keeps the NUL and the b after it; conversion has to go by size, not stop
    // at the terminator.
    std::string withNul("a\0b", 3);
    EXPECT_EQ(teWStringToString(teStringToWString(withNul)), withNul);
}

class IniReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.Write("engine.ini",
                  "[Global]\r\nWindowName=Tupa Test\r\n"
                  "[Graphics]\r\nResolution_X=1024\r\n"
                  "[Physics]\r\nStepTime=0.01\r\nSlop=abc\r\n");
        // Writing a file inside it creates the folder, which gives the tests a path that exists
        // but is not a file.
        dir.Write("folder/keep", "");
    }
    TempDir dir;
};

TEST_F(IniReaderTest, ReadsWithAFile)
{
    teIniReader ini(Wide(dir.File("engine.ini")));
    ASSERT_TRUE(ini.IsValid());
    EXPECT_EQ(ini.ReadInt(L"Graphics", L"Resolution_X", 800), 1024);
    EXPECT_EQ(ini.ReadInt(L"Graphics", L"Resolution_Y", 600), 600);
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"StepTime", 0.5f), 0.01f);
    // A missing float key gives the default with six decimals, read back.
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"MaximumDT", 0.016666668f), 0.016667f);
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"Missing", 0.1f), 0.1f);
    // The key exists but its text is no number, so the result is 0 and not the default; only a
    // missing key gives the default.
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"Slop", 0.1f), 0.0f);
    wchar_t name[256];
    // The return value is the caller's own buffer, and a null buffer comes back as null.
    EXPECT_EQ(ini.ReadString(L"Global", L"WindowName", L"VivoVuruzo", name, 256), name);
    EXPECT_STREQ(name, L"Tupa Test");
    EXPECT_EQ(ini.ReadString(L"Global", L"WindowName", L"x", nullptr, 10), nullptr);
}

// A float no float holds is undefined once converted: inf, nan and values beyond the range of a
// float give the default, with a line naming the file and key; the largest float is kept.
TEST_F(IniReaderTest, FloatsThatNoFloatHoldsGiveTheDefault)
{
    // The largest float is about 3.4028e38, so 1e39 is out of range on either side of zero while
    // 3.4e38 still fits.
    dir.Write("numbers.ini", "[Physics]\nA=inf\nB=nan\nC=1e39\nD=-1e39\nE=3.4e38\nF=-INFINITY\n");
    teIniReader ini(Wide(dir.File("numbers.ini")));
    teCapturedConsole console;
    for (const wchar_t* key : {L"A", L"B", L"C", L"D", L"F"})
    {
        EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", key, 0.25f), 0.25f) << key;
        const std::vector<std::wstring> lines = console.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"numbers.ini"), std::wstring::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::wstring(L"[Physics] ") + key + L"="), std::wstring::npos) << lines[0];
    }
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"E", 0.25f), 3.4e38f);
    EXPECT_TRUE(console.Take().empty());
}

// Paths named by content, scripts, the console or the network go through one check, which gives
// the console's own reason and what named the path.
TEST(ContentPath, PathsOutsideTheGameFolderAreRefusedWithTheConsolesReason)
{
    teCapturedConsole console;
    EXPECT_TRUE(teIsContentPathConfined(L"Resources\\Textures\\a.png", L"Texture"));
    EXPECT_TRUE(console.Take().empty());
    // The last path is built with its length, because a plain literal would end at the NUL and
    // lose the x.
    const std::wstring hostile[] = {L"/etc/passwd", L"..\\secret", L"C:\\boot.ini", std::wstring(L"..\0x", 4)};
    for (const std::wstring& path : hostile)
    {
        EXPECT_FALSE(teIsContentPathConfined(path, L"button file a.tup, Up"));
        const std::vector<std::wstring> lines = console.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"button file a.tup, Up"), std::wstring::npos) << lines[0];
        EXPECT_NE(lines[0].find(L"Path is outside the game folder"), std::wstring::npos) << lines[0];
    }
    // Cut at the NUL, this would be the harmless-looking name "a"; the narrow overload must judge
    // all ten characters.
    EXPECT_FALSE(teIsContentPathConfined(std::string("a\0/../../x", 10), std::string("Entity file")));
    EXPECT_EQ(console.Take().size(), 1u);
}

TEST_F(IniReaderTest, WithoutAFileEveryReadGivesItsDefault)
{
    teIniReader none;
    EXPECT_FALSE(none.IsValid());
    teIniReader missing(Wide(dir.File("missing.ini")));
    EXPECT_FALSE(missing.IsValid());
    for (teIniReader* ini : {&none, &missing})
    {
        EXPECT_EQ(ini->ReadInt(L"Graphics", L"Resolution_X", 800), 800);
        // Without a file the float default comes back untouched.
        EXPECT_FLOAT_EQ(ini->ReadFloat(L"Physics", L"StepTime", 0.016666668f), 0.016666668f);
        // Room for three characters and the terminator, so the default is cut to "Viv".
        wchar_t small[4];
        ini->ReadString(L"Global", L"WindowName", L"VivoVuruzo", small, 4);
        EXPECT_STREQ(small, L"Viv");
    }
    teIniReader ini(Wide(dir.File("engine.ini")));
    // Opening a folder may succeed or fail, but after a failure the reader must not still be valid
    // with the earlier file.
    EXPECT_TRUE(ini.SetFile(Wide(dir.File("folder"))) || !ini.IsValid());
    ini.Close();
    EXPECT_FALSE(ini.IsValid());
    // The file holds 1024 for this key, so getting 1 shows that nothing is read after Close.
    EXPECT_EQ(ini.ReadInt(L"Graphics", L"Resolution_X", 1), 1);
}

TEST_F(IniReaderTest, FileExists)
{
    EXPECT_TRUE(teFileExists(Wide(dir.File("engine.ini"))));
    // A folder counts as existing too, so a true result does not mean the path can be read as a
    // file.
    EXPECT_TRUE(teFileExists(Wide(dir.File("folder"))));
    EXPECT_FALSE(teFileExists(Wide(dir.File("nope"))));
    EXPECT_FALSE(teFileExists(L""));
}

} // namespace
