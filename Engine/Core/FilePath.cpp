#include "Engine/Core/FilePath.h"

#include "Engine/Core/Strings.h"

teFilePath::teFilePath(const std::wstring& path) : m_fullW(path)
{
    Split();
}

teFilePath::teFilePath(const std::string& path) : m_fullW(teStringToWString(path))
{
    Split();
}

void teFilePath::Split()
{
    m_directoryW.clear();
    m_fileNameW.clear();
    m_extensionW.clear();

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

    m_full = teWStringToString(m_fullW);
    m_directory = teWStringToString(m_directoryW);
    m_fileName = teWStringToString(m_fileNameW);
    m_extension = teWStringToString(m_extensionW);
}
