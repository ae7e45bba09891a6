/*
 * Exercises the process console through the Win32 console calls and _kbhit/_getch, first without a
 * window and then with one on SDL's offscreen driver, and cuts standard input into lines. Cells go
 * in through WriteConsoleOutputW and are read back from the kept screen or from the window's
 * pixels. Keys come in by injection or as SDL events and leave through _getch in the same order.
 * Grid, key queue and switches belong to the whole process, so a test sets its own grid size,
 * drains old keys and puts back the switches it changed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Win32/Console.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/NoDevice.h"

namespace
{

CHAR_INFO Cell(WCHAR c, WORD attributes)
{
    CHAR_INFO cell;
    cell.Char.UnicodeChar = c;
    cell.Attributes = attributes;
    return cell;
}

// The key queue outlives a test. Asking _kbhit first ends the loop without taking the -1 of an
// empty queue for a key.
void DrainKeys()
{
    while (_kbhit())
        _getch();
}

TEST(ProcessConsole, HeadlessCallsKeepTheGridClippedToItsSize)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(GetStdHandle(12345), nullptr);
    ASSERT_TRUE(SetConsoleScreenBufferSize(out, {4, 2}));
    const CHAR_INFO cells[6] = {Cell(L'a', 1), Cell(L'b', 2), Cell(L'c', 3),
                                Cell(L'd', 4), Cell(L'e', 5), Cell(L'f', 6)};
    // The block is 3 by 2 cells and starts at column 1 of a 4 by 2 grid. It fills columns 1 to 3
    // and rows 0 to 1, and the call writes those clipped edges back into the region.
    SMALL_RECT region = {1, 0, 9, 9};
    ASSERT_TRUE(WriteConsoleOutputW(out, cells, {3, 2}, {0, 0}, &region));
    EXPECT_EQ(region.Right, 3);
    EXPECT_EQ(region.Bottom, 1);
    const WinConsoleScreen& screen = WinConsoleLastScreen();
    // Cells are kept row by row, at y * 4 + x. 'd' starts the second source row and lands at
    // column 1 of row 1, which is 1 * 4 + 1 = 5; cell 0 lies outside the region and stays blank.
    EXPECT_EQ(screen.cells[0].Char.UnicodeChar, L' ');
    EXPECT_EQ(screen.cells[1].Char.UnicodeChar, L'a');
    EXPECT_EQ(screen.cells[3].Char.UnicodeChar, L'c');
    EXPECT_EQ(screen.cells[5].Char.UnicodeChar, L'd');
    EXPECT_EQ(screen.cells[5].Attributes, 4);
    EXPECT_FALSE(WriteConsoleOutputW(GetStdHandle(STD_INPUT_HANDLE), cells, {3, 2}, {0, 0}, &region));
}

TEST(ProcessConsole, InjectedKeysAndLinesComeOutInOrder)
{
    DrainKeys();
    // Without a window, an empty queue answers -1 at once instead of waiting for a key.
    EXPECT_EQ(_getch(), -1);
    WinConsoleInjectKey('a');
    // An extended key is two codes with 224 in front, and a reader has to get them as a pair in
    // this order.
    WinConsoleInjectKey(224);
    WinConsoleInjectKey(72);
    EXPECT_TRUE(_kbhit());
    EXPECT_EQ(_getch(), 'a');
    EXPECT_EQ(_getch(), 224);
    EXPECT_EQ(_getch(), 72);
    EXPECT_FALSE(_kbhit());

    // With the real standard input switched off, the injected line is the one that can be taken,
    // and the second take has to find nothing. The switch is turned back on at the end for other
    // tests.
    WinConsoleReadStdin(false);
    WinConsoleInjectLine("Exit");
    std::string line;
    ASSERT_TRUE(WinConsoleTakeInputLine(line));
    EXPECT_EQ(line, "Exit");
    EXPECT_FALSE(WinConsoleTakeInputLine(line));
    WinConsoleReadStdin(true);
}

/// The lines a splitter makes of the text fed in pieces of `piece` bytes, then ended.
std::vector<std::pair<std::string, size_t>> SplitInPieces(const std::string& text, size_t piece,
                                                          size_t limit)
{
    WinLineSplitter splitter(limit);
    std::deque<WinInputLine> lines;
    // The last piece may be shorter: 10 bytes in pieces of 3 arrive as 3, 3, 3 and 1. Empty text
    // makes no Feed call at all.
    for (size_t at = 0; at < text.size(); at += piece)
        splitter.Feed(text.data() + at, std::min(piece, text.size() - at), lines);
    // Hands over a last line that has no newline, such as "last" in "a\nlast". Text that ends in a
    // newline gets no extra empty line from it.
    splitter.Finish(lines);
    std::vector<std::pair<std::string, size_t>> result;
    for (const WinInputLine& line : lines)
        result.emplace_back(line.text, line.discardedBytes);
    return result;
}

TEST(StandardInputLines, LinesOverTheLimitAreDroppedWholeWhateverThePieces)
{
    using Lines = std::vector<std::pair<std::string, size_t>>;
    // A dropped line keeps its place with empty text and a count of the bytes thrown away; a count
    // of 0 marks a line that really was empty.
    struct Case
    {
        const char* what;
        std::string text;
        Lines lines;
    };
    const std::string full(8, 'f');
    // The limit is 8 bytes and a carriage return before the newline does not count towards it, so
    // eight letters and "\r\n" still pass. Once a line is over, all its bytes before the newline
    // are counted, the carriage return included: 8 + 1 = 9, with "\r" 10, and 30 + 11 = 41 for the
    // long one.
    const Case cases[] = {
        {"plain lines", "Exit\nOrveks\n", {{"Exit", 0}, {"Orveks", 0}}},
        {"carriage returns", "a\r\nb\r\n", {{"a", 0}, {"b", 0}}},
        {"empty lines", "\n\nx\n", {{"", 0}, {"", 0}, {"x", 0}}},
        {"unfinished last line", "a\nlast", {{"a", 0}, {"last", 0}}},
        {"exactly the limit", full + "\n" + full + "\r\n", {{full, 0}, {full, 0}}},
        {"one over the limit", full + "g\nnext\n", {{"", 9}, {"next", 0}}},
        {"over the limit before a carriage return", full + "g\r\nnext\n", {{"", 10}, {"next", 0}}},
        {"the tail of a long line is no command", std::string(30, 'a') + "SaveLevel x\nExit\n",
         {{"", 41}, {"Exit", 0}}},
        {"long unfinished last line", "a\n" + std::string(20, 'z'), {{"a", 0}, {"", 20}}},
        {"nothing", "", {}},
    };
    // The sizes split the text at each byte, inside lines, at the limit, just past it and not at
    // all. The result must not depend on where a read happened to end.
    for (const Case& c : cases)
        for (size_t piece : {1u, 3u, 8u, 9u, 4096u})
        {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(SplitInPieces(c.text, piece, 8), c.lines);
        }
}

TEST(StandardInputLines, TheOverlongLineOnRecordRunsNothing)
{
    bool opened = false;
    const std::string text = teCorpusFile("console_line", "overlong-line-tail.stdin", &opened);
    ASSERT_TRUE(opened);
    // At more than twice the limit, a splitter that began afresh after each full buffer would give
    // several lines, and the tail could pass for a command.
    ASSERT_GT(text.size(), 2 * kWinStdinLineLimit);
    const auto lines = SplitInPieces(text, 4096, kWinStdinLineLimit);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "");
    // All but the final newline is counted as dropped.
    EXPECT_EQ(lines[0].second, text.size() - 1);
}

// The window backend on the offscreen driver: cells drawn in the console font and colours, keys
// of the window turned into _getch codes.
TEST(ProcessConsole, WindowDrawsCellsAndTakesItsKeys)
{
    WinConsoleAllowOffscreenWindow(true);
    ASSERT_TRUE(AllocConsole());
    EXPECT_FALSE(AllocConsole());
    const uint32_t id = WinConsoleWindowId();
    // An id of 0 means that no window came up. The console is freed and the switch put back before
    // leaving, or later tests would start with a console already allocated.
    if (id == 0)
    {
        FreeConsole();
        WinConsoleAllowOffscreenWindow(false);
        TE_SKIP_WITHOUT_DEVICE() << "no console font or video driver";
    }
    SDL_Window* window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_TRUE(SetConsoleScreenBufferSize(out, {3, 1}));
    ASSERT_TRUE(SetConsoleTitleW(L"TupaConsole"));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "TupaConsole");

    // The low four bits of an attribute choose the text colour and the next four the background. 2
    // * 16 therefore gives a blank cell filled with colour 2, the dark green (0, 128, 0) checked
    // below.
    const CHAR_INFO cells[3] = {Cell(L'#', 12), Cell(L' ', 2 * 16), Cell(0x2554, 15)};
    SMALL_RECT region = {0, 0, 2, 0};
    ASSERT_TRUE(WriteConsoleOutputW(out, cells, {3, 1}, {0, 0}, &region));
    // The hint has to be set before the surface is asked for, as SDL reads it when it sets the
    // surface up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    const int cellWidth = surface->w / 3;
    // The pitch is in bytes and may include padding, so it is divided by 4 to step over rows of
    // 32-bit pixels instead of using the width.
    auto pixel = [&](int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x], surface->format, &r, &g,
                   &b);
        return std::array<int, 3>{r, g, b};
    };
    // The shape of the glyph depends on the font, so one clearly red pixel anywhere in the first
    // cell is enough. The filled cell can be checked at its centre.
    bool red = false;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < cellWidth; ++x)
        {
            const auto p = pixel(x, y);
            red = red || (p[0] > 200 && p[1] == 0 && p[2] == 0);
        }
    EXPECT_TRUE(red) << "the '#' in colour 12";
    EXPECT_EQ(pixel(cellWidth + cellWidth / 2, surface->h / 2), (std::array<int, 3>{0, 128, 0}));

    DrainKeys();
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = id;
    event.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&event);
    event.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&event);
    event.key.windowID = id + 1000; // another window's key is not the console's
    SDL_PushEvent(&event);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    std::strcpy(text.text.text, "a\xC3\xA9");
    SDL_PushEvent(&text);
    // The SDL queue is emptied before any key is read, and still the codes are there: the console
    // takes its keys while they are being pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<int> codes;
    while (_kbhit())
        codes.push_back(_getch());
    // Left arrow gives the pair 224, 75 and backspace gives 8; the key of the other window leaves
    // no code. The two UTF-8 bytes C3 A9 come out as the single character 0xE9.
    EXPECT_EQ(codes, (std::vector<int>{224, 75, 8, 'a', 0xE9}));

    EXPECT_TRUE(FreeConsole());
    EXPECT_EQ(WinConsoleWindowId(), 0u);
    WinConsoleAllowOffscreenWindow(false);
}

} // namespace
