/*
 * Stores a window's lines and composes them into its cell buffer. AddLine only stores the line and
 * moves the scroll offset; the buffer shows it after the next Draw, which rebuilds everything from
 * blank cells, then the frame, then the lines in view.
 */
#include "Engine/Core/ConsoleWindow.h"

#include <algorithm>
#include <new>

namespace
{
constexpr WORD kPlainAttribute = 15;

// Box-drawing characters of the frame.
constexpr WCHAR kTopLeft = 0x2554;
constexpr WCHAR kHorizontal = 0x2550;
constexpr WCHAR kTitleLeft = 0x2563;
constexpr WCHAR kTitleRight = 0x2560;
constexpr WCHAR kTopRight = 0x2557;
constexpr WCHAR kVertical = 0x2551;
constexpr WCHAR kBottomLeft = 0x255A;
constexpr WCHAR kBottomRight = 0x255D;
} // namespace

teConsoleWindow::teConsoleWindow(teWindowsConsole* owner, int number, const std::wstring& title,
                                 SHORT x, SHORT y, SHORT width, SHORT height)
    : m_owner(owner), m_number(number), m_title(title.substr(0, TitleLimit)),
      m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0), m_x(x), m_y(y)
{
    try
    {
        // Sized here and not in the initialiser list because m_buffer is declared before m_width
        // and m_height, which would not be set yet.
        m_buffer.resize(static_cast<size_t>(m_width) * m_height);
    }
    catch (const std::bad_alloc&)
    {
        // This throws a const char*, so a handler for std::exception does not catch it.
        throw "Error: No memory available for window buffer";
    }
    Draw();
}

void teConsoleWindow::AddLine(teConsoleLine line)
{
    m_lines.push_back(std::move(line));
    // The top and bottom rows belong to the frame: height 12 leaves 10 rows, so the 13th line
    // moves the offset to 3.
    const size_t rowsForLines = m_height > 2 ? static_cast<size_t>(m_height - 2) : 0;
    if (m_lines.size() > rowsForLines)
        m_scrollOffset = m_lines.size() - rowsForLines;
}

void teConsoleWindow::Put(int column, int row, WCHAR character)
{
    // Clipping here lets DrawFrame write a title wider than the window, or draw into an empty one,
    // without its own checks.
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return;
    CHAR_INFO& cell = m_buffer[static_cast<size_t>(row) * m_width + column];
    cell.Char.UnicodeChar = character;
    cell.Attributes = kPlainAttribute;
}

void teConsoleWindow::DrawFrame()
{
    const int last = m_width - 1;
    // Top row: corner, one bar, the title between its brackets, bars up to the corner.
    int column = 0;
    Put(column++, 0, kTopLeft);
    Put(column++, 0, kHorizontal);
    Put(column++, 0, kTitleLeft);
    for (WCHAR c : m_title)
        Put(column++, 0, c);
    Put(column++, 0, kTitleRight);
    for (; column < last; ++column)
        Put(column, 0, kHorizontal);
    // Written after the title so that the corner replaces a title character that reached the last
    // column.
    Put(last, 0, kTopRight);

    for (int row = 1; row < m_height - 1; ++row)
    {
        Put(0, row, kVertical);
        Put(last, row, kVertical);
    }

    const int bottom = m_height - 1;
    // In a window one row high the bottom row is the top row, and drawing it would overwrite the
    // title.
    if (bottom <= 0)
        return;
    Put(0, bottom, kBottomLeft);
    for (column = 1; column < last; ++column)
        Put(column, bottom, kHorizontal);
    Put(last, bottom, kBottomRight);
}

void teConsoleWindow::Draw()
{
    // A hidden window keeps its previous buffer contents.
    if (!m_visible)
        return;
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = kPlainAttribute;
    // Blanking first removes what longer lines left behind before scrolling.
    std::fill(m_buffer.begin(), m_buffer.end(), blank);
    if (m_framed)
        DrawFrame();

    const size_t rowsForLines = m_height > 2 ? static_cast<size_t>(m_height - 2) : 0;
    const size_t cellsPerLine = m_width > 4 ? static_cast<size_t>(m_width - 4) : 0;
    for (size_t row = 0; row < rowsForLines && m_scrollOffset + row < m_lines.size(); ++row)
    {
        const teConsoleLine& line = m_lines[m_scrollOffset + row];
        const size_t count = std::min(line.size(), cellsPerLine);
        // One row down and two columns in skips the border and leaves a blank column; width 80
        // shows 76 cells, in columns 2 to 77.
        CHAR_INFO* target = &m_buffer[(row + 1) * m_width + 2];
        std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(count), target);
    }
}
