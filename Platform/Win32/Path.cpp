/*
 * Lets callers use Windows-style paths on a case-sensitive file system. A path has its backslashes
 * turned into slashes and, where that spelling does not exist, each component is matched against
 * the folder's entries ignoring case; the wide-path open, stat, delete and create calls all pass
 * through this step. Read-only opens then go through one descriptor check that admits only regular
 * files. The size-limited check and read functions share that check but take native paths as they
 * are. The game folder search is separate and sets the working directory that relative paths start
 * from.
 */
#include "Platform/Win32/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/Win32/WideFormat.h"

namespace
{

// Empty components are dropped, so "/a//b\c" gives a, b, c. Leading and trailing slashes are lost
// with them, and a caller that needs those must look at the original path.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path)
    {
        if (c == '/' || c == '\\')
        {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        }
        else
            current.push_back(c);
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// Follows symbolic links, so a dangling link counts as missing.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of dir whose name equals name ignoring ASCII case, or "" when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    // An empty folder name stands for the current directory, which is how WinResolvePath asks
    // about the first component of a relative path.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::string();
    std::string found;
    while (dirent* entry = ::readdir(d))
    {
        if (_stricmp(entry->d_name, name.c_str()) == 0)
        {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

/// fopen, except that a stream opened only for reading must be a regular file: a device, FIFO or
/// folder named where a file is read would never end, block or fail part way.
FILE* OpenNative(const std::string& native, const std::string& mode)
{
    // "r" and "rb" count as read-only; "r+" also writes and goes straight to fopen, as do the "w"
    // and "a" modes.
    const bool readOnly = !mode.empty() && mode[0] == 'r' && mode.find('+') == std::string::npos;
    if (!readOnly)
        return std::fopen(native.c_str(), mode.c_str());
    FILE* file = nullptr;
    // The largest 64-bit value means no size limit here. On a refusal the stream stays null, so
    // callers see the same result as from a failed fopen.
    WinOpenRegularFile(native, UINT64_MAX, &file, nullptr);
    return file;
}

bool HoldsResources(const std::string& folder)
{
    const std::string name = FindNoCase(folder, "Resources");
    struct stat info;
    return !name.empty() && ::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// Tries the working directory first, then the executable's folder and up to three folders above
// it: /opt/game/build/bin/app adds /opt/game/build/bin, /opt/game/build, /opt/game and /opt. The
// first one with a Resources folder, in any case, wins. An empty result means none had it, and
// `looked` receives the folders tried either way.
std::string WinFindGameFolder(const std::string& workingDirectory, const std::string& executable,
                              std::vector<std::string>* looked)
{
    std::vector<std::string> candidates;
    if (!workingDirectory.empty())
        candidates.push_back(workingDirectory);
    if (!executable.empty())
    {
        std::filesystem::path folder = std::filesystem::path(executable).lexically_normal().parent_path();
        for (int up = 0; up < 4 && !folder.empty(); ++up, folder = folder.parent_path())
        {
            candidates.push_back(folder.string());
            // The parent of the root is the root itself, so without this stop the remaining rounds
            // would add it again.
            if (folder == folder.root_path())
                break;
        }
    }
    std::vector<std::string> tried;
    for (const std::string& candidate : candidates)
    {
        // The working directory is often the executable's own folder or one above it; skipping
        // repeats keeps the list in the error message free of doubles.
        if (std::find(tried.begin(), tried.end(), candidate) != tried.end())
            continue;
        tried.push_back(candidate);
        if (HoldsResources(candidate))
        {
            if (looked)
                *looked = tried;
            return candidate;
        }
    }
    if (looked)
        *looked = tried;
    return std::string();
}

bool WinEnterGameFolder(std::string* error)
{
    // With an error code these calls return an empty path instead of throwing, and
    // WinFindGameFolder skips empty inputs. One failed lookup therefore still leaves the other to
    // search from.
    std::error_code failed;
    const std::string working = std::filesystem::current_path(failed).string();
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", failed).string();
    std::vector<std::string> looked;
    const std::string folder = WinFindGameFolder(working, executable, &looked);
    if (folder.empty())
    {
        if (error)
        {
            *error = "no game folder: none of ";
            for (size_t i = 0; i < looked.size(); ++i)
                *error += (i ? ", " : "") + looked[i];
            *error += " holds a Resources folder";
        }
        return false;
    }
    if (::chdir(folder.c_str()) == 0)
        return true;
    if (error)
        *error = "cannot enter the game folder " + folder + ": " + std::strerror(errno);
    return false;
}

// Turns a path into the spelling found on disk. With data/maps present but no new file in it,
// "Data\Maps\New.txt" becomes "data/maps/New.txt": the first two parts take the names on disk, the
// last stays as written so it can be created.
std::string WinResolvePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    // An exact match is returned before any folder is listed, so it wins over entries that differ
    // only in case.
    if (Exists(slashed))
        return slashed;

    const bool absolute = slashed[0] == '/';
    std::vector<std::string> parts = SplitComponents(slashed);
    std::string result = absolute ? "/" : "";
    // Once one component has no match, nothing below it can exist either, so the later ones are
    // copied without further lookups.
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::string part = parts[i];
        std::string candidate = result + part;
        if (resolving && part != "." && part != ".." && !Exists(candidate))
        {
            std::string match = FindNoCase(result, part);
            if (!match.empty())
                part = match;
            else
                resolving = false; // keep the rest as written: the caller may be creating it
        }
        result += part;
        if (i + 1 < parts.size())
            result += '/';
    }
    // SplitComponents dropped the trailing slash; it is put back so a path written as a folder
    // stays one.
    if (slashed.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

std::string WinResolvePath(const std::wstring& path)
{
    return WinResolvePath(WinWideToUtf8(path));
}

// Tells whether a path stays below the folder it is relative to, judged from its text alone, so it
// need not exist. Absolute paths, drive letters and a leading "~" are refused. An empty path
// passes, which WinResolveConfinedPath rules out for itself.
bool WinIsConfinedPath(const std::string& path)
{
    if (path.empty())
        return true;
    // The C library stops at a NUL: "..<NUL>x" would be checked as one name and opened as "..".
    if (path.find('\0') != std::string::npos)
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false; // drive letter
    if (path[0] == '~')
        return false;
    // The depth may return to 0 but never go below it at any point: "a/../b" runs 1, 0, 1 and
    // passes, while "a/../../b" runs 1, 0, -1 and is refused, even if later names would raise it
    // again.
    int depth = 0;
    for (const std::string& part : SplitComponents(path))
    {
        if (part == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (part != ".")
            ++depth;
    }
    return true;
}

bool WinIsConfinedPath(const std::wstring& path)
{
    // L'\0' narrows to '\0', which the narrow check refuses.
    return WinIsConfinedPath(WinWideToUtf8(path));
}

// An empty result means refused, so callers must test for it before using the path. The check
// comes before the resolving, which only changes slashes and letter case and adds no "..".
std::string WinResolveConfinedPath(const std::wstring& path)
{
    if (path.empty() || !WinIsConfinedPath(path))
        return std::string();
    return WinResolvePath(path);
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode)
{
    if (!path || !mode)
        return nullptr;
    std::string narrowMode;
    for (const wchar_t* m = mode; *m; ++m)
        if (*m != L't') // text mode is the only mode here
            narrowMode.push_back(static_cast<char>(*m));
    return OpenNative(WinResolvePath(std::wstring(path)), narrowMode);
}

FILE* WinFopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    // Drops the "t" of modes such as "rt", as _wfopen does, since it is a Windows extension.
    std::string narrowMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't')
            narrowMode.push_back(*m);
    return OpenNative(WinResolvePath(std::string(path)), narrowMode);
}

DWORD GetFileAttributesW(const wchar_t* path)
{
    if (!path || !*path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::stat(WinResolvePath(std::wstring(path)).c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    // Whatever is not a folder, devices included, reports as a normal file.
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

int _wstat64i32(const wchar_t* path, struct _stat64i32* out)
{
    if (!path || !*path)
        return -1;
    struct stat info;
    if (::stat(WinResolvePath(std::wstring(path)).c_str(), &info) != 0)
        return -1;
    // A null `out` is allowed and turns the call into a plain existence test.
    if (out)
    {
        out->st_size = static_cast<uint64_t>(info.st_size);
        out->modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
        out->st_mode = info.st_mode;
    }
    return 0;
}

BOOL DeleteFileW(const wchar_t* path)
{
    if (!path)
        return FALSE;
    // unlink does not remove folders on Linux, so a folder's path gives FALSE.
    return ::unlink(WinResolvePath(std::wstring(path)).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryW(const wchar_t* path, void*)
{
    if (!path)
        return FALSE;
    // Makes one level only: a missing parent or a name already present, even in another letter
    // case, gives FALSE.
    return ::mkdir(WinResolvePath(std::wstring(path)).c_str(), 0755) == 0 ? TRUE : FALSE;
}

const char* WinFileRefusalText(WinFileRefusal refusal)
{
    switch (refusal)
    {
    case WinFileRefusal::None: return "the file can be read";
    case WinFileRefusal::Missing: return "the file cannot be opened";
    case WinFileRefusal::NotRegular: return "it is not a regular file";
    case WinFileRefusal::TooLarge: return "the file is larger than any file of its kind";
    }
    return "the file cannot be read";
}

namespace
{

/// Opens a native path for reading, without blocking, when it is a regular file of at most
/// maxBytes: the descriptor (still non-blocking), or -1 with the refusal in *refusal.
int OpenRegular(const std::string& nativePath, uint64_t maxBytes, WinFileRefusal* refusal, uint64_t* size)
{
    // Opened without blocking, so a FIFO is refused at once instead of waiting for a writer.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        *refusal = WinFileRefusal::Missing;
        return -1;
    }
    struct stat info;
    *refusal = WinFileRefusal::None;
    // The questions are put to the open descriptor, not the path, so the answers hold for the very
    // file that will be read even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        *refusal = WinFileRefusal::Missing;
    else if (!S_ISREG(info.st_mode))
        *refusal = WinFileRefusal::NotRegular;
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
        *refusal = WinFileRefusal::TooLarge;
    if (*refusal != WinFileRefusal::None)
    {
        ::close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

} // namespace

// On success the caller owns the stream in *out and must fclose it. On a refusal *out is null and
// *size is left untouched. Blocking mode is restored before the stream is made, since it was off
// only for the open and the type check.
WinFileRefusal WinOpenRegularFile(const std::string& nativePath, uint64_t maxBytes, FILE** out, uint64_t* size)
{
    *out = nullptr;
    WinFileRefusal refusal = WinFileRefusal::None;
    uint64_t bytes = 0;
    const int fd = OpenRegular(nativePath, maxBytes, &refusal, &bytes);
    if (fd < 0)
        return refusal;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor and fclose closes both; it is closed by hand only
    // when no stream could be made.
    FILE* file = ::fdopen(fd, "rb");
    if (!file)
    {
        ::close(fd);
        return WinFileRefusal::Missing;
    }
    if (size)
        *size = bytes;
    *out = file;
    return WinFileRefusal::None;
}

// Runs the same check as a real open and closes the descriptor at once. The answer describes the
// file at that moment, so a later open must still handle a refusal.
WinFileRefusal WinCheckRegularFile(const std::string& nativePath, uint64_t maxBytes)
{
    WinFileRefusal refusal = WinFileRefusal::None;
    uint64_t bytes = 0;
    const int fd = OpenRegular(nativePath, maxBytes, &refusal, &bytes);
    if (fd >= 0)
        ::close(fd);
    return refusal;
}

WinFileRefusal WinReadRegularFile(const std::string& nativePath, uint64_t maxBytes, std::string* bytes)
{
    // Cleared first, so a refusal leaves no earlier contents behind.
    bytes->clear();
    FILE* file = nullptr;
    uint64_t size = 0;
    const WinFileRefusal refusal = WinOpenRegularFile(nativePath, maxBytes, &file, &size);
    if (refusal != WinFileRefusal::None)
        return refusal;
    bytes->reserve(static_cast<size_t>(size));
    // A file that grows while it is read still stops at the limit.
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    {
        // Tested before appending, so the result never exceeds the limit. With a limit of 100000,
        // a first chunk of 65536 fits; a second of 40000 would make 105536, so everything read is
        // dropped and TooLarge returned.
        if (bytes->size() + got > maxBytes)
        {
            std::fclose(file);
            bytes->clear();
            return WinFileRefusal::TooLarge;
        }
        bytes->append(chunk, got);
    }
    std::fclose(file);
    return WinFileRefusal::None;
}
