/*
 * Resolves an engine path, reads the file through WinReadRegularFile under the caller's size limit
 * and reduces the outcome to true or false, keeping quiet when the file is merely missing.
 */
#include "Platform/D3DX9/FileRead.h"

#include <cstdio>

#include "Platform/Win32/Path.h"

bool D3DXReadWholeFile(LPCWSTR path, uint64_t maxBytes, const char* what, std::string* bytes)
{
    if (!path)
        return false;
    const std::string native = WinResolvePath(std::wstring(path));
    const WinFileRefusal refusal = WinReadRegularFile(native, maxBytes, bytes);
    if (refusal == WinFileRefusal::None)
        return true;
    if (refusal != WinFileRefusal::Missing)
        std::fprintf(stderr, "D3DX: %s file %s is refused: %s\n", what, native.c_str(), WinFileRefusalText(refusal));
    return false;
}
