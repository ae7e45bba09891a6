// How the D3DX loaders read a file named by the caller: the engine path resolved (Path.h), then
// read whole when it is a regular file within the loader's limit. A refused file (a folder,
// device or FIFO, or one past the limit) is printed to the console; a missing one is left to the
// caller, which may have a stand-in.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Win32/Types.h"

/// Reads the file at an engine path whole into *bytes: a regular file of at most maxBytes. False
/// when there is no path, no file, or the file is refused ("D3DX: <what> file <path> is refused:
/// <why>" on the console then).
bool D3DXReadWholeFile(LPCWSTR path, uint64_t maxBytes, const char* what, std::string* bytes);
