// File paths as the engine writes them ("Resources\Config\engine.ini") mapped onto this file
// system: backslashes become slashes and each component is matched case-insensitively against
// what exists, so content may be named in any case. Paths that come from outside the program
// (content, Lua, the console, the network) are confined to the game folder. Files are read only
// when they are regular files (a device, FIFO or folder never is), each reader within the largest
// size a file of its kind can have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Win32/Types.h"

/// The native (UTF-8, '/'-separated) path for an engine path. Each existing component is matched
/// case-insensitively (an exact match wins); components that do not exist are kept as written,
/// so the result can be used to create a file.
std::string WinResolvePath(const std::wstring& path);
std::string WinResolvePath(const std::string& path);

/// True when the path stays inside the working directory: not absolute (no leading '/' or '\',
/// no drive letter), no ".." that climbs above its start and no NUL character.
bool WinIsConfinedPath(const std::wstring& path);
bool WinIsConfinedPath(const std::string& path);

/// WinResolvePath for a path from outside; an empty result when the path is not confined.
std::string WinResolveConfinedPath(const std::wstring& path);

/// The game folder: the first of the working directory, the executable's folder and the three
/// folders above it (a build tree's bin/ is build/<tree>/bin in the repository) that holds a folder
/// named "Resources" (in any case). Empty when none does. looked (may be null) receives the
/// folders tried, in order, each once.
std::string WinFindGameFolder(const std::string& workingDirectory, const std::string& executable,
                              std::vector<std::string>* looked);

/// Makes this process's game folder (see WinFindGameFolder) the working directory, since every
/// engine path is relative to it. False, with one line for the user in error naming the folders
/// tried, when there is none or it cannot be entered.
bool WinEnterGameFolder(std::string* error);

/// fopen/_wfopen on an engine path (resolved as above). A stream opened only for reading ("r",
/// "rb", "rt") opens regular files only: folders, devices and FIFOs give null, without blocking.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
FILE* WinFopen(const char* path, const char* mode);

/// Why a file was not opened for reading.
enum class WinFileRefusal
{
    None,       ///< opened
    Missing,    ///< nothing there, or it cannot be opened
    NotRegular, ///< a folder, device, FIFO or socket
    TooLarge,   ///< more bytes than the reader's limit
};

/// The refusal in words ("it is not a regular file"), for console lines.
const char* WinFileRefusalText(WinFileRefusal refusal);

/// Opens a native path for reading ("rb") when it is a regular file of at most maxBytes: folders,
/// devices and FIFOs are refused without blocking. The stream goes in *out (null when refused),
/// its size in *size when given.
WinFileRefusal WinOpenRegularFile(const std::string& nativePath, uint64_t maxBytes, FILE** out, uint64_t* size);

/// The refusal WinOpenRegularFile would give, for a reader that opens the file itself (the file
/// is opened and closed, never read).
WinFileRefusal WinCheckRegularFile(const std::string& nativePath, uint64_t maxBytes);

/// Reads a regular file of at most maxBytes whole, refused as WinOpenRegularFile refuses it
/// (bytes is left empty then).
WinFileRefusal WinReadRegularFile(const std::string& nativePath, uint64_t maxBytes, std::string* bytes);

#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u

/// INVALID_FILE_ATTRIBUTES when nothing exists at the path, else FILE_ATTRIBUTE_DIRECTORY or
/// FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributesW(const wchar_t* path);

struct _stat64i32
{
    uint64_t st_size;
    int64_t modifiedSeconds; // st_mtime; named apart from glibc's macro of that name
    uint32_t st_mode;
};
/// 0 when a file or folder exists at the path (and fills info), -1 otherwise.
int _wstat64i32(const wchar_t* path, struct _stat64i32* info);

BOOL DeleteFileW(const wchar_t* path);
BOOL CreateDirectoryW(const wchar_t* path, void* security);
