/*
 * Lays out text windows in one grid of cells and turns keys and standard-input lines into
 * interpreter commands. Text for the history window goes out through the engine's log and comes
 * back through the sink installed in SetUp, which parses the markup and stores the line; other
 * windows are filled directly. Storing a line or editing the input raises a redraw flag, and the
 * next Redraw composes the windows, overlays the input and writes the grid in one call. Update
 * drives this once per frame. A mutex covers the stored lines and the flag, because printing may
 * come from another thread, while input state has no lock.
 */
#include "Engine/Core/WindowsConsole.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/ConsoleMarkup.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/Timer.h"
#include "Platform/Win32/WideFormat.h"

namespace
{

// The low four bits are the foreground and the next four the background, so 15 is bright white on
// black. WriteColouredToStdout also takes it as the state that needs no escape sequence.
constexpr WORD kPlainAttribute = 15;
constexpr BYTE kShownOpacity = 190;
constexpr DWORD kCursorSize = 10;
// GetInputLimit and Redraw both count from this column, so the length limit and the drawn position
// move together.
constexpr SHORT kInputColumn = 3;
const wchar_t* const kTitle = L"TupaConsole <Version: Tupa Mirelo>";
constexpr size_t kBannerWidth = 110;

// Key codes as _getch gives them.
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyExtended = 224;

} // namespace

teWindowsConsole::teWindowsConsole(HWND gameWindow, int columns, int rows) : m_gameWindow(gameWindow)
{
    // The console needs no process privilege: none is asked for.
    m_stopwatch = std::make_unique<teTimer>();
    m_output = GetStdHandle(STD_OUTPUT_HANDLE);
    m_inputHandle = GetStdHandle(STD_INPUT_HANDLE);
    // Without a handle SetUp is skipped and m_history stays null. Update, PrintText into the
    // history and the destructor test for that, so the object then does nothing.
    if (!m_output || !m_inputHandle)
        return;
    SetUp(columns, rows);
}

void teWindowsConsole::SetUp(int columns, int rows)
{
    // The sizes are narrowed to SHORT below; a request for 40000 columns becomes 32767 instead of
    // wrapping to a negative number.
    columns = std::clamp(columns, 1, 0x7FFF);
    rows = std::clamp(rows, 1, 0x7FFF);
    m_interpreter = std::make_unique<teCommandInterpreter>();

    // Setting this flag alone switches line buffering and echo off, so typed characters appear
    // only where Redraw puts them.
    SetConsoleMode(m_inputHandle, ENABLE_PROCESSED_INPUT);
    const CONSOLE_CURSOR_INFO cursor = {kCursorSize, TRUE};
    SetConsoleCursorInfo(m_output, &cursor);
    m_title = kTitle;
    SetConsoleTitleW(m_title.c_str());

    m_size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    // The corners are inclusive: 80 columns give a right edge of 79.
    m_rectangle = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = kPlainAttribute;
    try
    {
        m_screen.assign(static_cast<size_t>(columns) * rows, blank);
    }
    catch (const std::bad_alloc&)
    {
        throw "No Memory for console buffer allocation";
    }
    SetConsoleScreenBufferSize(m_output, m_size);
    SetConsoleWindowInfo(m_output, TRUE, &m_rectangle);

    // The two windows tile the rows without overlap. With 50 rows the first has y 1 and height 46
    // and covers screen rows 0 to 45; the second has y 47 and height 4 and covers rows 46 to 49,
    // which leaves the input row, 48, inside it.
    AddWindow(0, 1, static_cast<SHORT>(columns), static_cast<SHORT>(rows - 4), L"History");
    AddWindow(0, static_cast<SHORT>(rows - 3), static_cast<SHORT>(columns), 4, L"Commands");
    m_history = m_windows.front().get();

    // Printed text reaches "History" through the engine's log, which also mirrors it to standard
    // output; on a terminal the console writes that mirror itself, in colour.
    m_colourStdout = WinConsoleStdoutIsTerminal();
    if (m_colourStdout)
        teConsoleMirrorToStdout(false);
    // The sink captures this object, so the destructor has to put the previous one back before the
    // members go away.
    m_previousSink = teSetConsoleSink([this](const std::wstring& text) {
        AppendLine(m_history, text);
    });
    teGetConsoleCommandHooks().hideConsole = [this]() { Hide(); };

    // The banner must follow the sink's installation: history text reaches the window only by way
    // of the log.
    PrintBanner();
    m_cursor = 0;
    m_active = true;
    m_shown = true;
}

