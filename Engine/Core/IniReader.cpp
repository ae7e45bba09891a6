/*
 * Reads typed values from one INI file through the Windows profile functions. SetFile decides
 * whether the reader is valid; an invalid reader answers each read with the caller's default and
 * does not touch the disk. The file is not kept open: each read passes the stored path to Windows.
 */
#include "Engine/Core/IniReader.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/Profile.h"
#include "Platform/Win32/WideFormat.h"

teIniReader::teIniReader() = default;

teIniReader::teIniReader(const std::wstring& path)
{
    SetFile(path);
}

teIniReader::~teIniReader()
{
    Close();
}

bool teIniReader::SetFile(const std::wstring& path)
{
    // Closing first means a failed SetFile leaves the reader invalid, not still on the previous
    // file.
    Close();
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    m_path = path;
    m_pathLength = static_cast<int>(path.size()) + 1;
    m_valid = true;
    return true;
}

void teIniReader::Close()
{
    m_path.clear();
    m_pathLength = 0;
    m_valid = false;
}

int teIniReader::ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const
{
    if (!m_valid)
        return defaultValue;
    // Windows returns an unsigned number; the cast restores the sign, so a default of -1 comes
    // back from 4294967295 as -1.
    return static_cast<int>(GetPrivateProfileIntW(section, key, defaultValue, m_path.c_str()));
}

float teIniReader::ReadFloat(const wchar_t* section, const wchar_t* key, float defaultValue) const
{
    if (!m_valid)
        return defaultValue;
    // Large enough for any finite float: the longest text has a sign, 39 digits, a point and 6
    // decimals, 47 characters.
    wchar_t defaultText[64];
    WinSnwprintf(defaultText, 64, L"%f", static_cast<double>(defaultValue));
    wchar_t buffer[255];
    GetPrivateProfileStringW(section, key, defaultText, buffer, 255, m_path.c_str());
    const double read = _wtof(buffer);
    // A value no float holds (inf, nan, 1e39) would be undefined as a float: the default stands.
    if (!std::isfinite(read) || std::fabs(read) > std::numeric_limits<float>::max())
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%s{end}> [%s] %s=%s is not a finite number; "
                                    L"%g is kept",
                                    m_path.c_str(), section ? section : L"", key ? key : L"", buffer,
                                    static_cast<double>(defaultValue));
        return defaultValue;
    }
    return static_cast<float>(read);
}

wchar_t* teIniReader::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, int size) const
{
    if (!buffer)
        return nullptr;
    if (size <= 0)
        return buffer;
    if (m_valid)
    {
        GetPrivateProfileStringW(section, key, defaultValue, buffer, static_cast<DWORD>(size), m_path.c_str());
        return buffer;
    }
    const wchar_t* source = defaultValue ? defaultValue : L"";
    size_t n = std::wcslen(source);
    // Cuts the default to leave room for the terminator: with size 4, "abcdef" becomes "abc".
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    std::wmemcpy(buffer, source, n);
    buffer[n] = L'\0';
    return buffer;
}
