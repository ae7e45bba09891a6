/*
 * Formats wide text by Windows' printf rules on a platform whose own rules differ, and holds the
 * number parsing, case-insensitive comparison and UTF-8 conversion that go with it. The wide entry
 * points copy the caller's va_list and pass it to FormatInto, which parses each conversion into a
 * Spec, fetches the argument in the matching type and writes to a WideOut over a fixed buffer or a
 * growing string. Numbers are turned back into a narrow specification and given to the C library
 * under the C locale, so a decimal point stays a point. The narrow formatters hand the whole
 * format to the C library instead.
 */
#include "Platform/Win32/WideFormat.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace
{

// Output that never writes past its end: the formatter fills it and counts what it dropped.
class WideOut
{
public:
    // The capacity counts the terminator, so a buffer of 4 holds at most 3 characters of text.
    WideOut(wchar_t* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    explicit WideOut(std::wstring* grow) : m_grow(grow) {}

    // In a fixed buffer the last cell is kept free for Finish. A character that does not fit is
    // dropped without being counted, so m_written is the number stored, not the number the full
    // text would need.
    void Put(wchar_t c)
    {
        if (m_grow)
            m_grow->push_back(c);
        else if (m_written + 1 < m_capacity)
            m_buffer[m_written] = c;
        else
            return;
        ++m_written;
    }
    void Repeat(wchar_t c, int count)
    {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
    // Must run once the text is complete, since Put never terminates the buffer. A growing string
    // needs no terminator of its own.
    void Finish()
    {
        if (!m_grow && m_capacity > 0)
            m_buffer[m_written < m_capacity ? m_written : m_capacity - 1] = L'\0';
    }
    size_t Written() const { return m_written; }

private:
    wchar_t* m_buffer = nullptr;
    size_t m_capacity = 0;
    std::wstring* m_grow = nullptr;
    size_t m_written = 0;
};

// The argument size a conversion names, by Windows' meaning. It decides which type FormatInto
// takes from the va_list, and a wrong size there would shift the arguments that follow.
enum class Length
{
    Default,
    Char,     // hh
    Short,    // h
    Long,     // l (32-bit, as on Windows)
    LongLong, // ll, I64, j
    Size,     // z, t, I
    LongDouble,
    Wide,     // w
};

// One parsed conversion. A width or precision of -1 means none was written, which is not the same
// as 0: "%.0f" prints no decimals, "%f" prints six.
struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = -1;
    int precision = -1;
    Length length = Length::Default;
};

// Created on first use and kept for the life of the process, so no caller may free it.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// printf of one number in the C locale, whatever the process locale is.
std::string FormatNumber(const char* spec, ...)
{
    char small[128];
    va_list args;
    va_start(args, spec);
    // uselocale changes the locale of the calling thread only. It has to be put back before
    // returning, or the caller would go on running in the C locale.
    locale_t old = uselocale(CLocale());
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, spec, args);
    std::string result;
    if (n >= 0 && n < static_cast<int>(sizeof small))
        result.assign(small, static_cast<size_t>(n));
    else if (n >= 0)
    {
        // vsnprintf returned the full length without the terminator. "%.200f" of 1.0 needs 202
        // characters, so the string is sized to 203 for the terminator and then cut back to 202.
        result.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&result[0], result.size(), spec, copy);
        result.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    uselocale(old);
    va_end(args);
    return result;
}

// Rebuilds a specification for the C library from the parsed parts, replacing the length with the
// one that suits the value actually passed. With "ll", the wide "%-08.3I64d" becomes "%-08.3lld".
std::string NarrowSpec(const Spec& s, const char* lengthText, char conversion)
{
    std::string spec = "%";
    if (s.left)
        spec += '-';
    if (s.plus)
        spec += '+';
    if (s.space)
        spec += ' ';
    if (s.alternate)
        spec += '#';
    if (s.zero)
        spec += '0';
    if (s.width >= 0)
        spec += std::to_string(s.width);
    if (s.precision >= 0)
        spec += "." + std::to_string(s.precision);
    spec += lengthText;
    spec += conversion;
    return spec;
}

// Fills up to the width with spaces, on the right when left is set. A precision is not looked at
// here; the caller has already applied it to length. A text longer than the width is written
// whole.
void PutPadded(WideOut& out, const Spec& s, const wchar_t* text, size_t length)
{
    int pad = s.width > static_cast<int>(length) ? s.width - static_cast<int>(length) : 0;
    if (!s.left)
        out.Repeat(L' ', pad);
    for (size_t i = 0; i < length; ++i)
        out.Put(text[i]);
    if (s.left)
        out.Repeat(L' ', pad);
}

void PutNarrowPadded(WideOut& out, const Spec& s, const char* text, size_t length)
{
    int pad = s.width > static_cast<int>(length) ? s.width - static_cast<int>(length) : 0;
    if (!s.left)
        out.Repeat(L' ', pad);
    // Each byte becomes one character, with no UTF-8 decoding. Going through unsigned char keeps
    // byte 0xE9 as 0xE9 instead of a negative value.
    for (size_t i = 0; i < length; ++i)
        out.Put(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    if (s.left)
        out.Repeat(L' ', pad);
}

// Walks the format once, reading flags, width, precision, length and conversion in that order.
// Arguments are consumed strictly in format order, so each branch must take exactly the type the
// caller passed. A null format gives an empty, terminated result.
void FormatInto(WideOut& out, const wchar_t* format, va_list args)
{
    if (!format)
    {
        out.Finish();
        return;
    }
    for (const wchar_t* p = format; *p; ++p)
    {
        if (*p != L'%')
        {
            out.Put(*p);
            continue;
        }
        // Kept so that an unknown conversion can be printed from its percent sign on.
        const wchar_t* start = p;
        ++p;
        if (*p == L'%')
        {
            out.Put(L'%');
            continue;
        }
        Spec s;
        for (;; ++p)
        {
            if (*p == L'-')
                s.left = true;
            else if (*p == L'+')
                s.plus = true;
            else if (*p == L' ')
                s.space = true;
            else if (*p == L'#')
                s.alternate = true;
            else if (*p == L'0')
                s.zero = true;
            else
                break;
        }
        if (*p == L'*')
        {
            // A width from the arguments is bounded like a written one (and never negated past INT_MAX).
            const long long width = va_arg(args, int);
            // A negative width argument means left alignment with the positive width, so -8 acts
            // like "-8" written in the format.
            if (width < 0)
                s.left = true;
            s.width = static_cast<int>(std::min(width < 0 ? -width : width, 100000LL));
            ++p;
        }
        else if (std::iswdigit(*p))
        {
            s.width = 0;
            // Stopping once the value reaches 100000 keeps it below 1000000, so it cannot
            // overflow. For "1234567" it stops at 123456, and the next loop skips the 7 so that it
            // is not taken for the conversion letter.
            while (std::iswdigit(*p) && s.width < 100000)
                s.width = s.width * 10 + (*p++ - L'0');
            while (std::iswdigit(*p))
                ++p;
        }
        if (*p == L'.')
        {
            ++p;
            // A point with no digits after it means precision 0.
            s.precision = 0;
            if (*p == L'*')
            {
                s.precision = va_arg(args, int);
                // A negative precision from the arguments counts as none given.
                s.precision = s.precision < 0 ? -1 : std::min(s.precision, 100000);
                ++p;
            }
            else
            {
                while (std::iswdigit(*p) && s.precision < 100000)
                    s.precision = s.precision * 10 + (*p++ - L'0');
                while (std::iswdigit(*p))
                    ++p;
            }
        }
        if (*p == L'h')
        {
            ++p;
            s.length = Length::Short;
            if (*p == L'h')
            {
                ++p;
                s.length = Length::Char;
            }
        }
        else if (*p == L'l')
        {
            ++p;
            // A single l stays 32 bits, so "%ld" takes an int below even though long is 64 bits on
            // 64-bit Linux.
            s.length = Length::Long;
            if (*p == L'l')
            {
                ++p;
                s.length = Length::LongLong;
            }
        }
        else if (*p == L'L')
        {
            ++p;
            s.length = Length::LongDouble;
        }
        else if (*p == L'w')
        {
            ++p;
            s.length = Length::Wide;
        }
        else if (*p == L'j')
        {
            ++p;
            s.length = Length::LongLong;
        }
        else if (*p == L'z' || *p == L't')
        {
            ++p;
            s.length = Length::Size;
        }
        else if (*p == L'I')
        {
            // I64 and I32 are tested before the bare I, which is a prefix of both. The tests run
            // left to right and stop at a terminator, so nothing past the end of the format is
            // read.
            if (p[1] == L'6' && p[2] == L'4')
            {
                p += 3;
                s.length = Length::LongLong;
            }
            else if (p[1] == L'3' && p[2] == L'2')
            {
                p += 3;
                s.length = Length::Default;
            }
            else
            {
                ++p;
                s.length = Length::Size;
            }
        }

        const wchar_t conversion = *p;
        switch (conversion)
        {
        case L'd':
        case L'i':
        {
            long long v;
            if (s.length == Length::LongLong)
                v = va_arg(args, long long);
            else if (s.length == Length::Size)
                v = static_cast<long long>(va_arg(args, ptrdiff_t));
            else
            {
                // Variadic calls promote short and char to int, so an int is taken and then
                // narrowed: "%hd" with 70000 prints 4464.
                int i = va_arg(args, int);
                v = s.length == Length::Short ? static_cast<short>(i)
                  : s.length == Length::Char  ? static_cast<signed char>(i)
                                              : i;
            }
            // The value is a long long by now whatever its original size, hence the fixed "ll".
            // The C library has already applied width and flags, so an empty Spec goes to
            // PutNarrowPadded to avoid padding twice.
            std::string text = FormatNumber(NarrowSpec(s, "ll", 'd').c_str(), v);
            PutNarrowPadded(out, Spec(), text.data(), text.size());
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X':
        {
            unsigned long long v;
            if (s.length == Length::LongLong)
                v = va_arg(args, unsigned long long);
            else if (s.length == Length::Size)
                v = va_arg(args, size_t);
            else
            {
                // Taken as unsigned so that widening adds zeros: "%x" with -1 prints ffffffff, not
                // sixteen digits.
                unsigned int u = va_arg(args, unsigned int);
                v = s.length == Length::Short ? static_cast<unsigned short>(u)
                  : s.length == Length::Char  ? static_cast<unsigned char>(u)
                                              : u;
            }
            std::string text = FormatNumber(NarrowSpec(s, "ll", static_cast<char>(conversion)).c_str(), v);
            PutNarrowPadded(out, Spec(), text.data(), text.size());
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
        {
            // A float argument arrives as a double. A long double has to be taken at its own size
            // and is then reduced to double for printing.
            double v = s.length == Length::LongDouble ? static_cast<double>(va_arg(args, long double))
                                                      : va_arg(args, double);
            std::string text = FormatNumber(NarrowSpec(s, "", static_cast<char>(conversion)).c_str(), v);
            PutNarrowPadded(out, Spec(), text.data(), text.size());
            break;
        }
        case L'p':
        {
            void* v = va_arg(args, void*);
            // Sixteen uppercase digits without a 0x prefix. The width is not part of this inner
            // format, so the real Spec is passed on for padding.
            std::string text = FormatNumber("%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
            PutNarrowPadded(out, s, text.data(), text.size());
            break;
        }
        case L'c':
        case L'C':
        {
            // In a wide format %c is a wide character and %C a narrow one; h and l/w say it outright.
            bool narrow = conversion == L'C' ? s.length != Length::Long && s.length != Length::Wide
                                             : s.length == Length::Short;
            int v = va_arg(args, int);
            wchar_t c = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v);
            PutPadded(out, s, &c, 1);
            break;
        }
        case L's':
        case L'S':
        {
            // The default width of the text follows the letter: %s takes wide and %S narrow text,
            // while h makes %s narrow and l or w makes %S wide.
            bool narrow = conversion == L'S' ? s.length != Length::Long && s.length != Length::Wide
                                             : s.length == Length::Short;
            if (narrow)
            {
                const char* text = va_arg(args, const char*);
                if (!text)
                    text = "(null)";
                // With a precision, no byte beyond that many is read, so the text need not be
                // terminated within it.
                size_t n = s.precision >= 0 ? strnlen(text, static_cast<size_t>(s.precision)) : std::strlen(text);
                PutNarrowPadded(out, s, text, n);
            }
            else
            {
                const wchar_t* text = va_arg(args, const wchar_t*);
                if (!text)
                    text = L"(null)";
                size_t n = 0;
                // The count is tested before the character, for the same reason as in the narrow
                // case.
                if (s.precision >= 0)
                    while (n < static_cast<size_t>(s.precision) && text[n])
                        ++n;
                else
                    n = std::wcslen(text);
                PutPadded(out, s, text, n);
            }
            break;
        }
        // The argument is still consumed, so that the conversions after it receive their own;
        // nothing is printed.
        case L'n':
            // Writing through a pointer taken from the arguments is never done.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown or cut-off conversion: print it as it stands.
            for (const wchar_t* q = start; q <= p && *q; ++q)
                out.Put(*q);
            // When the format ends inside a conversion, p stands on the terminator and the loop's
            // ++p would step past it. Going back one lets the loop end there: "50%" prints as it
            // stands.
            if (!*p)
                --p;
            break;
        }
    }
    out.Finish();
}

} // namespace

// Returns the number of characters stored, without the terminator. Cut-off text is not reported: a
// result of count - 1 may be an exact fit or a truncation. The caller's args are copied and stay
// usable.
size_t WinVsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args)
{
    if (!buffer || count == 0)
        return 0;
    WideOut out(buffer, count);
    va_list copy;
    va_copy(copy, args);
    FormatInto(out, format, copy);
    va_end(copy);
    return out.Written() < count ? out.Written() : count - 1;
}

size_t WinSnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    size_t n = WinVsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// The string grows as needed, so the result is not truncated as it is in WinVsnwprintf.
std::wstring WinVFormatW(const wchar_t* format, va_list args)
{
    std::wstring result;
    WideOut out(&result);
    va_list copy;
    va_copy(copy, args);
    FormatInto(out, format, copy);
    va_end(copy);
    return result;
}

std::wstring WinFormatW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring result = WinVFormatW(format, args);
    va_end(args);
    return result;
}

// Measures the text first and then prints it into a string of that size, with a fresh copy of args
// for each pass. The format goes to the C library unchanged, so its own length rules apply here:
// "%ld" takes a native long and %s narrow text.
std::string WinVFormatA(const char* format, va_list args)
{
    if (!format)
        return std::string();
    // Stays in force over both passes, since a different decimal separator could change the
    // measured length.
    locale_t old = uselocale(CLocale());
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    // An empty text and a formatting error (negative n) both leave the result empty.
    if (n > 0)
    {
        result.resize(static_cast<size_t>(n) + 1);
        va_copy(copy, args);
        std::vsnprintf(&result[0], result.size(), format, copy);
        va_end(copy);
        result.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return result;
}

std::string WinFormatA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = WinVFormatA(format, args);
    va_end(args);
    return result;
}

double _wtof(const wchar_t* text)
{
    if (!text)
        return 0.0;
    std::string narrow;
    // Copying stops at the first character outside ASCII and after 512 characters; whatever
    // follows does not take part in the number. Text that starts with no number gives 0.0.
    for (const wchar_t* p = text; *p && *p < 0x80 && narrow.size() < 512; ++p)
        narrow.push_back(static_cast<char>(*p));
    return strtod_l(narrow.c_str(), nullptr, CLocale());
}

int _wtoi(const wchar_t* text)
{
    if (!text)
        return 0;
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r' || *p == L'\v' || *p == L'\f')
        ++p;
    bool negative = false;
    // Steps over either sign but notes only the minus.
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    long long value = 0;
    while (*p >= L'0' && *p <= L'9')
    {
        value = value * 10 + (*p++ - L'0');
        // Clamping at every step keeps any number of digits from overflowing. The limit is one
        // above the largest int so that the smallest int can still be reached: "-9999999999" gives
        // -2147483648, while "9999999999" is cut to 2147483647 below.
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<int>(value);
}

namespace
{
// Folds only A to Z, independent of the locale; accented letters in different cases therefore
// compare as different.
template <typename C>
int LowerAscii(C c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<int>(c);
}

// Compares up to n characters or the first terminator, and returns -1, 0 or 1. A shorter text
// sorts first, as its terminator is compared with a real character: "ab" against "abc" gives -1.
// Neither pointer is checked for null.
template <typename C>
int CompareNoCase(const C* a, const C* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int ca = LowerAscii(a[i]);
        int cb = LowerAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}
} // namespace

// The largest size_t serves as "no limit", so only a difference or the terminator ends the
// comparison.
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return CompareNoCase(a, b, static_cast<size_t>(-1)); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return CompareNoCase(a, b, n); }
int _stricmp(const char* a, const char* b)
{
    // Read as unsigned bytes, so those from 0x80 up sort after ASCII even where char is signed.
    return CompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b),
                         static_cast<size_t>(-1));
}
int _strnicmp(const char* a, const char* b, size_t n)
{
    return CompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b), n);
}