teWindowsConsole::~teWindowsConsole()
{
    // A null history means SetUp never ran, so there is no sink, mirror setting or hook to undo.
    if (!m_history)
        return;
    teSetConsoleSink(m_previousSink);
    if (m_colourStdout)
        teConsoleMirrorToStdout(true);
    teGetConsoleCommandHooks().hideConsole = nullptr;
}

void teWindowsConsole::PrintBanner()
{
    // A tupa drawn in '#', beside the game's name.
    static const wchar_t* const kPicture[9] = {
        L"                                                 ######",
        L" VivoVuruzo                                    ##########",
        L"                                              ###  ##  ###",
        L"                                              ############",
        L"     By Tupa Team                             ############",
        L"                                               ##########",
        L"                                                ##    ##",
        L"                                               ###    ###",
        L"                                              #####  #####",
    };
    const std::wstring stars(kBannerWidth, L'*');
    PrintText(m_history, stars);
    PrintText(m_history, L"");
    for (const wchar_t* line : kPicture)
        PrintText(m_history, line);
    PrintText(m_history, L"");
    PrintText(m_history, stars);
    PrintText(m_history, L" ");
}

// The formatted result is passed on as plain text, so a percent sign that came from an argument is
// not interpreted a second time.
void teWindowsConsole::Print(teConsoleWindow* window, const wchar_t* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::wstring text = WinVFormatW(format, args);
    va_end(args);
    PrintText(window, text);
}

// For the history this call re-enters the console through the sink and AppendLine, which takes
// m_mutex. The mutex is not recursive, so a caller must not hold it.
void teWindowsConsole::PrintText(teConsoleWindow* window, const std::wstring& text)
{
    if (!window)
        return;
    if (window == m_history)
    {
        // Through the log: its sink (this console) appends the line, and it reaches stdout.
        const size_t end = std::min(text.find(L'\0'), PrintLimit);
        teConsoleWrite(text.substr(0, end));
        return;
    }
    AppendLine(window, text);
}

void teWindowsConsole::AppendLine(teConsoleWindow* window, const std::wstring& text)
{
    // The scan stops at a terminator and at the print limit.
    const size_t end = std::min(text.find(L'\0'), PrintLimit);
    teConsoleLine line = teBuildConsoleLine(text.substr(0, end));
    if (m_colourStdout && window == m_history)
        WriteColouredToStdout(line);
    // Parsing and the write to standard output are done before the lock, which covers just the
    // insertion and the flag.
    std::lock_guard<std::mutex> lock(m_mutex);
    window->AddLine(std::move(line));
    m_redraw = true;
}

