// A file path split into directory, file name and extension, each kept wide and narrow.
//
// The directory always ends in a separator ("dir\" or ".\" when the path has none); the file name
// keeps its extension; the extension is what follows the last '.' that is not the first character,
// even when that '.' sits in a directory name ("dir.old/file" has the extension "old/file").
#pragma once

#include <string>

class teFilePath
{
public:
    explicit teFilePath(const std::wstring& path);
    explicit teFilePath(const std::string& path);

    const wchar_t* GetFullPathW() const { return m_fullW.c_str(); }
    const char* GetFullPath() const { return m_full.c_str(); }
    const wchar_t* GetDirectoryW() const { return m_directoryW.c_str(); }
    const char* GetDirectory() const { return m_directory.c_str(); }
    const wchar_t* GetFileNameW() const { return m_fileNameW.c_str(); }
    const char* GetFileName() const { return m_fileName.c_str(); }
    const wchar_t* GetExtensionW() const { return m_extensionW.c_str(); }
    const char* GetExtension() const { return m_extension.c_str(); }

private:
    void Split();

    std::wstring m_fullW;
    std::string m_full;
    std::wstring m_directoryW;
    std::string m_directory;
    std::wstring m_fileNameW;
    std::string m_fileName;
    std::wstring m_extensionW;
    std::string m_extension;
};
