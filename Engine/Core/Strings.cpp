/*
 * Converts strings between narrow and wide one unit at a time, so the length never changes and
 * embedded zeros survive, and tests whether a path exists.
 */
#include "Engine/Core/Strings.h"

#include "Platform/Win32/Path.h"

std::wstring teStringToWString(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Sign extension to a 16-bit unit: 0x80..0xFF become 0xFF80..0xFFFF.
        const int16_t unit = static_cast<int16_t>(static_cast<signed char>(text[i]));
        wide[i] = static_cast<wchar_t>(static_cast<uint16_t>(unit));
    }
    return wide;
}

std::wstring teStringRefToWString(const std::string& text)
{
    return teStringToWString(text);
}

std::string teWStringToString(const std::wstring& text)
{
    std::string narrow(text.size(), '\0');
    // The mask drops the bits that sign extension added, so a widened string narrows back
    // unchanged: 0xFF80 gives 0x80.
    for (size_t i = 0; i < text.size(); ++i)
        narrow[i] = static_cast<char>(static_cast<uint32_t>(text[i]) & 0xFF);
    return narrow;
}

bool teFileExists(const std::wstring& path)
{
    struct _stat64i32 info;
    return _wstat64i32(path.c_str(), &info) == 0;
}
