// Narrow/wide string conversion and the file-exists test.
//
// Narrow strings carry tag names, Lua names and console commands; wide strings carry paths,
// resource names and displayed text. The conversion is byte-for-unit with sign extension, as the
// engine always did (byte 0xE9 widens to 0xFFE9 and narrows back to 0xE9); no code page applies.
#pragma once

#include <string>

/// Every byte becomes one wide character by sign extension to 16 bits (0x80..0xFF -> 0xFF80..0xFFFF).
std::wstring teStringToWString(const std::string& text);
std::wstring teStringRefToWString(const std::string& text);
/// Keeps the low byte of every wide character.
std::string teWStringToString(const std::wstring& text);

/// True when a file or a folder exists at the (engine) path.
bool teFileExists(const std::wstring& path);
