/*
 * Pins down the Windows meaning of wide formatting, number parsing, UTF-8 conversion and caseless
 * comparison. The tests share no state; each calls the function under test and compares with a
 * literal result. WinFormatW returns a whole string, while WinSnwprintf writes into a buffer of
 * fixed size, so cutting and termination are tested on it alone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Platform/Win32/WideFormat.h"

namespace
{

// In a wide Windows format %s takes wide text and %S narrow text, while standard C reads %s as
// narrow; the argument types here follow the Windows reading.
TEST(WideFormat, ConversionsHaveTheWindowsMeaning)
{
    EXPECT_EQ(WinFormatW(L"%s!", L"wide"), L"wide!");
    EXPECT_EQ(WinFormatW(L"%S!", "narrow"), L"narrow!");
    EXPECT_EQ(WinFormatW(L"%ls/%hs", L"a", "b"), L"a/b");
    EXPECT_EQ(WinFormatW(L"%c%C", L'x', 'y'), L"xy");
    EXPECT_EQ(WinFormatW(L"%i %d %u", -3, 7, 4000000000u), L"-3 7 4000000000");
    EXPECT_EQ(WinFormatW(L"%I64d %lld %I64u", -5000000000LL, 6000000000LL, 18000000000000000000ULL),
              L"-5000000000 6000000000 18000000000000000000");
    EXPECT_EQ(WinFormatW(L"%x %X %08x %o", 255u, 255u, 0xabcu, 8u), L"ff FF 00000abc 10");
    EXPECT_EQ(WinFormatW(L"%f %.3f %g %e", 0.5, 0.016666668, 0.5, 1000000.0), L"0.500000 0.017 0.5 1.000000e+06");
    EXPECT_EQ(WinFormatW(L"100%%"), L"100%");
    EXPECT_EQ(WinFormatW(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
}

TEST(WideFormat, LongIsThirtyTwoBitsAsOnWindows)
{
    // The arguments are 32 bits wide, so a formatter reading a 64-bit host long would take the
    // wrong bytes.
    EXPECT_EQ(WinFormatW(L"%ld %lu", -1, 0xFFFFFFFFu), L"-1 4294967295");
}

TEST(WideFormat, WidthsAndPrecisions)
{
    struct Case
    {
        std::wstring got;
        std::wstring want;
    };
    const Case cases[] = {
        {WinFormatW(L"[%5s]", L"ab"), L"[   ab]"},
        {WinFormatW(L"[%-5s]", L"ab"), L"[ab   ]"},
        {WinFormatW(L"[%.2s]", L"abcdef"), L"[ab]"},
        {WinFormatW(L"[%5S]", "ab"), L"[   ab]"},
        {WinFormatW(L"[%*d]", 4, 7), L"[   7]"},
        {WinFormatW(L"[%-*d]", 4, 7), L"[7   ]"},
        {WinFormatW(L"[%.*f]", 2, 3.14159), L"[3.14]"},
        {WinFormatW(L"[%10i]", -42), L"[       -42]"},
        {WinFormatW(L"[%+d]", 5), L"[+5]"},
        {WinFormatW(L"[%3c]", L'z'), L"[  z]"},
        {WinFormatW(L"Score: %10i", 1234), L"Score:       1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WideFormat, BufferedFormatCutsAndTerminates)
{
    wchar_t buffer[1000];
    std::wstring longText(1500, L'a');
    // A buffer of 1000 holds 999 characters and the terminator; the result is the count written,
    // not the 1500 that the full text needs.
    size_t n = WinSnwprintf(buffer, 1000, L"%s", longText.c_str());
    EXPECT_EQ(n, 999u);
    EXPECT_EQ(std::wstring(buffer), std::wstring(999, L'a'));

    wchar_t tiny[4];
    WinSnwprintf(tiny, 4, L"%d", 123456);
    EXPECT_EQ(std::wstring(tiny), L"123");

    // Starts as x, so the check proves that the terminator was written even with no room for text.
    wchar_t one[1] = {L'x'};
    WinSnwprintf(one, 1, L"abc");
    EXPECT_EQ(one[0], L'\0');
}

TEST(WideFormat, MalformedFormatsNeverReadWildArguments)
{
    EXPECT_EQ(WinFormatW(L"50%"), L"50%");
    // An unknown conversion is copied as it stands and takes no argument, so 3 is still there for
    // %d.
    EXPECT_EQ(WinFormatW(L"%q and %d", 3), L"%q and 3");
    // The 100002 characters are a field of 100000 and the two brackets.
    EXPECT_EQ(WinFormatW(L"[%-*d]", INT_MIN, 1).size(), 100002u); // bounded, never negated past INT_MAX
    EXPECT_EQ(WinFormatW(L"[%.*s]", INT_MAX, L"ab"), L"[ab]");
    int ignored = 0;
    // %n adds no text and stores nothing through its pointer.
    EXPECT_EQ(WinFormatW(L"a%nb", &ignored), L"ab");
    EXPECT_EQ(ignored, 0);
}

TEST(WideFormat, NumbersAreParsedInTheCLocale)
{
    EXPECT_DOUBLE_EQ(_wtof(L"0.016667"), 0.016667);
    // Leading spaces are skipped and parsing stops at the first character that cannot belong to
    // the number.
    EXPECT_DOUBLE_EQ(_wtof(L"  -2.5xyz"), -2.5);
    EXPECT_DOUBLE_EQ(_wtof(L"abc"), 0.0);
    EXPECT_EQ(_wtoi(L" 42 apples"), 42);
    EXPECT_EQ(_wtoi(L"-7"), -7);
    EXPECT_EQ(_wtoi(L"x"), 0);
}

TEST(WideFormat, Utf8RoundTripsAndWidenedBytesComeBack)
{
    std::wstring text = L"caf\u00e9 \u20ac";
    EXPECT_EQ(WinUtf8ToWide(WinWideToUtf8(text)), text);
    // A byte widened by sign extension (0xE9 -> 0xFFE9) is the same byte on the file system.
    EXPECT_EQ(WinWideToUtf8(std::wstring(1, static_cast<wchar_t>(0xFFE9))), std::string("\xE9"));
    // 0xC3 opens a two-byte sequence that never ends, so it becomes one replacement character.
    EXPECT_EQ(WinUtf8ToWide("\xC3"), std::wstring(1, L'\xFFFD'));
}

TEST(WideFormat, CaseInsensitiveCompare)
{
    EXPECT_EQ(_wcsicmp(L"Graphics", L"GRAPHICS"), 0);
    // Without case folding the first pair, a (97) against A (65), would already give the opposite
    // order.
    EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
    EXPECT_EQ(_stricmp("Exit", "exit"), 0);
    EXPECT_EQ(_strnicmp("LoadLevel", "LOADx", 4), 0);
}

} // namespace
