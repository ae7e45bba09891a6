#include <gtest/gtest.h>

#include "Platform/Win32/Path.h"
#include "Tests/Support/TempDir.h"

namespace
{

class PathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.Write("Resources/Fonts/chiller.ttf", "font");
        dir.Write("Resources/Config/engine.ini", "[Global]\n");
        dir.Enter();
    }
    TempDir dir;
};

TEST_F(PathTest, BackslashesAndMixedCaseResolveToWhatExists)
{
    EXPECT_EQ(WinResolvePath(std::wstring(L"Resources\\Fonts\\CHILLER.TTF")), "Resources/Fonts/chiller.ttf");
    EXPECT_EQ(WinResolvePath(std::wstring(L"resources/CONFIG\\Engine.INI")), "Resources/Config/engine.ini");
    EXPECT_EQ(WinResolvePath(std::string("Resources/Fonts/chiller.ttf")), "Resources/Fonts/chiller.ttf");
}

TEST_F(PathTest, MissingComponentsAreKeptAsWritten)
{
    EXPECT_EQ(WinResolvePath(std::wstring(L"RESOURCES\\Saves\\Level1.txt")), "Resources/Saves/Level1.txt");
}

TEST_F(PathTest, OpeningAndAttributesGoThroughResolution)
{
    FILE* f = _wfopen(L"RESOURCES\\FONTS\\Chiller.ttf", L"rt");
    ASSERT_NE(f, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(text, "font");
    EXPECT_EQ(GetFileAttributesW(L"resources"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"resources\\config\\ENGINE.ini"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(L"nothing.here"), INVALID_FILE_ATTRIBUTES);
    struct _stat64i32 info;
    EXPECT_EQ(_wstat64i32(L"Resources\\Fonts\\chiller.TTF", &info), 0);
    EXPECT_EQ(info.st_size, 4u);
    EXPECT_EQ(_wstat64i32(L"", &info), -1);
}

TEST(PathConfinement, OutsidePathsAreRefused)
{
    struct Case
    {
        const wchar_t* path;
        bool confined;
    };
    const Case cases[] = {
        {L"Resources\\Levels\\level1.txt", true},
        {L"Resources/../Resources/x", true},
        {L"./a/./b", true},
        {L"", true},
        {L"/etc/passwd", false},
        {L"\\Windows\\win.ini", false},
        {L"C:\\boot.ini", false},
        {L"..\\secret", false},
        {L"Resources/../../secret", false},
        {L"a/b/../../../c", false},
        {L"~/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinIsConfinedPath(std::wstring(c.path)), c.confined) << std::string(c.path, c.path + wcslen(c.path));
    EXPECT_EQ(WinResolveConfinedPath(L"../x"), "");
    EXPECT_EQ(WinResolveConfinedPath(L"/tmp"), "");
}

} // namespace

TEST(GameFolder, WorkingDirectoryFirstThenBesideTheExecutable)
{
    // A tree like a checkout: root/Resources, root/build/release/bin/game, and elsewhere/.
    TempDir dir;
    dir.Write("root/Resources/Config/engine.ini", "");
    dir.Write("root/build/release/bin/game", "");
    dir.Write("other/resources/x", "");
    dir.Write("elsewhere/RESOURCES", "a file, not a folder");
    dir.Write("bare/deep/er/bin/game", "");
    const std::string exe = dir.File("root/build/release/bin/game");
    struct Case
    {
        const char* name;
        std::string working;
        std::string executable;
        std::string found;
        size_t looked;
    };
    const Case cases[] = {
        {"started in the game folder", dir.File("root"), exe, dir.File("root"), 1},
        {"working directory wins, any case", dir.File("other"), exe, dir.File("other"), 1},
        {"started elsewhere: found above bin/", dir.File("elsewhere"), exe, dir.File("root"), 5},
        {"started in bin/ itself", dir.File("root/build/release/bin"), exe, dir.File("root"), 4},
        {"no game folder anywhere", dir.File("elsewhere"), dir.File("bare/deep/er/bin/game"), "", 5},
        {"no working directory known", "", exe, dir.File("root"), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> looked;
        EXPECT_EQ(WinFindGameFolder(c.working, c.executable, &looked), c.found);
        ASSERT_EQ(looked.size(), c.looked);
        if (!c.working.empty())
        {
            EXPECT_EQ(looked.front(), c.working);
        }
    }
}
