#include <gtest/gtest.h>

#include "Engine/Core/FilePath.h"
#include "Engine/Core/IniReader.h"
#include "Engine/Core/Strings.h"
#include "Tests/Support/TempDir.h"

namespace
{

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
    EXPECT_EQ(static_cast<uint32_t>(wide[1]), 0xFFE9u);
    EXPECT_EQ(teWStringToString(wide), bytes);
    EXPECT_EQ(teStringRefToWString("abc"), L"abc");
    EXPECT_EQ(teWStringToString(L"\x0141"), std::string("\x41"));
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
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"Physics", L"Slop", 0.1f), 0.0f);
    wchar_t name[256];
    EXPECT_EQ(ini.ReadString(L"Global", L"WindowName", L"VivoVuruzo", name, 256), name);
    EXPECT_STREQ(name, L"Tupa Test");
    EXPECT_EQ(ini.ReadString(L"Global", L"WindowName", L"x", nullptr, 10), nullptr);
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
        wchar_t small[4];
        ini->ReadString(L"Global", L"WindowName", L"VivoVuruzo", small, 4);
        EXPECT_STREQ(small, L"Viv");
    }
    teIniReader ini(Wide(dir.File("engine.ini")));
    EXPECT_TRUE(ini.SetFile(Wide(dir.File("folder"))) || !ini.IsValid());
    ini.Close();
    EXPECT_FALSE(ini.IsValid());
    EXPECT_EQ(ini.ReadInt(L"Graphics", L"Resolution_X", 1), 1);
}

TEST_F(IniReaderTest, FileExists)
{
    EXPECT_TRUE(teFileExists(Wide(dir.File("engine.ini"))));
    EXPECT_TRUE(teFileExists(Wide(dir.File("folder"))));
    EXPECT_FALSE(teFileExists(Wide(dir.File("nope"))));
    EXPECT_FALSE(teFileExists(L""));
}

} // namespace
