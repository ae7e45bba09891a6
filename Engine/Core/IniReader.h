// Reader of Windows INI files: the settings file "Resources\Config\engine.ini" and the material
// files beside meshes. Nothing writes these files; a missing file or key gives the default.
#pragma once

#include <string>

class teIniReader
{
public:
    /// A reader without a file: not valid, every read gives its default.
    teIniReader();
    /// SetFile(path).
    explicit teIniReader(const std::wstring& path);
    ~teIniReader();

    teIniReader(const teIniReader&) = delete;
    teIniReader& operator=(const teIniReader&) = delete;

    /// Forgets a previous file; true (and valid) when a file exists at the path.
    bool SetFile(const std::wstring& path);
    /// Forgets the file; the reader is no longer valid.
    void Close();
    bool IsValid() const { return m_valid; }

    int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const;
    /// A missing key gives the default formatted with six decimals and read back
    /// (0.016666668 gives 0.016667); a key that is no number gives 0; one that is not finite or
    /// beyond a float's range gives the default, with a console warning.
    float ReadFloat(const wchar_t* section, const wchar_t* key, float defaultValue) const;
    /// Fills buffer (size characters including the terminator) and returns it; a null buffer
    /// reads nothing and returns null.
    wchar_t* ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                        wchar_t* buffer, int size) const;

private:
    std::wstring m_path;
    int m_pathLength = 0; ///< characters including the terminator
    bool m_valid = false;
};
