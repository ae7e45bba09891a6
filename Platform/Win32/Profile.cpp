#include "Platform/Win32/Profile.h"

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

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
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

// Finds key in section; true with the trimmed, unquoted value when present.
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
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == L';')
            continue;
        if (line[0] == L'[')
        {
            size_t close = line.find(L']');
            std::wstring name = Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
            inSection = _wcsicmp(name.c_str(), wantedSection.c_str()) == 0;
            continue;
        }
        if (!inSection)
            continue;
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring name = Trim(line.substr(0, equals));
        if (_wcsicmp(name.c_str(), wantedKey.c_str()) != 0)
            continue;
        value = Trim(line.substr(equals + 1));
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
