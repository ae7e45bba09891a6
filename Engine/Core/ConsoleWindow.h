// A framed sub-window of the text console: a title, the lines printed into it (cells with colour
// attributes) and its own cell buffer, which the console copies onto the screen at the window's
// place. The window scrolls so that its newest lines fill it; lines stay for its whole life.
#pragma once

#include <string>
#include <vector>

#include "Platform/Win32/Console.h"

class teWindowsConsole;

/// One printed line: its cells, without the terminating cell.
using teConsoleLine = std::vector<CHAR_INFO>;

class teConsoleWindow
{
public:
    /// Titles are cut to this many characters.
    static constexpr size_t TitleLimit = 49;

    /// owner: borrowed, outlives the window. The frame is drawn at once. Throws the narrow text
    /// "Error: No memory available for window buffer" when the buffer cannot be made.
    teConsoleWindow(teWindowsConsole* owner, int number, const std::wstring& title, SHORT x, SHORT y,
                    SHORT width, SHORT height);

    /// Appends a line (oldest first) and scrolls so that the newest lines fill the window.
    void AddLine(teConsoleLine line);
    /// Fills the cell buffer: blank, the frame with the title when framed, then the lines from the
    /// scroll offset on (at most height - 2 lines, each cut to width - 4 cells).
    void Draw();

    const std::wstring& GetTitle() const { return m_title; }
    int GetNumber() const { return m_number; }
    bool IsVisible() const { return m_visible; }
    size_t GetScrollOffset() const { return m_scrollOffset; }
    size_t GetLineCount() const { return m_lines.size(); }
    const teConsoleLine& GetLine(size_t index) const { return m_lines[index]; }
    /// width x height cells, row by row.
    const std::vector<CHAR_INFO>& GetBuffer() const { return m_buffer; }
    SHORT GetWidth() const { return m_width; }
    SHORT GetHeight() const { return m_height; }
    SHORT GetX() const { return m_x; }
    SHORT GetY() const { return m_y; }

private:
    void Put(int column, int row, WCHAR character);
    void DrawFrame();

    teWindowsConsole* m_owner; ///< borrowed
    int m_number;
    bool m_visible = true;
    std::wstring m_title;
    std::vector<teConsoleLine> m_lines;
    size_t m_scrollOffset = 0;
    std::vector<CHAR_INFO> m_buffer;
    SHORT m_width;
    SHORT m_height;
    SHORT m_x;
    SHORT m_y;
    bool m_framed = true;
};
