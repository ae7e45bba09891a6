#include "Platform/Win32/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/Win32/WideFormat.h"

namespace
{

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

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of dir whose name equals name ignoring ASCII case, or "" when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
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

bool HoldsResources(const std::string& folder)
{
    const std::string name = FindNoCase(folder, "Resources");
    struct stat info;
    return !name.empty() && ::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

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
            if (folder == folder.root_path())
                break;
        }
    }
    std::vector<std::string> tried;
    for (const std::string& candidate : candidates)
    {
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

std::string WinResolvePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    if (Exists(slashed))
        return slashed;

    const bool absolute = slashed[0] == '/';
    std::vector<std::string> parts = SplitComponents(slashed);
    std::string result = absolute ? "/" : "";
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
    if (slashed.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

std::string WinResolvePath(const std::wstring& path)
{
    return WinResolvePath(WinWideToUtf8(path));
}

bool WinIsConfinedPath(const std::string& path)
{
    if (path.empty())
        return true;
    if (path[0] == '/' || path[0] == '\\')
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false; // drive letter
    if (path[0] == '~')
        return false;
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
    return WinIsConfinedPath(WinWideToUtf8(path));
}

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
    return std::fopen(WinResolvePath(std::wstring(path)).c_str(), narrowMode.c_str());
}

FILE* WinFopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    std::string narrowMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't')
            narrowMode.push_back(*m);
    return std::fopen(WinResolvePath(std::string(path)).c_str(), narrowMode.c_str());
}

DWORD GetFileAttributesW(const wchar_t* path)
{
    if (!path || !*path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::stat(WinResolvePath(std::wstring(path)).c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

int _wstat64i32(const wchar_t* path, struct _stat64i32* out)
{
    if (!path || !*path)
        return -1;
    struct stat info;
    if (::stat(WinResolvePath(std::wstring(path)).c_str(), &info) != 0)
        return -1;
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
    return ::unlink(WinResolvePath(std::wstring(path)).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryW(const wchar_t* path, void*)
{
    if (!path)
        return FALSE;
    return ::mkdir(WinResolvePath(std::wstring(path)).c_str(), 0755) == 0 ? TRUE : FALSE;
}
