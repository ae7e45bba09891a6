#include "Platform/Win32/Profile.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Platform/Win32/Path.h"
#include "Platform/Win32/WideFormat.h"

namespace
{

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}


/// Largest INI file read: far beyond any settings file; a larger one is refused unread.
constexpr uint64_t kMaxIniBytes = 64u << 20;

// The file's text as wide characters: UTF-8 when it is valid UTF-8, otherwise byte for byte.
// Only a regular file of at most kMaxIniBytes is read.
bool ReadWholeFile(LPCWSTR fileName, std::wstring& text)
{
    if (!fileName)
        return false;
    std::string bytes;
    if (WinReadRegularFile(WinResolvePath(std::wstring(fileName)), kMaxIniBytes, &bytes) != WinFileRefusal::None)
        return false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::wstring wide = WinUtf8ToWide(bytes);
    if (wide.find(L'\xFFFD') != std::wstring::npos)
    {
        wide.clear();
        for (unsigned char b : bytes)
            wide.push_back(static_cast<wchar_t>(b));
    }
    text.swap(wide);
    return true;
}

/// Narrows [begin, end) of text to its part without blanks at either end.
void TrimRange(const std::wstring& text, size_t& begin, size_t& end)
{
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
}

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    TrimRange(text, begin, end);
    return text.substr(begin, end - begin);
}

/// The first c in [begin, end) of text, or end: the search never leaves the line.
size_t FindIn(const std::wstring& text, wchar_t c, size_t begin, size_t end)
{
    return static_cast<size_t>(std::find(text.begin() + begin, text.begin() + end, c) - text.begin());
}

/// Whether [begin, end) of text names `wanted` (case-insensitively, as _wcsicmp compares). Only
/// one character more than the wanted name is copied: enough to tell, however long the text.
bool SameName(const std::wstring& text, size_t begin, size_t end, const std::wstring& wanted)
{
    const size_t length = end - begin < wanted.size() + 1 ? end - begin : wanted.size() + 1;
    return _wcsicmp(text.substr(begin, length).c_str(), wanted.c_str()) == 0;
}

// Finds key in section; true with the trimmed, unquoted value when present. One pass over the
// text that copies no line, so a lookup costs the file's length whatever its lines hold.
bool Lookup(LPCWSTR section, LPCWSTR key, LPCWSTR fileName, std::wstring& value)
{
    if (!section || !key || !fileName)
        return false;
    std::wstring text;
    if (!ReadWholeFile(fileName, text))
        return false;
    const std::wstring wantedSection = Trim(section);
    const std::wstring wantedKey = Trim(key);
    bool inSection = false;
    size_t pos = 0;
    while (pos <= text.size())
    {
        size_t lineEnd = text.find(L'\n', pos);
        if (lineEnd == std::wstring::npos)
            lineEnd = text.size();
        size_t begin = pos;
        size_t end = lineEnd;
        pos = lineEnd + 1;
        TrimRange(text, begin, end);
        if (begin == end || text[begin] == L';')
            continue;
        if (text[begin] == L'[')
        {
            size_t nameBegin = begin + 1;
            size_t nameEnd = FindIn(text, L']', begin, end);
            TrimRange(text, nameBegin, nameEnd);
            inSection = SameName(text, nameBegin, nameEnd, wantedSection);
            continue;
        }
        if (!inSection)
            continue;
        const size_t equals = FindIn(text, L'=', begin, end);
        if (equals == end)
            continue;
        size_t nameBegin = begin;
        size_t nameEnd = equals;
        TrimRange(text, nameBegin, nameEnd);
        if (!SameName(text, nameBegin, nameEnd, wantedKey))
            continue;
        size_t valueBegin = equals + 1;
        size_t valueEnd = end;
        TrimRange(text, valueBegin, valueEnd);
        value = text.substr(valueBegin, valueEnd - valueBegin);
        if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        return true;
    }
    return false;
}

DWORD CopyOut(const std::wstring& value, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD n = static_cast<DWORD>(value.size() < size - 1 ? value.size() : size - 1);
    value.copy(buffer, n);
    buffer[n] = L'\0';
    return n;
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    std::wstring value;
    if (!Lookup(section, key, fileName, value))
    {
        value = defaultValue ? defaultValue : L"";
        while (!value.empty() && value.back() == L' ')
            value.pop_back();
    }
    return CopyOut(value, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    std::wstring value;
    if (!Lookup(section, key, fileName, value))
        return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(_wtoi(value.c_str()));
}