std::string WinWideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
    {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0xFF80 && c <= 0xFFFF)
            out.push_back(static_cast<char>(c & 0xFF)); // a byte widened by sign extension
        else if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x110000)
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
            out += "\xEF\xBF\xBD";
    }
    return out;
}

// Decodes sequence by sequence, one wide character for each code point, and does not fail:
// malformed input gives U+FFFD instead. ReadWholeFile in Profile.cpp relies on that mark to
// recognise text that is not UTF-8 and falls back to taking it byte for byte.
std::wstring WinUtf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0xFFFD;
        size_t extra = 0;
        // The high bits of the lead byte tell how many continuation bytes follow, and its
        // remaining bits start the value.
        if (b < 0x80)
            c = b;
        else if ((b & 0xE0) == 0xC0)
        {
            c = b & 0x1F;
            extra = 1;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            c = b & 0x0F;
            extra = 2;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            c = b & 0x07;
            extra = 3;
        }
        else
        {
            // A continuation byte with no lead before it, or a byte from 0xF8 up, cannot start a
            // sequence.
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k)
        {
            // The end of the text is tested before the byte is read, so a sequence cut off at the
            // end counts as malformed.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: for C3 A9, 3 shifted left by six and joined
            // with 0x29 gives 0xE9.
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok)
        {
            out.push_back(L'\xFFFD');
            // Only the lead byte is skipped, so what follows is decoded afresh. In E9 74 the 74 is
            // no continuation byte; the result is U+FFFD and then the letter t.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += extra + 1;
    }
    return out;
}