void teWindowsConsole::WriteColouredToStdout(const teConsoleLine& line)
{
    // Console colour numbers have blue in bit 0 and red in bit 2; ANSI has them the other way.
    std::string out;
    WORD current = kPlainAttribute;
    for (const CHAR_INFO& cell : line)
    {
        // A sequence is written only where the colour changes. Attribute 12 has the bright bit and
        // red: foreground 90 + 1 = 91, background 40 + 0 = 40, which gives "91;40".
        if (cell.Attributes != current)
        {
            current = cell.Attributes;
            if (current == kPlainAttribute)
                out += "\x1b[0m";
            else
            {
                const int fg = current & 15;
                const int bg = (current >> 4) & 15;
                auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
                out += "\x1b[" + std::to_string((fg & 8 ? 90 : 30) + ansi(fg)) + ";" +
                       std::to_string((bg & 8 ? 100 : 40) + ansi(bg)) + "m";
            }
        }
        out += WinWideToUtf8(std::wstring(1, cell.Char.UnicodeChar));
    }
    if (current != kPlainAttribute)
        out += "\x1b[0m";
    // Adds a line break unless the text already ends in one, so an empty line still produces a
    // row.
    if (out.empty() || out.back() != '\n')
        out += '\n';
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

teConsoleWindow* teWindowsConsole::FindWindow(const std::wstring& title)
{
    for (const auto& window : m_windows)
        if (window->GetTitle() == title)
            return window.get();
    throw "Window not found";
}

// Numbers start at 1. The vector holds pointers, so a window's address, such as m_history, stays
// valid when the vector grows.
int teWindowsConsole::AddWindow(SHORT x, SHORT y, SHORT width, SHORT height, const std::wstring& title)
{
    ++m_windowCount;
    auto window = std::make_unique<teConsoleWindow>(this, m_windowCount, title, x, y, width, height);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows.push_back(std::move(window));
    return m_windowCount;
}

// One column is kept free at the right edge: 80 columns allow 76 characters, in columns 3 to 78.
// Widths of 4 or less give 0, which avoids a negative difference turning into a huge size_t.
size_t teWindowsConsole::GetInputLimit() const
{
    return m_size.X > kInputColumn + 1 ? static_cast<size_t>(m_size.X - kInputColumn - 1) : 0;
}

void teWindowsConsole::Redraw()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_redraw)
            return;
        // Cleared under the same lock that covers reading the lines, so a line printed during
        // composition waits, sets the flag again and is drawn by the next call.
        m_redraw = false;
        for (const auto& window : m_windows)
        {
            if (!window->IsVisible())
                continue;
            window->Draw();
            // A window at y covers screen rows y - 1 .. y + height - 2.
            const std::vector<CHAR_INFO>& cells = window->GetBuffer();
            for (int row = 0; row < window->GetHeight(); ++row)
            {
                const int screenRow = window->GetY() - 1 + row;
                // Cells outside the grid are skipped, since the index below would otherwise leave
                // m_screen or land in a neighbouring row.
                if (screenRow < 0 || screenRow >= m_size.Y)
                    continue;
                for (int column = 0; column < window->GetWidth(); ++column)
                {
                    const int screenColumn = window->GetX() + column;
                    if (screenColumn < 0 || screenColumn >= m_size.X)
                        continue;
                    m_screen[static_cast<size_t>(screenRow) * m_size.X + screenColumn] =
                        cells[static_cast<size_t>(row) * window->GetWidth() + column];
                }
            }
        }
    }
    // The input line on the second row from the bottom, from column 3.
    const int inputRow = m_size.Y - 2;
    if (inputRow >= 0)
        for (size_t i = 0; i < m_inputCells.size() && kInputColumn + i < static_cast<size_t>(m_size.X); ++i)
            m_screen[static_cast<size_t>(inputRow) * m_size.X + kInputColumn + i] = m_inputCells[i];
    SetConsoleCursorPosition(m_output, {static_cast<SHORT>(kInputColumn + m_cursor),
                                        static_cast<SHORT>(inputRow)});
    // WriteConsoleOutputW overwrites the region with the area it really wrote, so it gets a copy
    // and m_rectangle keeps its value.
    SMALL_RECT region = m_rectangle;
    WriteConsoleOutputW(m_output, m_screen.data(), m_size, m_origin, &region);
}

void teWindowsConsole::Update()
{
    if (m_active)
    {
        Redraw();
        if (_kbhit())
        {
            HandleKey(_getch());
            // The second pass shows the key's effect in the same frame.
            Redraw();
        }
    }
    if (!m_history)
        return;
    std::string line;
    size_t discarded = 0;
    if (!WinConsoleTakeInputLine(line, &discarded))
        return;
    // A line too long to type is not run at all: a cut line would run a command nobody sent.
    if (discarded == 0 && line.size() > GetInputLimit())
        discarded = line.size();
    // Nonzero either from the reader or from the length check above. At 80 columns a line of 76
    // bytes runs and one of 77 is reported here.
    if (discarded != 0)
    {
        Print(m_history, L"{f=12;}Error:{end} an input line of %zu bytes is longer than %zu and is discarded",
              discarded, std::min(GetInputLimit(), kWinStdinLineLimit));
        return;
    }
    EnterLine(line);
}

