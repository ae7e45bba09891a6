// The process console: the Win32 console calls the engine's text console makes, over a second
// SDL window beside the game window. The window shows a grid of cells (a character and a colour
// attribute each) in a monospace font, takes the keyboard while it has the focus and hands keys
// out one at a time through _kbhit/_getch, with the 0/224 prefixes of extended keys.
//
// Backends: AllocConsole makes the window when there is a display; headless (TE_HEADLESS=1, the
// offscreen or dummy video driver, or no AllocConsole at all) the calls only keep the last
// written cells, so the console's logic runs the same in tests.
//
// Lines on standard input: when standard input is not a terminal, WinConsoleTakeInputLine hands
// out each line read from it (polled, never blocking), so a pipe can type commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/Types.h"

struct COORD
{
    SHORT X;
    SHORT Y;
};

struct SMALL_RECT
{
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
};

/// One console cell. Attributes: foreground colour in the low four bits, background in the next.
struct CHAR_INFO
{
    union
    {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } Char;
    WORD Attributes;
};

struct CONSOLE_CURSOR_INFO
{
    DWORD dwSize;
    BOOL bVisible;
};

typedef DWORD COLORREF;

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define ENABLE_PROCESSED_INPUT 0x0001u
#define LWA_ALPHA 0x00000002u

/// Makes the process console: its window (hidden until shown) when there is a display. Returns
/// TRUE; a second call while one exists returns FALSE, as on Windows.
BOOL AllocConsole();
/// Closes the console window (the handles stay usable, headless).
BOOL FreeConsole();
/// The console's standard handles (STD_INPUT_HANDLE, STD_OUTPUT_HANDLE); null for other values.
HANDLE GetStdHandle(DWORD which);
/// The console window's handle (also headless, where it only records what is set on it).
HWND GetConsoleWindow();

BOOL SetConsoleMode(HANDLE console, DWORD mode);
BOOL SetConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO* info);
/// The window title.
BOOL SetConsoleTitleW(LPCWSTR title);
/// The grid size in cells; the window takes the size of the grid in the font's cells.
BOOL SetConsoleScreenBufferSize(HANDLE output, COORD size);
BOOL SetConsoleWindowInfo(HANDLE output, BOOL absolute, const SMALL_RECT* window);
/// Copies the cells of buffer (bufferSize, from bufferCoord) into the region of the grid and
/// shows them. The region is clipped to the grid and returned clipped.
BOOL WriteConsoleOutputW(HANDLE output, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* region);
BOOL SetConsoleCursorPosition(HANDLE output, COORD position);

/// Nonzero when a key code is waiting.
int _kbhit();
/// The next key code: the character (8 backspace, 9 tab, 13 enter, 27 escape), or 0 or 224 followed
/// by a second code for function keys and arrows. -1 when none waits (never blocks).
int _getch();

/// Shows the console window with the focus, or hides it and gives the focus back to the window
/// that had it before. Does nothing without a window.
BOOL WinShowConsoleWindow(BOOL show);
/// Window opacity: alpha 0..255 of the console window (LWA_ALPHA only).
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);

/// The longest line standard input may hand out, in bytes without its line end.
constexpr size_t kWinStdinLineLimit = 4096;

/// One line of standard input: its text, or (discardedBytes > 0) the size of a line over the
/// limit that was dropped whole, with empty text.
struct WinInputLine
{
    std::string text;
    size_t discardedBytes = 0;
};

/// Cuts a byte stream into lines at "\n" (a "\r" before it is dropped). A line longer than the
/// limit is discarded whole, up to its line end, and comes out as one WinInputLine that says so;
/// no part of it is handed out. Holds at most limit + 1 bytes whatever the input; linear in it.
class WinLineSplitter
{
public:
    explicit WinLineSplitter(size_t limit);
    /// Takes the next bytes of the stream; each line they end is appended to `lines`.
    void Feed(const char* bytes, size_t size, std::deque<WinInputLine>& lines);
    /// The stream has ended: an unfinished last line is appended as if it had its line end.
    void Finish(std::deque<WinInputLine>& lines);

private:
    void EndLine(std::deque<WinInputLine>& lines);

    size_t m_limit;
    std::string m_pending; ///< the unfinished line while it is within the limit
    size_t m_discarded = 0; ///< bytes of the unfinished line once it is over the limit
};

/// A line read from standard input (without its line end) when standard input is not a terminal;
/// false when no whole line waits. Never blocks. A line over kWinStdinLineLimit comes out empty
/// with its size in `discardedBytes` (when given; 0 for every other line).
bool WinConsoleTakeInputLine(std::string& line, size_t* discardedBytes = nullptr);
/// True when standard output is a terminal (colours may be written to it).
bool WinConsoleStdoutIsTerminal();
/// The SDL window id of the console window (0 without one): the game's event pump leaves events
/// of this window to the console.
uint32_t WinConsoleWindowId();
/// Whether an SDL window id is the console window's (false for every id without one).
bool WinIsConsoleWindow(uint32_t windowId);

/// Test seams: keys as if typed into the window, lines as if read from standard input, reading of
/// the real standard input on or off (on by default), and the grid as last written.
void WinConsoleInjectKey(int code);
void WinConsoleInjectLine(const std::string& line);
void WinConsoleReadStdin(bool enabled);
/// Lets AllocConsole make the window on the offscreen video driver too (normally headless there).
void WinConsoleAllowOffscreenWindow(bool allowed);
struct WinConsoleScreen
{
    std::wstring title;
    int columns = 0;
    int rows = 0;
    std::vector<CHAR_INFO> cells; ///< columns x rows, row by row
    COORD cursor = {0, 0};
    bool shown = false;
    BYTE alpha = 255;
    int writes = 0; ///< WriteConsoleOutputW calls so far
};
const WinConsoleScreen& WinConsoleLastScreen();
