/*
 * Checks how Windows-style paths are matched to files on disk, which paths count as staying inside
 * the working folder, which files the readers accept and where the game folder is looked for. The
 * fixtures build a small tree in a temporary folder and make it the working directory, so relative
 * paths in their tests refer to that tree. The confinement tests work on the text of the path, and
 * the game folder test passes full paths instead of changing directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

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
        // The tests use relative paths, so they find the files above only once this folder is the
        // working directory.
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
    // The part that exists takes its spelling from disk, so RESOURCES becomes Resources. From the
    // first missing name on, the text stays as given apart from the slashes, which lets a new file
    // be created under that name.
    EXPECT_EQ(WinResolvePath(std::wstring(L"RESOURCES\\Saves\\Level1.txt")), "Resources/Saves/Level1.txt");
}

TEST_F(PathTest, OpeningAndAttributesGoThroughResolution)
{
    FILE* f = _wfopen(L"RESOURCES\\FONTS\\Chiller.ttf", L"rt");
    ASSERT_NE(f, nullptr);
    // Zeroed and longer than the four bytes read, so the text is terminated for the comparison.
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
    // What counts is the depth reached on the way, not just the end. "Resources/../Resources/x"
    // goes 1, 0, 1, 2 and stays inside, while "a/b/../../../c" goes 1, 2, 1, 0, -1 and is refused.
    // A leading slash or backslash, a drive letter and "~" are refused too; the empty path passes.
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
    // A refusal comes back as an empty string, so callers have to test for that before opening
    // anything.
    EXPECT_EQ(WinResolveConfinedPath(L"../x"), "");
    EXPECT_EQ(WinResolveConfinedPath(L"/tmp"), "");
}

// The C library stops at a NUL, so a name holding one would be checked as one path and opened as
// another ("..<NUL>" opens ".."): any NUL is refused, in narrow and wide paths alike.
TEST(PathConfinement, PathsHoldingANulAreRefused)
{
    // The lengths are given because a string built from a bare literal would end at the first NUL
    // and lose the part under test. They count the NUL itself: "..\0" is 3.
    for (const std::string& path : {std::string("..\0", 3), std::string("a\0/../../etc/passwd", 19),
                                    std::string("Resources\\x.png\0", 16)})
    {
        EXPECT_FALSE(WinIsConfinedPath(path)) << path.size();
        EXPECT_FALSE(WinIsConfinedPath(std::wstring(path.begin(), path.end()))) << path.size();
    }
    EXPECT_EQ(WinResolveConfinedPath(std::wstring(L"..\0", 3)), "");
}

class RegularFileTest : public PathTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it enters the temporary folder in which the relative name
        // "pipe" is then created.
        PathTest::SetUp();
        dir.Write("Resources/small.bin", "0123456789");
        ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    }
};

// Readers take regular files only, and no more bytes than their kind can hold: a folder, a device
// or a FIFO is refused at once (a FIFO without a writer never blocks the open), a file over the
// limit before a byte is read.
TEST_F(RegularFileTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    struct Case
    {
        const char* path;
        uint64_t limit;
        WinFileRefusal refusal;
    };
    // The limit is inclusive: the ten-byte file passes at 10 and is too large at 9. The devices
    // report no useful size, so they have to be turned away by kind and not by length.
    const Case cases[] = {
        {"Resources/small.bin", 10, WinFileRefusal::None},
        {"Resources/small.bin", 9, WinFileRefusal::TooLarge},
        {"Resources/missing.bin", 100, WinFileRefusal::Missing},
        {"Resources", 100, WinFileRefusal::NotRegular},
        {"/dev/zero", 100, WinFileRefusal::NotRegular},
        {"/dev/null", 100, WinFileRefusal::NotRegular},
        {"pipe", 100, WinFileRefusal::NotRegular},
    };
    for (const Case& c : cases)
    {
        // Starts filled, to show that a refusal clears the output instead of leaving old bytes for
        // the caller to mistake for the file.
        std::string bytes = "left over";
        EXPECT_EQ(WinReadRegularFile(c.path, c.limit, &bytes), c.refusal) << c.path;
        EXPECT_EQ(bytes, c.refusal == WinFileRefusal::None ? "0123456789" : "") << c.path;
        // A marker that is not null, so that a refusal which leaves the output untouched fails the
        // check below.
        FILE* file = reinterpret_cast<FILE*>(1);
        uint64_t size = 0;
        EXPECT_EQ(WinOpenRegularFile(c.path, c.limit, &file, &size), c.refusal) << c.path;
        EXPECT_EQ(file != nullptr, c.refusal == WinFileRefusal::None) << c.path;
        if (file)
        {
            EXPECT_EQ(size, 10u);
            std::fclose(file);
        }
    }
    EXPECT_STREQ(WinFileRefusalText(WinFileRefusal::NotRegular), "it is not a regular file");
}

// Every stream opened only for reading is a regular file; writing is untouched.
TEST_F(RegularFileTest, ReadOnlyOpensRefuseDevicesFifosAndFolders)
{
    for (const char* path : {"/dev/zero", "pipe", "Resources"})
    {
        // Binary and text mode are both tried, since either one only reads. Opening the FIFO must
        // return at once; a plain blocking open would hang the test, as nobody writes to it.
        EXPECT_EQ(WinFopen(path, "rb"), nullptr) << path;
        EXPECT_EQ(WinFopen(path, "rt"), nullptr) << path;
        const std::wstring wide(path, path + std::strlen(path));
        EXPECT_EQ(_wfopen(wide.c_str(), L"r"), nullptr) << path;
    }
    FILE* read = _wfopen(L"RESOURCES\\small.bin", L"rb");
    ASSERT_NE(read, nullptr);
    std::fclose(read);
    FILE* written = WinFopen("Resources/new.txt", "w");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    // "r+" needs an existing file, which the "w" above has made. It also writes, so it is not a
    // read-only open.
    FILE* updated = WinFopen("Resources/new.txt", "r+");
    ASSERT_NE(updated, nullptr);
    std::fclose(updated);
}

} // namespace

TEST(GameFolder, WorkingDirectoryFirstThenBesideTheExecutable)
{
    // A tree like a checkout: root/Resources, root/build/release/bin/game, and elsewhere/.
    TempDir dir;
    dir.Write("root/Resources/Config/engine.ini", "");
    dir.Write("root/build/release/bin/game", "");
    dir.Write("other/resources/x", "");
    // A plain file with the right name must not be taken for the game's folder, so the search goes
    // on from here.
    dir.Write("elsewhere/RESOURCES", "a file, not a folder");
    dir.Write("bare/deep/er/bin/game", "");
    const std::string exe = dir.File("root/build/release/bin/game");
    // The last field is how many folders were looked in before the search ended, the successful
    // one included.
    struct Case
    {
        const char* name;
        std::string working;
        std::string executable;
        std::string found;
        size_t looked;
    };
    // The working folder is tried first, then the executable's folder and three above it. From
    // elsewhere that is elsewhere, bin, release, build and root, so 5. Started in bin, the working
    // folder and the executable's are the same and count once, which leaves 4. The bare tree ends
    // after bin, er, deep and bare with nothing found.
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
        // Has to stop the test on a mismatch, because front() on an empty list is undefined.
        ASSERT_EQ(looked.size(), c.looked);
        if (!c.working.empty())
        {
            EXPECT_EQ(looked.front(), c.working);
        }
    }
}
