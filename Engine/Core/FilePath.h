// A file path split into directory, file name and extension, each kept wide and narrow.
//
// The directory always ends in a separator ("dir\" or ".\" when the path has none); the file name
// keeps its extension; the extension is what follows the last '.' that is not the first character,
// even when that '.' sits in a directory name ("dir.old/file" has the extension "old/file").
//
// teIsContentPathConfined is the one check for every path named by content, Lua, the console or
// the network before a file is opened: it stays inside the game folder or it is refused.
#pragma once

#include <string>

/// True when a path named from outside the program stays inside the game folder (relative, no
/// ".." above its start, no NUL). Otherwise prints "Path is outside the game folder" with the path
/// and what named it (a file and field, or a command) and returns false. Any thread.
bool teIsContentPathConfined(const std::wstring& path, const std::wstring& namedBy);
bool teIsContentPathConfined(const std::string& path, const std::string& namedBy);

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
