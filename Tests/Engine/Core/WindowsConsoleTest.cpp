/*
 * Checks the text console from a single printed line up to the whole screen. The first tests parse
 * markup into coloured cells without a console; the rest run a 110 by 30 console whose keys and
 * input lines are injected and whose screen and printed lines are captured. A key goes through
 * Update into the input line, a finished line runs as a command, and the echo and answer land in
 * the history window. The fixture changes process-wide switches and hooks, so it restores them
 * after each test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/WindowsConsole.h"

namespace
{

/// The characters of a line of cells.
std::wstring TextOf(const teConsoleLine& line)
{
    std::wstring text;
    for (const CHAR_INFO& cell : line)
        text.push_back(cell.Char.UnicodeChar);
    return text;
}

/// The attributes of a line, one per cell.
std::vector<WORD> AttributesOf(const teConsoleLine& line)
{
    std::vector<WORD> attributes;
    for (const CHAR_INFO& cell : line)
        attributes.push_back(cell.Attributes);
    return attributes;
}

std::vector<WORD> Repeat(WORD attribute, size_t count) { return std::vector<WORD>(count, attribute); }

std::vector<WORD> Join(std::vector<WORD> a, const std::vector<WORD>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(WindowsConsoleMarkup, ColourNumbersMapToAttributes)
{
    struct Case
    {
        int number;
        WORD foreground;
        WORD background;
    };
    // Numbers wrap at 16 and a background is the colour shifted by four bits: 21 gives 5 and 5 x
    // 16 = 80. Negative numbers do not wrap but give 0.
    const Case cases[] = {{0, 0, 0}, {1, 1, 16}, {12, 12, 192}, {15, 15, 240}, {16, 0, 0},
                          {21, 5, 80}, {31, 15, 240}, {-3, 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(teConsoleColour(c.number, false), c.foreground) << c.number;
        EXPECT_EQ(teConsoleColour(c.number, true), c.background) << c.number;
    }
}

TEST(WindowsConsoleMarkup, MarkupBecomesCellAttributesAndIsNeverShown)
{
    struct Case
    {
        const wchar_t* printed;
        const wchar_t* shown;
        std::vector<WORD> attributes;
    };
    // A cell holds foreground plus background times 16, and 15 is the colour outside markup. The
    // foreground of an earlier group carries into one that sets only b, so {b=2;} after {f=12;}
    // gives 12 | 32, while {b=4;} on its own gives 64. A tag inside an open span is removed
    // without effect, only two digits are read (123 is 12), and a brace that is never closed is
    // shown as typed.
    const Case cases[] = {
        {L"plain", L"plain", Repeat(15, 5)},
        {L"{f=12;}Error:{end} Loading map", L"Error: Loading map", Join(Repeat(12, 6), Repeat(15, 12))},
        {L"{f=14;b=1;}Done{end}", L"Done", Repeat(14 | 16, 4)},
        {L"{f=21;}x{end}", L"x", {5}},
        {L"{f=0;}x{end}", L"x", {0}},
        {L"{f=12;}a{end}{b=2;}b{end}", L"ab", {12, 12 | 32}},
        {L"{f=10;}name and more", L"name and more", Repeat(10, 13)},
        {L"{f=10;}a{end}b{f=11;}c", L"abc", {10, 15, 11}},
        {L"{f=123;}x{end}", L"x", {12}},
        {L"{f=;}x{end}", L"x", {0}},
        {L"{b=4;}x{end}", L"x", {64}},
        {L"{f=9;}a{b=3;}b{end}c", L"abc", {9, 9, 15}},
        {L"no {close here", L"no {close here", Repeat(15, 14)},
        {L"{f=12;}unclosed {group", L"unclosed {group", Repeat(12, 15)},
        {L"{f=12;", L"{f=12;", Repeat(15, 6)},
        {L"100% {f=2;}sure{end}", L"100% sure", Join(Repeat(15, 5), Repeat(2, 4))},
        {L"", L"", {}},
    };
    for (const Case& c : cases)
    {
        const teConsoleLine line = teBuildConsoleLine(c.printed);
        EXPECT_EQ(TextOf(line), c.shown) << c.printed;
        EXPECT_EQ(AttributesOf(line), c.attributes) << c.printed;
    }
}

TEST(WindowsConsoleMarkup, EndMarkerIsOnlySeenNearTheStartOfLongLines)
{
    // A span that starts at 996 or later runs to the end of the line, and so does one whose end
    // marker starts after 995.
    const std::wstring late = std::wstring(990, L'.') + L"{f=12;}ab{end}cd";
    // The tag is 7 characters long, so {end} starts at 990 + 7 + 2 = 999, past 995. It is still
    // not shown, which leaves 990 + 4 = 994 cells, but the last one keeps colour 12.
    teConsoleLine line = teBuildConsoleLine(late);
    ASSERT_EQ(line.size(), 994u);
    EXPECT_EQ(AttributesOf(line).back(), 12);

    const std::wstring early = std::wstring(980, L'.') + L"{f=12;}ab{end}cd";
    line = teBuildConsoleLine(early);
    ASSERT_EQ(line.size(), 984u);
    EXPECT_EQ(line[980].Attributes, 12);
    EXPECT_EQ(line[982].Attributes, 15);
}

class WindowsConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Standard input and output are cut off first, so that the console made below neither
        // reads the test runner's input nor prints into its report.
        WinConsoleReadStdin(false);
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        savedHooks = teGetConsoleCommandHooks();
        // The Exit command calls this hook, which only counts here. It holds a pointer to this
        // fixture, so TearDown has to put the saved hooks back.
        teGetConsoleCommandHooks().quit = [this] { ++quits; };
        console = std::make_unique<teWindowsConsole>(nullptr, 110, 30);
        history = console->FindWindow(L"History");
        commands = console->FindWindow(L"Commands");
        // The banner's lines and keys left from earlier tests are thrown away, so a test sees only
        // its own.
        teConsoleTakeCaptured();
        while (_kbhit())
            _getch();
    }
    void TearDown() override
    {
        console.reset();
        teGetConsoleCommandHooks() = savedHooks;
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
        WinConsoleReadStdin(true);
    }

    void Type(const std::string& keys)
    {
        for (char c : keys)
            Key(static_cast<unsigned char>(c));
    }
    /// One key, then one frame.
    void Key(int code)
    {
        WinConsoleInjectKey(code);
        console->Update();
    }
    std::wstring LastHistoryLine(size_t back = 0) const
    {
        // back counts from the newest line: after a command, 0 is its answer and 1 the echo. It
        // must be smaller than the line count, or the index wraps.
        return TextOf(history->GetLine(history->GetLineCount() - 1 - back));
    }
    std::wstring ScreenRow(int row) const
    {
        const WinConsoleScreen& screen = WinConsoleLastScreen();
        std::wstring text;
        for (int column = 0; column < screen.columns; ++column)
            text.push_back(screen.cells[static_cast<size_t>(row) * screen.columns + column].Char.UnicodeChar);
        return text;
    }

    teConsoleCommandHooks savedHooks;
    int quits = 0;
    std::unique_ptr<teWindowsConsole> console;
    teConsoleWindow* history = nullptr;
    teConsoleWindow* commands = nullptr;
};

TEST_F(WindowsConsoleTest, StartsShownWithTheBannerAndTheTwoWindows)
{
    EXPECT_TRUE(console->IsShown());
    EXPECT_TRUE(console->IsActive());
    EXPECT_EQ(WinConsoleLastScreen().title, L"TupaConsole <Version: Tupa Mirelo>");
    EXPECT_EQ(history->GetNumber(), 1);
    EXPECT_EQ(commands->GetNumber(), 2);
    EXPECT_EQ(history->GetWidth(), 110);
    EXPECT_EQ(history->GetHeight(), 26);
    // Window positions count from 1: a window at 27 begins on screen row 26, directly below the 26
    // rows of History, and ends on the last row, 29.
    EXPECT_EQ(commands->GetY(), 27);
    EXPECT_EQ(commands->GetHeight(), 4);

    ASSERT_EQ(history->GetLineCount(), 14u);
    EXPECT_EQ(TextOf(history->GetLine(0)), std::wstring(110, L'*'));
    EXPECT_EQ(TextOf(history->GetLine(1)), L"");
    EXPECT_EQ(TextOf(history->GetLine(3)).rfind(L" VivoVuruzo", 0), 0u);
    EXPECT_EQ(TextOf(history->GetLine(6)).rfind(L"     By Tupa Team", 0), 0u);
    for (size_t i = 2; i <= 10; ++i)
        EXPECT_NE(TextOf(history->GetLine(i)).find(L'#'), std::wstring::npos) << i;
    EXPECT_EQ(TextOf(history->GetLine(11)), L"");
    EXPECT_EQ(TextOf(history->GetLine(12)), std::wstring(110, L'*'));
    EXPECT_EQ(TextOf(history->GetLine(13)), L" ");
    EXPECT_THROW(console->FindWindow(L"Nowhere"), const char*);
}

TEST_F(WindowsConsoleTest, HistoryScrollsSoTheNewestLinesFillIt)
{
    auto window = console->AddWindow(0, 1, 110, 26, L"Scroll");
    EXPECT_EQ(window, 3);
    teConsoleWindow* scroll = console->FindWindow(L"Scroll");
    for (int i = 1; i <= 24; ++i)
        console->Print(scroll, L"line %i", i);
    EXPECT_EQ(scroll->GetScrollOffset(), 0u);
    for (int i = 25; i <= 30; ++i)
        console->Print(scroll, L"line %i", i);
    EXPECT_EQ(scroll->GetScrollOffset(), 6u);

    scroll->Draw();
    const auto& cells = scroll->GetBuffer();
    auto row = [&](int r) {
        std::wstring text;
        for (int c = 2; c < 10; ++c)
            text.push_back(cells[static_cast<size_t>(r) * 110 + c].Char.UnicodeChar);
        return text;
    };
    EXPECT_EQ(row(1), L"line 7  ");
    EXPECT_EQ(row(24), L"line 30 ");

    // History itself, after the banner's 14 lines, on the screen.
    for (int i = 1; i <= 30; ++i)
        console->Print(history, L"line %i", i);
    EXPECT_EQ(history->GetScrollOffset(), 44u - 24u);
    console->Update();
    EXPECT_EQ(ScreenRow(1).substr(0, 10), L"\x2551 line 7  ");
    EXPECT_EQ(ScreenRow(24).substr(0, 10), L"\x2551 line 30 ");
    EXPECT_EQ(ScreenRow(25)[0], 0x255A);
}

TEST_F(WindowsConsoleTest, WindowsAreFramedWithTheirTitleCutTo49)
{
    console->AddWindow(0, 1, 80, 5, std::wstring(60, L'T'));
    teConsoleWindow* window = console->FindWindow(std::wstring(49, L'T'));
    console->Print(window, L"%s", std::wstring(100, L'x').c_str());
    window->Draw();
    const auto& cells = window->GetBuffer();
    auto at = [&](int column, int row) { return cells[static_cast<size_t>(row) * 80 + column].Char.UnicodeChar; };
    EXPECT_EQ(at(0, 0), 0x2554);
    EXPECT_EQ(at(1, 0), 0x2550);
    EXPECT_EQ(at(2, 0), 0x2563);
    EXPECT_EQ(at(3, 0), L'T');
    // The title starts at column 3, so its 49 characters end at 51, between the brackets at 2 and
    // 52.
    EXPECT_EQ(at(51, 0), L'T');
    EXPECT_EQ(at(52, 0), 0x2560);
    EXPECT_EQ(at(53, 0), 0x2550);
    EXPECT_EQ(at(79, 0), 0x2557);
    EXPECT_EQ(at(0, 2), 0x2551);
    EXPECT_EQ(at(79, 2), 0x2551);
    EXPECT_EQ(at(0, 4), 0x255A);
    EXPECT_EQ(at(40, 4), 0x2550);
    EXPECT_EQ(at(79, 4), 0x255D);
    // Lines start at column 2 and are cut to width - 4 cells.
    EXPECT_EQ(at(1, 1), L' ');
    EXPECT_EQ(at(2, 1), L'x');
    // 80 - 4 = 76 cells reach from column 2 to 77, which leaves a blank before the frame at 79.
    EXPECT_EQ(at(77, 1), L'x');
    EXPECT_EQ(at(78, 1), L' ');
}

TEST_F(WindowsConsoleTest, RedrawWritesTheScreenWithTheInputLineAndCursor)
{
    Type("Orv");
    const WinConsoleScreen& screen = WinConsoleLastScreen();
    ASSERT_EQ(screen.columns, 110);
    ASSERT_EQ(screen.rows, 30);
    EXPECT_EQ(ScreenRow(0)[0], 0x2554);
    EXPECT_EQ(ScreenRow(0).substr(3, 7), L"History");
    EXPECT_EQ(ScreenRow(26).substr(3, 8), L"Commands");
    EXPECT_EQ(ScreenRow(28).substr(0, 6), std::wstring(L"\x2551  Orv"));
    EXPECT_EQ(screen.cursor.X, 6);
    EXPECT_EQ(screen.cursor.Y, 28);

    // Nothing changed: nothing is written.
    const int writes = screen.writes;
    console->Update();
    EXPECT_EQ(WinConsoleLastScreen().writes, writes);
}

TEST_F(WindowsConsoleTest, TypingEditsTheInputLineAndExtendedKeysChangeNothing)
{
    Type("Zandx");
    Key(8);
    EXPECT_EQ(console->GetInputLine(), "Zand");
    // An arrow or function key arrives as two codes, 0 or 224 and then the key. 72 alone is the
    // letter H, so both codes must be taken together; they are queued before the one Update.
    for (int prefix : {0, 224})
    {
        WinConsoleInjectKey(prefix);
        Key(72);
    }
    EXPECT_EQ(console->GetInputLine(), "Zand");
    Type("or");
    Key(13);
    EXPECT_EQ(console->GetInputLine(), "");
    EXPECT_EQ(LastHistoryLine(1), L"] Zandor");
    EXPECT_EQ(LastHistoryLine(), L"The physics developer, he is a good tupa in the end!");

    Key(8);
    EXPECT_EQ(console->GetInputLine(), "");
}

TEST_F(WindowsConsoleTest, UnknownCommandsAreNotRecognizedAndPercentSignsStay)
{
    // Typed text reaches the printing functions, which take format strings, so the echo must not
    // be read as one: %s and %n have to come out as typed.
    Type("Foo %s %n");
    Key(13);
    EXPECT_EQ(LastHistoryLine(1), L"] Foo %s %n");
    EXPECT_EQ(LastHistoryLine(), L"'Foo' is not recognized as an internal or external command.");
    const auto printed = teConsoleTakeCaptured();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], L"'Foo' is not recognized as an internal or external command.");
}

TEST_F(WindowsConsoleTest, TabCyclesThroughTheCompletions)
{
    Type("Lo");
    // Three names begin with Lo, and the fourth tab starts again at the first. Each tab completes
    // the original Lo, not the name now shown.
    const char* expected[] = {"Load", "LoadEditor", "LoadLevel", "Load", "LoadEditor"};
    for (const char* name : expected)
    {
        Key(9);
        EXPECT_EQ(console->GetInputLine(), name);
    }
    // Any other key ends the cycle: the next tab completes the new input.
    Type("x");
    // Typing x and deleting it leaves the same text but ends the cycle, so the next tab looks for
    // names beginning with LoadEditor and finds it alone, not LoadLevel.
    Key(8);
    EXPECT_EQ(console->GetInputLine(), "LoadEditor");
    Key(9);
    EXPECT_EQ(console->GetInputLine(), "LoadEditor");

    while (!console->GetInputLine().empty())
        Key(8);
    std::vector<std::string> cycle;
    // Empty input cycles through 16 names, and the 17th tab shows the first again.
    for (int i = 0; i < 17; ++i)
    {
        Key(9);
        cycle.push_back(console->GetInputLine());
    }
    EXPECT_EQ(cycle.front(), "DebugPhysics");
    EXPECT_EQ(cycle[15], "Zandor");
    EXPECT_EQ(cycle[16], "DebugPhysics");

    while (!console->GetInputLine().empty())
        Key(8);
    Type("Nope");
    Key(9);
    EXPECT_EQ(console->GetInputLine(), "Nope");
}

TEST_F(WindowsConsoleTest, OverlongInputIsCutInsideTheFrame)
{
    Type(std::string(200, 'a'));
    EXPECT_EQ(console->GetInputLine().size(), console->GetInputLimit());
    // 110 columns less 4 leave 106. The cursor then stands at 3 + 106 = 109, on the frame's
    // column, and the frame itself is not overwritten.
    EXPECT_EQ(console->GetInputLimit(), 106u);
    EXPECT_EQ(ScreenRow(28)[109], 0x2551);
    EXPECT_EQ(WinConsoleLastScreen().cursor.X, 109);
}

TEST_F(WindowsConsoleTest, ShowAndHideKeepTheFlagsAndTheOpacity)
{
    console->Hide();
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(console->IsActive());
    EXPECT_FALSE(WinConsoleLastScreen().shown);

    // Hidden: keys wait, printing still logs.
    const int writes = WinConsoleLastScreen().writes;
    // The key stays queued while the console is hidden. Show alone takes it and redraws, as no
    // Update runs before the checks that follow it.
    WinConsoleInjectKey('Z');
    console->Print(history, L"while hidden");
    console->Update();
    EXPECT_EQ(console->GetInputLine(), "");
    EXPECT_EQ(WinConsoleLastScreen().writes, writes);
    EXPECT_EQ(LastHistoryLine(), L"while hidden");

    console->Show();
    EXPECT_TRUE(console->IsShown());
    EXPECT_TRUE(console->IsActive());
    EXPECT_TRUE(WinConsoleLastScreen().shown);
    EXPECT_EQ(WinConsoleLastScreen().alpha, 190);
    EXPECT_EQ(console->GetInputLine(), "Z");
    EXPECT_GT(WinConsoleLastScreen().writes, writes);

    Key(8);
    Type("Hide");
    Key(13);
    EXPECT_EQ(LastHistoryLine(), L"OK");
    EXPECT_FALSE(console->IsShown());
}

TEST_F(WindowsConsoleTest, LinesFromStandardInputRunAsCommandsEvenWhileHidden)
{
    console->Hide();
    WinConsoleInjectLine("Exit");
    WinConsoleInjectLine("Orveks");
    // One Update runs one line, so Exit is done now and Orveks waits for the next call.
    console->Update();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(LastHistoryLine(1), L"] Exit");
    EXPECT_EQ(LastHistoryLine(), L"You made the tupa cry...");
    console->Update();
    EXPECT_EQ(LastHistoryLine(), L"He is the wild tupa from Latvia!");
    const auto printed = teConsoleTakeCaptured();
    EXPECT_EQ(printed, (std::vector<std::wstring>{L"] Exit", L"You made the tupa cry...", L"] Orveks",
                                                  L"He is the wild tupa from Latvia!"}));
}

TEST_F(WindowsConsoleTest, AnInputLineTooLongToTypeRunsNoPartOfIt)
{
    // Wider than the console's input field (110 columns): no cut head of it runs.
    WinConsoleInjectLine("Exit" + std::string(200, ' ') + "x");
    WinConsoleInjectLine("Exit");
    console->Update();
    EXPECT_EQ(quits, 0);
    std::vector<std::wstring> printed = teConsoleTakeCaptured();
    ASSERT_EQ(printed.size(), 1u);
    // 4 + 200 + 1 = 205 bytes, above the limit of 106. The refused line takes up a whole Update,
    // so the valid Exit behind it runs only in the next.
    EXPECT_NE(printed[0].find(L"input line of 205 bytes is longer than"), std::wstring::npos);
    console->Update();
    EXPECT_EQ(quits, 1);
}

TEST_F(WindowsConsoleTest, EngineLogLandsInHistoryAndPrintingIsSafeFromTwoThreads)
{
    WindowManager::ConsolePrint(L"{f=12;}Error:{end} %s", L"Loading map");
    EXPECT_EQ(LastHistoryLine(), L"Error: Loading map");
    EXPECT_EQ(history->GetLine(history->GetLineCount() - 1)[0].Attributes, 12);

    const size_t before = history->GetLineCount();
    // The loader prints while this thread prints and redraws the same window. After the join
    // exactly 1000 more lines must be there, so a lost line shows up in the count.
    std::thread loader([] {
        for (int i = 0; i < 500; ++i)
            WindowManager::ConsolePrintA("loader %i", i);
    });
    for (int i = 0; i < 500; ++i)
    {
        console->Print(history, L"main %i", i);
        console->Update();
    }
    loader.join();
    EXPECT_EQ(history->GetLineCount(), before + 1000);
}

TEST_F(WindowsConsoleTest, PrintedTextIsCutAt999Characters)
{
    // The cut applies to the formatted text: 2000 characters come in through %s and 999 remain.
    console->Print(history, L"%s", std::wstring(2000, L'y').c_str());
    EXPECT_EQ(history->GetLine(history->GetLineCount() - 1).size(), 999u);
}

} // namespace
