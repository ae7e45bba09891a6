/*
 * Owns a uniquely named folder from construction to destruction. File builds the paths that Write
 * and Read use, and Enter remembers where the process was so that the destructor can go back.
 */
#include "Tests/Support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tupa-test-XXXXXX").string();
    char* made = mkdtemp(&pattern[0]);
    m_path = made ? made : pattern;
}

TempDir::~TempDir()
{
    // The process leaves the folder before it is removed; an empty value means Enter was never
    // called.
    if (!m_previous.empty())
        (void)chdir(m_previous.c_str());
    // The error code overload reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::File(const std::string& relative) const
{
    return m_path + "/" + relative;
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path target = File(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << bytes;
}

std::string TempDir::Read(const std::string& relative) const
{
    std::ifstream in(File(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempDir::Enter()
{
    // Only the first call records the directory, so entering twice still returns to the original
    // one.
    if (m_previous.empty())
        m_previous = std::filesystem::current_path().string();
    std::filesystem::current_path(m_path);
}
