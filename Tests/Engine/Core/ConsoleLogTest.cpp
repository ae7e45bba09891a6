/*
 * Checks console printing from the call to what comes out: text goes in through WindowManager's
 * wide and narrow printers and is read back either as captured log lines, without markup, or
 * through a sink that still sees the markup. The fixture switches capture on before a test and off
 * after it, with the stdout mirror set the opposite way. The markup stripper is also run directly
 * on short strings, without the fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/WindowManager.h"

namespace
{

class ConsoleLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
    }
    void TearDown() override
    {
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }
};

TEST_F(ConsoleLogTest, PrintsFormatWithWindowsMeaningAndStripsMarkupForTheLog)
{
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}> is corrupted or invalid.", L"a.xml");
    WindowManager::ConsolePrintA("%s has %i", "tupa", 3);
    auto lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"Warning: <a.xml> is corrupted or invalid.");
    EXPECT_EQ(lines[1], L"tupa has 3");
}

TEST_F(ConsoleLogTest, SinkSeesMarkupAndLongTextIsCutAt999)
{
    std::vector<std::wstring> seen;
    teConsoleSink previous = teSetConsoleSink([&](const std::wstring& t) { seen.push_back(t); });
    std::wstring big(1500, L'x');
    // The cut counts markup as text: {f=12;} takes 7 of the 999 characters, which leaves room for
    // 992 of the 1500 x.
    WindowManager::ConsolePrint(L"{f=12;}%s", big.c_str());
    std::string narrowBig(1500, 'y');
    WindowManager::ConsolePrintA("%s", narrowBig.c_str());
    // The lambda holds seen by reference, so the previous sink must be back before seen goes out
    // of scope.
    teSetConsoleSink(previous);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 999u);
    EXPECT_EQ(seen[0].substr(0, 7), L"{f=12;}");
    EXPECT_EQ(seen[1], std::wstring(999, L'y'));
}

TEST(ConsoleMarkup, TheLogShowsWhatTheHistoryShows)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"{f=1;}a{b=15;}b{end}c", L"abc"},
        {L"{f=14;b=1;}Done{end}", L"Done"},
        {L"{f=12;}a{end}{b=2;}b{end}", L"ab"},
        {L"{f=10;}name", L"name"},
        {L"{f=12", L"{f=12"}, // an open group without its brace is text
        {L"{", L"{"},
        {L"100% done", L"100% done"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teStripConsoleMarkup(c.in), c.out) << c.in;
}

TEST_F(ConsoleLogTest, PrintingFromTwoThreadsKeepsEveryLineWhole)
{
    auto worker = [](wchar_t c) {
        for (int i = 0; i < 200; ++i)
            WindowManager::ConsolePrint(L"%c%c%c%c", c, c, c, c);
    };
    std::thread a(worker, L'a');
    std::thread b(worker, L'b');
    a.join();
    b.join();
    auto lines = teConsoleTakeCaptured();
    // 200 prints from each of two threads; their order is left open.
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines)
        EXPECT_TRUE(line == L"aaaa" || line == L"bbbb");
}

} // namespace
