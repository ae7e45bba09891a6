// A fresh folder for one test, removed afterwards; the test's working directory can be moved into it.
#pragma once

#include <string>

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Path() + "/" + relative.
    std::string File(const std::string& relative) const;
    /// Writes bytes to Path()/relative, making folders on the way.
    void Write(const std::string& relative, const std::string& bytes) const;
    /// The bytes of Path()/relative ("" when missing).
    std::string Read(const std::string& relative) const;
    /// Makes Path() the working directory until destruction.
    void Enter();

private:
    std::string m_path;
    std::string m_previous;
};
