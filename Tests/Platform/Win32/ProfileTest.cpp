/*
 * Reads settings through the Win32 profile calls and checks what they return for present, empty,
 * missing and overlong values. The fixture writes one INI file for each test and keeps its full
 * path, which the calls receive along with section and key.
 */
#include <gtest/gtest.h>

#include "Platform/Win32/Profile.h"
#include "Tests/Support/TempDir.h"

namespace
{

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Line endings, blanks, quotes and letter case are mixed on purpose. Resolution_X stands
        // in two sections, so a lookup that ignored the section would return the wrong one.
        dir.Write("settings.ini",
                  "; the game's settings\r\n"
                  "[Global]\r\n"
                  "WindowName = \"Quoted Name\"  \r\n"
                  "\r\n"
                  "[ graphics ]\n"
                  "Resolution_X=1024\n"
                  "  resolution_y =  768  \n"
                  "Negative=-12\n"
                  "Junk=12abc\n"
                  "Empty=\n"
                  "Single='x'\n"
                  "[Other]\n"
                  "Resolution_X=5\n");
        const std::string file = dir.File("settings.ini");
        // Widens byte by byte, which holds for a plain ASCII path.
        path = std::wstring(file.begin(), file.end());
    }
    TempDir dir;
    std::wstring path;
};

TEST_F(ProfileTest, StringsAreFoundCaseInsensitivelyTrimmedAndUnquoted)
{
    struct Case
    {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* defaultValue;
        const wchar_t* want;
    };
    // A key that is present but empty gives an empty string, not the default. The default itself
    // loses its trailing blanks, and a null default counts as empty.
    const Case cases[] = {
        {L"Global", L"WindowName", L"d", L"Quoted Name"},
        {L"GLOBAL", L"windowname", L"d", L"Quoted Name"},
        {L"Graphics", L"Resolution_Y", L"d", L"768"},
        {L"Graphics", L"Empty", L"d", L""},
        {L"Graphics", L"Single", L"d", L"x"},
        {L"Graphics", L"Missing", L"fallback", L"fallback"},
        {L"Graphics", L"Missing", L"trailing   ", L"trailing"},
        {L"Graphics", L"Missing", nullptr, L""},
        {L"Nope", L"Resolution_X", L"d", L"d"},
        {L"Other", L"Resolution_X", L"d", L"5"},
    };
    for (const Case& c : cases)
    {
        wchar_t buffer[64];
        GetPrivateProfileStringW(c.section, c.key, c.defaultValue, buffer, 64, path.c_str());
        EXPECT_EQ(std::wstring(buffer), c.want);
    }
}

TEST_F(ProfileTest, ValuesAreCutToTheBuffer)
{
    wchar_t buffer[5];
    DWORD n = GetPrivateProfileStringW(L"Global", L"WindowName", L"", buffer, 5, path.c_str());
    // Five characters of room hold four and the terminator; the returned length leaves the
    // terminator out.
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::wstring(buffer), L"Quot");
}

TEST_F(ProfileTest, IntegersAndDefaults)
{
    EXPECT_EQ(GetPrivateProfileIntW(L"Graphics", L"Resolution_X", 800, path.c_str()), 1024u);
    // The call returns an unsigned value, so a negative setting needs the cast to compare as -12.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"Graphics", L"Negative", 0, path.c_str())), -12);
    // Digits are read up to the first other character, so "12abc" is 12. An empty value is 0 and
    // not the default of 9, which applies when the key or the whole file is missing.
    EXPECT_EQ(GetPrivateProfileIntW(L"Graphics", L"Junk", 0, path.c_str()), 12u);
    EXPECT_EQ(GetPrivateProfileIntW(L"Graphics", L"Empty", 9, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"Graphics", L"Missing", 600, path.c_str()), 600u);
    EXPECT_EQ(GetPrivateProfileIntW(L"Graphics", L"Resolution_X", 800, L"no-such-file.ini"), 800u);
}

} // namespace
