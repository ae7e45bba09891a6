/*
 * Turns a marked-up line into coloured cells in two passes: FindSpans works out which stretches
 * are coloured, then teBuildConsoleLine copies the characters outside the markup groups and looks
 * up the span each one lies in. Span positions count in the source text, markup included, so both
 * passes must read the identical string. Nothing is kept between calls.
 */
#include "Engine/Core/ConsoleMarkup.h"

#include <algorithm>

namespace
{

constexpr WORD kPlainAttribute = 15;
const wchar_t* const kEndMarker = L"{end}";
constexpr size_t kEndMarkerLength = 5;

/// Reads the colour number of a markup group: at most two characters, as atoi does.
int ParseColourNumber(const std::wstring& text, size_t begin, size_t end)
{
    // Blanks and the sign use up the two characters too: "200" reads as 20 and "-12" as -1. No
    // digits gives 0.
    end = std::min(end, begin + 2);
    size_t i = begin;
    while (i < end && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    int value = 0;
    for (; i < end && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}

struct Span
{
    size_t begin; ///< first coloured position
    size_t end;   ///< one past the last
    WORD attribute;
};

/// Finds the coloured spans of a line: each markup group outside a span opens one, up to the next
/// "{end}" (searched only from spans that start before 996, and only up to 995).
std::vector<Span> FindSpans(const std::wstring& text)
{
    std::vector<Span> spans;
    // Colours carry over to later spans of the same line: in "{f=12;}a{end}{b=1;}b" the b gets 12
    // | 16 = 28.
    int foreground = 0;
    int background = 0;
    bool hasBackground = false;
    size_t i = 0;
    const size_t length = text.size();
    while (i < length)
    {
        if (text[i] != L'{')
        {
            ++i;
            continue;
        }
        const size_t close = text.find(L'}', i + 1);
        if (close == std::wstring::npos)
            break; // an unclosed "{" is plain text, and nothing after it can be markup
        for (size_t k = i + 1; k < close; ++k)
        {
            const wchar_t c = text[k];
            if ((c != L'f' && c != L'b') || k + 1 >= close || text[k + 1] != L'=')
                continue;
            size_t semicolon = k + 2;
            while (semicolon < close && text[semicolon] != L';')
                ++semicolon;
            const int number = ParseColourNumber(text, k + 2, semicolon);
            if (c == L'f')
                foreground = number;
            else
            {
                background = number;
                hasBackground = true;
            }
            // Resumes at the semicolon, so one group can set both colours, as in "{f=12;b=1;}".
            k = semicolon;
        }

        // A group that names no colour still opens a span with the colours so far; "{x}" at the
        // start of a line gives attribute 0, not the plain 15.
        Span span;
        span.begin = close + 1;
        span.attribute = teConsoleColour(foreground, false);
        if (hasBackground)
            span.attribute = static_cast<WORD>(span.attribute | teConsoleColour(background, true));
        size_t marker = std::wstring::npos;
        if (span.begin <= teConsoleEndMarkerLimit)
        {
            marker = text.find(kEndMarker, span.begin);
            if (marker != std::wstring::npos && marker > teConsoleEndMarkerLimit)
                marker = std::wstring::npos;
        }
        if (marker == std::wstring::npos)
        {
            // Without a marker in reach the colour runs to the end of the line, so there is
            // nothing left to search.
            span.end = length;
            spans.push_back(span);
            break;
        }
        span.end = marker;
        spans.push_back(span);
        // Groups inside the span are jumped over and change no colour: "{f=12;}a{f=10;}b{end}"
        // shows both letters in 12.
        i = marker + kEndMarkerLength;
    }
    return spans;
}

} // namespace

WORD teConsoleColour(int number, bool background)
{
    if (number > 15)
        number %= 16;
    // Multiples of 16 have wrapped to 0 by now and, like negative numbers, give 0; 17 gives 1, or
    // 16 as a background.
    if (number < 1 || number > 15)
        return 0;
    return static_cast<WORD>(background ? number * 16 : number);
}

teConsoleLine teBuildConsoleLine(const std::wstring& text)
{
    const std::vector<Span> spans = FindSpans(text);
    teConsoleLine line;
    line.reserve(text.size());
    size_t span = 0;
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == L'{')
        {
            const size_t close = text.find(L'}', i + 1);
            // An unclosed brace falls through and is shown as an ordinary character.
            if (close != std::wstring::npos)
            {
                i = close + 1; // every markup group is left out
                continue;
            }
        }
        // Spans are in ascending order and do not overlap, and i only grows, so one forward cursor
        // is enough.
        while (span < spans.size() && spans[span].end <= i)
            ++span;
        CHAR_INFO cell;
        cell.Char.UnicodeChar = text[i];
        cell.Attributes = span < spans.size() && spans[span].begin <= i ? spans[span].attribute
                                                                         : kPlainAttribute;
        line.push_back(cell);
        ++i;
    }
    return line;
}

