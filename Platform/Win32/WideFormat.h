// Wide-string formatting with the Windows meaning of the conversions: in a wide format "%s" takes
// a wide string and "%S" a narrow one ("%ls"/"%hs" say it explicitly), "%c" a wide character and
// "%C" a narrow one; "%I64d" and "%lld" take 64-bit integers. Numbers print in the C locale. Every
// wide print of the engine goes through here, so the engine's format strings stand as written.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

/// Formats into buffer (count wide characters including the terminator). Text that does not fit
/// is cut at count - 1 characters; the buffer is always terminated when count > 0.
/// Returns the number of characters written (without the terminator).
size_t WinVsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
size_t WinSnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);

/// Formats into a new string of any length.
std::wstring WinVFormatW(const wchar_t* format, va_list args);
std::wstring WinFormatW(const wchar_t* format, ...);

/// Narrow twin of WinVFormatW (glibc's narrow printf already has the Windows meaning).
std::string WinVFormatA(const char* format, va_list args);
std::string WinFormatA(const char* format, ...);

/// Windows' _wtof / _wtoi: leading blanks skipped, as much of a number as there is, 0 for none.
/// Both read in the C locale.
double _wtof(const wchar_t* text);
int _wtoi(const wchar_t* text);

/// Case-insensitive comparisons of ASCII letters, as _wcsicmp/_stricmp.
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

/// UTF-8 of a wide string for the file system and SDL. Code units 0xFF80..0xFFFF (bytes widened by
/// sign extension, as the engine's narrow-to-wide conversion does) become the original byte again.
std::string WinWideToUtf8(const std::wstring& text);
/// Wide string of UTF-8 text (invalid bytes become U+FFFD).
std::wstring WinUtf8ToWide(const std::string& text);
