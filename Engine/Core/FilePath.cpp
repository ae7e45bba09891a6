/*
 * Cuts a path into its parts on the wide text and then derives the narrow copies, so both
 * constructors share Split and differ only in how they fill m_fullW. The confinement check stands
 * apart from the class and reports each refusal to the console.
 */
#include "Engine/Core/FilePath.h"

#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/WideFormat.h"

bool teIsContentPathConfined(const std::wstring& path, const std::wstring& namedBy)
{
    if (WinIsConfinedPath(path))
        return true;
    // The path is printed up to a NUL it may hold; the NUL itself is why it was refused then.
    WindowManager::ConsolePrint(L"{f=12;}Error:{end} %s: <{f=10;}%s{end}>: Path is outside the game folder",
                                namedBy.c_str(), path.c_str());
    return false;
}

bool teIsContentPathConfined(const std::string& path, const std::string& namedBy)
{
    return teIsContentPathConfined(WinUtf8ToWide(path), WinUtf8ToWide(namedBy));
}

teFilePath::teFilePath(const std::wstring& path) : m_fullW(path)
{
    Split();
}

teFilePath::teFilePath(const std::string& path) : m_fullW(teStringToWString(path))
{
    Split();
}

// "Resources\Levels\a.xml" gives the directory "Resources\Levels\", the file name "a.xml" and the
// extension "xml".
void teFilePath::Split()
{
    m_directoryW.clear();
    m_fileNameW.clear();
    m_extensionW.clear();

    // Both loops visit the indexes n - 1 down to 1; an empty or one-character path skips them
    // without wrapping below zero.
    const size_t n = m_fullW.size();
    // The first character is never taken as the dot or the separator.
    for (size_t i = n; i-- > 1;)
    {
        if (m_fullW[i] == L'.')
        {
            m_extensionW = m_fullW.substr(i + 1);
            break;
        }
    }
    bool separated = false;
    for (size_t i = n; i-- > 1;)
    {
        if (m_fullW[i] == L'/' || m_fullW[i] == L'\\')
        {
            m_directoryW = m_fullW.substr(0, i + 1);
            m_fileNameW = m_fullW.substr(i + 1);
            separated = true;
            break;
        }
    }
    if (!separated)
        m_fileNameW = m_fullW;
    if (m_directoryW.empty())
        m_directoryW = L".\\";

    // Converted last, so each narrow part matches its finished wide one, the default directory
    // included.
    m_full = teWStringToString(m_fullW);
    m_directory = teWStringToString(m_directoryW);
    m_fileName = teWStringToString(m_fileNameW);
    m_extension = teWStringToString(m_extensionW);
}
