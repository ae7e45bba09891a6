// The fuzz targets' scratch folder: made once per process under the system's temporary folder,
// made the working directory (content paths are relative to the game folder), removed at exit.
// Console output is captured and dropped, so a run prints only the fuzzer's own lines.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Core/ConsoleLog.h"

namespace fuzz
{

inline std::string& FolderName()
{
    static std::string name;
    return name;
}

inline void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(FolderName(), ignored);
}

/// Enters the scratch folder (made on the first call) and starts dropping console output.
inline void EnterFolder(const char* target)
{
    if (FolderName().empty())
    {
        FolderName() = (std::filesystem::temp_directory_path() /
                        (std::string("te_fuzz_") + target + "_" + std::to_string(getpid())))
                           .string();
        std::filesystem::create_directories(FolderName());
        std::filesystem::current_path(FolderName());
        std::atexit(RemoveFolder);
        teConsoleMirrorToStdout(false);
    }
    teConsoleCapture(true);
    teConsoleTakeCaptured();
}

/// Writes bytes to a file of the scratch folder (folders made as needed).
inline void WriteFile(const std::string& name, const void* data, size_t size)
{
    const std::filesystem::path path(name);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteFile(const std::string& name, const std::string& text)
{
    WriteFile(name, text.data(), text.size());
}

/// Drops what the run printed.
inline void LeaveRun()
{
    teConsoleTakeCaptured();
}

} // namespace fuzz
