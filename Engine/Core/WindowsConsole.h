// The text console: the engine's log and command line, in the process console window beside the
// game window. It lays out framed sub-windows in a grid of cells: "History" shows every line the
// program prints (with colour markup), "Commands" holds the line the user types, which the
// command interpreter runs. The grid is written to the console only when something changed.
//
// Colour markup in printed text: "{f=N;}" and "{b=N;}" (N a colour number, at most two digits)
// colour what follows up to "{end}"; numbers carry over between the spans of one line, and a span
// without "{end}" runs to the end of the line. The markup itself is never shown.
//
// The console installs itself as the sink of the engine's log (ConsoleLog.h), so every text that
// WindowManager::ConsolePrint prints lands in "History"; the log also writes it to standard output
// (in colour when that is a terminal). Lines on standard input, when it is no terminal, run as
// typed commands. Printing is safe from the background loader thread; everything else belongs to
// the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/ConsoleMarkup.h"
#include "Engine/Core/ConsoleWindow.h"
#include "Platform/Win32/Console.h"

class teTimer;
class teCommandInterpreter;


class teWindowsConsole
{
public:
    /// Cut of printed texts and the last position the end marker may start at.
    static constexpr size_t PrintLimit = 999;
    static constexpr size_t EndMarkerLimit = teConsoleEndMarkerLimit;

    /// gameWindow: borrowed, the game's window; on Hide the process console hands the keyboard
    /// back to the window that had it before Show, which is this one. Throws a narrow text when a
    /// buffer cannot be made.
    teWindowsConsole(HWND gameWindow, int columns, int rows);
    virtual ~teWindowsConsole();

    teWindowsConsole(const teWindowsConsole&) = delete;
    teWindowsConsole& operator=(const teWindowsConsole&) = delete;

    /// Formats (wide printf rules, cut at 999 characters) and prints into the window. Any thread.
    void Print(teConsoleWindow* window, const wchar_t* format, ...);
    /// Prints the text as it is (a "%" stays). Any thread. Lines printed into "History" also go to
    /// the engine's log (standard output).
    void PrintText(teConsoleWindow* window, const std::wstring& text);
    /// The first window with exactly that title; throws "Window not found".
    teConsoleWindow* FindWindow(const std::wstring& title);
    /// Adds a window numbered with the new window count, which it returns.
    int AddWindow(SHORT x, SHORT y, SHORT width, SHORT height, const std::wstring& title);

    /// The per-frame poll (main thread): redraws when needed and reads at most one key while
    /// active; runs at most one line from standard input in any case.
    void Update();
    /// Shows the console (opacity 190 of 255) with the keyboard and draws it.
    void Show();
    /// Hides it and gives the keyboard back to the game window.
    void Hide();

    bool IsShown() const { return m_shown; }
    bool IsActive() const { return m_active; }
    /// The line being typed.
    const std::string& GetInputLine() const { return m_input; }
    teCommandInterpreter* GetInterpreter() { return m_interpreter.get(); }
    /// The screen as last composed (columns x rows cells).
    const std::vector<CHAR_INFO>& GetScreenBuffer() const { return m_screen; }

    /// Input lines are cut to this many characters so that they fit inside the frame.
    size_t GetInputLimit() const;

private:
    void SetUp(int columns, int rows);
    void PrintBanner();
    void AppendLine(teConsoleWindow* window, const std::wstring& text);
    void Redraw();
    void HandleKey(int code);
    void Complete();
    void EnterLine(const std::string& line);
    void RebuildInputCells();
    void WriteColouredToStdout(const teConsoleLine& line);

    HANDLE m_output = nullptr;
    std::vector<CHAR_INFO> m_screen;
    COORD m_size = {0, 0};
    COORD m_origin = {0, 0};
    SMALL_RECT m_rectangle = {0, 0, 0, 0};
    std::wstring m_title;
    bool m_redraw = false; ///< guarded by m_mutex
    int m_windowCount = 0;
    std::unique_ptr<teTimer> m_stopwatch;
    std::vector<std::unique_ptr<teConsoleWindow>> m_windows;
    std::unique_ptr<teCommandInterpreter> m_interpreter;
    HANDLE m_inputHandle = nullptr;
    std::string m_input;
    std::vector<CHAR_INFO> m_inputCells;
    std::vector<std::string> m_candidates;
    size_t m_candidate = 0;
    bool m_completing = false;
    std::string m_lastLine;
    std::wstring m_echo;
    std::wstring m_reply;
    SHORT m_cursor = 0;
    bool m_shown = false;
    bool m_active = false;

    HWND m_gameWindow; ///< borrowed
    teConsoleWindow* m_history = nullptr; ///< owned by m_windows
    std::mutex m_mutex;                   ///< guards the windows' lines and the redraw flag
    teConsoleSink m_previousSink;
    bool m_colourStdout = false;
};