void teWindowsConsole::HandleKey(int code)
{
    if (code < 0)
        return;
    // Any other key ends the cycle through candidates, so the next Tab starts from the text as it
    // then stands.
    if (code != kKeyTab)
        m_completing = false;
    // _getch delivers function and arrow keys as two codes; without the second read the key code
    // would be taken as typed text next time.
    if (code == 0 || code == kKeyExtended)
    {
        _getch(); // the key behind the prefix changes nothing
        return;
    }
    switch (code)
    {
    case kKeyBackspace:
        if (!m_input.empty())
            m_input.pop_back();
        break;
    case kKeyTab:
        Complete();
        break;
    case kKeyEnter:
    {
        // The line is copied and the input emptied before the command runs, so a redraw during or
        // after it shows an empty input row.
        const std::string line = m_input;
        m_input.clear();
        RebuildInputCells();
        EnterLine(line);
        return;
    }
    default:
        if (m_input.size() < GetInputLimit())
            m_input.push_back(static_cast<char>(code));
        break;
    }
    RebuildInputCells();
}

// The first Tab asks the interpreter for candidates; later ones step through that stored list,
// because m_input no longer holds what the user typed. Three candidates come up as 0, 1, 2, 0. An
// empty list leaves the input alone and m_completing false, so the modulo never divides by zero.
void teWindowsConsole::Complete()
{
    if (!m_completing)
    {
        m_candidates = m_interpreter->Complete(m_input);
        if (m_candidates.empty())
            return;
        m_completing = true;
        m_candidate = 0;
    }
    else
        m_candidate = (m_candidate + 1) % m_candidates.size();
    m_input = m_candidates[m_candidate];
    if (m_input.size() > GetInputLimit())
        m_input.resize(GetInputLimit());
}

// The echo is printed before execution, so whatever the command prints appears between it and the
// reply. A zero from Execute selects the interpreter's reply; any other result is reported as an
// unknown command.
void teWindowsConsole::EnterLine(const std::string& line)
{
    m_lastLine = line;
    m_echo = L"] " + teStringToWString(line);
    PrintText(m_history, m_echo);
    m_interpreter->Parse(line);
    if (m_interpreter->Execute() == 0)
        m_reply = teStringToWString(m_interpreter->GetReply());
    else
        m_reply = L"'" + teStringToWString(m_interpreter->GetCommandName()) +
                  L"' is not recognized as an internal or external command.";
    PrintText(m_history, m_reply);
}

void teWindowsConsole::RebuildInputCells()
{
    m_inputCells.clear();
    for (char c : m_input)
    {
        CHAR_INFO cell;
        // Going through unsigned char prevents sign extension where char is signed: byte 0xE9
        // becomes U+00E9, not U+FFE9.
        cell.Char.UnicodeChar = static_cast<WCHAR>(static_cast<unsigned char>(c));
        cell.Attributes = kPlainAttribute;
        m_inputCells.push_back(cell);
    }
    m_cursor = static_cast<SHORT>(m_input.size());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redraw = true;
}

void teWindowsConsole::Show()
{
    if (m_shown)
        return;
    WinShowConsoleWindow(TRUE);
    SetLayeredWindowAttributes(GetConsoleWindow(), 0, kShownOpacity, LWA_ALPHA);
    m_active = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_redraw = true;
    }
    // Set before Update, which may run a command that calls Hide; with the flag still false, Hide
    // would return without doing anything.
    m_shown = true;
    Update();
}

void teWindowsConsole::Hide()
{
    if (!m_shown)
        return;
    // The platform gives the focus back to the window that had it: the game window.
    WinShowConsoleWindow(FALSE);
    // Stops drawing and key polling in Update. Printed lines are still stored and raise the redraw
    // flag, and standard input is still served.
    m_active = false;
    m_shown = false;
}
