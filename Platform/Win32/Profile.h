// INI reading as GetPrivateProfileStringW / GetPrivateProfileIntW do it: section and key names
// match case-insensitively, values are trimmed of blanks and of one pair of enclosing quotes, a
// missing file, section or key gives the default. Lines may end in LF or CR LF; ';' starts a comment.
#pragma once

#include "Platform/Win32/Types.h"

/// Copies the value (or the default) into buffer, cut to size - 1 characters and terminated.
/// Returns the number of characters copied. A null default is an empty one.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName);

/// The value read as a decimal integer (leading sign, digits up to the first non-digit; no digits
/// gives 0), or the default when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
