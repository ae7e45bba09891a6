// Reading back what the device drew: the current render target (the back buffer unless a test
// set another) copied to system memory, as the whole-program and level tests check their frames.
#pragma once

#include <cstdint>
#include <vector>

/// The current render target as 0xAARRGGBB pixels, rows top-down; width and height out. Empty
/// (and 0 x 0) without a device or when it cannot be read.
std::vector<uint32_t> teReadBackBuffer(unsigned* width, unsigned* height);
